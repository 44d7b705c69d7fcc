// The menu bar: its popups and rows under each program type and switch, the variants' greyed
// items, the keys of the main, list and edit windows, commands by class name, the captions'
// text modules, and a screenshot of the main window with a popup open.

#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "MenuTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/ShellWindow.h"
#include "platform/os/StringModules.h"
#include "shell/AppShellWindow.h"
#include "shell/ShellRegistration.h"
#include "shell/StandardMenu.h"
#include "support/RecordingServices.h"
#include "support/gui/TextFit.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::shell {
namespace {

using core::Symbol;
using core::Value;
using test::commands;
using test::entries;
using test::popup;
using test::ScopedConditions;

// Only cTyp is set here. The switches keep the defaults of MenuConditions, and tests that need one
// turn it on in a copy.
MenuConditions typeE() {
    MenuConditions c;
    c.cTyp = "E";
    return c;
}

// Builds the menu through the class registry, so the lookup by class name is under test along with
// the menu. The owner must already be held by a shared_ptr, since lock() on its weak pointer gives
// null otherwise; without an owner an empty Value is passed. The result is null when the created
// object is no DynMenu, which is why callers assert it.
std::shared_ptr<ui::DynMenu> byName(const char* cls, gui::Window* owner = nullptr) {
    registerShellClasses();
    Value arg = owner ? Value(owner->weak_from_this().lock()) : Value();
    return std::dynamic_pointer_cast<ui::DynMenu>(
        core::ClassRegistry::instance().create(Symbol(cls), core::Args(&arg, 1)));
}

// Popups and separators are listed by entries() as enabled, so only commands can turn up here. As
// a set, the result ignores the order of the rows and a command that stands in two popups.
std::set<std::string> greyed(const gui::Menu& m) {
    std::set<std::string> out;
    for (const auto& e : entries(m))
        if (!e.enabled) out.insert(e.command);
    return out;
}

// Checks the complete bar for type E: its order, the fixed rows of several popups, a sample of
// captions, and the mapping between commands and numbers. The second half builds a bar with one
// extra popup and checks what shifts.
TEST(MenuBar, PopupsCaptionsAndTheWindowList) {
    // Must stand before the bar is built, because the rows are chosen from these conditions during
    // construction.
    ScopedConditions c(typeE());
    auto bar = byName("MAINMENU");
    ASSERT_TRUE(bar);
    EXPECT_EQ(commands(*bar), (std::vector<std::string>{"[&Datei]", "[&Bearbeiten]", "[&Ansicht]",
                                                        "[&Listen]", "[&Fenster]", "[Hilfe]"}));
    // Counted from zero: "&Fenster" is the fifth caption in the list above, so its position is 4.
    EXPECT_EQ(bar->autoUpdatePosition(), 4);
    EXPECT_EQ(bar->windowListPopup(), popup(*bar, "&Fenster"));
    EXPECT_EQ(commands(*popup(*bar, "&Fenster")),
              (std::vector<std::string>{"WINDOWCASCADE", "WINDOWTILE", "WINDOWICON",
                                        "CLOSEALLCHILDREN"}));
    EXPECT_EQ(commands(*popup(*bar, "Hilfe")),
              (std::vector<std::string>{"WHATSNEW", "KERBATOUPDATES", "REMOTESUPPORT", "ABOUT"}));
    EXPECT_EQ(commands(*popup(*bar, "&Bearbeiten")),
              (std::vector<std::string>{"CUT", "COPY", "PASTE", "-", "EDITRECORD", "ADDRECORD",
                                        "DELETERECORD", "-", "PRINT"}));
    EXPECT_EQ(commands(*popup(*bar, "&Listen")).size(), 11u);
    // Captions: the table's texts, the clipboard rows with their key text, two literals.
    std::vector<std::string> captions;
    for (const auto& e : entries(*bar)) captions.push_back(e.caption);
    for (const char* text :
         {"Ausschneiden\tStrg+X", "&Programm-Ende", "Sicherheits-Pläne", "Kerbato Updates",
          "Informationen", "Alle Fenster schließen", "Datenbanken reorganisieren", "Auftragnehmer"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), text), captions.end()) << text;
    // Every command is a pair of the bar, found by its number.
    for (const auto& e : entries(*bar)) {
        // Popups have an empty command and separators "-", and neither has a number to look up.
        if (!e.command.empty() && e.command != "-") {
            // Goes from name to number and back. Two commands sharing a number would bring back
            // the wrong name for one of them.
            EXPECT_EQ(bar->getMethodById(bar->getIdByMethod(Symbol(e.command))).name(), e.command);
        }
    }

