/*
 * Builds the shell's dialogs for program type, qualification names, settings, plan range and
 * password from registered templates, and carries their entries into the application state, the
 * INI files and the tables. The base form runs a fixed start: it takes the control pointers first
 * and then calls a hook in which the concrete dialog fills its controls. A control pointer can be
 * null, since a template may lack the control, so handlers test it before use. The OK handlers
 * check and store the entries and then close the dialog with a result code; a refused entry in the
 * settings or the plan range leaves it open.
 */
#include "shell/Dialog.h"

#include <algorithm>

#include <QWidget>

#include "appstate/AppUtilities.h"
#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "data/KeyNumbering.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/grid/Grid.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ShellWindow.h"
#include "platform/gui/StdDialogs.h"
#include "resources/Resources.h"
#include "shell/AppShellWindow.h"
#include "ui/framework/DynMenu.h"

namespace kb::shell {

using core::Symbol;
using core::Value;

// Each dialog is a pair of classes: the form class, whose published name starts with an
// underscore, knows its template and its controls, and the class derived from it adds the
// behaviour. A handler is listed with the derived class that implements it.
KB_DEFINE_CLASS(DialogForm, ui::GeneralDialogWindow)
KB_DEFINE_CLASS_NAMED(ProgrammTypUmschaltenForm, "_PROGRAMMTYPUMSCHALTEN", DialogForm)
KB_DEFINE_CLASS_NAMED(SetupDialogForm, "_SETUPDIALOG", DialogForm)
KB_DEFINE_CLASS_NAMED(VonBisPosDialogForm, "_VONBISPOSDIALOG", DialogForm)
KB_DEFINE_CLASS_NAMED(QualiDialogForm, "_QUALIDIALOG", DialogForm)
KB_DEFINE_CLASS_NAMED(PasswortDialogForm, "_PASSWORTDIALOG", DialogForm)
KB_DEFINE_CLASS(PasswortDialog, PasswortDialogForm, KB_METHOD(PasswortDialog, okButton),
                KB_METHOD(PasswortDialog, cancelButton))
KB_DEFINE_CLASS(ProgrammTypUmschalten, ProgrammTypUmschaltenForm,
                KB_METHOD(ProgrammTypUmschalten, okButton),
                KB_METHOD(ProgrammTypUmschalten, cancelButton))
KB_DEFINE_CLASS(QualiDialog, QualiDialogForm, KB_METHOD(QualiDialog, okButton))
KB_DEFINE_CLASS(SetupDialog, SetupDialogForm, KB_METHOD(SetupDialog, okButton),
                KB_METHOD(SetupDialog, cancelButton), KB_METHOD(SetupDialog, selectColorButton))
KB_DEFINE_CLASS(VonBisPosDialog, VonBisPosDialogForm, KB_METHOD(VonBisPosDialog, okButton),
                KB_METHOD_AS(VonBisPosDialog, "VONPOS", lowerPlan),
                KB_METHOD_AS(VonBisPosDialog, "BISPOS", upperPlan))

namespace {

// A name that is not found causes the templates to be registered and is then looked up once more,
// so the first dialog to be built triggers the registration. The result is a reference that the
// base class constructor receives, so it has to outlive this call.
const gui::DialogTemplate& formTemplate(const char* name) {
    const Symbol sym(name);
    auto& registry = gui::TemplateRegistry::instance();
    if (!registry.find(sym)) resources::registerDialogTemplates();
    if (const gui::DialogTemplate* t = registry.find(sym)) return *t;
    // Only a build without its template gets here: an empty dialog of that name.
    static std::map<Symbol, gui::DialogTemplate> empty;
    // Indexing creates the entry on first use. A std::map does not move its nodes when others are
    // added, so a reference handed out earlier stays valid when a second missing name is asked
    // for.
    gui::DialogTemplate& t = empty[sym];
    t.name = sym;
    return t;
}

// The lookup edit's class, and what stands in for it while no library has registered it.
constexpr const char* kLookupClasses[] = {"CBLOOKUPSLE", "LOOKUPSLE", "ENHANCEDSLE"};

}  // namespace

// ---- DialogForm ----

DialogForm::DialogForm(gui::Window* owner, Value extra, const Spec& spec)
    : ui::GeneralDialogWindow(owner, formTemplate(spec.templateName), true),
      extra_(std::move(extra)),
      spec_(spec) {}

// The first argument is the owner and the second the extra value. An object that is not a window
// gives a null owner through the dynamic_cast, so code that uses the owner has to test it.
gui::Window* DialogForm::ownerOf(core::Args args) {
    return dynamic_cast<gui::Window*>(core::argAt(args, 0).asObject().get());
}

Value DialogForm::extraOf(core::Args args) {
    return core::argAt(args, 1);
}

// The base class comes first, then the hook, which gets the same owner and extra value that
// postInit later hands to postInitDialog.
void DialogForm::preInit() {
    ui::GeneralDialogWindow::preInit();
    preInitDialog(owner(), extra_);
}

// The order matters: postInitDialog works through the member pointers, so takeMembers has to run
// before it. The base class's postInit is not called here but at the bottom of the postInitDialog
// chain.
void DialogForm::postInit() {
    takeMembers();
    // A frame drawn round other controls lies below them, so that they keep the mouse.
    for (const auto& c : controls())
        if (dynamic_cast<gui::GroupBox*>(c.get()) || dynamic_cast<gui::RadioButtonGroup*>(c.get()))
            if (QWidget* w = c->widget()) w->lower();
    const std::string caption = core::resString(spec_.captionId, spec_.caption);
    setCaption(caption);
    setHyperLabel(gui::HyperLabel{Symbol(spec_.formName), caption, "", ""});
    escKeyClose(Value(true));
    postInitDialog(owner(), extra_);
}

// The end of the chain of overrides. An override has to call its parent's version, or the base
// class's postInit never runs for that dialog; the overrides here do so first and fill their
// controls afterwards.
void DialogForm::postInitDialog(gui::Window*, const Value&) {
    ui::GeneralDialogWindow::postInit();
}

// Only items of the first lookup class are redirected; others go straight to the base class. The
// names are tried in the order of the table and the first registered one wins. If none is
// registered, the loop ends with the last name, ENHANCEDSLE, still set, and the base class is
// asked for that one.
std::shared_ptr<gui::Control> DialogForm::createControl(const gui::TemplateItem& item) {
    if (item.className != Symbol(kLookupClasses[0]))
        return ui::GeneralDialogWindow::createControl(item);
    gui::TemplateItem lookup = item;
    for (const char* cls : kLookupClasses) {
        lookup.className = Symbol(cls);
        if (gui::ControlFactory::instance().has(lookup.className)) break;
    }
    return ui::GeneralDialogWindow::createControl(lookup);
}

// A captionId of 0 means that the control keeps the caption from its template, and that text also
// goes into the hyper label. With an id, the string table's text replaces the caption, with the
// given one as the default. An id that the template lacks gives null.
gui::Control* DialogForm::label(int id, const char* name, int captionId, const char* caption) {
    gui::Control* c = control(id);
    if (!c) return nullptr;
    const std::string text = captionId ? core::resString(captionId, caption) : c->caption();
    if (captionId) c->setCaption(text);
    c->setHyperLabel(gui::HyperLabel{Symbol(name), text, "", ""});
    return c;
}

// The button classes put their standard texts in place of these.
gui::PushButton* DialogForm::okButtonMember(int id) {
    return standardButton(
        id, "OKBUTTON", core::resString(5401, "&OK"),
        core::resString(2491, "Speichern der Änderungen und Schließen des Fensters (F12)"));
}

gui::PushButton* DialogForm::cancelButtonMember(int id) {
    return standardButton(
        id, "CANCELBUTTON", core::resString(5372, "A&bbrechen"),
        core::resString(2492, "Schließen des Fensters, ohne die Änderungen zu speichern (Esc)"));
}

// The label is set on whatever control has the id, but the result is null when that control is not
// a push button. A null member therefore does not prove that the id is missing.
gui::PushButton* DialogForm::standardButton(int id, const char* name, const std::string& caption,
                                            const std::string& description) {
    gui::Control* c = control(id);
    if (c) c->setHyperLabel(gui::HyperLabel{Symbol(name), caption, description, ""});
    return dynamic_cast<gui::PushButton*>(c);
}

// ---- the forms ----

ProgrammTypUmschaltenForm::ProgrammTypUmschaltenForm(gui::Window* owner, Value extra)
    : DialogForm(
          owner, std::move(extra),
          {"_ProgrammTypUmschalten", "_PROGRAMMTYPUMSCHALTEN", 1195, "Programmtyp umschalten"}) {}

void ProgrammTypUmschaltenForm::takeMembers() {
    typSystem = member<gui::RadioButton>(101, "TYPSYSTEM", 1229, "System");
    typMuli = member<gui::RadioButton>(102, "TYPMULI", 1171, "Multi");
    typSingel = member<gui::RadioButton>(103, "TYPSINGEL", 1111, "Einzel");
    okButtonControl = okButtonMember(104);
    cancelButtonControl = cancelButtonMember(105);
    // The group knows its buttons before it gets its label.
    typ = dynamic_cast<gui::RadioButtonGroup*>(control(100));
    // These values have to agree with kProgramTypes, which translates them both ways: TYPSYSTEM
    // gives 3 and so type S, TYPMULI gives 2 and M, TYPSINGEL gives 1 and E. A value changed on
    // one side only would make OK ignore the choice or store another type.
    if (typ)
        typ->fillUsing({{Symbol("TYPSYSTEM"), Value("3")},
                        {Symbol("TYPMULI"), Value("2")},
                        {Symbol("TYPSINGEL"), Value("1")}});
    member<gui::RadioButtonGroup>(100, "TYP", 1241, "Typ");
}

SetupDialogForm::SetupDialogForm(gui::Window* owner, Value extra)
    : DialogForm(owner, std::move(extra), {"_SetupDialog", "_SETUPDIALOG", 1110, "Einstellungen"}) {
}

// The names and ids are used again further down. Names such as FNAME or FIRMKAT2 are also field
// names of the table FIRMA, and kFirmFields finds the controls by them; the ids 135 and 137 to 141
// return in kGeneralSwitches and in okButton. Renaming or renumbering a control here has to be
// followed there.
void SetupDialogForm::takeMembers() {
    using gui::CheckBox;
    using gui::FixedText;
    using gui::SingleLineEdit;
    scFName = member<FixedText>(100, "SC_FNAME", 1132, "Firmenbezeichnung");
    fName = member<SingleLineEdit>(101, "FNAME");
    scStr = member<FixedText>(102, "SC_STR", 1225, "Strasse");
    str = member<SingleLineEdit>(103, "STR");
    scPlzOrt = member<FixedText>(104, "SC_PLZORT", 1358, "PLZ und Ort");
    plz = member<SingleLineEdit>(105, "PLZ");
    ort = member<SingleLineEdit>(106, "ORT");
    italienischBox = member<gui::GroupBox>(107, "ITALIENISCHBOX", 1526, "in Italienisch");
    scFName1 = member<FixedText>(108, "SC_FNAME1", 1132, "Firmenbezeichnung");
    fNameI = member<SingleLineEdit>(109, "FNAMEI");
    scStr1 = member<FixedText>(110, "SC_STR1", 1225, "Strasse");
    strasseI = member<SingleLineEdit>(111, "STRASSEI");
    scPlzOrt1 = member<FixedText>(112, "SC_PLZORT1", 1358, "PLZ und Ort");
    ortI = member<SingleLineEdit>(113, "ORTI");
    scMwstNr = member<FixedText>(114, "SC_MWSTNR", 1357, "Mehrwertsteuer-Nummer");
    mwstNr = member<SingleLineEdit>(115, "MWSTNR");
    firmKat = member<SingleLineEdit>(117, "FIRMKAT");
    firmKat2 = member<SingleLineEdit>(118, "FIRMKAT2");
    firmKat3 = member<SingleLineEdit>(119, "FIRMKAT3");
    firmKat4 = member<SingleLineEdit>(120, "FIRMKAT4");
    scSpr = member<FixedText>(131, "SC_SPR", 1222, "Sprache");
    spr = member<SingleLineEdit>(132, "SPR");
    sprBeschr = member<SingleLineEdit>(133, "SPRBESCHR");
    noStatusBar = member<CheckBox>(134, "NOSTATUSBAR", 1298, "Kein Statusbar");
    baustellenImportZulassen =
        member<CheckBox>(135, "BAUSTELLENIMPORTZULASSEN", 1366, "Import von Baustellen zulassen");
    informationenFreigeben = member<CheckBox>(136, "INFORMATIONENFREIGEBEN", 1338,
                                              "Schutzausrüstungen und Informationen ändern lassen");
    maSelektionsDruck =
        member<CheckBox>(137, "MASELEKTIONSDRUCK", 1355,
                         "bei Druck Mitarbeiter auf Sicherheitsplan Auswahl-Kästchen drucken");
    openRW = member<CheckBox>(138, "OPENRW", 1373, "Tabellen auch für Druck zum Schreiben öffnen");
    keinSysDbImport =
        member<CheckBox>(139, "KEINSYSDBIMPORT", 1555, "System-Daten bei Update nicht importieren");
    mitDokumentVerwaltung =
        member<CheckBox>(140, "MITDOKUMENTVERWALTUNG", 1471, "mit Dokument-Verwaltung");
    mitArbAbGruppen =
        member<CheckBox>(141, "MITARBABGRUPPEN", 1537, "mit Gruppierungen Arbeitsabschnitte");
    paperBackground =
        member<CheckBox>(142, "PAPERBACKGROUND", 1580, "Browser-Hintergrund einfärben");
    paperBackgroundR = member<SingleLineEdit>(144, "PAPERBACKGROUNDR");
    paperBackgroundG = member<SingleLineEdit>(145, "PAPERBACKGROUNDG");
    paperBackgroundB = member<SingleLineEdit>(146, "PAPERBACKGROUNDB");
    selectColorButton = member<gui::PushButton>(147, "SELECTCOLORBUTTON");
    okButtonControl = okButtonMember(148);
    cancelButtonControl = cancelButtonMember(149);
}

VonBisPosDialogForm::VonBisPosDialogForm(gui::Window* owner, Value extra)
    : DialogForm(owner, std::move(extra),
                 {"_VonBisPOSDialog", "_VONBISPOSDIALOG", 1346, "Sicherheitspläne löschen"}) {}

void VonBisPosDialogForm::takeMembers() {
    vonPos = member<gui::SingleLineEdit>(101, "VONPOS");
    vonPosBeschr = member<gui::SingleLineEdit>(102, "VONPOSBESCHR");
    bisPos = member<gui::SingleLineEdit>(104, "BISPOS");
    bisPosBeschr = member<gui::SingleLineEdit>(105, "BISPOSBESCHR");
    okButtonControl = okButtonMember(106);
    cancelButtonControl = cancelButtonMember(107);
}

PasswortDialogForm::PasswortDialogForm(gui::Window* owner, Value extra)
    : DialogForm(owner, std::move(extra),
                 {"_PASSWORTDIALOG", "_PASSWORTDIALOG", 1300, "Paßwort-Abfrage"}) {}

void PasswortDialogForm::takeMembers() {
    passwort = member<gui::SingleLineEdit>(101, "PASSWORT");
    okButtonControl = okButtonMember(102);
    cancelButtonControl = cancelButtonMember(103);
}

QualiDialogForm::QualiDialogForm(gui::Window* owner, Value extra)
    : DialogForm(owner, std::move(extra),
                 {"_QualiDialog", "_QUALIDIALOG", 1551, "Qualifikationen ändern"}) {}

void QualiDialogForm::takeMembers() {
    // Each row takes four consecutive ids: row 1 has 103 to 106, row 10 has 139 to 142, and the OK
    // button follows at 143. The member arrays count from 0, the control names from 1.
    for (int n = 1; n <= 10; ++n) {
        const std::string row = std::to_string(n);
        const int i = n - 1;
        scQualif[i] = member<gui::FixedText>(99 + 4 * n, ("SC_QUALIF" + row).c_str());
        qualifD[i] = member<gui::SingleLineEdit>(100 + 4 * n, ("QUALIFD" + row).c_str());
        qualifI[i] = member<gui::SingleLineEdit>(101 + 4 * n, ("QUALIFI" + row).c_str());
        qualifE[i] = member<gui::SingleLineEdit>(102 + 4 * n, ("QUALIFE" + row).c_str());
    }
    okButtonControl = okButtonMember(143);
    cancelButtonControl = cancelButtonMember(144);
    deutsch = member<gui::RadioButtonGroup>(100, "DEUTSCH", 1552, "Qualifikationen deutsch");
    italienisch =
        member<gui::RadioButtonGroup>(101, "ITALIENISCH", 1554, "Qualifikationen italienisch");
    englisch = member<gui::RadioButtonGroup>(102, "ENGLISCH", 1553, "Qualifikationen englisch");
}

// ---- the program-type dialog ----

namespace {
// {group value, program type}
constexpr std::pair<const char*, const char*> kProgramTypes[] = {
    {"1", "E"}, {"2", "M"}, {"3", "S"}};
}  // namespace

// An unknown group value gives an empty string, which okButton takes as no choice and leaves the
// type as it is. Example: "2" gives "M", "4" gives "".
std::string programTypeOfGroupValue(const std::string& value) {
    for (const auto& [v, type] : kProgramTypes)
        if (value == v) return type;
    return {};
}

std::string groupValueOfProgramType(const std::string& type) {
    for (const auto& [v, t] : kProgramTypes)
        if (type == t) return v;
    return {};
}

// The current type is shown as the selected button. A type that the table does not know leaves the
// group as the template made it.
void ProgrammTypUmschalten::postInitDialog(gui::Window* owner, const Value& extra) {
    ProgrammTypUmschaltenForm::postInitDialog(owner, extra);
    const std::string value = groupValueOfProgramType(appstate::appState().cTyp);
    if (typ && !value.empty()) typ->setValue(Value(value));
    enableBalloons();
}

// The new type is set before the menu and the caption are brought up to date, since both follow
// from it. Without a choice the old type stays, but the menu, the caption and the INI entry are
// still written again from it.
void ProgrammTypUmschalten::okButton() {
    appstate::EnhancedAppState& app = appstate::appState();
    const Value chosen = typ ? typ->value() : Value();
    if (chosen.isString()) {
        const std::string type = programTypeOfGroupValue(chosen.asString());
        if (!type.empty()) app.cTyp = type;
    }
    if (gui::Window* shell = owner()) {
        if (gui::Menu* menu = shell->menu()) {
            // Each list as the menu offers it for the new type.
            const bool system = app.isSystemVersion();
            const std::pair<const char*, bool> items[] = {
                {"FIRMKATBROWSER", system || app.lKeinSysDbImport},
                {"SCHUTZABROWSER", system || app.lInformationenFreigeben},
                {"INFORMBROWSER", system || app.lInformationenFreigeben}};
            for (const auto& [command, offered] : items) {
                const int id = menu->menuGetId(Symbol(command));
                // The menu at hand does not have this command, so there is nothing to switch.
                if (id == 0) continue;
                if (offered)
                    menu->enableItem(id);
                else if (auto* dyn = dynamic_cast<ui::DynMenu*>(menu))
                    dyn->disableItem(id);
                else
                    menu->disableItem(id);
            }
        }
        if (auto* main = dynamic_cast<AppShellWindow*>(shell)) main->refreshCaption();
    }
    if (app.oAppIni) app.oAppIni->writeString("Misc", "ProgrammTyp", app.cTyp);
    endDialog(1);
}

// ---- the qualification-names dialog ----

namespace {
constexpr const char* kQualifSections[] = {"QualifD", "QualifI", "QualifE"};
}

// The index l ties three things together: the edit, its INI section and the default text. The
// edits therefore have to stand in the order of kQualifSections. The third Italian name, for
// example, is read from section QualifI, key Qualif3, and falls back to its default when the key
// or the whole INI is absent.
void QualiDialog::postInitDialog(gui::Window* owner, const Value& extra) {
    QualiDialogForm::postInitDialog(owner, extra);
    files::IniFileSpec* ini = appstate::appState().oSysIni.get();
    for (int n = 1; n <= 10; ++n) {
        gui::SingleLineEdit* edits[] = {qualifD[n - 1], qualifI[n - 1], qualifE[n - 1]};
        for (int l = 0; l < 3; ++l) {
            const std::string def = appstate::qualifDefault(kQualifSections[l], n);
            const std::string key = "Qualif" + std::to_string(n);
            if (edits[l])
                edits[l]->setTextValue(ini ? ini->getString(kQualifSections[l], key, def) : def);
        }
    }
}

// The trimmed texts are written first, emptied ones included, and initQualif is called after them
// so that it follows the new entries. It is also called when there is no system INI and nothing
// was written.
void QualiDialog::okButton() {
    appstate::EnhancedAppState& app = appstate::appState();
    if (files::IniFileSpec* ini = app.oSysIni.get()) {
        for (int n = 1; n <= 10; ++n) {
            gui::SingleLineEdit* edits[] = {qualifD[n - 1], qualifI[n - 1], qualifE[n - 1]};
            for (int l = 0; l < 3; ++l)
                if (edits[l])
                    ini->writeString(kQualifSections[l], "Qualif" + std::to_string(n),
                                     core::allTrim(edits[l]->textValue()));
        }
    }
    app.initQualif();
    endDialog(1);
}

// ---- the settings dialog ----

namespace {

using data::BufferServer;

// Creates the table's server by its class name. Null stands for both failures, no such server and
// a table that did not open, so callers need one test only. Whoever gets a server has to close it.
std::shared_ptr<BufferServer> openShared(const char* table, bool readOnly) {
    const Value args[] = {Value(), Value(true), Value(readOnly)};
    auto s = std::dynamic_pointer_cast<BufferServer>(
        core::ClassRegistry::instance().create(Symbol(table), core::Args(args)));
    return s && s->used() ? s : nullptr;
}

std::string fieldText(BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

std::string text(const gui::Control* c) {
    return c ? c->textValue() : std::string();
}

bool blank(const gui::Control* c) {
    return core::allTrim(text(c)).empty();
}

// A missing box counts as not ticked, so okButton stores false for a switch whose control the
// template lacks.
bool ticked(const gui::CheckBox* c) {
    return c && c->checked();
}

// Hands a choice list to a lookup edit bound to a list (and its display control) when the
// edit's class offers that.
void offerChoices(gui::Control* edit, const core::Array& choices, gui::Control* display = nullptr) {
    if (!edit) return;
    edit->sendIfDefined(Symbol("FILLUSING"), {Value::array(choices)});
    if (display)
        edit->sendIfDefined(Symbol("DISPLAYCONTROL"), {Value(display->weak_from_this().lock())});
}

// Each name is both a field of FIRMA and the symbol of its control. Loading, the length limit and
// writeFirm all run over this list, so a field added here is handled in all three once takeMembers
// labels a control with the same name.
const char* const kFirmFields[] = {"FNAME",    "STR",      "PLZ",      "ORT",
                                   "FNAMEI",   "STRASSEI", "ORTI",     "FIRMKAT",
                                   "FIRMKAT2", "FIRMKAT3", "FIRMKAT4", "MWSTNR"};
const char* const kFirmKatKeys[] = {"FirmKat", "FirmKat2", "FirmKat3", "FirmKat4"};
// The switches of the data INI [General], by control id.
const std::pair<int, const char*> kGeneralSwitches[] = {
    {135, "BaustellenImportZulassen"}, {137, "MASelektionsDruck"},     {138, "OpenRW"},
    {139, "KeinSysDBImport"},          {140, "MitDokumentVerwaltung"}, {141, "MitArbAbGruppen"}};
// The order red, green, blue is shared with the colour edits and the array of colourOf, which are
// matched by index. The number is the default when the user INI has no value.
const std::pair<const char*, int> kColourKeys[] = {
    {"PaperBackgroundR", 255}, {"PaperBackgroundG", 255}, {"PaperBackgroundB", 128}};

// The three colour numbers as entered.
std::array<int, 3> colourOf(gui::SingleLineEdit* const (&fields)[3]) {
    // Text without a leading number reads as 0, and so does an empty or missing field. Examples:
    // "300" gives 255, "-5" gives 0, "12x" gives 12.
    std::array<int, 3> rgb{};
    // A colour part is a byte: what lies outside is taken as its nearest end.
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(std::atoi(core::allTrim(text(fields[i])).c_str()), 0, 255);
    return rgb;
}

}  // namespace

void SetupDialog::postInitDialog(gui::Window* owner, const Value& extra) {
    SetupDialogForm::postInitDialog(owner, extra);
    appstate::EnhancedAppState& app = appstate::appState();
    // Kept so that OK can tell whether document management was switched on in this dialog; only
    // then are the table descriptors rebuilt.
    documentsAtStart_ = app.lMitDokumentVerwaltung;
    files::IniFileSpec* sys = app.oSysIni.get();
    files::IniFileSpec* user = app.oAppIni.get();
    // This is not the same as firstRun_, which comes from the number of records in FIRMA. The
    // argument only locks the box for changing information texts, while firstRun_ decides whether
    // OK appends a firm or updates one. An extra value that is not logical counts as false.
    firstRunArgument_ = extra.isLogical() && extra.asLogical();

    if (auto firmKat = openShared("FIRMKAT", true)) {
        const std::string description = "BESCHR" + core::allTrim(app.cLanguage);
        for (firmKat->goTop(); !firmKat->eof(); firmKat->skip(1)) {
            const std::string code = core::allTrim(fieldText(*firmKat, "FIRMKAT"));
            const std::string name = core::allTrim(fieldText(*firmKat, description.c_str()));
            firmKatChoices_.push_back(Value::array({Value(code + "\t" + name), Value(code)}));
        }
        firmKat->close();
    }
    core::Array languages;
    for (const auto& [name, code] : app.getSprachArray())
        languages.push_back(Value::array({Value(name), code}));
    offerChoices(spr, languages, sprBeschr);

    // The categories are first taken from the system INI. If FIRMA has a record, its FIRMKAT
    // fields replace them further down, blank ones too, so the INI values remain visible only when
    // the table is empty or does not open.
    gui::Control* categories[] = {firmKat, firmKat2, firmKat3, firmKat4};
    for (int i = 0; i < 4; ++i)
        if (categories[i] && sys)
            categories[i]->setTextValue(sys->getString("General", kFirmKatKeys[i], ""));

    if (auto firma = openShared("FIRMA", true)) {
        // The record count is taken before anything is loaded. If the table does not open,
        // firstRun_ keeps the value it had, and no length limits are set.
        firstRun_ = firma->recCount() == 0;
        // An edit takes no more than its field holds: what is typed is what is stored.
        for (const char* field : kFirmFields)
            if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(control(Symbol(field))))
                if (const int length = firma->fieldInfo(Value(field)).length; length > 0)
                    edit->setTextLimit(length);
        // The own firm: the one with the lowest number (the first of the table's order), in
        // every type.
        firma->goTop();
        if (!firma->eof())
            for (const char* field : kFirmFields)
                if (gui::Control* c = control(Symbol(field)))
                    c->setTextValue(core::rTrim(fieldText(*firma, field)));
        firma->close();
    }

