#pragma once
// PRINTSEQUENZ: composes the control string that sets a raw-printed printer to a printer
// language (PCL, ESC/P, IBM ProPrinter), a pitch and a page length, and reads such a string
// back. It edits the text of an edit control its caller hands over: it shows what the text
// expresses, and OK writes the newly composed text into the edit; Abbrechen and Esc leave it.
// The strings are in the escape notation of escapeString; an ESC/P or IBM page length is
// written as a three-digit escape ("\027\067\066"), and the older form with the length as the
// raw character after "\027\067" is read as well.

#include <string>

#include "ui/framework/GeneralDialogWindow.h"

namespace kb::printing {

// _PRINTSEQUENZ: the form (template "_PRINTSEQUENZ").
class PrintSequenzForm : public ui::GeneralDialogWindow {
    KB_OBJECT(PrintSequenzForm)
  public:
    enum Id {
        kPrinterTyp = 100,
        kPcl = 101,
        kEscp = 102,
        kIbmPro = 103,
        kFontSize = 104,
        kCpi10 = 105,
        kScZeilenSeite = 109,
        kZeilenSeite = 110,
        kOk = 111,
        kCancel = 112
    };
    explicit PrintSequenzForm(gui::Window* owner);

  protected:
    void postInit() override;
};

// The settings a control string expresses.
struct PrintSequenzValues {
    std::string type;  // "PCL", "ESCP", "IBMPRO"; anything else composes nothing
    int cpi = 10;
    int lines = 0;
};
std::string sequenzToString(const PrintSequenzValues& v);
PrintSequenzValues sequenzFromString(const std::string& sequence);

class PrintSequenz : public PrintSequenzForm {
    KB_OBJECT(PrintSequenz)
  public:
    // (owner, edit control)
    explicit PrintSequenz(core::Args args);
    PrintSequenz(gui::Window* owner, gui::Control* target);

    std::string valuesToString() const;
    // A value that is not a text counts as empty.
    void valuesFromString(const core::Value& sequence);
    void okButton();
    void cancelButton() override;
    void endDialog(int result) override;

  protected:
    void completeCreation() override;

  private:
    gui::Control* target_ = nullptr;
};

void registerPrintSequenzClasses();

}  // namespace kb::printing