    // Extra popups come after "&Bearbeiten", with their captions as given; the window list moves.
    core::Array pair{Value(Symbol("STDHELPMENU")), Value("Extra")};
    // The argument is an array of pairs, each holding a menu class and a caption. The single pair
    // is therefore wrapped once more.
    core::Array extras{Value::array(pair)};
    auto withExtra = makeMenu<MainMenu>(nullptr, Value::array(extras));
    // "[&Datei]" is 0 and "[&Bearbeiten]" is 1, so the extra popup lands at 2 and pushes
    // "&Fenster" from 4 to 5. The two checks below make sure the window list follows it.
    EXPECT_EQ(commands(*withExtra)[2], "[Extra]");
    EXPECT_EQ(withExtra->autoUpdatePosition(), 5);
    EXPECT_EQ(withExtra->windowListPopup(), popup(*withExtra, "&Fenster"));
}

// Runs the five menu classes through one table. The sets are compared whole, so a row greyed
// without being listed fails as surely as a listed one left enabled.
TEST(MenuBar, EachVariantGreysItsCommands) {
    ScopedConditions c(typeE());
    struct Case {
        const char* cls;
        std::set<std::string> grey;
    } cases[] = {
        {"MAINMENU", {}},
        {"EMPTYSHELLMENU", {"CUT", "COPY", "PASTE", "EDITRECORD", "ADDRECORD", "DELETERECORD"}},
        {"EDITMENU", {"EDITRECORD", "ADDRECORD", "DELETERECORD", "REORG", "SAVEDB", "RESTOREDB"}},
        {"BROWSEMENU", {"CUT", "COPY", "PASTE", "REORG", "SAVEDB", "RESTOREDB"}},
        {"KOMBIMENU", {"REORG", "SAVEDB", "RESTOREDB"}},
    };
    for (const Case& k : cases) {
        auto m = byName(k.cls);
        ASSERT_TRUE(m) << k.cls;
        EXPECT_EQ(greyed(*m), k.grey) << k.cls;
        // The bar's keys lose the records of the greyed items.
        std::set<int> keys;
        // Only the key codes are kept. Modifiers do not matter for the question whether a record
        // is there at all; MainListAndEditWindowKeys checks them.
        for (const auto& r : m->acceleratorKeys()) keys.insert(r.vk);
        // EDITMENU greys EDITRECORD, so F2 must be missing (0), while BROWSEMENU leaves it enabled
        // and must have it (1). ADDRECORD and Insert follow the same rule below.
        EXPECT_EQ(keys.count(gui::VK_F2), k.grey.count("EDITRECORD") ? 0u : 1u) << k.cls;
        EXPECT_EQ(keys.count(gui::VK_INSERT), k.grey.count("ADDRECORD") ? 0u : 1u) << k.cls;
    }
}

