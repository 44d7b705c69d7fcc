#pragma once
// PRINTERCHOICECOMBO, the drop-down list of the installed printers (full device entries)
// preset to the program's default printer, and PRINTERCHOICEDIALOG, the small print question:
// the printer and, where the caller asks for them, the copies, up to four options and a value
// from a lookup, ended with Drucken (the printer becomes the program's default) or Anzeigen.

#include <string>

#include "ui/controls/EnhancedCombo.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::browse {
class CbLookupSle;
}
namespace kb::gui {
class Spinner;
}

namespace kb::printing {

class PrinterChoiceCombo : public ui::EnhancedCombo {
    KB_OBJECT(PrinterChoiceCombo)
  public:
    // A choice by the user calls the owner's LISTBOXSELECT(control) where it has it.
    PrinterChoiceCombo(gui::Window* owner, int id);
    // The entry when it is exactly one of the installed printers (after trimming), else "".
    static std::string installedEntry(const core::Value& v);
    // Shows the installed entry and answers it; "" (and no change) for anything else.
    std::string selectInstalled(const core::Value& v);
};

// _PRINTERCHOICEDIALOG: the form (template _PRINTERCHOICEDIALOG).
class PrinterChoiceDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(PrinterChoiceDialogForm)
  public:
    enum Id {
        kFrageText = 100,
        kDrucker = 102,
        kOption = 103,  // to 106
        kScChoice = 107,
        kScKopien = 108,
        kAnzahlDruck = 109,
        kChoice = 110,
        kSpinner = 111,
        kDruck = 112,
        kView = 113,
        kCancel = 114
    };
    explicit PrinterChoiceDialogForm(gui::Window* owner);
    PrinterChoiceCombo* printerCombo() const;
    browse::CbLookupSle* choiceEdit() const;
    gui::Spinner* spinner() const;

  protected:
    void postInit() override;
};

class PrinterChoiceDialog : public PrinterChoiceDialogForm {
    KB_OBJECT(PrinterChoiceDialog)
  public:
    // (owner, caption, question, copies)
    explicit PrinterChoiceDialog(core::Args args);
    PrinterChoiceDialog(gui::Window* owner, const core::Value& caption = {},
                        const core::Value& question = {}, const core::Value& copies = {});

    const std::string& drucker() const { return printer_; }
    // Takes the trimmed text only when it is exactly an installed printer's entry.
    void setDrucker(const core::Value& v);
    int anzahl() const { return copies_; }
    void setAnzahl(const core::Value& v);
    void anzahlEnable(const core::Value& on);
    void setAnzahlText(const core::Value& text);
    void setCheckCopies(const core::Value& on);
    bool checkCopies() const { return checkCopies_; }
    const core::Value& choice() const { return choice_; }
    void setChoice(const core::Value& v);
    void setChoicePicture(const core::Value& picture);
    void setChoiceText(const core::Value& text);
    void setFrageText(const core::Value& text);
    // n 1 to 4.
    bool option(int n) const { return options_[n - 1]; }
    void setOption(int n, const core::Value& v);
    void setOptionText(int n, const core::Value& text);
    bool printChosen() const { return !view_; }
    bool view() const { return view_; }
    void viewEnable(const core::Value& on);
    bool savePrinter() const { return savePrinter_; }
    void setSavePrinter(const core::Value& on);
    void fillUsing(core::Args args);

    void druckButton();
    void viewButton();
    void listBoxSelect(const core::Value& control);
    void verticalSpin();

  protected:
    void completeCreation() override;
    void editFocusChange(gui::Control& c, bool gotFocus) override;

  private:
    gui::Control* optionBox(int n) const { return control(kOption + n - 1); }
    void takeOptionsAndChoice();

    core::Value captionArg_, questionArg_, copiesArg_;
    int copies_ = 0;
    bool view_ = false;
    std::string printer_;
    bool options_[4] = {false, false, false, false};
    bool savePrinter_ = true;
    bool checkCopies_ = true;
    core::Value choice_;
};

// Registers PRINTERCHOICECOMBO in the control factory and PRINTERCHOICEDIALOG by name.
void registerPrinterChoiceClasses();

}  // namespace kb::printing
