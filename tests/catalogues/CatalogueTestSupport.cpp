/*
 * Prepares each catalogue test, drives its windows and reads back what was stored. Classes are
 * registered once for a suite; before each test the ini file, the app state and a shell are set
 * up, and windows opened later get that shell as owner and are kept in one list. After the test
 * that list is closed newest first, and then the shell is released. Lists, editors and servers are
 * created by class name through the registry, so a class replaced there is used here too. Row
 * counts come from a separately opened server, not from an editor's buffer.
 */
#include "CatalogueTestSupport.h"
#include "support/Python.h"

#include "GuiTestSupport.h"
#include "browse/QbBrowser.h"
#include "ui/controls/DynamicTabControl.h"

#include <cstdio>
#include <cstdlib>

#include "appstate/EnhancedAppState.h"
#include "browse/StdBrowser.h"
#include "catalogues/CatalogueRegistration.h"
#include "data/DataRegistration.h"
#include "data/DocumentTables.h"
#include "data/TableLookups.h"
#include "platform/core/Globals.h"
#include "platform/core/StringFunctions.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/GuiRegistration.h"
#include "resources/Resources.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::catalogues::test {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(ShellStandIn, gui::ShellWindow, KB_METHOD(ShellStandIn, broadcastMessage))

void ShellStandIn::broadcastMessage(const Value& sender, const Value& table) {
    // Recorded before it is passed on, so a test sees the broadcast even when no window listens.
    // The loop leaves out the sender and any window without the method.
    broadcasts.push_back(table.toText());
    for (gui::Window* w : ownedWindows())
        if (w != sender.asObject().get() && w->respondsTo(Symbol("RECEIVEBROADCASTMESSAGE")))
            w->send(Symbol("RECEIVEBROADCASTMESSAGE"), {table});
}

void CatalogueTest::SetUpTestSuite() {
    resources::registerDialogTemplates();
    gui::registerGuiClasses();
    ui::registerControlClasses();
    ui::registerDialogClasses();
    grid::registerGridClasses();
    browse::registerBrowseClasses();
    data::registerDataClasses();
    registerCatalogueClasses();
}

void CatalogueTest::SetUp() {
    ini = std::make_shared<files::IniFileSpec>(tmp.file("USER.INI"));
    core::setGlobal(Symbol("INIFILE"), Value(ini));
    auto& state = appstate::appState();
    // Type "E" and language "D" are only the starting values; a test that needs others sets them
    // before it opens its window.
    state.cTyp = "E";
    state.cLanguage = "D";
    state.lookupTables = std::make_shared<data::TableLookups>();
    // The app state outlives a test, so a category array filled by an earlier one would hide this
    // test's rows.
    state.aFirmKatArray.reset();
    shell = std::make_shared<ShellStandIn>();
    shell->create();
}

void CatalogueTest::TearDown() {
    // Newest first, so a window opened from another goes before it. A test may have closed some
    // already, and those are skipped.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it && !(*it)->destroyed()) (*it)->close();
    windows.clear();
    // What the closing posted is handled while the shell that owned the windows still exists.
    runPostedEvents();
    shell.reset();
    auto& state = appstate::appState();
    state.lookupTables.reset();
    state.aFirmKatArray.reset();
    core::setGlobal(Symbol("INIFILE"), Value());
}

// Counts through a server of its own on record order. Many tests use the result as the record
// number of the row just added, which holds only while the table has no deleted records.
size_t CatalogueTest::liveRows(const std::string& table) {
    auto t = data::test::openByName(table);
    size_t n = 0;
    t->setOrder(Value(0));
    for (t->goTop(); !t->eof(); t->skip())
        if (!t->deleted()) ++n;
    t->close();
    return n;
}

double CatalogueTest::number(const std::string& table, uint32_t rec, const char* field) {
    const Value v = stored(table, rec, field);
    // A field without a number answers -1, so -1 cannot be told apart from a stored -1.
    return v.isNumber() ? v.asNumber() : -1;
}