// Each case builds a fresh bar under its own conditions and looks at two places: the pair of data
// rows in the tools popup and whatever follows MASCHGERBROWSER in the view popup.
TEST(MenuBar, ProgramTypesAndSwitchesChooseTheRows) {
    struct Case {
        MenuConditions c;
        std::vector<std::string>
            tools;  // the rows between SETUPPROGRAMPATH and BAUSTELLENIMPORTIEREN
        std::vector<std::string> tail;  // the rows of "&Ansicht" after MASCHGERBROWSER
    };
    MenuConditions s;
    s.cTyp = "S";
    MenuConditions m;
    m.cTyp = "M";
    // A copy of the type M conditions with one switch added, so any difference between the two
    // results comes from that switch alone. eNoImport does the same for type E.
    MenuConditions mInfo = m;
    mInfo.lInformationenFreigeben = true;
    MenuConditions eNoImport = typeE();
    eNoImport.lKeinSysDbImport = true;
    const std::vector<std::string> exportPair{"DATENEXPORT", "EXPORTDATEIERSTELLEN"};
    const std::vector<std::string> importPair{"DATENUPDATE", "DATENIMPORT"};
    const Case cases[] = {
        {s, exportPair, {"SCHUTZABROWSER", "INFORMBROWSER", "FIRMKATBROWSER"}},
        {typeE(), importPair, {}},
        {m, importPair, {}},
        {mInfo, importPair, {"SCHUTZABROWSER", "INFORMBROWSER"}},
        {eNoImport, importPair, {"FIRMKATBROWSER"}},
    };
    for (const Case& k : cases) {
        // Lives for one pass only. The destructor clears the source instead of putting back an
        // earlier one, so two overlapping scopes would leave the later bar without its conditions.
        ScopedConditions scoped(k.c);
        auto bar = makeMenu<MainMenu>(nullptr);
        auto tools = commands(*popup(*popup(*bar, "&Datei"), "Hilfsmittel"));
        ASSERT_GE(tools.size(), 5u);
        // The rows at 3 and 4 are the pair that depends on the program type: export rows for S,
        // import rows for E and M.
        EXPECT_EQ(std::vector<std::string>(tools.begin() + 3, tools.begin() + 5), k.tools)
            << k.c.cTyp;
        EXPECT_EQ(tools[5], "BAUSTELLENIMPORTIEREN");
        auto view = commands(*popup(*bar, "&Ansicht"));
        auto at = std::find(view.begin(), view.end(), "MASCHGERBROWSER");
        ASSERT_NE(at, view.end());
        // When MASCHGERBROWSER is the last row, at + 1 equals end() and the range is empty, which
        // matches the cases with an empty tail.
        EXPECT_EQ(std::vector<std::string>(at + 1, view.end()), k.tail) << k.c.cTyp;
    }
}

// Builds the bar twice, first with plain type E and then with document management, groups and the
// IDE start switched on, and checks where the added rows go.
TEST(MenuBar, DocumentsGroupsAndTheDeveloperRow) {
    MenuConditions c = typeE();
    {
        // The block ends this scope before the second one begins; its destructor would otherwise
        // clear the conditions set later.
        ScopedConditions scoped(c);
        auto bar = makeMenu<MainMenu>(nullptr);
        auto view = commands(*popup(*bar, "&Ansicht"));
        EXPECT_EQ(std::vector<std::string>(view.begin(), view.begin() + 3),
                  (std::vector<std::string>{"POSBROWSER", "-", "PERSONENBROWSER"}));
        EXPECT_EQ(std::count(view.begin(), view.end(), "ARBABGRBROWSER"), 0);
        EXPECT_EQ(commands(*popup(*bar, "&Datei"))[0], "SETUP");
    }
    // Each switch accounts for its own rows: the first for DOKUMENTBROWSER and its separator, the
    // second for ARBABGRBROWSER, the third for KXFUNC and the separator ahead of SETUP.
    c.lMitDokumentVerwaltung = true;
    c.lMitArbAbGruppen = true;
    c.startedFromIde = true;
    ScopedConditions scoped(c);
    auto bar = makeMenu<MainMenu>(nullptr);
    auto view = commands(*popup(*bar, "&Ansicht"));
    EXPECT_EQ(
        std::vector<std::string>(view.begin(), view.begin() + 5),
        (std::vector<std::string>{"POSBROWSER", "-", "DOKUMENTBROWSER", "-", "PERSONENBROWSER"}));
    auto group = std::find(view.begin(), view.end(), "ARBABGRBROWSER");
    ASSERT_NE(group, view.end());
    // Checking both neighbours pins the group row to its place without fixing the index, which
    // moves with the document rows.
    EXPECT_EQ(*(group - 1), "KUNDENBROWSER");
    EXPECT_EQ(*(group + 1), "PERSONGRBROWSER");
    auto file = entries(*popup(*bar, "&Datei"));
    EXPECT_EQ(file[0].command, "KXFUNC");
    EXPECT_EQ(file[0].caption, "Sonder-Funktion");
    EXPECT_EQ(file[1].command, "-");
    EXPECT_EQ(file[2].command, "SETUP");
}

