#pragma once
// The forms of the application dialogs, each a pair: the form class (named with a leading
// "_") builds the window and its controls from the dialog template of resources/dialogs, and the
// behaviour class derived from it fills, checks and saves them.
//
// A form keeps one member per control the code addresses, named like the control (the control's
// name is also that of its hyper label and reaches it through control(name)); static texts that
// only the template knows get none and keep the template's German text in every language. Its
// creation: preInitDialog(owner, extra) before the window exists, the template's controls, their
// hyper labels (the captions of the current interface texts), the window caption and hyper label,
// Esc closing the dialog, then postInitDialog(owner, extra) (the dialog base's unless a behaviour
// class replaces it; a replacement calls the form's first). Made by name with {owner, extra}.
//
// A lookup edit (CBLOOKUPSLE) is made by that class name when a library has registered it, else
// as LOOKUPSLE, else as the plain ENHANCEDSLE, so that the form always has its edit.

#include <array>
#include <cstdint>
#include <string>

#include "platform/gui/Controls.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::shell {

class DialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(DialogForm)
  public:
    struct Spec {
        const char* templateName;
        const char* formName;  // the window's hyper label
        int captionId;
        const char* caption;
    };
    DialogForm(gui::Window* owner, core::Value extra, const Spec& spec);

    const core::Value& extra() const { return extra_; }
    // The owner among creation arguments {owner, extra}; the extra among them.
    static gui::Window* ownerOf(core::Args args);
    static core::Value extraOf(core::Args args);

  protected:
    virtual void preInitDialog(gui::Window* owner, const core::Value& extra) {}
    virtual void postInitDialog(gui::Window* owner, const core::Value& extra);
    // Takes the form's members from the created controls and gives them their hyper labels.
    virtual void takeMembers() = 0;
    // The control of the template id as T, given the hyper label {name, caption}; a caption id
    // of 0 keeps the template's text.
    template <class T>
    T* member(int id, const char* name, int captionId = 0, const char* caption = "") {
        return dynamic_cast<T*>(label(id, name, captionId, caption));
    }
    gui::PushButton* okButtonMember(int id);
    gui::PushButton* cancelButtonMember(int id);
    std::shared_ptr<gui::Control> createControl(const gui::TemplateItem& item) override;

  private:
    void preInit() final;
    void postInit() final;
    gui::Control* label(int id, const char* name, int captionId, const char* caption);
    gui::PushButton* standardButton(int id, const char* name, const std::string& caption,
                                    const std::string& description);
    core::Value extra_;
    Spec spec_;
};

// ---- the forms ----

class ProgrammTypUmschaltenForm : public DialogForm {
    KB_OBJECT(ProgrammTypUmschaltenForm)
  public:
    explicit ProgrammTypUmschaltenForm(gui::Window* owner, core::Value extra = {});
    explicit ProgrammTypUmschaltenForm(core::Args args)
        : ProgrammTypUmschaltenForm(ownerOf(args), extraOf(args)) {}

    gui::RadioButton* typSystem = nullptr;
    gui::RadioButton* typMuli = nullptr;
    gui::RadioButton* typSingel = nullptr;
    gui::PushButton* okButtonControl = nullptr;
    gui::PushButton* cancelButtonControl = nullptr;
    gui::RadioButtonGroup* typ = nullptr;

  protected:
    void takeMembers() override;
};

class SetupDialogForm : public DialogForm {
    KB_OBJECT(SetupDialogForm)
  public:
    explicit SetupDialogForm(gui::Window* owner, core::Value extra = {});
    explicit SetupDialogForm(core::Args args) : SetupDialogForm(ownerOf(args), extraOf(args)) {}

    gui::FixedText* scFName = nullptr;
    gui::SingleLineEdit* fName = nullptr;
    gui::FixedText* scStr = nullptr;
    gui::SingleLineEdit* str = nullptr;
    gui::FixedText* scPlzOrt = nullptr;
    gui::SingleLineEdit* plz = nullptr;
    gui::SingleLineEdit* ort = nullptr;
    gui::GroupBox* italienischBox = nullptr;
    gui::FixedText* scFName1 = nullptr;
    gui::SingleLineEdit* fNameI = nullptr;
    gui::FixedText* scStr1 = nullptr;
    gui::SingleLineEdit* strasseI = nullptr;
    gui::FixedText* scPlzOrt1 = nullptr;
    gui::SingleLineEdit* ortI = nullptr;
    gui::FixedText* scMwstNr = nullptr;
    gui::SingleLineEdit* mwstNr = nullptr;
    gui::SingleLineEdit* firmKat = nullptr;
    gui::SingleLineEdit* firmKat2 = nullptr;
    gui::SingleLineEdit* firmKat3 = nullptr;
    gui::SingleLineEdit* firmKat4 = nullptr;
    gui::FixedText* scSpr = nullptr;
    gui::SingleLineEdit* spr = nullptr;
    gui::SingleLineEdit* sprBeschr = nullptr;
    gui::CheckBox* noStatusBar = nullptr;
    gui::CheckBox* baustellenImportZulassen = nullptr;
    gui::CheckBox* informationenFreigeben = nullptr;
    gui::CheckBox* maSelektionsDruck = nullptr;
    gui::CheckBox* openRW = nullptr;
    gui::CheckBox* keinSysDbImport = nullptr;
    gui::CheckBox* mitDokumentVerwaltung = nullptr;
    gui::CheckBox* mitArbAbGruppen = nullptr;
    gui::CheckBox* paperBackground = nullptr;
    gui::SingleLineEdit* paperBackgroundR = nullptr;
    gui::SingleLineEdit* paperBackgroundG = nullptr;
    gui::SingleLineEdit* paperBackgroundB = nullptr;
    gui::PushButton* selectColorButton = nullptr;
    gui::PushButton* okButtonControl = nullptr;
    gui::PushButton* cancelButtonControl = nullptr;