std::string CatalogueTest::text(const std::string& table, uint32_t rec, const char* field) {
    const Value v = stored(table, rec, field);
    return v.isString() ? core::allTrim(v.asString()) : std::string();
}

std::vector<std::string> CatalogueTest::registerDocuments(const std::string& prefix, int count,
                                                          double firm, const char* category) {
    std::vector<std::string> files;
    auto docs = data::openTable<data::Dokument>(false);
    for (int i = 1; i <= count; ++i) {
        files.push_back(tmp.put(prefix + std::to_string(i) + ".pdf", "x"));
        EXPECT_TRUE(docs->append());
        // DOKNR is not put here. The path stored is the one returned to the test, so both name the
        // same file.
        docs->fieldPut(Value("DOKPFAD"), Value(files.back()));
        docs->fieldPut(Value("DOKBESCHR"), Value("Doku " + std::to_string(i)));
        docs->fieldPut(Value("FIRMENNR"), Value(firm));
        docs->fieldPut(Value("FIRMKAT"), Value(category));
        EXPECT_TRUE(docs->commit());
        // Unlocked only after the commit, so the row is written before another server can lock it.
        docs->unlock();
    }
    docs->close();
    return files;
}

void CatalogueTest::expectLinks(uint32_t count, const char* kind, double owner) {
    EXPECT_EQ(liveRows("DOKULINK"), count);
    // Reads records 1 to count by number, so the links must be the table's first records with no
    // deleted one among them.
    for (uint32_t r = 1; r <= count; ++r) {
        EXPECT_EQ(text("DOKULINK", r, "ARTLINK"), kind) << r;
        EXPECT_EQ(number("DOKULINK", r, "DOKLINKNR"), owner) << r;
    }
}

std::shared_ptr<data::BufferServer> CatalogueTest::openServer(const std::string& table) {
    const Value args[] = {Value(), Value(true), Value(false)};
    // The cast gives null when the name creates something other than a buffer server. The check
    // does not end the test, hence the null tests before the server is positioned.
    auto s = std::dynamic_pointer_cast<data::BufferServer>(
        core::ClassRegistry::instance().create(Symbol(table), core::Args(args)));
    EXPECT_TRUE(s && s->used()) << table;
    if (s) s->setOrder(Value(0));
    if (s) s->goTop();
    return s;
}

std::shared_ptr<EntityBrowser> CatalogueTest::openList(const std::string& cls,
                                                       std::shared_ptr<data::BufferServer> server,
                                                       Value caller, Value select, Value start) {
    // The order of these arguments is the constructor's: owner, an empty value, server, caller,
    // selection, start. A missing server goes in as an empty value, not as a null object.
    const Value args[] = {Value(shell), Value(), server ? Value(server) : Value(),
                          caller,       select,  start};
    auto list = std::dynamic_pointer_cast<EntityBrowser>(
        core::ClassRegistry::instance().create(Symbol(cls), core::Args(args)));
    EXPECT_NE(list, nullptr) << cls;
    if (!list) return nullptr;
    list->show();
    runPostedEvents();
    windows.push_back(list);
    return list;
}

std::shared_ptr<EntityEdit> CatalogueTest::openEditor(const std::string& cls,
                                                      std::shared_ptr<data::BufferServer> server,
                                                      Value caller) {
    const Value args[] = {Value(shell), Value(), Value(server), caller};
    auto w = std::dynamic_pointer_cast<EntityEdit>(
        core::ClassRegistry::instance().create(Symbol(cls), core::Args(args)));
    EXPECT_NE(w, nullptr) << cls;
    if (!w) return nullptr;
    w->show();
    runPostedEvents();
    windows.push_back(w);
    return w;
}