// Loads the same small table as program and as library module, because the program's own rows and
// the standard popups take their texts from different modules.
TEST(MenuBar, ItalianTextsChangeTheProgramsAndTheStandardPopups) {
    auto& table = core::stringTable();
    // The string table is shared by the whole process, so the modules in place before the test are
    // remembered and put back once the bar is built.
    const auto library = table.libraryModule();
    const auto program = table.programModule();
    const std::string module = std::string(KB_SOURCE_DIR) + "/tests/shell/strings/KerbatoI.txt";
    ASSERT_TRUE(os::loadProgramModule(module));
    ASSERT_TRUE(os::loadLibraryModule(module));
    std::vector<test::Entry> all;
    std::shared_ptr<MainMenu> bar;
    {
        ScopedConditions c(typeE());
        bar = makeMenu<MainMenu>(nullptr);
        // The captions are copied while the Italian modules are loaded. The bar keeps its captions
        // from construction too, so the checks below still see Italian after the modules are put
        // back.
        all = entries(*bar);
    }
    table.setLibraryModule(library);
    table.setProgramModule(program);
    // Gives the caption of the first entry with that command, or an empty string when there is
    // none, which then shows up as a failed comparison.
    auto caption = [&all](const char* command) {
        for (const auto& e : all)
            if (e.command == command) return e.caption;
        return std::string();
    };
    EXPECT_EQ(commands(*bar)[0], "[&File]");
    EXPECT_EQ(commands(*bar)[4], "[&Finestra]");
    EXPECT_EQ(caption("SETUP"), "Impostazioni");
    EXPECT_EQ(caption("POSBROWSER"), "Piani di sicurezza");
    // Ids the module lacks keep the code's default (which may differ from the German table).
    EXPECT_EQ(caption("REORG"), "reorganisieren");
    // The standard popups speak the module's language too.
    EXPECT_EQ(caption("CUT"), "Taglia\tCtrl+X");
    EXPECT_EQ(caption("WINDOWCASCADE"), "Sovrapposte");
    // The window list stays on the fifth popup, whose caption no longer names it.
    EXPECT_EQ(bar->windowListPopup(), popup(*bar, "&Finestra"));
}

// Covers the standard bar, which is built without any ScopedConditions, and the optional last row
// of its tools popup.
TEST(MenuBar, StandardBarAndPopups) {
    auto bar = byName("STDMAINMENU");
    ASSERT_TRUE(bar);
    EXPECT_EQ(commands(*bar),
              (std::vector<std::string>{"[&Datei]", "[&Bearbeiten]", "[&Fenster]", "[&Hilfe]"}));
    EXPECT_EQ(commands(*popup(*popup(*bar, "&Datei"), "Hilfsmittel")),
              (std::vector<std::string>{"EXECUTESCRIPT", "DBUWINDOW"}));
    EXPECT_EQ(entries(*popup(*bar, "&Datei")).back().caption, "&Programm beenden\tAlt+F4");
    // The first argument is the empty owner. The true in second place adds EDITREPORT at the end;
    // the tools popup inside the bar, checked above, ends with DBUWINDOW.
    const Value args[] = {Value(), Value(true)};
    auto tools = std::dynamic_pointer_cast<ui::DynMenu>(
        core::ClassRegistry::instance().create(Symbol("STDTOOLSMENU"), core::Args(args)));
    EXPECT_EQ(commands(*tools).back(), "EDITREPORT");
    EXPECT_EQ(commands(*popup(*bar, "&Hilfe")), (std::vector<std::string>{"ABOUT"}));
}

// ---- keys and commands in windows ----

class ListStandIn : public ui::GeneralDataWindow {
    // A data window whose two commands merely count, so that a key press can be followed from the
    // accelerator through the menu to the window's method.
    KB_OBJECT(ListStandIn)
  public:
    using GeneralDataWindow::GeneralDataWindow;
    void editRecord() { ++edits; }
    void addRecord() { ++adds; }
    int edits = 0, adds = 0;
};
// Registering both methods under their names is what lets the menu's EDITRECORD and ADDRECORD find
// them.
KB_DEFINE_CLASS(ListStandIn, ui::GeneralDataWindow, KB_METHOD(ListStandIn, editRecord),
                KB_METHOD(ListStandIn, addRecord))