  protected:
    void takeMembers() override;
};

class VonBisPosDialogForm : public DialogForm {
    KB_OBJECT(VonBisPosDialogForm)
  public:
    explicit VonBisPosDialogForm(gui::Window* owner, core::Value extra = {});
    explicit VonBisPosDialogForm(core::Args args)
        : VonBisPosDialogForm(ownerOf(args), extraOf(args)) {}

    gui::SingleLineEdit* vonPos = nullptr;
    gui::SingleLineEdit* vonPosBeschr = nullptr;
    gui::SingleLineEdit* bisPos = nullptr;
    gui::SingleLineEdit* bisPosBeschr = nullptr;
    gui::PushButton* okButtonControl = nullptr;
    gui::PushButton* cancelButtonControl = nullptr;

  protected:
    void takeMembers() override;
};

class PasswortDialogForm : public DialogForm {
    KB_OBJECT(PasswortDialogForm)
  public:
    explicit PasswortDialogForm(gui::Window* owner, core::Value extra = {});
    explicit PasswortDialogForm(core::Args args)
        : PasswortDialogForm(ownerOf(args), extraOf(args)) {}

    gui::SingleLineEdit* passwort = nullptr;
    gui::PushButton* okButtonControl = nullptr;
    gui::PushButton* cancelButtonControl = nullptr;

  protected:
    void takeMembers() override;
};

class QualiDialogForm : public DialogForm {
    KB_OBJECT(QualiDialogForm)
  public:
    explicit QualiDialogForm(gui::Window* owner, core::Value extra = {});
    explicit QualiDialogForm(core::Args args) : QualiDialogForm(ownerOf(args), extraOf(args)) {}

    // Row n (1-10) at index n - 1: SC_QUALIFn, QUALIFDn, QUALIFIn, QUALIFEn.
    std::array<gui::FixedText*, 10> scQualif{};
    std::array<gui::SingleLineEdit*, 10> qualifD{};
    std::array<gui::SingleLineEdit*, 10> qualifI{};
    std::array<gui::SingleLineEdit*, 10> qualifE{};
    gui::PushButton* okButtonControl = nullptr;
    gui::PushButton* cancelButtonControl = nullptr;
    gui::RadioButtonGroup* deutsch = nullptr;
    gui::RadioButtonGroup* italienisch = nullptr;
    gui::RadioButtonGroup* englisch = nullptr;

  protected:
    void takeMembers() override;
};

// ---- the behaviour classes ----

// Switching the working program type: "1" Einzel (E), "2" Multi (M), "3" System (S). OK sets the
// type, greys or enables the owner menu's firm-category, protective-equipment and information
// lists as the menu offers them for the new type (firm categories in type "S" or with
// KeinSysDBImport, the other two in type "S" or with InformationenFreigeben), refreshes the
// owner's caption and stores the type per user;
// both buttons end the dialog with 1.
class ProgrammTypUmschalten : public ProgrammTypUmschaltenForm {
    KB_OBJECT(ProgrammTypUmschalten)
  public:
    explicit ProgrammTypUmschalten(gui::Window* owner, core::Value extra = {})
        : ProgrammTypUmschaltenForm(owner, std::move(extra)) {}
    explicit ProgrammTypUmschalten(core::Args args)
        : ProgrammTypUmschalten(ownerOf(args), extraOf(args)) {}

    void okButton();
    void cancelButton() override { endDialog(1); }

  protected:
    void postInitDialog(gui::Window* owner, const core::Value& extra) override;
};

// The group value of a program type and back ("" for none).
std::string programTypeOfGroupValue(const std::string& value);
std::string groupValueOfProgramType(const std::string& type);