EntityEdit* CatalogueTest::newestEditor() const {
    const auto& owned = shell->ownedWindows();
    // Searched from the back, where the newest window stands. The pointer returned is not owned
    // and must not be kept past the window's closing.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (auto* e = dynamic_cast<EntityEdit*>(*it); e && !e->destroyed()) return e;
    return nullptr;
}

gui::Window* CatalogueTest::page(EntityEdit& w, const char* name) {
    // Selecting comes first because it makes the page; asked for earlier, the page might not exist
    // yet.
    w.selectTab(Symbol(name));
    runPostedEvents();
    gui::Window* p = w.getTabPage(Symbol(name));
    EXPECT_NE(p, nullptr) << name;
    return p;
}

void CatalogueTest::shoot(gui::Window& w, const std::string& name) {
    // A list fills the main window's canvas; these have no shown main window.
    if (dynamic_cast<EntityBrowser*>(&w)) w.widget()->resize(760, 260);
    runPostedEvents();
    gui::test::saveScreenshot(w.widget(), name);
}

std::vector<std::string> CatalogueTest::columnFields(EntityBrowser& list) {
    std::vector<std::string> fields;
    for (const auto& col : list.browser()->grid()->columns())
        fields.push_back(col->fieldSym().name());
    return fields;
}

void CatalogueTest::type(gui::Window& w, const char* control, const std::string& text) {
    gui::Control* c = w.control(Symbol(control));
    ASSERT_NE(c, nullptr) << control;
    // The focus moves and its events run before the text is set, so the control left behind has
    // finished its own handling. The modified mark is set by hand because the text comes from
    // code, not from keys.
    c->setFocus();
    QApplication::processEvents();
    c->setTextValue(text);
    c->setModified(true);
}

void CatalogueTest::expectKeyRefusals(const std::string& table, const char* keyField,
                                      const std::vector<KeyCase>& cases) {
    // Counted once for all cases: none of them may add a row, so the number must hold to the end.
    const size_t rows = liveRows(table);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string("key '") + c.key + "'");
        auto server = openServer(table);
        auto w = openEditor(table + "ADD", server);
        type(*w, keyField, c.key);
        type(*w, "BESCHRD", c.beschr);
        w->okButton();
        runPostedEvents();
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{c.message});
        EXPECT_TRUE(isOpen(*w));
        EXPECT_EQ(focusName(*w), c.focus);
        EXPECT_TRUE(shell->broadcasts.empty());
        // The rows are counted after Cancel, when the record begun for the new entry has been
        // given up.
        w->cancelButton();
        runPostedEvents();
        EXPECT_EQ(liveRows(table), rows);
    }
}

std::string CatalogueTest::runPython(const std::string& script) {
    kb::test::PythonRun run = kb::test::runPythonScript(script, {folder.folder()});
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

std::optional<std::string> CatalogueTest::readBack(const std::string& table,
                                                   const std::string& values) {
    if (!kb::test::pythonDbfAvailable()) return std::nullopt;
    // The values are pasted into the script as Python source inside a list, so commas separate the
    // columns. The folder and the table name are joined without a separator, so the folder has to
    // end in one.
    return runPython(
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1] + '" +
        table +
        ".DBF')\n"
        "t.open(dbf.READ_ONLY)\n"
        "for r in t:\n"
        "    if not dbf.is_deleted(r):\n"
        "        print('|'.join(str(v).strip() for v in [" +
        values +
        "]))\n"
        "t.close()\n");
}

std::vector<std::string> CatalogueTest::takeBoxes() {
    std::vector<std::string> all = rec->texts();
    // The recorder keeps every text, and boxesSeen marks where the last call stopped: after two
    // boxes were taken, a third comes back alone. The minimum keeps the start inside the list if
    // it is now shorter.
    std::vector<std::string> out(all.begin() + static_cast<long>(std::min(boxesSeen, all.size())),
                                 all.end());
    boxesSeen = all.size();
    return out;
}

}  // namespace kb::catalogues::test
