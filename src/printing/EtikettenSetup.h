#pragma once
// The geometry of a label sheet in one INI section, under the label geometry keys: in text
// mode in characters and lines, in graphic mode (a section whose name contains "grafisch")
// the lengths in hundredths of a millimetre. ETIKETTENDEFINITION reads a section for printing
// (lengths in millimetres), ETIKETTENSETUPDIALOG shows one and writes it back at OK.

#include <memory>
#include <string>
#include <string_view>

#include "ui/framework/GeneralDialogWindow.h"

namespace kb::files {
class IniFileSpec;
}

namespace kb::printing {

// The number of a control's value: a number as it is, otherwise the leading number of its
// text (sign, digits, decimal point); 0 when the text has none.
double numericValue(const gui::Control* c);

// A label geometry value of the INI bounded to what a sheet can hold: below 0 is 0, above the
// key's limit is the limit. Counts, and in text mode the characters and lines, go up to 99 (what
// the setup dialog takes); graphic lengths (hundredths of a millimetre) up to the long edge of
// an A3 sheet. The key is one of the label geometry keys ("Anzahl horizontal", "Breite", ...).
double boundedLabelSetting(std::string_view key, double value, bool graphic);

// The INI object given, else the per-user one of the registry (null when neither is one).
std::shared_ptr<files::IniFileSpec> labelIni(const core::Value& ini);

class EtikettenDefinition : public core::Object {
    KB_OBJECT(EtikettenDefinition)
  public:
    // (ini, section, graphic)
    explicit EtikettenDefinition(core::Args args);
    EtikettenDefinition(const core::Value& ini, const core::Value& section,
                        const core::Value& graphic);

    int32_t nAnzHor = 0;
    int32_t nAnzVer = 0;
    double nBreite = 0;
    double nHoehe = 0;
    double nVorschub = 0;
    double nEinzug = 0;
    double nAbstand = 0;
    int32_t nKorrZeile = 0;
    int32_t nPitch = 0;

  private:
    void init(const core::Value& ini, const core::Value& section, const core::Value& graphic);
};

// _ETIKETTENSETUPDIALOG: the form (template "_EtikettenSetupDialog").
class EtikettenSetupDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(EtikettenSetupDialogForm)
  public:
    enum Id {
        kAnzHor = 101,
        kAnzVer = 103,
        kBreite = 105,
        kHoehe = 107,
        kVorschub = 109,
        kEinzug = 111,
        kAbstand = 113,
        kKorrZeile = 115,
        kPitch = 117,
        kOk = 118,
        kCancel = 119
    };
    explicit EtikettenSetupDialogForm(gui::Window* owner);

  protected:
    void postInit() override;
};

class EtikettenSetupDialog : public EtikettenSetupDialogForm {
    KB_OBJECT(EtikettenSetupDialog)
  public:
    // (owner, ini, section, text mode)
    explicit EtikettenSetupDialog(core::Args args);
    EtikettenSetupDialog(gui::Window* owner, const core::Value& ini, const core::Value& section,
                         const core::Value& textMode);
    void okButton();
    bool textMode() const { return text_; }
    const std::string& section() const { return section_; }

  protected:
    void completeCreation() override;

  private:
    core::Value iniArg_, sectionArg_, textArg_;
    std::shared_ptr<files::IniFileSpec> ini_;
    std::string section_;
    bool text_ = true;
};

// Registers ETIKETTENDEFINITION and ETIKETTENSETUPDIALOG by name.
void registerEtikettenClasses();

}  // namespace kb::printing