// Stands in for the program-type dialog, which the menu opens by its class name.
class ProgrammTypUmschalten : public gui::Window {
    KB_OBJECT(ProgrammTypUmschalten)
  public:
    // The first argument is the owner window; anything else there turns into a null parent through
    // the dynamic_cast.
    explicit ProgrammTypUmschalten(core::Args args)
        : gui::Window(dynamic_cast<gui::Window*>(core::argAt(args, 0).asObject().get())) {
        ++made;
    }
    // Static, because the menu creates the object and the test never gets hold of it. The count
    // outlives a test and has to be reset before use.
    static inline int made = 0;
};
KB_DEFINE_CLASS(ProgrammTypUmschalten, gui::Window)

gui::DialogTemplate listTemplate() {
    // The single edit control has the number 101, by which the context menu test fetches it.
    return *gui::DialogTemplate::parse(
        "DIALOG LISTE 0 0 200 80\nCAPTION \"Liste\"\n"
        "CONTROL 101 SINGLELINEEDIT 10 10 100 12 WS_TABSTOP \"\" NAME\n");
}

// An empty set can mean an accelerator without keys or no accelerator at all. A test that cares
// about the difference has to check accelerator() first.
std::set<std::pair<int, int>> keysOf(const gui::Window& w) {
    std::set<std::pair<int, int>> out;
    if (gui::Accelerator* a = w.accelerator())
        for (const auto& k : a->keys()) out.insert({k.vk, k.flags});
    return out;
}

// ---- the Italian interface ----

// The texts of the German table whose Italian differs, as a menu shows them (no "&", the key
// text after a tab left off): a caption among them is German left in an Italian menu.
std::set<std::string> germanOnlyTexts(const core::StringModule& italian) {
    // "Ausschneiden\tStrg+X" becomes "Ausschneiden". Without a tab, find gives npos and substr
    // keeps the whole text.
    const auto shown = [](std::string t) {
        t = t.substr(0, t.find('\t'));
        std::erase(t, '&');
        return t;
    };
    std::set<std::string> out;
    for (int id = 1; id < 0x10000; ++id) {
        const std::string* german = core::germanModule()->find(id);
        const std::string* other = italian.find(id);
        // Ids that only one table has are left out, and so are pairs that differ merely in their
        // "&" or key text, since the menu looks the same in both.
        if (german && other && shown(*german) != shown(*other)) out.insert(shown(*german));
    }
    // A German text may also be a proper Italian text under another id. This needs a pass of its
    // own after the first, because that other id can be lower or higher than the one that put the
    // text in.
    for (int id = 1; id < 0x10000; ++id)
        if (const std::string* other = italian.find(id)) out.erase(shown(*other));
    return out;
}

// Reduces a caption to lower-case letters and digits for use in a file name: "&File" gives "file".
// The cast to unsigned char is needed because isalnum is undefined for negative values, which
// UTF-8 bytes can have.
std::string pictureName(std::string caption) {
    std::string out;
    for (char c : caption)
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(c));
    return out;
}

// A picture of each popup of the menu, sub-popups included: <prefix><caption>.png.
void savePopups(const gui::Menu& m, const std::string& prefix) {
    for (const gui::Menu::Item& i : m.items()) {
        // Plain rows and separators have no sub-menu, and a popup without a Qt menu has nothing to
        // draw.
        if (!i.sub || !i.sub->qmenu()) continue;
        QMenu* menu = i.sub->qmenu();
        // The menu has never been shown, so it must be given the size of its contents before it
        // can be grabbed.
        menu->adjustSize();
        const std::string path = prefix + pictureName(i.caption);
        EXPECT_TRUE(menu->grab().save(QString::fromStdString(path + ".png"))) << path;
        // The path grows with the depth: a popup "&File" holding a popup "Tools" gives file.png
        // and file_tools.png.
        savePopups(*i.sub, path + "_");
    }
}

