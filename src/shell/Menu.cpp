/*
 * Builds the shell's menu bar and its popups, each item tying a command symbol to a caption from
 * the string table or a literal. The AppMenu constructor assembles the whole bar, and the four
 * variants derived from MainMenu then disable the commands that do not fit their window. Popups
 * that depend on program type or settings ask menuConditions() while they are being constructed,
 * so a later change of those settings reaches a newly built menu, not one that stands already.
 * Extra popups are made by class name through the class registry, which registerMenuClasses fills
 * and which must therefore know those classes before such a bar is built.
 */
#include "shell/Menu.h"

#include "appstate/EnhancedAppState.h"
#include "platform/core/StringTable.h"
#include "platform/gui/GuiTypes.h"
#include "platform/os/Folders.h"
#include "shell/StandardMenu.h"

namespace kb::shell {

using core::resString;
using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(AppMenu, ui::DynMenu)
KB_DEFINE_CLASS(MainMenu, AppMenu)
KB_DEFINE_CLASS(EmptyShellMenu, MainMenu)
KB_DEFINE_CLASS(BrowseMenu, MainMenu)
KB_DEFINE_CLASS(EditMenu, MainMenu)
KB_DEFINE_CLASS(KombiMenu, MainMenu)
KB_DEFINE_CLASS(FileMenu, ui::DynMenu)
KB_DEFINE_CLASS(ToolsMenu, ui::DynMenu)
KB_DEFINE_CLASS(AnzeigeMenu, ui::DynMenu)
KB_DEFINE_CLASS(ListenMenu, ui::DynMenu)
KB_DEFINE_CLASS(HelpMenu, ui::DynMenu)

namespace {

// The one shared slot for a replacement source. As a function-local static it is constructed on
// first use, so it is ready however early another unit calls in; an empty function means that no
// replacement is set.
std::function<MenuConditions()>& conditionsSource() {
    static std::function<MenuConditions()> source;
    return source;
}

// A row of a popup: a command with the caption's id and its default.
struct Row {
    // Both texts are plain pointers that are not copied here, so they must outlive the row; the
    // string literals used below do.
    const char* command;
    int id;
    const char* text;
};

// Items are appended in the order of the list. The row's text is the default handed to resString
// along with the id.
void addRows(ui::DynMenu& m, std::initializer_list<Row> rows) {
    for (const Row& r : rows) m.addItem(Symbol(r.command), resString(r.id, r.text));
}

}  // namespace

// An installed source replaces the application state completely, the IDE test included; the two
// are not merged. The result is a copy of the moment, and one bar asks for it three times
// (FileMenu, ToolsMenu, AnzeigeMenu), so a source should answer the same each time.
MenuConditions menuConditions() {
    if (conditionsSource()) return conditionsSource()();
    const appstate::EnhancedAppState& s = appstate::appState();
    MenuConditions c;
    c.cTyp = s.cTyp;
    c.startedFromIde = os::isStartedFromIde();
    c.lInformationenFreigeben = s.lInformationenFreigeben;
    c.lKeinSysDbImport = s.lKeinSysDbImport;
    c.lMitArbAbGruppen = s.lMitArbAbGruppen;
    c.lMitDokumentVerwaltung = s.lMitDokumentVerwaltung;
    return c;
}

// Passing an empty function brings back the reading from the application state.
void setMenuConditionsSource(std::function<MenuConditions()> source) {
    conditionsSource() = std::move(source);
}

// Cuts the arguments down to the owner, so that a popup or a variant does not see the list of
// extra popups. The minimum keeps an empty argument list empty, where first(1) would reach past
// its end.
core::Args menuOwnerArgs(core::Args args) {
    return args.first(std::min<size_t>(args.size(), 1));
}

// Null when the first argument is no object or an object that is not a window. The pointer does
// not own the window; the caller's argument has to keep it alive.
gui::Window* menuOwner(core::Args args) {
    const Value& v = core::argAt(args, 0);
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

// ---- the bar ----

AppMenu::AppMenu(core::Args args) {
    // The popups get the owner alone; the second argument, an array of {class, caption} pairs, is
    // used here only.
    const core::Args owner = menuOwnerArgs(args);
    const Value& extras = core::argAt(args, 1);
    appendItem(std::make_shared<FileMenu>(owner), resString(1005, "&Datei"));
    appendItem(std::make_shared<StdModifyMenu>(owner), resString(1004, "&Bearbeiten"));
    int extraCount = 0;
    if (extras.isArray()) {
        for (const Value& pair : *extras.asArray()) {
            // An entry that is not an array of at least two elements is passed over and not
            // counted, so it does not shift the position worked out below.
            if (!pair.isArray() || pair.asArray()->size() < 2) continue;
            const Value& cls = (*pair.asArray())[0];
            const Value& caption = (*pair.asArray())[1];
            // The class may be given as a symbol or as a string. The extras land between
            // "Bearbeiten" and "Ansicht", in array order.
            auto popup =
                std::dynamic_pointer_cast<gui::Menu>(core::ClassRegistry::instance().create(
                    cls.isSymbol() ? cls.asSymbol() : Symbol(cls.isString() ? cls.asString() : ""),
                    owner));
            ++extraCount;
            appendItem(popup, caption.isString() ? caption.asString() : std::string());
        }
    }
    appendItem(std::make_shared<AnzeigeMenu>(owner), resString(1002, "&Ansicht"));
    appendItem(std::make_shared<ListenMenu>(owner), resString(1009, "&Listen"));
    appendItem(std::make_shared<StdWindowMenu>(owner), resString(1007, "&Fenster"));
    appendItem(std::make_shared<HelpMenu>(owner), resString(1146, "Hilfe"));
    // The zero-based position of the "Fenster" popup: without extras the bar runs Datei 0,
    // Bearbeiten 1, Ansicht 2, Listen 3, Fenster 4; two extras move it to 6. A popup added or
    // removed before "Fenster" means changing the 4.
    setAutoUpdate(extraCount + 4);
    // Comes after all popups are appended. Without an owner window the bar is still built in full,
    // just without this step.
    if (gui::Window* window = menuOwner(args)) activateAcceleratorKeys(window);
}

// Finds the items by their command symbol, so it can run only once the base constructor has filled
// the bar.
void MainMenu::disableCommands(std::initializer_list<const char*> commands) {
    for (const char* c : commands) disableItem(menuGetId(Symbol(c)));
}

// The only one of the four variants that leaves REORG, SAVEDB and RESTOREDB enabled.
EmptyShellMenu::EmptyShellMenu(core::Args args) : MainMenu(args) {
    disableCommands({"CUT", "COPY", "PASTE", "EDITRECORD", "ADDRECORD", "DELETERECORD"});
}

BrowseMenu::BrowseMenu(core::Args args) : MainMenu(args) {
    disableCommands({"CUT", "COPY", "PASTE", "REORG", "SAVEDB", "RESTOREDB"});
}

// Passes on the owner alone, so extra popups given to an edit or combined window's menu are
// ignored, whereas EmptyShellMenu and BrowseMenu let them through.
EditMenu::EditMenu(core::Args args) : MainMenu(menuOwnerArgs(args)) {
    disableCommands({"EDITRECORD", "ADDRECORD", "DELETERECORD", "REORG", "SAVEDB", "RESTOREDB"});
}

// Both the clipboard and the record commands stay enabled, as this variant blocks only the three
// database commands.
KombiMenu::KombiMenu(core::Args args) : MainMenu(menuOwnerArgs(args)) {
    disableCommands({"REORG", "SAVEDB", "RESTOREDB"});
}

// ---- the popups ----

FileMenu::FileMenu(core::Args args) {
    const MenuConditions c = menuConditions();
    // The separator belongs to the special item, so the popup does not open with a separator when
    // the program was started otherwise.
    if (c.startedFromIde) {
        addItem(Symbol("KXFUNC"), "Sonder-Funktion");
        appendItem(-1);
    }
    addRows(*this, {{"SETUP", 1110, "Einstellungen"},
                    {"PRINTERSETUP", 1108, "Drucker-Einstellung"},
                    {"PROGRAMMTYPUMSCHALTEN", 1195, "Programmtyp umschalten"}});
    appendItem(-1);
    addRows(*this, {{"REORG", 1084, "reorganisieren"},
                    {"SAVEDB", 1217, "Sichern Datenbanken"},
                    {"RESTOREDB", 1085, "einspielen"}});
    appendItem(-1);
    addRows(*this, {{"DELETEPOS", 1346, "Sicherhp löschen"}});
    appendItem(-1);
    appendItem(std::make_shared<ToolsMenu>(menuOwnerArgs(args)), resString(1147, "Hilfsmittel"));
    appendItem(-1);
    addRows(*this, {{"FILEEXIT", 1011, "&Programm-Ende"}});
}

ToolsMenu::ToolsMenu(core::Args) {
    const MenuConditions c = menuConditions();
    addRows(*this, {{"DATENKERBATO1IMPORTIEREN", 1579, "Daten von Kerbato v1 importieren"}});
    appendItem(-1);
    addRows(*this, {{"SETUPPROGRAMPATH", 1327, "Programm-Pfade"}});
    // The two branches exclude each other: the system version offers the export commands, every
    // other program type the update and import commands.
    if (c.isSystemVersion())
        addRows(*this, {{"DATENEXPORT", 1267, "Daten exportieren..."},
                        {"EXPORTDATEIERSTELLEN", 1307, "Export-Datei"}});
    else
        addRows(*this, {{"DATENUPDATE", 1304, "Daten-Update ..."},
                        {"DATENIMPORT", 1268, "Daten importieren..."}});
    addRows(*this, {{"BAUSTELLENIMPORTIEREN", 1265, "Baustellen importieren"},
                    {"BAUSTELLENIMPORTIERENSICHERUNG", 1324, "Imp B aus Sich"},
                    {"ALLGEFIMPORT", 1308, "AllgemGef imp"},
                    {"GEFAHRIMPORT", 1309, "Gefahren importieren..."},
                    {"TEXTESYNCHRONISIEREN", 1266, "Texte synchronisieren"},
                    {"ARBABIMPORT", 1293, "Arbeitsabsch imp"},
                    {"ARBABIMPORTSICHERUNG", 1326, "Arbab aus Siche"},
                    {"AUFTRAGNEHMERIMPORTIEREN", 1320, "Auftragnehmer imp"},
                    {"PSAIMPORTIEREN", 1371, "Schutzausr imp"}});
    appendItem(-1);
    addRows(*this, {{"DBUWINDOW", 1091, "DBF-Datei bearbeiten"},
                    {"EXECUTESCRIPT", 1219, "Skript ausführen"}});
}

AnzeigeMenu::AnzeigeMenu(core::Args) {
    const MenuConditions c = menuConditions();
    addRows(*this, {{"POSBROWSER", 1292, "Sicherheits-Berichte"}});
    if (c.lMitDokumentVerwaltung) {
        appendItem(-1);
        addRows(*this, {{"DOKUMENTBROWSER", 1419, "Dokumente"}});
    }
    appendItem(-1);
    addRows(*this, {{"PERSONENBROWSER", 1184, "Personen"},
                    {"SUBUNTERBROWSER", 1226, "Subunternehmen"},
                    {"ARBABBROWSER", 1048, "Arbeitsabschnitte"},
                    {"ALLGEFBROWSER", 1036, "Allgemeine Gefahren"},
                    {"VERSCHBROWSER", 1250, "Verschiedenes"},
                    {"GEFAHRBROWSER", 1290, "Gefahren"},
                    {"FIRMABROWSER", 1628, "Auftragnehmer"},
                    {"ARTTAETBROWSER", 1378, "Art der Tätigkeit"},
                    {"BAUSTELLBROWSER", 1288, "Baustellen"},
                    {"KUNDENBROWSER", 1498, "Kunden/Firmen"}});
    // Added by a call of its own so that the group row keeps its place between the clients and the
    // person groups.
    if (c.lMitArbAbGruppen) addRows(*this, {{"ARBABGRBROWSER", 1538, "Gruppen Arbeitsabschnitte"}});
    addRows(*this, {{"PERSONGRBROWSER", 1629, "Personen-Gruppen"},
                    {"QUALIAENDERN", 1551, "Qualifikationen ändern"}});
    appendItem(-1);
    addRows(*this, {{"LAERMESSBROWSER", 1392, "Lärmmessungen"},
                    {"GEFSTOFFBROWSER", 1389, "Gefahrenstoffe"},
                    {"MASCHGERBROWSER", 1421, "Maschinen und Geräte"}});
    // The two conditions from here on overlap but differ. With lInformationenFreigeben alone, the
    // protective equipment and information rows appear without the firm categories; with
    // lKeinSysDbImport alone it is the reverse; the system version shows all three.
    if (c.lInformationenFreigeben || c.isSystemVersion())
        addRows(*this, {{"SCHUTZABROWSER", 1291, "Schutz-Ausrüstungen"},
                        {"INFORMBROWSER", 1154, "Informationen"}});
    if (c.isSystemVersion() || c.lKeinSysDbImport)
        addRows(*this, {{"FIRMKATBROWSER", 1289, "Firmen-Kategorien"}});
}

// Depends on no condition, so the rows that the view popup may hide are offered here in every
// program type. Many caption ids are shared with that popup (1184 for persons, for instance), so a
// changed table text shows in both.
ListenMenu::ListenMenu(core::Args) {
    addRows(*this, {{"POSSELEKTION", 1288, "Baustellen"},
                    {"PERSONENSELEKTION", 1184, "Personen"},
                    {"SUBUNTERSELEKTION", 1226, "Subunternehmen"},
                    {"ARBABSELEKTION", 1048, "Arbeitsabschnitte"},
                    {"ALLGEFSELEKTION", 1036, "Allgemeine Gefahren"},
                    {"VERSCHSELEKTION", 1250, "Verschiedenes"},
                    {"GEFAHRSELEKTION", 1290, "Gefahren"},
                    {"FIRMASELEKTION", 1056, "Auftragnehmer"},
                    {"SCHUTZASELEKTION", 1291, "Schutz-Ausrüstungen"},
                    {"INFORMSELEKTION", 1154, "Informationen"},
                    {"FIRMKATSELEKTION", 1289, "Firmen-Kategorien"}});
}

HelpMenu::HelpMenu(core::Args) {
    addRows(*this, {{"WHATSNEW", 1319, "Was ist neu?"}});
    // The caption is a literal and does not pass through the string table.
    addItem(Symbol("KERBATOUPDATES"), "Kerbato Updates");
    addRows(*this,
            {{"REMOTESUPPORT", 1638, "Remote-Support"}, {"ABOUT", 1154, "Informationen..."}});
}

// Covers the standard menus as well as those defined here. The fixed popups of the bar are
// constructed directly; it is the extras that are looked up by name.
void registerMenuClasses() {
    core::registerClass<AppMenu>();
    core::registerClass<MainMenu>();
    core::registerClass<EmptyShellMenu>();
    core::registerClass<BrowseMenu>();
    core::registerClass<EditMenu>();
    core::registerClass<KombiMenu>();
    core::registerClass<FileMenu>();
    core::registerClass<ToolsMenu>();
    core::registerClass<AnzeigeMenu>();
    core::registerClass<ListenMenu>();
    core::registerClass<HelpMenu>();
    core::registerClass<StdModifyMenu>();
    core::registerClass<StdWindowMenu>();
    core::registerClass<StdToolsMenu>();
    core::registerClass<StdFileMenu>();
    core::registerClass<StdHelpMenu>();
    core::registerClass<StdMainMenu>();
}

}  // namespace kb::shell
