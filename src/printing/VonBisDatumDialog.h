#pragma once
// VONBISDATUMDIALOG, the question for a date range with one optional yes/no option, and
// VONBISDATUMDRUCKDIALOG, the print question of a report over a period: the dates, a value
// from a lookup, the printer, up to four options, and Drucken, Anzeigen or Exportieren, with
// the last answers kept in an INI section that the caller names.

#include <memory>
#include <string>

#include "platform/core/Date.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::browse {
class CbLookupSle;
}
namespace kb::files {
class IniFileSpec;
}

namespace kb::printing {

class PrinterChoiceCombo;

// _VONBISDATUMDIALOG: the form (template "_VonBisDatumDialog").
class VonBisDatumDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(VonBisDatumDialogForm)
  public:
    enum Id { kVonDatum = 101, kBisDatum = 103, kOption = 104, kOk = 105, kCancel = 106 };
    explicit VonBisDatumDialogForm(gui::Window* owner);

  protected:
    void postInit() override;
};

class VonBisDatumDialog : public VonBisDatumDialogForm {
    KB_OBJECT(VonBisDatumDialog)
  public:
    // (owner, from date, to date)
    explicit VonBisDatumDialog(core::Args args);
    VonBisDatumDialog(gui::Window* owner, const core::Value& von = {}, const core::Value& bis = {});

    core::Date vonDatum() const { return von_; }
    core::Date bisDatum() const { return bis_; }
    bool option() const { return option_; }
    void setVonDatum(const core::Value& d);
    void setBisDatum(const core::Value& d);
    void setVonDatumText(const core::Value& text);
    void setBisDatumText(const core::Value& text);
    void setOptionText(const core::Value& text);
    void setOption(const core::Value& on);
    void okButton();

  protected:
    void completeCreation() override;

  private:
    core::Value vonArg_, bisArg_;
    core::Date von_, bis_;
    bool option_ = false;
};

// _VONBISDATUMDRUCKDIALOG: the form (template "_VonBisDatumDruckDialog").
class VonBisDatumDruckDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(VonBisDatumDruckDialogForm)
  public:
    enum Id {
        kScVonDatum = 100,
        kVonDatum = 101,
        kScBisDatum = 102,
        kBisDatum = 103,
        kScChoice = 104,
        kChoice = 105,
        kScPrinter = 106,
        kDrucker = 107,
        kOption = 108,  // to 111
        kOk = 112,
        kView = 113,
        kExport = 114,
        kCancel = 115
    };
    explicit VonBisDatumDruckDialogForm(gui::Window* owner);
    PrinterChoiceCombo* printerCombo() const;
    browse::CbLookupSle* choiceEdit() const;

  protected:
    void postInit() override;
};

class VonBisDatumDruckDialog : public VonBisDatumDruckDialogForm {
    KB_OBJECT(VonBisDatumDruckDialog)
  public:
    // (owner, from date, to date)
    explicit VonBisDatumDruckDialog(core::Args args);
    VonBisDatumDruckDialog(gui::Window* owner, const core::Value& von = {},
                           const core::Value& bis = {});

    void setVonDatumText(const core::Value& text);
    void setVonDatum(const core::Value& d);
    void setBisDatum(const core::Value& d);
    void vonDatumDisable();
    void bisDatumDisable();
    void bisDatumHide();
    void setForceVonDatum(const core::Value& on);
    void setForceBisDatum(const core::Value& on);
    void setForceChoice(const core::Value& on);
    void setChoiceText(const core::Value& text);
    void setChoicePicture(const core::Value& picture);
    void setChoice(const core::Value& v);
    void fillUsing(core::Args args);
    // n 1 to 4; either marks the option row as used.
    void setOptionText(int n, const core::Value& text);
    void setOption(int n, const core::Value& on);
    void setPrinter(const core::Value& v);
    void viewEnable(const core::Value& on);
    bool enableExport(const core::Value& on = {});
    void restoreFromIni(const std::shared_ptr<files::IniFileSpec>& ini, const std::string& section);
    void saveToIni();
    void setup();
    void show(int showState = gui::SHOW_NORMAL) override;

    void okButton();
    void viewButton();
    void exportButton();

    core::Date vonDatum() const { return von_; }
    core::Date bisDatum() const { return bis_; }
    bool option(int n) const { return options_[n - 1]; }
    bool view() const { return view_; }
    bool printChosen() const { return !view_; }
    bool exportData() const { return export_; }
    const std::string& printer() const { return printer_; }
    const core::Value& choice() const { return choice_; }
    bool isSetUp() const { return setUp_; }

  protected:
    void completeCreation() override;

  private:
    gui::Control* optionBox(int n) const { return control(kOption + n - 1); }
    core::Date editDate(int id) const;
    std::string comboPrinter() const;
    // The lookup check of a required choice; beeps and focuses the edit when it fails.
    bool choiceOk();
    bool refuse(int focusId);
    void takeValues();

    core::Value vonArg_, bisArg_;
    core::Date von_, bis_;
    bool options_[4] = {false, false, false, false};
    bool view_ = false;
    bool export_ = false;
    std::string printer_;
    core::Value choice_;
    bool setUp_ = false;
    bool optionUsed_[4] = {false, false, false, false};
    bool choiceUsed_ = false;
    bool forceChoice_ = false;
    bool forceVon_ = false;
    bool forceBis_ = false;
    std::shared_ptr<files::IniFileSpec> ini_;
    std::string section_;
};

// Registers both dialogs by name.
void registerVonBisDatumClasses();

}  // namespace kb::printing