// Every popup of the main menu bar (every row of type E with every switch on), of the list and
// of the edit windows with the shipped Italian table: a picture of each to look at, and no
// caption that is German. The menus size themselves to their texts.
TEST(MenuBar, TheMenusInItalian) {
    const std::string table = std::string(KB_TEST_BIN_DIR) + "/../bin/KerbatoI.txt";
    // This copy is loaded only for comparing the two tables; the menus get their texts through
    // ShippedItalianTexts below.
    const auto italian = os::loadStringModule(table);
    ASSERT_TRUE(italian);
    const std::set<std::string> german = germanOnlyTexts(*italian);
    const kb::test::ShippedItalianTexts shipped;
    ASSERT_TRUE(shipped.loaded());
    MenuConditions all = typeE();
    all.lInformationenFreigeben = all.lMitArbAbGruppen = all.lMitDokumentVerwaltung = true;
    ScopedConditions c(all);
    for (const char* name : {"MAINMENU", "BROWSEMENU", "EDITMENU"}) {
        SCOPED_TRACE(name);
        auto bar = byName(name);
        ASSERT_TRUE(bar);
        for (const auto& e : entries(*bar)) {
            // Strips the caption just as germanOnlyTexts does with its texts; otherwise a German
            // caption with an "&" or a key text would slip through.
            std::string caption = e.caption.substr(0, e.caption.find('\t'));
            std::erase(caption, '&');
            EXPECT_FALSE(german.count(caption)) << e.path << e.caption;
        }
        // The main menu's pictures carry no menu name, while those of the other two start with
        // one, such as "browsemenu_", so that equal popups do not overwrite each other.
        const std::string prefix = std::string(name) == "MAINMENU" ? "" : pictureName(name) + "_";
        savePopups(*bar, std::string(KB_TEST_BIN_DIR) + "/italian_menu_" + prefix);
    }
}

// The single-line edits' own context menu comes from the toolkit: with its Italian
// translations, as an Italian start loads them, it speaks Italian.
TEST(MenuBar, TheEditsContextMenuInItalian) {
    if (!gui::loadToolkitTranslations("I")) GTEST_SKIP() << "no Italian toolkit translations";
    registerShellClasses();
    auto w = gui::makeWindow<gui::DialogWindow>(nullptr, listTemplate(), false);
    auto* edit = dynamic_cast<gui::SingleLineEdit*>(w->control(101));
    ASSERT_NE(edit, nullptr);
    edit->setTextValue("Cantiere");
    // Qt hands this menu over to the caller, hence the delete below. The texts are copied as
    // strings before that.
    QMenu* menu = edit->createContextMenu();
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts.push_back(a->text().toStdString());
    menu->adjustSize();
    EXPECT_TRUE(menu->grab().save(
        QString::fromStdString(std::string(KB_TEST_BIN_DIR) + "/italian_menu_edit_context.png")));
    delete menu;
    // Comes ahead of the assertions because a failing ASSERT leaves the test at once, and the
    // toolkit's translations hold for the whole application.
    gui::loadToolkitTranslations("E");
    ASSERT_FALSE(texts.empty());
    // Compares only the beginning, since Qt may append a tab and the shortcut to the text.
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& t) { return t.rfind("&Incolla", 0) == 0; }),
              texts.end())
        << texts.front();
}

// Gives each test a visible main window of type E. The conditions are a member and so in force
// before SetUp builds the shell. Members go in reverse order, so the fixture lets go of the shell
// first, while its state, services and conditions still exist.
class MenuWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        registerShellClasses();
        state.cDataPath = "/daten/DBF/";
        state.cTyp = "E";
        state.lNoStatusBar = true;
        shell = gui::makeWindow<AppShellWindow>(state, std::string());
        shell->widget()->resize(820, 520);
        // The qualified name switches off virtual dispatch, so an override of show in
        // AppShellWindow would not run.
        shell->gui::ShellWindow::show();
        QApplication::processEvents();
    }
    ScopedConditions conditions{typeE()};
    kb::test::ScopedRecordingServices services;
    appstate::EnhancedAppState state;
    std::shared_ptr<AppShellWindow> shell;
};