// The ten qualification names per language, in the data folder's INI sections [QualifD],
// [QualifI], [QualifE] ("Qualif1".."Qualif10"); OK writes them trimmed, reloads the
// application's lists and ends with 1.
class QualiDialog : public QualiDialogForm {
    KB_OBJECT(QualiDialog)
  public:
    explicit QualiDialog(gui::Window* owner, core::Value extra = {})
        : QualiDialogForm(owner, std::move(extra)) {}
    explicit QualiDialog(core::Args args) : QualiDialog(ownerOf(args), extraOf(args)) {}

    void okButton();

  protected:
    void postInitDialog(gui::Window* owner, const core::Value& extra) override;
};

// The settings: the own firm, the program language, the status bar, the shared switches of the
// data folder's INI and the grid colour. The extra is the first-run argument (TRUE when the main
// window opens the dialog at the first run). On a first run (FIRMA empty when the dialog was
// built) OK appends the own firm; later it writes the own firm (the lowest number) under its
// lock, and in program type "E" every FIRMA record. Colour parts are kept within 0 to 255;
// document management switched on rebuilds and checks the main window's table descriptors.
// OKBUTTON answers FALSE and keeps the dialog open when a check fails; both buttons end with 1.
class SetupDialog : public SetupDialogForm {
    KB_OBJECT(SetupDialog)
  public:
    explicit SetupDialog(gui::Window* owner, core::Value firstRunArgument = {})
        : SetupDialogForm(owner, std::move(firstRunArgument)) {}
    explicit SetupDialog(core::Args args) : SetupDialog(ownerOf(args), extraOf(args)) {}

    bool okButton();
    void cancelButton() override { endDialog(1); }
    void selectColorButton();
    bool firstRun() const { return firstRun_; }
    // {text, code} per firm category: the code, a tab and the description of the language.
    const core::Array& firmKatChoices() const { return firmKatChoices_; }
    // An empty Italian name, street or place takes the German one when it gains the focus.
    void editFocusChange(gui::Control& c, bool gotFocus) override;

  protected:
    void postInitDialog(gui::Window* owner, const core::Value& extra) override;

  private:
    void askInformationenFreigeben();
    void writeFirm(core::Object& firma);
    void createTypedCategories();
    bool firstRunArgument_ = false;
    bool firstRun_ = false;
    bool documentsAtStart_ = false;
    core::Array firmKatChoices_;
};

// The range of plan numbers whose plans are deleted. Both lookup edits take ten digits and offer
// the plan choice list; OK refuses a range whose upper number lies below the lower one (an
// error box, the focus back on VONPOS) and otherwise ends with 1. VONPOS and BISPOS answer the
// numbers stored by OK (0 before).
class VonBisPosDialog : public VonBisPosDialogForm {
    KB_OBJECT(VonBisPosDialog)
  public:
    explicit VonBisPosDialog(gui::Window* owner, core::Value extra = {})
        : VonBisPosDialogForm(owner, std::move(extra)) {}
    explicit VonBisPosDialog(core::Args args) : VonBisPosDialog(ownerOf(args), extraOf(args)) {}

    void okButton();
    uint64_t lowerPlan() const { return lower_; }
    uint64_t upperPlan() const { return upper_; }
    const core::Array& planChoices() const { return choices_; }

  protected:
    void postInitDialog(gui::Window* owner, const core::Value& extra) override;

  private:
    core::Array choices_;
    uint64_t lower_ = 0;
    uint64_t upper_ = 0;
};

// The import lock: opens with an empty, masked PASSWORT. OK ends with 1 when the text is the
// import password exactly (importPassword()), else shows "Ungültges Paßwort!" and ends with 2;
// Abbrechen and Esc end with 2. The typed text is never logged or shown.
class PasswortDialog : public PasswortDialogForm {
    KB_OBJECT(PasswortDialog)
  public:
    explicit PasswortDialog(gui::Window* owner, core::Value extra = {})
        : PasswortDialogForm(owner, std::move(extra)) {}
    explicit PasswortDialog(core::Args args) : PasswortDialog(ownerOf(args), extraOf(args)) {}

    void okButton();
    void cancelButton() override { endDialog(2); }

  protected:
    void postInitDialog(gui::Window* owner, const core::Value& extra) override;
};

// The plan choice list: one {text, number} pair per plan of POS that is not system data, in
// plan-number order; the text is the number right-aligned in 10 characters, a blank and the
// first line of the site description. Empty when POS cannot be opened.
core::Array planChoiceList();
// A plan number of a lookup edit's value (ten digits at most, held in 64 bits): a blank or
// negative value is 0.
uint64_t planNumberOf(const core::Value& v);
// True when the typed text is the import password, compared exactly (every character, the
// letter case and the length) in a time that does not depend on where they differ.
bool isImportPassword(const std::string& typed);

// Registers the forms and the behaviour classes by name.
void registerDialogClasses();

}  // namespace kb::shell