    // In the system version the switch has no meaning, so the box is cleared and locked, and
    // okButton leaves out the question about it. In the other types it shows the stored switch.
    if (informationenFreigeben) {
        if (app.isSystemVersion()) {
            informationenFreigeben->setChecked(false);
            informationenFreigeben->disable();
        } else {
            informationenFreigeben->setChecked(
                sys && sys->getLogic("General", "InformationenFreigeben", Value(false)));
        }
    }
    enableBalloons();
    for (gui::Control* c : categories) offerChoices(c, firmKatChoices_);
    if (fName) setFocusDelayedTo(Value(fName->weak_from_this().lock()));

    if (spr) spr->setTextValue(app.cLanguage);
    if (noStatusBar) noStatusBar->setChecked(app.lNoStatusBar);
    for (const auto& [id, key] : kGeneralSwitches)
        if (auto* box = dynamic_cast<gui::CheckBox*>(control(id)))
            box->setChecked(sys && sys->getLogic("General", key, Value(false)));
    if (paperBackground)
        paperBackground->setChecked(!user ||
                                    user->getLogic("Vorgaben", "PaperBackground", Value(true)));
    gui::SingleLineEdit* colours[] = {paperBackgroundR, paperBackgroundG, paperBackgroundB};
    for (int i = 0; i < 3; ++i) {
        if (!colours[i]) continue;
        colours[i]->setPicture("999");
        const auto& [key, def] = kColourKeys[i];
        colours[i]->setTextValue(std::to_string(user ? user->getInt("Vorgaben", key, def) : def));
    }
    // The lock comes after the box was filled, so it still shows the stored value. As it cannot be
    // changed, box and stored value agree at OK and askInformationenFreigeben asks nothing.
    if (firstRunArgument_ && informationenFreigeben) informationenFreigeben->disable();
}

// Fills the current record only; the caller has to hold its lock, commit and unlock. The object
// must be a BufferServer, as the cast does not check it. The two firm names are trimmed, the other
// fields are stored as typed, and a field without a control keeps its value.
void SetupDialog::writeFirm(core::Object& record) {
    auto& firma = static_cast<BufferServer&>(record);
    for (const char* field : kFirmFields) {
        gui::Control* c = control(Symbol(field));
        if (!c) continue;
        const bool name = std::string(field) == "FNAME" || std::string(field) == "FNAMEI";
        firma.fieldPut(Value(field), Value(name ? core::allTrim(c->textValue()) : c->textValue()));
    }
}

// The categories typed at the first run that the category table lacks are created with their
// key (and the key as their description in each language), so that the editors that check a
// category against that table accept what the settings accepted.
void SetupDialog::createTypedCategories() {
    auto firmKatTable = openShared("FIRMKAT", false);
    if (!firmKatTable) return;
    // The seek below looks up the category code, so the table has to be in the order of that field
    // first.
    firmKatTable->setOrder(Value("FIRMKAT"));
    for (gui::Control* c : {firmKat, firmKat2, firmKat3, firmKat4}) {
        const std::string code = core::allTrim(text(c));
        if (code.empty()) continue;
        // A hit counts only when the trimmed field equals the typed code, so a record that merely
        // lies near it is not taken for it. Every new code is committed before the next one is
        // sought, which lets a code typed in two of the four fields be found the second time
        // instead of being added again.
        if (firmKatTable->seek(Value(data::paddedToField(*firmKatTable, "FIRMKAT", code))) &&
            core::allTrim(fieldText(*firmKatTable, "FIRMKAT")) == code)
            continue;
        if (!firmKatTable->append(false)) continue;
        for (const char* field : {"FIRMKAT", "BESCHRD", "BESCHRI", "BESCHRE"})
            firmKatTable->fieldPut(Value(field), Value(code));
        // The result is kept rather than tested at once, so that the lock is released before the
        // loop can be left. The table is closed after the loop in either case.
        const bool stored = firmKatTable->commit();
        firmKatTable->unlock();
        if (!stored) break;  // its error is shown; the editors then refuse that category
        // The category lists of this run are read again with the new one.
        appstate::appState().aFirmKatArray.reset();
    }
    firmKatTable->close();
}

// Asks only when the box differs from the stored switch, and writes only after a yes; a no leaves
// the stored value. Switching on writes the INI alone and not the flag of the running program,
// hence the request to restart.
void SetupDialog::askInformationenFreigeben() {
    files::IniFileSpec* sys = appstate::appState().oSysIni.get();
    if (!sys || !informationenFreigeben) return;
    const std::string caption =
        core::resString(1338, "Schutzausrüstungen und Informationen ändern lassen");
    const Value self(weak_from_this().lock());
    const bool stored = sys->getLogic("General", "InformationenFreigeben", Value(false));
    if (!stored && informationenFreigeben->checked()) {
        const std::string question =
            core::resString(1946,
                            "Soll die Änderung der Texte für allgemeine Informationen und "
                            "Schutzausrüstungen") +
            " " + core::resString(1947, "wirklich ermöglicht werden") + "?\r\n\r\n" +
            core::resString(1948,
                            "Eventuell nötige gesetzliche Änderungen müssen dann selbst "
                            "eingegeben werden!");
        if (core::noYesBox(self.asObject(), caption, question)) {
            sys->writeLogic("General", "InformationenFreigeben", true);
            core::msgBox(self, Value(caption),
                         Value(core::resString(1949, "Bitte Programm neu starten!")));
        }
    }
    // The switch is read again, but both questions cannot follow each other: if the first one has
    // just stored true, the box is ticked and this condition fails.
    if (sys->getLogic("General", "InformationenFreigeben", Value(false)) &&
        !informationenFreigeben->checked()) {
        const std::string question =
            core::resString(1950,
                            "Achtung: eventuell vorgenommene Änderungen werden beim "
                            "nächsten Update überschrieben!") +
            "\r\n\r\n" + core::resString(1951, "Soll diese Änderung übernommen werden?");
        if (core::noYesBox(self.asObject(), caption, question))
            sys->writeLogic("General", "InformationenFreigeben", false);
    }
}

bool SetupDialog::okButton() {
    appstate::EnhancedAppState& app = appstate::appState();
    const Value self(weak_from_this().lock());
    // Returns false so that a check can show its message, place the focus and leave okButton in
    // one statement. The dialog stays open, and as the checks come before the first write, nothing
    // has been stored by then.
    auto refuse = [&](gui::Control* c, int id, const char* message) {
        core::errBox(self, Value(core::resString(id, message)));
        // After the box has given the focus back to where it was.
        if (c) setFocusDelayedTo(Value(c->weak_from_this().lock()));
        return false;
    };
    if (blank(fName)) return refuse(fName, 1952, "Der Firmenname muss eingegeben werden!");
    if (blank(fNameI)) return refuse(fNameI, 1952, "Der Firmenname muss eingegeben werden!");
    if (firstRun_ && blank(firmKat))
        return refuse(firmKat, 1953, "Das Feld muss eingegeben werden!");

    // Opened for writing and kept open until the firm has been written, on a first run or
    // otherwise. If it does not open, the firm is left out but the settings are still stored.
    auto firma = openShared("FIRMA", false);
    if (firstRun_ && firma && firma->append(false)) {
        writeFirm(*firma);
        // The number is not among kFirmFields, so writeFirm does not touch it and it is set here,
        // once, for the new record.
        firma->fieldPut(Value("FIRMENNR"), Value(static_cast<double>(data::getFirmenNr())));
        (void)firma->commit();  // a failed write shows its error
        firma->unlock();
    }
    if (firstRun_) createTypedCategories();
    app.cFName = text(fName);
    files::IniFileSpec* sys = app.oSysIni.get();
    files::IniFileSpec* user = app.oAppIni.get();
    gui::Control* categories[] = {firmKat, firmKat2, firmKat3, firmKat4};
    if (sys)
        for (int i = 0; i < 4; ++i)
            sys->writeString("General", kFirmKatKeys[i], text(categories[i]));
    if (!app.isSystemVersion()) askInformationenFreigeben();
    // Type E keeps every firm in step; the other types write the own firm alone. Each under its
    // lock: a firm held elsewhere keeps its values.
    if (!firstRun_ && firma) {
        // With three firms, type E writes the entered values to all three, while types M and S
        // leave the loop after the first record. The break stands outside the lock test, so when
        // the own firm is locked elsewhere no other firm is written in its place.
        for (firma->goTop(); !firma->eof(); firma->skip(1)) {
            // The number is kept so that the unlock names the very record that was locked.
            const uint32_t rec = firma->recNo();
            if (firma->rLock(rec)) {
                writeFirm(*firma);
                (void)firma->commit();  // a failed write shows its error
                firma->unlock(rec);
            }
            if (!app.isEinzelVersion()) break;
        }
    }
    const std::string language = core::allTrim(text(spr));
    if (user) user->writeString("Misc", "Language", language);
    app.lNoStatusBar = ticked(noStatusBar);
    if (auto* shell = dynamic_cast<gui::ShellWindow*>(owner()))
        shell->enableStatusBar(!app.lNoStatusBar);
    if (user) user->writeLogic("Misc", "NoStatusBar", app.lNoStatusBar);
    app.cLanguage = language;
    if (firma) firma->close();

    for (const auto& [id, key] : kGeneralSwitches)
        if (sys) sys->writeLogic("General", key, ticked(dynamic_cast<gui::CheckBox*>(control(id))));
    gui::SingleLineEdit* const colours[] = {paperBackgroundR, paperBackgroundG, paperBackgroundB};
    const std::array<int, 3> rgb = colourOf(colours);
    if (user) {
        user->writeLogic("Vorgaben", "PaperBackground", ticked(paperBackground));
        for (int i = 0; i < 3; ++i) user->writeInt("Vorgaben", kColourKeys[i].first, rgb[i]);
    }
    // The flags are taken from the boxes and not read back from the INI, so they are right for
    // this run even when there is no system INI.
    auto box = [this](int id) { return ticked(dynamic_cast<gui::CheckBox*>(control(id))); };
    app.lBaustellenImportZulassen = box(135);
    app.lMaSelektionsDruck = box(137);
    app.lOpenRW = box(138);
    app.lKeinSysDbImport = box(139);
    app.lMitDokumentVerwaltung = box(140);
    app.lMitArbAbGruppen = box(141);
    // Document management switched on now: the document-link kinds are there at once, as the
    // start-up makes them.
    const bool documentsBefore = documentsAtStart_;
    // Made only when it does not exist yet and the options supply a function for it, so reopening
    // the settings does not build it a second time.
    if (app.lMitDokumentVerwaltung && !app.oArtLink && app.options.createArtLink)
        app.oArtLink = app.options.createArtLink();
    // ... and the document tables with it: the descriptors are rebuilt and checked.
    if (app.lMitDokumentVerwaltung && !documentsBefore)
        if (auto* main = dynamic_cast<AppShellWindow*>(owner())) {
            // Both calls depend on what was done before. initServerInfo leaves out the document
            // tables unless lMitDokumentVerwaltung is set, which happened above, and checkDbf
            // works through the list that it builds. The FIRMA server of this dialog is closed by
            // now, as the check may start a reorganisation.
            main->initServerInfo();
            main->checkDbf();
        }
    // With a user INI the value just written is read back, otherwise the box decides. Box, flag
    // and browser colour then all follow this one value.
    app.lPaperBackground =
        user ? user->getLogic("Vorgaben", "PaperBackground", Value(true)) : ticked(paperBackground);
    if (paperBackground) paperBackground->setChecked(app.lPaperBackground);
    // The clamped parts make a valid colour, which the browsers get at once. With the background
    // switched off they get no colour instead of a white one.
    grid::setBrowserPaperBackground(app.lPaperBackground
                                        ? std::optional<QColor>(QColor(rgb[0], rgb[1], rgb[2]))
                                        : std::nullopt);
    if (auto* main = dynamic_cast<AppShellWindow*>(owner())) main->refreshCaption();
    endDialog(1);
    return true;
}

// An empty Italian field takes over the text of its German counterpart when it is entered. An
// Italian text already there is left alone, and an empty German one offers nothing. This also
// works after OK refused an empty FNAMEI: the focus moves there and the German name appears as a
// proposal.
void SetupDialog::editFocusChange(gui::Control& c, bool gotFocus) {
    SetupDialogForm::editFocusChange(c, gotFocus);
    if (!gotFocus) return;
    const std::pair<gui::SingleLineEdit*, gui::SingleLineEdit*> pairs[] = {
        {fNameI, fName}, {strasseI, str}, {ortI, ort}};
    for (const auto& [italian, german] : pairs)
        if (&c == italian && blank(italian) && !blank(german)) {
            italian->setTextValue(german->textValue());
            // Offered selected, as a field entered by Tab shows its text: what is typed next
            // replaces it, also where the program put the focus here after a refusal.
            italian->setSelection(0, -1);
        }
}

// The colour dialog starts with the numbers as entered, brought into range by colourOf. The choice
// only fills the three edits; it is stored and applied by okButton, so cancelling the settings
// drops it.
void SetupDialog::selectColorButton() {
    gui::SingleLineEdit* const colours[] = {paperBackgroundR, paperBackgroundG, paperBackgroundB};
    const std::array<int, 3> rgb = colourOf(colours);
    const auto chosen = gui::colorDialog(this, gui::Color(rgb[0], rgb[1], rgb[2]));
    if (!chosen) return;
    const int values[] = {chosen->red(), chosen->green(), chosen->blue()};
    for (int i = 0; i < 3; ++i)
        if (colours[i]) colours[i]->setTextValue(std::to_string(values[i]));
}

// ---- the plan-range dialog ----

core::Array planChoiceList() {
    // Lists the plans in the order of their numbers and leaves out those marked SYSTEM. The text
    // is for display, cut to the first line of the site description; the number is the value that
    // the edit receives. A table that does not open gives an empty list.
    core::Array list;
    auto pos = openShared("POS", true);
    if (!pos) return list;
    pos->setOrder(Value("BAUSTNR"));
    for (pos->goTop(); !pos->eof(); pos->skip(1)) {
        const Value system = pos->fieldGet(Value("SYSTEM"));
        if (system.isLogical() && system.asLogical()) continue;
        const Value nr = pos->fieldGet(Value("BAUSTNR"));
        const double number = nr.isNumber() ? nr.asNumber() : 0;
        const Value site = pos->fieldGet(Value("BBESCHR"));
        const std::string text = data::keyText(number, 10) + " " +
                                 appstate::firstLine(site.isString() ? site.asString() : "");
        list.push_back(Value::array({Value(text), Value(number)}));
    }
    pos->close();
    return list;
}

// Turns the content of an edit, number or text, into a plan number; 0 means none. Examples: " 123
// " gives 123, 12.9 gives 12, "abc" and -5 give 0, and 12345678901 gives 9999999999.
uint64_t planNumberOf(const Value& v) {
    double n = 0;
    if (v.isNumber())
        n = v.asNumber();
    else if (v.isString())
        n = std::atof(core::allTrim(v.asString()).c_str());
    // Written as a negation so that a NaN, for which every comparison is false, also ends here.
    // With the upper bound below, the cast at the end only sees values that fit.
    if (!(n > 0)) return 0;
    // Ten digits fit; anything larger stands for the largest ten-digit number.
    if (n >= 9999999999.0) return 9999999999ull;
    return static_cast<uint64_t>(n);
}

// An empty expected password matches nothing, not even empty input. For equal lengths the
// differences of all bytes are collected without an early exit, so the time taken does not depend
// on where the first wrong character stands.
bool isImportPassword(const std::string& typed) {
    const std::string expected = importPassword();
    if (expected.empty() || typed.size() != expected.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < typed.size(); ++i)
        diff |= static_cast<unsigned char>(typed[i] ^ expected[i]);
    return diff == 0;
}

void PasswortDialog::postInitDialog(gui::Window* owner, const Value& extra) {
    PasswortDialogForm::postInitDialog(owner, extra);
    if (passwort) passwort->setValue(Value(std::string()));
}

// There is one try per dialog: a wrong password shows the message and closes with 2, a right one
// closes with 1, and the caller has to tell them apart. A missing edit or a value that is no text
// counts as empty and is refused.
void PasswortDialog::okButton() {
    const Value typed = passwort ? passwort->value() : Value();
    if (isImportPassword(typed.isString() ? typed.asString() : std::string())) {
        endDialog(1);
        return;
    }
    core::errBox(Value(weak_from_this().lock()),
                 Value(core::resString(1301, "Ungültges Paßwort!")));
    endDialog(2);
}

// Both edits share one choice list, read once when the dialog opens. The picture of ten digits
// agrees with the largest number that planNumberOf returns, and both edits start at 0.
void VonBisPosDialog::postInitDialog(gui::Window* owner, const Value& extra) {
    VonBisPosDialogForm::postInitDialog(owner, extra);
    choices_ = planChoiceList();
    const std::pair<gui::SingleLineEdit*, gui::SingleLineEdit*> edits[] = {{vonPos, vonPosBeschr},
                                                                           {bisPos, bisPosBeschr}};
    for (const auto& [edit, display] : edits) {
        if (!edit) continue;
        edit->setPicture("9999999999");
        edit->setValue(Value(0));
        offerChoices(edit, choices_, display);
    }
}

// The bounds stay in members so that they can be read after the dialog has closed. Equal bounds
// are accepted and name a single number. An upper bound left at 0 with a lower one of 5 is
// refused, and the dialog stays open with the focus on the lower edit.
void VonBisPosDialog::okButton() {
    lower_ = vonPos ? planNumberOf(vonPos->value()) : 0;
    upper_ = bisPos ? planNumberOf(bisPos->value()) : 0;
    if (upper_ < lower_) {
        core::errBox(Value(weak_from_this().lock()),
                     Value(core::resString(1945,
                                           "Von-Baustelle darf nicht größer als Bis-Baustelle "
                                           "sein!")));
        if (vonPos) vonPos->setFocus();
        return;
    }
    endDialog(1);
}

// ---- registration ----

void registerDialogClasses() {
    // Registers the form classes as well as the dialogs derived from them; DialogForm is left out,
    // as it is only their base. A new dialog needs its lines here besides its class definitions at
    // the top.
    gui::registerWindowClass<ProgrammTypUmschaltenForm>();
    gui::registerWindowClass<SetupDialogForm>();
    gui::registerWindowClass<VonBisPosDialogForm>();
    gui::registerWindowClass<QualiDialogForm>();
    gui::registerWindowClass<ProgrammTypUmschalten>();
    gui::registerWindowClass<QualiDialog>();
    gui::registerWindowClass<VonBisPosDialog>();
    gui::registerWindowClass<SetupDialog>();
    gui::registerWindowClass<PasswortDialogForm>();
    gui::registerWindowClass<PasswortDialog>();
}

}  // namespace kb::shell