// Follows the keys through three windows: the main window keeps them although its items are grey,
// the list window acts on them, and the edit window has none.
TEST_F(MenuWindows, MainListAndEditWindowKeys) {
    // The main window's bar: F2 and Alt+Insert attached before the items went grey.
    auto* bar = dynamic_cast<EmptyShellMenu*>(shell->menu());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(keysOf(*shell),
              (std::set<std::pair<int, int>>{{gui::VK_F2, gui::FVIRTKEY},
                                             {gui::VK_INSERT, gui::FVIRTKEY | gui::FALT}}));
    EXPECT_FALSE(bar->isItemEnabled(bar->menuGetId(Symbol("EDITRECORD"))));

    // The window has to be in a shared_ptr before byName takes it as owner.
    auto list = std::make_shared<ListStandIn>(shell.get(), listTemplate());
    list->create();
    list->setMenu(byName("BROWSEMENU", list.get()));
    list->show();
    QApplication::processEvents();
    EXPECT_EQ(keysOf(*list),
              (std::set<std::pair<int, int>>{{gui::VK_F2, gui::FVIRTKEY},
                                             {gui::VK_INSERT, gui::FVIRTKEY | gui::FALT}}));
    gui::test::pressKey(list->surface(), gui::VK_F2);
    gui::test::pressKey(list->surface(), gui::VK_INSERT, Qt::AltModifier);
    gui::test::pressKey(list->surface(), gui::VK_INSERT);  // plain Insert is no menu key
    EXPECT_EQ(list->edits, 1);
    EXPECT_EQ(list->adds, 1);

    auto edit = std::make_shared<ListStandIn>(shell.get(), listTemplate());
    edit->create();
    edit->setMenu(byName("EDITMENU", edit.get()));
    edit->show();
    QApplication::processEvents();
    // Asserted first because keysOf also returns an empty set when there is no accelerator. The
    // edit window does have one, just without a key table.
    ASSERT_NE(edit->accelerator(), nullptr);
    EXPECT_TRUE(keysOf(*edit).empty());
    EXPECT_EQ(dynamic_cast<ui::DynMenuAccelerator*>(edit->accelerator())->table(), nullptr);
    gui::test::pressKey(edit->surface(), gui::VK_F2);
    EXPECT_EQ(edit->edits, 0);
    edit->close();
    list->close();
}

// trigger tells whether anyone took the command: true for a class created by name and for a
// deliberate no-op, false when nobody implements it.
TEST_F(MenuWindows, CommandsByClassNameAndCommandsNobodyHas) {
    gui::replaceWindowClass<ProgrammTypUmschalten>();
    auto* bar = shell->menu();
    ProgrammTypUmschalten::made = 0;
    EXPECT_TRUE(bar->trigger(bar->menuGetId(Symbol("PROGRAMMTYPUMSCHALTEN"))));
    EXPECT_EQ(ProgrammTypUmschalten::made, 1);
    // A command that nothing implements has no effect and says nothing.
    EXPECT_FALSE(bar->trigger(bar->menuGetId(Symbol("PERSONGRBROWSER"))));
    // One that does nothing on purpose, as well.
    EXPECT_TRUE(bar->trigger(bar->menuGetId(Symbol("TEXTESYNCHRONISIEREN"))));
    // The recording services collect message boxes, so an empty list shows that neither of the
    // commands without effect reported anything.
    EXPECT_TRUE(services->boxes.empty());
}

TEST_F(MenuWindows, ScreenshotOfTheMainWindowWithAPopupOpen) {
    QMainWindow* main = shell->mainWindow();
    QMenuBar* menuBar = main->menuBar();
    auto* view = popup(*shell->menu(), "&Ansicht");
    ASSERT_NE(view, nullptr);
    QAction* action = nullptr;
    // Finds the bar's action by its menu pointer, which does not depend on the caption.
    for (QAction* a : menuBar->actions())
        if (a->menu() == view->qmenu()) action = a;
    ASSERT_NE(action, nullptr);
    // The lower left corner of the bar's entry in main window coordinates. It serves twice: mapped
    // to the screen to open the popup, and as it is to paint it into the picture.
    const QPoint at = menuBar->mapTo(main, menuBar->actionGeometry(action).bottomLeft());
    view->qmenu()->popup(main->mapToGlobal(at));
    QApplication::processEvents();
    QPixmap image = main->grab();
    {
        // Grabbing the main window leaves out the popup, which is a window of its own, so it is
        // painted in at the same spot. The block ends the painter before the image is saved.
        QPainter p(&image);
        p.drawPixmap(at, view->qmenu()->grab());
    }
    image.save(QString::fromStdString(std::string(KB_TEST_BIN_DIR) + "/MainWindowMenu.png"));
    view->qmenu()->close();
    // The size hint does not need the popup to be open. A popup with few or no rows would stay
    // below this height.
    EXPECT_GT(view->qmenu()->sizeHint().height(), 200);
}

}  // namespace
}  // namespace kb::shell
