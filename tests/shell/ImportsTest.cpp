// The imports from other data folders, backups and the first version, and the deletion of plan
// ranges: on source folders made from the dictionary, with the dialogs answered through the
// modal hook and the choice dialog as a stand-in that records its items.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QFileDialog>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/DataRegistration.h"
#include "data/KeyNumbering.h"
#include "files/IniFileSpec.h"
#include "platform/core/Services.h"
#include "platform/dbserver/DbServer.h"
#include "platform/os/Folders.h"
#include "platform/zip/ZipClass.h"
#include "shell/AppShellWindow.h"
#include "shell/Dialog.h"
#include "shell/ShellRegistration.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/ModalGuard.h"
#include "ui/controls/ControlsRegistration.h"

namespace kb::shell {
namespace {

namespace fs = std::filesystem;
using core::Symbol;
using core::Value;
using data::test::Fields;

// ---- the choice dialog's stand-in ----

struct ChoiceScript {
    std::vector<std::string> texts;  // the items' texts of the last dialog
    std::string caption;
    bool multi = false;
    // Counts the calls of show and is not reset by a new dialog; a test that checks it per case
    // sets it to 0 itself.
    int shown = 0;
    // With 1 the imports below run through; the tests set 2 to leave the list without a choice,
    // and the import then answers FALSE and writes nothing.
    int result = 1;
    // Positions counted from 1 in the list: a single number for a list with one choice, an array
    // of numbers for a list with several. With the items Lager and Schule, 2 picks Schule.
    Value selected;
    // Runs inside show, that is in the middle of an import, which lets a test look at things that
    // exist only while the import is under way.
    std::function<void()> onShow;
};
// The dialog object is created deep inside the shell, where a test gets no hold of it, so both
// sides meet in this one static script. It outlives a test, which is why SetUp assigns a fresh
// one.
ChoiceScript& choice() {
    static ChoiceScript script;
    return script;
}

// Takes the place of the real choice dialog under its class name. The constructor and caption
// record what the shell passes in, result and selected hand back what the test has put into the
// script.
class ChoiceStandIn : public core::Object {
    KB_OBJECT(ChoiceStandIn)
  public:
    explicit ChoiceStandIn(core::Args args) {
        ChoiceScript& c = choice();
        c.texts.clear();
        // The items come as an array of arrays whose first element is the text shown. Anything
        // other than an array leaves the list of texts empty.
        const Value items = core::argAt(args, 1);
        if (items.isArray())
            for (const Value& item : *items.asArray())
                c.texts.push_back((*item.asArray())[0].asString());
        c.multi = core::argAt(args, 3).asLogical();
    }
    void caption(core::Args args) { choice().caption = core::argAt(args, 0).asString(); }
    // Returns at once instead of waiting for a user. The counter goes up before the test's
    // callback runs, so the callback already sees this call counted.
    void show(core::Args) {
        ++choice().shown;
        if (choice().onShow) choice().onShow();
    }
    // Read from the script at the moment of the call, so a callback run by show can still change
    // the answer.
    Value result() { return Value(choice().result); }
    Value selected() { return choice().selected; }
};
KB_DEFINE_CLASS(ChoiceStandIn, core::Object, KB_METHOD(ChoiceStandIn, caption),
                KB_METHOD(ChoiceStandIn, show), KB_METHOD(ChoiceStandIn, result),
                KB_METHOD(ChoiceStandIn, selected))

Value numbers(std::vector<double> list) {
    // Builds the answer of a list with several choices: {1, 2} stands for the first and the second
    // item.
    core::Array a;
    for (double n : list) a.push_back(Value(n));
    return Value::array(a);
}

// ---- tables ----

std::string textOf(const Value& v) {
    // Brings values into a form that can be compared as text: logicals become T or F, strings lose
    // the blanks that pad a fixed-width field, and a value that is neither number, logical nor
    // string becomes an empty text.
    if (v.isNumber()) return data::numberText(v.asNumber());
    if (v.isLogical()) return v.asLogical() ? "T" : "F";
    return v.isString() ? core::rTrim(v.asString()) : std::string();
}

// The live records of a table in record order, each as its fields' texts joined with "|".
std::vector<std::string> rowsOf(const std::string& file, const std::vector<std::string>& fields) {
    std::vector<std::string> out;
    dbserver::DbServer server(file, true, true);
    // Order 0 switches index sorting off. The expectations below rely on record order, where rows
    // added by an import come after those that were there before: 8, 7, 51 rather than 7, 8, 51.
    server.setOrder(Value(0));
    for (server.goTop(); !server.eof(); server.skip()) {
        // Deleting a record in a DBF file only marks it, so it would still turn up here if it were
        // not passed over.
        if (server.deleted()) continue;
        std::string row;
        // A later field without text still gets its bar: person 10 of firm 3 without a name reads
        // 10|3| and not 10|3.
        for (const std::string& f : fields)
            row += (row.empty() ? "" : "|") + textOf(server.fieldGet(Value(f)));
        out.push_back(row);
    }
    server.close();
    return out;
}

using Strings = std::vector<std::string>;

// Sets up a shell window on an empty target folder with known counters, plus a separate source
// folder to import from. A test fills both folders, sets the answers in the members, holds the
// hook from answer() and sends the shell a menu command by its symbol; the results are then read
// back from the table files.
class ShellImports : public ::testing::Test {
  protected:
    void SetUp() override {
        data::registerDataClasses();
        ui::registerControlClasses();
        registerShellClasses();
        // Comes after the shell classes are registered, because it replaces an entry of theirs.
        core::ClassRegistry::instance().replace(Symbol("CHOICEDIALOG"), [](core::Args args) {
            return core::ObjectPtr(std::make_shared<ChoiceStandIn>(args));
        });
        // Clears what the previous test left in the static script; the choice then defaults to the
        // first item.
        choice() = ChoiceScript();
        choice().selected = Value(1);
        state.cLanguage = "D";
        state.cTyp = "M";
        state.cDataPath = data.folder();
        // Two settings files with different jobs: this one in the user's folder remembers the
        // import folders, the one in the data folder carries the import password.
        state.oAppIni = std::make_shared<files::IniFileSpec>(user.file("Kerbato2.INI"));
        state.oSysIni = std::make_shared<files::IniFileSpec>(data.file("Kerbato2.INI"));
        // The registered state is a bare pointer to a member of this fixture, so TearDown has to
        // take it back before the fixture goes away.
        appstate::registerAppState(&state);
        // Each counter holds the last number given out, so the next one is one higher: the first
        // imported plan becomes 1000, the first new firm 6, the first new person 21 and the first
        // new section 51. The numbers expected in the tests follow from these values.
        data::test::addRow(data, "NUMMERN",
                           {{"BAUSTNR", Value(999)},
                            {"FIRMENNR", Value(5)},
                            {"PERSONENNR", Value(20)},
                            {"ARBABNR", Value(50)},
                            {"ALLGEFNR", Value(50)},
                            {"SCHUTZANR", Value(50)},
                            {"SUBUNTERNR", Value(50)}});
        shell = gui::makeWindow<AppShellWindow>(state, std::string());
    }
    void TearDown() override {
        // The window is destroyed while the application state is still registered. The check
        // covers a SetUp that stopped before the window was made.
        if (shell) static_cast<gui::Window*>(shell.get())->destroy();
        appstate::registerAppState(nullptr);
    }

    // Empty tables of the dictionary in the source folder (copies of the data folder's).
    void source(const Strings& tables) {
        // Not all tables have a memo file, so missing extensions are passed over. The files are
        // copied with whatever rows they hold at that moment, so call this before adding target
        // rows to the same tables.
        for (const std::string& t : tables)
            for (const char* ext : {".DBF", ".CDX", ".FPT"})
                if (fs::exists(data.file(t + ext)))
                    fs::copy_file(data.file(t + ext), src.file(t + ext),
                                  fs::copy_options::overwrite_existing);
    }
    // Adds a row to the source table and returns its record number, 1 for the first row.
    uint32_t put(const std::string& table, const Fields& fields) {
        return data::test::addRowToFile(src.file(table + ".DBF"), fields);
    }
    Strings target(const std::string& table, const Strings& fields) {
        return rowsOf(data.file(table + ".DBF"), fields);
    }
    std::string iniKey(const char* key) {
        // The default tells a key that was never written from one that was written as an empty
        // text.
        return state.oAppIni->getString("Importieren", key, "<none>");
    }

    // Answers the dialogs: the password dialog types `password` (cancels when it is null), the
    // folder dialog chooses `folder` (cancels when it is empty), the open dialog `file`.
    std::unique_ptr<kb::test::ScopedModalHook> answer() {
        // The answers hold for as long as the returned object lives. The lambda reads the members
        // when a dialog opens, not when the hook is made, so a test may change the folder, file or
        // password between two commands under the same hook.
        return std::make_unique<kb::test::ScopedModalHook>([this](gui::ModalRequest& r) {
            // Recorded before the dialog is answered, so cancelled dialogs count as well.
            asked.push_back(r.kind);
            if (auto* p = dynamic_cast<PasswortDialog*>(r.window)) {
                if (!password) {
                    p->send(Symbol("CANCELBUTTON"));
                } else {
                    p->passwort->setTextValue(password);
                    p->send(Symbol("OKBUTTON"));
                }
                return p->result();
            }
            if (r.kind == "FOLDER") {
                // Has to be read before the lines below move the dialog to another directory,
                // otherwise the start folder proposed by the shell would be lost.
                folderStart = static_cast<QFileDialog*>(r.dialog)->directory().path().toStdString();
                if (folder.empty()) return static_cast<int>(QDialog::Rejected);
                const fs::path chosen(folder);
                auto* d = static_cast<QFileDialog*>(r.dialog);
                // The folder is picked as an entry of its parent: for /a/b the dialog goes to /a
                // and selects b.
                d->setDirectory(QString::fromStdString(chosen.parent_path().string()));
                d->selectFile(QString::fromStdString(chosen.filename().string()));
                return static_cast<int>(QDialog::Accepted);
            }
            if (r.kind == "OPENFILE") {
                if (file.empty()) return static_cast<int>(QDialog::Rejected);
                static_cast<QFileDialog*>(r.dialog)->selectFile(QString::fromStdString(file));
                return static_cast<int>(QDialog::Accepted);
            }
            // A test that reaches this dialog must have set onRange, since calling an empty
            // std::function throws.
            if (auto* range = dynamic_cast<VonBisPosDialog*>(r.window)) return onRange(*range);
            // A dialog nobody planned for makes the test fail and is closed with 0, so the run
            // does not wait for a user.
            ADD_FAILURE() << "unexpected dialog " << r.kind;
            return 0;
        });
    }

    // The target folder, which the application state uses as its data path. The members are
    // destroyed in reverse order, so the shell goes before the state and the state before the
    // folders.
    data::test::DataFolder data;
    kb::test::TempDir src, user;
    appstate::EnhancedAppState state;
    std::shared_ptr<AppShellWindow> shell;
    // A null pointer cancels the password dialog, while an empty text is typed in and confirmed
    // like any other.
    const char* password = "danKIRO";
    std::string folder, file, folderStart;
    // The kinds of the dialogs in the order they came up. It keeps growing over several commands
    // until a test clears it.
    Strings asked;
    std::function<int(VonBisPosDialog&)> onRange;
};

// POSGEFST and DOKULINK are in the source so that the tests can show that a plan import leaves
// their rows behind.
const Strings kPlanTables = {"POS",    "POSALLG",  "POSARB",  "POSPERS",
                             "POSSUB", "POSGEFST", "DOKULINK"};

// ---- the import lock and the folder choice ----

TEST_F(ShellImports, TheLockByProgramTypeSwitchAndPassword) {
    struct Case {
        const char* typ;
        bool planSwitch;
        const char* command;
        const char* password;  // null: Abbrechen
        bool asked;            // the password dialog was shown
        bool reachedFolder;
    };
    // Type S is let through without a question. In type M the switch frees the plan import alone:
    // ARBABIMPORT still asks for the password. In type E the contractor import stops without
    // asking, even though the right password would be typed. The password is compared with its
    // case and over its full length.
    const Case cases[] = {
        {"S", false, "BAUSTELLENIMPORTIEREN", "", false, true},
        {"S", false, "ARBABIMPORT", "", false, true},
        {"M", true, "BAUSTELLENIMPORTIEREN", "", false, true},
        {"M", true, "ARBABIMPORT", "danKIRO", true, true},
        {"E", true, "AUFTRAGNEHMERIMPORTIEREN", "danKIRO", false, false},
        {"M", false, "BAUSTELLENIMPORTIEREN", "danKIRO", true, true},
        {"M", false, "AUFTRAGNEHMERIMPORTIEREN", "danKIRO", true, true},
        {"M", false, "GEFAHRIMPORT", "DANKIRO", true, false},
        {"M", false, "BAUSTELLENIMPORTIEREN", "danKIR", true, false},
        {"M", false, "BAUSTELLENIMPORTIEREN", nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + c.command + " " + (c.password ? c.password : "-"));
        kb::test::ScopedRecordingServices services;
        state.cTyp = c.typ;
        state.lBaustellenImportZulassen = c.planSwitch;
        password = c.password;
        asked.clear();
        // An empty folder cancels the folder dialog. Reaching that dialog proves that the lock was
        // passed, and no import has to run for it.
        folder.clear();
        auto hook = answer();
        const Value result = shell->send(Symbol(c.command));
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "PASSWORTDIALOG"), c.asked ? 1 : 0);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "FOLDER"), c.reachedFolder ? 1 : 0);
        // Stopping at the lock answers NIL, at the cancelled folder dialog FALSE.
        EXPECT_EQ(result.isNil(), !c.reachedFolder);
        // A message is expected only when a wrong password was really typed: not after a cancel,
        // and not when the dialog never came up. The null check stands first because a std::string
        // must not be built from a null pointer.
        const bool wrong = c.password && c.asked && std::string(c.password) != "danKIRO";
        EXPECT_EQ(services->texts(), wrong ? Strings{"Ungültges Paßwort!"} : Strings{});
    }
}

TEST_F(ShellImports, ThePasswordIsASettingOfTheDataFolder) {
    kb::test::ScopedRecordingServices services;
    // With nothing in the settings file the built-in password applies.
    EXPECT_EQ(importPassword(), "danKIRO");
    // The setting is read at the check itself, so a change works at once, and the built-in
    // password stops working as soon as another one is set. A shortened or empty entry is refused
    // too.
    state.oSysIni->writeString("General", "ImportPassword", "Zugang42");
    EXPECT_FALSE(isImportPassword("danKIRO"));
    EXPECT_TRUE(isImportPassword("Zugang42"));
    EXPECT_FALSE(isImportPassword("Zugang4"));
    EXPECT_FALSE(isImportPassword(""));
    // It never reaches a trace.
    password = "Zugang42";
    auto hook = answer();
    // The folder member is still empty here, so the command ends at the folder dialog at the
    // latest and no import adds its own lines to the trace.
    shell->send(Symbol("BAUSTELLENIMPORTIEREN"));
    for (const std::string& line : services->debugLines)
        EXPECT_EQ(line.find("Zugang42"), std::string::npos) << line;
}

TEST_F(ShellImports, FolderRefusalsAndTheRememberedFolder) {
    source({"POS", "POSALLG", "POSPERS", "POSSUB"});
    kb::test::TempDir links;
    // A second path to the data folder. Comparing the path texts would not find out that both lead
    // to the same place.
    fs::create_directory_symlink(data.folder(), links.file("daten"));
    std::string upper = data.folder();
    // The same folder spelt in capitals has to be refused as well. The cast is needed because
    // toupper is undefined for negative values, which a plain char can have outside ASCII.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The reverse of the source folder: this one has POSARB but neither POSPERS nor POSSUB, and is
    // refused.
    kb::test::TempDir incomplete;
    for (const char* f : {"POS.DBF", "POSALLG.DBF", "POSARB.DBF"})
        fs::copy_file(data.file(f), incomplete.file(f));

    state.cTyp = "S";
    struct Case {
        std::string folder;
        const char* message;  // null: passes, the plan list is shown
    };
    const Case cases[] = {
        {data.folder(), "Kann nicht aus der aktuellen Datenbank importieren!"},
        {upper, "Kann nicht aus der aktuellen Datenbank importieren!"},
        {links.file("daten"), "Kann nicht aus der aktuellen Datenbank importieren!"},
        {incomplete.str(), "Die Import-Datenbanken sind nicht vollständig vorhanden!"},
        {links.file("missing"), "Die Import-Datenbanken sind nicht vollständig vorhanden!"},
        // Without POSARB, with POSSUB: passes.
        {src.str(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        kb::test::ScopedRecordingServices services;
        // Emptied for each case, so the check at the end of the loop cannot pass on a value left
        // by an earlier one.
        state.oAppIni->writeString("Importieren", "BaustellenImportierenPath", "");
        choice().shown = 0;
        // Leaving the list without a choice lets the case with a good folder get as far as the
        // list and still import nothing. It therefore answers FALSE like the refused ones, and the
        // count of lists shown tells them apart.
        choice().result = 2;
        auto hook = answer();
        // A folder handed over as an argument takes the place of the folder dialog, but goes
        // through the same checks.
        EXPECT_FALSE(shell->send(Symbol("BAUSTELLENIMPORTIEREN"), {Value(c.folder)}).asLogical());
        EXPECT_EQ(services->texts(), c.message ? Strings{c.message} : Strings{});
        EXPECT_EQ(choice().shown, c.message ? 0 : 1);
        // Only a folder that passed is remembered, with its separator.
        EXPECT_EQ(iniKey("BaustellenImportierenPath"), c.message ? "" : src.folder());
    }
    // The folder dialog starts at the remembered folder.
    auto hook = answer();
    // Without an argument the folder dialog opens. The hook notes where it starts and then cancels
    // it.
    shell->send(Symbol("BAUSTELLENIMPORTIEREN"));
    EXPECT_EQ(fs::path(folderStart), fs::path(src.str()));
}

// ---- the plan import ----

class PlanImport : public ShellImports {
  protected:
    // Fills the source with two plans. Plan 5 has rows in several tables; plan 6 has rows in
    // POSARB and POSSUB only, so rows taken from the wrong plan show up at once.
    void SetUp() override {
        ShellImports::SetUp();
        source(kPlanTables);
        state.lBaustellenImportZulassen = true;
        put("POS",
            {{"BAUSTNR", Value(5)}, {"BBESCHR", Value("Lager\r\nNord")}, {"FIRMENNR", Value(7)}});
        put("POS", {{"BAUSTNR", Value(6)}, {"BBESCHR", Value("Schule")}});
        // The gap at 3 is there on purpose: an import that numbered the positions anew would give
        // 1, 2, 3 instead of keeping 1, 2, 4.
        for (int n : {1, 2, 4})
            put("POSARB", {{"BAUSTNR", Value(5)},
                           {"POSNR", Value(n)},
                           {"ARBAB", Value("A" + std::to_string(n))}});
        put("POSARB", {{"BAUSTNR", Value(6)}, {"POSNR", Value(1)}, {"ARBAB", Value("fremd")}});
        put("POSALLG", {{"BAUSTNR", Value(5)}, {"POSNR", Value(1)}});
        put("POSPERS", {{"BAUSTNR", Value(5)}, {"PERSONENNR", Value(33)}});
        // Belongs to plan 6, so the target's POSSUB must stay empty after an import of plan 5 and
        // get one row after an import of plan 6.
        put("POSSUB", {{"BAUSTNR", Value(6)}, {"POSNR", Value(1)}});
        // This row and the link below belong to plan 5, but are expected to stay in the source.
        put("POSGEFST", {{"BAUSTNR", Value(5)}, {"POSNR", Value(1)}});
        put("DOKULINK", {{"ARTLINK", Value("PO")}, {"DOKLINKNR", Value(5)}});
    }
};

TEST_F(PlanImport, ANewNumberAndTheRowsOfThatPlanOnly) {
    kb::test::ScopedRecordingServices services;
    auto hook = answer();
    // A finished import answers NIL; FALSE is the answer when it was cancelled or refused.
    EXPECT_TRUE(shell->send(Symbol("BAUSTELLENIMPORTIEREN"), {Value(src.str())}).isNil());
    EXPECT_EQ(choice().texts, (Strings{"Lager\r\nNord", "Schule"}));
    EXPECT_EQ(choice().caption, "Auswahl Sicherheitsplan");
    EXPECT_FALSE(choice().multi);
    EXPECT_EQ(services->texts(), Strings{"Import Sicherheitsplan abgeschlossen!"});
    // The counter stood at 999, so plan 5 arrives as 1000 and its rows carry the new number too.
    // The firm number 7 is kept as it is, although the target has no such firm.
    EXPECT_EQ(target("POS", {"BAUSTNR", "BBESCHR", "FIRMENNR"}), Strings{"1000|Lager\r\nNord|7"});
    EXPECT_EQ(target("POSARB", {"BAUSTNR", "POSNR", "ARBAB"}),
              (Strings{"1000|1|A1", "1000|2|A2", "1000|4|A4"}));
    EXPECT_EQ(target("POSALLG", {"BAUSTNR"}), Strings{"1000"});
    EXPECT_EQ(target("POSPERS", {"BAUSTNR", "PERSONENNR"}), Strings{"1000|33"});
    EXPECT_TRUE(target("POSSUB", {"BAUSTNR"}).empty());
    EXPECT_TRUE(target("POSGEFST", {"BAUSTNR"}).empty());
    EXPECT_TRUE(target("DOKULINK", {"DOKLINKNR"}).empty());

    // A second import of the same plan is a second plan.
    EXPECT_TRUE(shell->send(Symbol("BAUSTELLENIMPORTIEREN"), {Value(src.str())}).isNil());
    // An import does not look for an earlier copy: the plan gets the next number, and its three
    // sections are added once more, which makes six.
    EXPECT_EQ(target("POS", {"BAUSTNR"}), (Strings{"1000", "1001"}));
    EXPECT_EQ(target("POSARB", {"BAUSTNR"}).size(), 6u);
    // The plan without rows alone; a source without POSARB skips that table.
    fs::remove(src.file("POSARB.DBF"));
    choice().selected = Value(2);
    EXPECT_TRUE(shell->send(Symbol("BAUSTELLENIMPORTIEREN"), {Value(src.str())}).isNil());
    EXPECT_EQ(target("POS", {"BAUSTNR", "BBESCHR"}).back(), "1002|Schule");
    // The row of plan 6 follows it to 1002. Its section stays out because the source table is
    // gone, so POSARB still has the six rows of the two earlier imports.
    EXPECT_EQ(target("POSSUB", {"BAUSTNR"}), Strings{"1002"});
    EXPECT_EQ(target("POSARB", {"BAUSTNR"}).size(), 6u);
}

TEST_F(PlanImport, ACounterHeldElsewhereWritesNothingAndSaysNoSuccess) {
    // Stands for another workstation that holds the counter record, so the import cannot draw a
    // plan number.
    dbserver::DbServer nummern(data.file("NUMMERN.DBF"), true, false);
    ASSERT_TRUE(nummern.rLock(1));
    // The timeout is a setting of the whole process. It is cut to 50 ms to keep the test short and
    // put back right after the command, before the checks; the ASSERT above stands before the
    // change, so a failure there leaves it untouched.
    const auto timeout = data::counterLockTimeout();
    data::setCounterLockTimeout(std::chrono::milliseconds(50));
    kb::test::ScopedRecordingServices services;
    auto hook = answer();
    EXPECT_FALSE(shell->send(Symbol("BAUSTELLENIMPORTIEREN"), {Value(src.str())}).asLogical());
    data::setCounterLockTimeout(timeout);
    EXPECT_EQ(services->texts(), Strings{"kann Nummerntabelle nicht sperren!"});
    // Neither the plan nor its rows may be there, since rows without a number of their own would
    // belong to no plan.
    EXPECT_TRUE(target("POS", {"BAUSTNR"}).empty());
    EXPECT_TRUE(target("POSARB", {"BAUSTNR"}).empty());
    nummern.unlock();
    nummern.close();
}

TEST_F(PlanImport, TheOwnFirmFilterInTypeE) {
    // A system plan is offered although it names firm 9, while the ordinary plan of firm 9 below
    // is filtered out.
    put("POS", {{"BAUSTNR", Value(8)},
                {"BBESCHR", Value("System")},
                {"SYSTEM", Value(true)},
                {"FIRMENNR", Value(9)}});
    put("POS", {{"BAUSTNR", Value(9)}, {"BBESCHR", Value("Fremd")}, {"FIRMENNR", Value(9)}});
    // Makes 7 the own firm of the target folder. Plan 5 names that firm and is listed; plan 6
    // names none and is listed as well.
    data::test::addRow(data, "FIRMA", {{"FIRMENNR", Value(7)}, {"FNAME", Value("Eigen")}});
    state.cTyp = "E";
    kb::test::ScopedRecordingServices services;
    choice().result = 2;
    auto hook = answer();
    state.lBaustellenImportZulassen = true;
    EXPECT_FALSE(shell->send(Symbol("BAUSTELLENIMPORTIEREN"), {Value(src.str())}).asLogical());
    EXPECT_EQ(choice().texts, (Strings{"Lager\r\nNord", "Schule", "System"}));
    // With the switch off the password opens every plan.
    state.lBaustellenImportZulassen = false;
    // The type is still E. Now the hook types the right password, and the list grows from three
    // plans to four, with the foreign plan among them.
    EXPECT_FALSE(shell->send(Symbol("BAUSTELLENIMPORTIEREN"), {Value(src.str())}).asLogical());
    EXPECT_EQ(choice().texts.size(), 4u);
    EXPECT_TRUE(target("POS", {"BAUSTNR"}).empty());
}

// The work folders of backup imports that are still there.
Strings workFolders() {
    Strings out;
    // With an error code a missing temporary directory gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(os::privateTempDirectory(), ec))
        if (e.path().filename().string().rfind("POSImport", 0) == 0)
            out.push_back(e.path().string());
    return out;
}

TEST_F(PlanImport, FromABackupOnlyItsMembersInAPrivateFolderRemovedAfterwards) {
    // Goes into the archive together with POSGEFST to show that files the import does not need are
    // not unpacked.
    src.put("Kerbato2.INI", "[General]\r\n");
    kb::test::TempDir archives;
    file = archives.file("Sicherung.zip");
    {
        // The inner block ends the life of the archive object before the import opens the file.
        zip::ZipClass zip(nullptr, file);
        std::string include;
        // No index files are packed, so the import has to manage with the DBF and FPT files alone.
        for (const char* f :
             {"POS.DBF", "POS.FPT", "POSARB.DBF", "POSARB.FPT", "POSALLG.DBF", "POSALLG.FPT",
              "POSPERS.DBF", "POSSUB.DBF", "POSSUB.FPT", "POSGEFST.DBF", "Kerbato2.INI"})
            include += "\"" + src.file(f) + "\" ";
        zip.include(include);
        ASSERT_TRUE(zip.zip());
    }
    // Folders left by other runs may lie in the same directory, so the checks compare with this
    // list instead of expecting none.
    const Strings before = workFolders();
    Strings unpacked;
    // The work folder exists only during the import, so it is examined while the choice list is
    // up. A failed ASSERT leaves just this lambda; the list of unpacked files then stays empty and
    // the check after the import fails too.
    choice().onShow = [&] {
        const Strings now = workFolders();
        ASSERT_EQ(now.size(), before.size() + 1);
        std::string work;
        for (const std::string& w : now)
            if (std::find(before.begin(), before.end(), w) == before.end()) work = w;
        // The keyword struct is needed because a function has the same name.
        struct stat st {};
        ASSERT_EQ(::stat(work.c_str(), &st), 0);
        // The mask drops the bits for the file type; what remains must give access to the owner
        // alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        for (const auto& e : fs::directory_iterator(work))
            unpacked.push_back(e.path().filename().string());
        // A directory is listed in no fixed order.
        std::sort(unpacked.begin(), unpacked.end());
    };
    kb::test::ScopedRecordingServices services;
    auto hook = answer();
    // This command answers NIL in all three runs of this test, even after a failure, so the
    // messages and the rows have to show how it went.
    EXPECT_TRUE(shell->send(Symbol("BAUSTELLENIMPORTIERENSICHERUNG")).isNil());
    EXPECT_EQ(unpacked, (Strings{"POS.DBF", "POS.FPT", "POSALLG.DBF", "POSALLG.FPT", "POSARB.DBF",
                                 "POSARB.FPT", "POSPERS.DBF", "POSSUB.DBF", "POSSUB.FPT"}));
    EXPECT_EQ(target("POSARB", {"BAUSTNR", "POSNR"}), (Strings{"1000|1", "1000|2", "1000|4"}));
    EXPECT_EQ(workFolders(), before);
    // The path remembered is that of the work folder, although the folder itself has been removed
    // by now.
    EXPECT_NE(iniKey("BaustellenImportierenPath").find("POSImport"), std::string::npos);

    // A damaged archive: the message, nothing imported, no folder left.
    choice().onShow = {};
    const std::string damaged = archives.put("Kaputt.zip", "no zip at all");
    file = damaged;
    // Drops the success message of the first run, so that only the message of this run is
    // compared.
    services->boxes.clear();
    EXPECT_TRUE(shell->send(Symbol("BAUSTELLENIMPORTIERENSICHERUNG")).isNil());
    EXPECT_EQ(services->texts(), Strings{"Beim Entpacken ist ein Fehler aufgetreten!"});
    EXPECT_EQ(workFolders(), before);
    EXPECT_EQ(target("POS", {"BAUSTNR"}).size(), 1u);
    // No archive chosen: nothing.
    file.clear();
    EXPECT_TRUE(shell->send(Symbol("BAUSTELLENIMPORTIERENSICHERUNG")).isNil());
}

// ---- the catalogue family and the contractor import ----

TEST_F(ShellImports, TheCatalogueFamilyAsATable) {
    // What differs between the catalogue imports. The loop below runs the same steps for each
    // entry and reads the differences from here.
    struct Member {
        const char* command;
        const char* table;
        const char* key;  // "" for a table without a key number
        const char* textField;
        const char* iniKey;
        const char* caption;
        const char* endText;
        Strings texts;
    };
    // An item reads: mark for a system row, tab, text, and the category in brackets, padded to
    // four characters. Sections also show their position before the text, right-aligned in 11
    // columns: eight blanks and 200.
    const Member members[] = {
        {"ARBABIMPORT",
         "ARBAB",
         "ARBABNR",
         "ARBABD",
         "ArbAbImportPath",
         "Auswahl Arbeitsabschnitt",
         "Import Arbeitsabschnitt wurde abgeschlossen!",
         {"[S]\t        200 Erdarbeiten (BAU )", "\t        300 Maurer (BAU )"}},
        {"ALLGEFIMPORT",
         "ALLGEF",
         "ALLGEFNR",
         "BESCHRD",
         "AllGefImportPath",
         "Auswahl Allgemeine Gefahren",
         "Der Import der allgemeinen Gefahren wurde abgeschlossen!",
         {"[S]\tErdarbeiten (BAU )", "\tMaurer (BAU )"}},
        {"GEFAHRIMPORT",
         "GEFAHR",
         "",
         "BESCHRD",
         "GefahrImportPath",
         "Auswahl Gefahren",
         "Der Import der Gefahren wurde abgeschlossen!",
         {"[S]\tErdarbeiten (BAU )", "\tMaurer (BAU )"}},
        // The first line only, and no system mark (the table has none).
        {"PSAIMPORTIEREN",
         "SCHUTZA",
         "SCHUTZANR",
         "SCHUTZAD",
         "SchutzAImportPath",
         "Schutz-Ausrüstung wählen",
         "Der Import der Schutzausrüstungen wurde abgeschlossen!",
         {"Erdarbeiten (BAU )", "Maurer (BAU )"}},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.command);
        source({m.table});
        // An empty key name starts with the terminating zero and so gives false.
        const bool keyed = *m.key;
        const bool arbab = std::string(m.table) == "ARBAB";
        const bool system = std::string(m.table) != "SCHUTZA";
        // The first source row's number is free in the target, the second's is taken.
        auto row = [&](double nr, double pos, const char* text, bool sys) {
            // The second line is added only for SCHUTZA, whose list must show the first line
            // alone.
            Fields f = {{m.textField, Value(std::string(text) + (system ? "" : "\r\nmehr"))},
                        {"FIRMKAT", Value("BAU")}};
            // The fields differ by table, so a field is added only where the table has it.
            if (system) f.push_back({"SYSTEM", Value(sys)});
            if (keyed) f.push_back({m.key, Value(nr)});
            if (arbab) f.push_back({"POSNR", Value(pos)});
            return f;
        };
        put(m.table, row(7, 200, "Erdarbeiten", true));
        put(m.table, row(8, 300, "Maurer", false));
        // The row already in the target collides twice: its number 8 with the second source row,
        // and for sections its position 200 with the first.
        Fields held = {{m.textField, Value("Vorhanden")}, {"FIRMKAT", Value("BAU")}};
        if (keyed) held.push_back({m.key, Value(8)});
        if (arbab) held.push_back({"POSNR", Value(200)});
        data::test::addRow(data, m.table, held);

        kb::test::ScopedRecordingServices services;
        // Type S needs no password, so the folder dialog comes first.
        state.cTyp = "S";
        folder = src.str();
        choice().selected = numbers({1, 2});
        auto hook = answer();
        EXPECT_TRUE(shell->send(Symbol(m.command)).isNil());
        EXPECT_EQ(choice().texts, m.texts);
        EXPECT_EQ(choice().caption, m.caption);
        EXPECT_TRUE(choice().multi);
        EXPECT_EQ(services->texts(), Strings{m.endText});
        EXPECT_EQ(iniKey(m.iniKey), src.folder());
        // A table without a key number has nothing to tell its rows apart by, so the category just
        // shows that there are three.
        const Strings rows = target(m.table, {keyed ? m.key : "FIRMKAT"});
        // Kept where free, renewed (past the counter) where taken.
        EXPECT_EQ(rows, keyed ? (Strings{"8", "7", "51"}) : (Strings{"BAU", "BAU", "BAU"}));
        if (system) {
            EXPECT_EQ(target(m.table, {"SYSTEM"}), (Strings{"F", "T", "F"}));
        }
        if (arbab) {
            // The imported section takes position 200; the one there makes room.
            const Strings sections = target("ARBAB", {"ARBABNR", "POSNR"});
            EXPECT_EQ(sections[1], "7|200");
            // Only the fact that the old section moved is checked, not where it went.
            EXPECT_NE(sections[0], "8|200");
            EXPECT_EQ(sections[2], "51|300");
        }
    }
}

TEST_F(ShellImports, TheContractorWithItsPersonsRenumbered) {
    source({"FIRMA", "PERSONEN"});
    // Two of the three person references lead to rows of the source table; 99 leads nowhere.
    const uint32_t firm = put("FIRMA", {{"FIRMENNR", Value(3)},
                                        {"FNAME", Value("Bau GmbH")},
                                        {"NRARBEITGE", Value(10)},
                                        {"NRLEITERSI", Value(11)},
                                        {"NRSICHERSP", Value(99)}});
    put("FIRMA", {{"FIRMENNR", Value(4)}, {"FNAME", Value("Andere")}});
    // The person of firm 4 stands between the two of firm 3, so a search that stopped at the first
    // foreign row would miss the last one.
    put("PERSONEN", {{"PERSONENNR", Value(10)}, {"FIRMENNR", Value(3)}, {"PNAME", Value("Anna")}});
    put("PERSONEN", {{"PERSONENNR", Value(12)}, {"FIRMENNR", Value(4)}, {"PNAME", Value("Otto")}});
    put("PERSONEN", {{"PERSONENNR", Value(11)}, {"FIRMENNR", Value(3)}, {"PNAME", Value("Bert")}});
    // Firm number 3 and person number 10 are already in use in the target, so the imported rows
    // cannot share them.
    data::test::addRow(data, "FIRMA", {{"FIRMENNR", Value(3)}, {"FNAME", Value("Eigen")}});
    data::test::addRow(data, "PERSONEN", {{"PERSONENNR", Value(10)}, {"FIRMENNR", Value(3)}});
    // The preset choice 1 is meant for this firm, so it has to be the first record.
    ASSERT_EQ(firm, 1u);

    kb::test::ScopedRecordingServices services;
    folder = src.str();
    auto hook = answer();
    EXPECT_TRUE(shell->send(Symbol("AUFTRAGNEHMERIMPORTIEREN")).isNil());
    // The names as stored, with their trailing blanks.
    ASSERT_EQ(choice().texts.size(), 2u);
    EXPECT_EQ(core::rTrim(choice().texts[0]), "Bau GmbH");
    // The name has 8 characters; a longer text shows that the padding was not cut off.
    EXPECT_GT(choice().texts[0].size(), 8u);
    EXPECT_EQ(choice().caption, "Auswahl Auftragnehmer");
    EXPECT_EQ(services->texts(), Strings{"Import Auftragnehmer abgeschlossen!"});
    EXPECT_EQ(iniKey("AuftragnehmerImportierenPath"), src.folder());
    // The firm gets 6 from the counter. Its references follow the persons, 10 to 21 and 11 to 22,
    // while 99 has no person in the source and stays as it was.
    EXPECT_EQ(target("FIRMA", {"FIRMENNR", "FNAME", "NRARBEITGE", "NRLEITERSI", "NRSICHERSP"}),
              (Strings{"3|Eigen|0|0|0", "6|Bau GmbH|21|22|99"}));
    // The persons point to the new firm number 6, and the one of firm 4 is not taken over.
    EXPECT_EQ(target("PERSONEN", {"PERSONENNR", "FIRMENNR", "PNAME"}),
              (Strings{"10|3|", "21|6|Anna", "22|6|Bert"}));

    // Without PERSONEN.DBF the firm alone.
    fs::remove(src.file("PERSONEN.DBF"));
    EXPECT_TRUE(shell->send(Symbol("AUFTRAGNEHMERIMPORTIEREN")).isNil());
    // The same firm again gets the next number, 7, and no persons are added.
    EXPECT_EQ(target("FIRMA", {"FIRMENNR"}).back(), "7");
    EXPECT_EQ(target("PERSONEN", {"PERSONENNR"}).size(), 3u);
}

// ---- the first version's data ----

TEST_F(ShellImports, TheFirstVersionsDataThroughTheMaps) {
    source({"ARBAB", "FIRMA", "GEFAHR", "PERSONEN", "POS", "POSALLG", "POSARB", "POSPERS"});
    // A system section, which stays behind. Of the two below, number 2 is taken in the target and
    // number 3 is free.
    put("ARBAB", {{"ARBABNR", Value(1)},
                  {"FIRMKAT", Value("BAU")},
                  {"POSNR", Value(100)},
                  {"SYSTEM", Value(true)}});
    put("ARBAB", {{"ARBABNR", Value(2)}, {"FIRMKAT", Value("BAU")}, {"POSNR", Value(110)}});
    put("ARBAB", {{"ARBABNR", Value(3)}, {"FIRMKAT", Value("BAU")}, {"POSNR", Value(120)}});
    put("FIRMA", {{"FIRMENNR", Value(1)}, {"FNAME", Value("Alt")}, {"NRARBEITGE", Value(5)}});
    put("GEFAHR", {{"BESCHRD", Value("Lärm")}});
    put("PERSONEN", {{"PERSONENNR", Value(5)}, {"FIRMENNR", Value(1)}, {"PNAME", Value("Eva")}});
    // A system plan, left out together with its rows. Plan number 8 occurs twice below, to show
    // which of the two gets the rows.
    put("POS", {{"BAUSTNR", Value(7)}, {"SYSTEM", Value(true)}});
    put("POS", {{"BAUSTNR", Value(8)}, {"FIRMENNR", Value(1)}});
    put("POS", {{"BAUSTNR", Value(9)}});
    put("POS", {{"BAUSTNR", Value(8)}, {"BBESCHR", Value("doppelt")}});
    put("POSARB", {{"BAUSTNR", Value(8)}, {"POSNR", Value(1)}, {"ARBABNR", Value(2)}});
    put("POSARB", {{"BAUSTNR", Value(7)}, {"POSNR", Value(1)}, {"ARBABNR", Value(3)}});
    // No plan has the number 77, so this row has nowhere to go.
    put("POSARB", {{"BAUSTNR", Value(77)}, {"POSNR", Value(1)}});
    put("POSARB", {{"BAUSTNR", Value(9)}, {"POSNR", Value(1)}, {"ARBABNR", Value(3)}});
    put("POSPERS", {{"BAUSTNR", Value(8)}, {"PERSONENNR", Value(5)}});
    put("POSALLG", {{"BAUSTNR", Value(9)}, {"POSNR", Value(1)}});
    // Numbers the target already uses.
    data::test::addRow(data, "ARBAB", {{"ARBABNR", Value(2)}, {"FIRMKAT", Value("XY")}});
    data::test::addRow(data, "FIRMA", {{"FIRMENNR", Value(1)}, {"FNAME", Value("Eigen")}});
    data::test::addRow(data, "PERSONEN", {{"PERSONENNR", Value(5)}, {"FIRMENNR", Value(1)}});

    kb::test::TempDir config;
    // Leads the search for the first version's settings into a temporary folder, so the test does
    // not depend on the machine it runs on.
    kb::test::ScopedEnv xdg("XDG_CONFIG_HOME", config.str());
    fs::create_directories(config.file("Kerbato2"));
    {
        files::IniFileSpec first(config.file("Kerbato2/Kerbato.INI"));
        // The folder noted here is where the folder dialog has to start, which is checked further
        // down.
        first.writeString("Directory", "Database", src.folder());
    }
    {
        // No: nothing, no folder dialog.
        kb::test::ScopedRecordingServices services;
        // Enter takes the box's default button, and the FALSE below shows that this is the one
        // that declines.
        services->answerEnter();
        auto hook = answer();
        EXPECT_FALSE(shell->send(Symbol("DATENKERBATO1IMPORTIEREN")).asLogical());
        EXPECT_TRUE(asked.empty());
        // Must hold before the first box is read, since indexing an empty list is undefined.
        ASSERT_EQ(services->boxes.size(), 1u);
        EXPECT_EQ(services->boxes[0].caption, "Daten von Kerbato v1 importieren");
        EXPECT_EQ(services->boxes[0].text,
                  "Achtung: die Daten sollten nur ein einziges Mal importiert werden!\r\n\r\n"
                  "Import wirklich durchführen?");
    }
    kb::test::ScopedRecordingServices services;
    services->answer(core::kReplyYes);
    folder = src.str();
    auto hook = answer();
    EXPECT_TRUE(shell->send(Symbol("DATENKERBATO1IMPORTIEREN")).isNil());
    EXPECT_EQ(fs::path(folderStart), fs::path(src.str()));
    // 2 sections, 1 firm, 1 hazard, 1 person, 3 plans, 2 + 1 + 1 rows.
    EXPECT_EQ(services->texts().back(), "12 Datensätze wurden übernommen!");
    // The target's own 2 stays, the source's 2 becomes 51 and 3 is kept because it was free.
    EXPECT_EQ(target("ARBAB", {"ARBABNR", "FIRMKAT"}), (Strings{"2|XY", "51|BAU", "3|BAU"}));
    // The old person number 5 in the firm row has become 21, the number that person got in the
    // target.
    EXPECT_EQ(target("FIRMA", {"FIRMENNR", "FNAME", "NRARBEITGE"}),
              (Strings{"1|Eigen|0", "6|Alt|21"}));
    EXPECT_EQ(target("PERSONEN", {"PERSONENNR", "FIRMENNR"}), (Strings{"5|1", "21|6"}));
    // Plans get new numbers even where the old ones are free: 8 becomes 1000, 9 becomes 1001, and
    // the second 8 becomes 1002. Firm 1 was renumbered to 6, and a plan without a firm keeps 0.
    EXPECT_EQ(target("POS", {"BAUSTNR", "FIRMENNR", "BBESCHR"}),
              (Strings{"1000|6|", "1001|0|", "1002|0|doppelt"}));
    // Rows follow the first plan taken over with their number; those of the system plan and
    // of no plan stay behind.
    EXPECT_EQ(target("POSARB", {"BAUSTNR", "ARBABNR"}), (Strings{"1000|51", "1001|3"}));
    EXPECT_EQ(target("POSPERS", {"BAUSTNR", "PERSONENNR"}), Strings{"1000|21"});
    EXPECT_EQ(target("POSALLG", {"BAUSTNR"}), Strings{"1001"});
    const Strings& waits = services->waitTexts;
    EXPECT_NE(std::find(waits.begin(), waits.end(), "Übernehmen Arbeitsabschnitte..."),
              waits.end());
    EXPECT_NE(std::find(waits.begin(), waits.end(),
                        "Übernehmen Allgemeine Gefahren Sicherheits-Pläne..."),
              waits.end());
    // The source folder has no POSSUB, so that step is not even announced.
    EXPECT_EQ(std::find(waits.begin(), waits.end(), "Übernehmen Subunternehmen..."), waits.end());

    // Type "E": the firms stay behind.
    state.cTyp = "E";
    services->answer(core::kReplyYes);
    services->boxes.clear();
    EXPECT_TRUE(shell->send(Symbol("DATENKERBATO1IMPORTIEREN")).isNil());
    // Still the two firms from before. The person imported now keeps firm number 1, as there is no
    // new number to map it to, and the total drops from 12 to 11.
    EXPECT_EQ(target("FIRMA", {"FIRMENNR"}).size(), 2u);
    EXPECT_EQ(target("PERSONEN", {"FIRMENNR"}).back(), "1");
    EXPECT_EQ(services->texts().back(), "11 Datensätze wurden übernommen!");
}

// ---- the deletion of a range of plans ----

class PlanDeletion : public ShellImports {
  protected:
    void SetUp() override {
        ShellImports::SetUp();
        // The plans become records 1 to 4 in this order, so plan 9 is record 4, which the test
        // with the locked plan relies on. Plan 7 is the system plan.
        for (int nr : {3, 5, 7, 9}) {
            data::test::addRow(data, "POS",
                               {{"BAUSTNR", Value(nr)},
                                {"SYSTEM", Value(nr == 7)},
                                {"BBESCHR", Value("Plan " + std::to_string(nr))}});
            for (const char* rows : {"POSALLG", "POSARB", "POSSUB"})
                for (int p : {1, 2})
                    data::test::addRow(data, rows, {{"BAUSTNR", Value(nr)}, {"POSNR", Value(p)}});
            data::test::addRow(data, "POSPERS", {{"BAUSTNR", Value(nr)}});
            // These rows are expected to outlast the deletion of their plan.
            data::test::addRow(data, "POSGEFST", {{"BAUSTNR", Value(nr)}, {"POSNR", Value(1)}});
        }
    }
    // The dialog confirmed with the range (the first try refused when given).
    void range(const char* von, const char* bis, const char* refusedVon = nullptr) {
        // The lambda runs later, when the dialog opens. It keeps the bare text pointers, so range
        // must be called with texts that live that long, such as literals.
        onRange = [this, von, bis, refusedVon](VonBisPosDialog& d) {
            rangeChoices = d.planChoices().size();
            if (refusedVon) {
                // The refused start is tried with the same end value. The dialog must stay open
                // with result 0, after which the valid range is entered in the same dialog.
                d.vonPos->setTextValue(refusedVon);
                d.bisPos->setTextValue(bis);
                d.send(Symbol("OKBUTTON"));
                EXPECT_EQ(d.result(), 0) << "refused, still open";
            }
            d.vonPos->setTextValue(von);
            d.bisPos->setTextValue(bis);
            d.send(Symbol("OKBUTTON"));
            return d.result();
        };
    }
    // How many plans the dialog offered, noted when it opens.
    size_t rangeChoices = 0;
};

TEST_F(PlanDeletion, ExactlyTheRangeWithoutSystemPlansAndHazardousSubstances) {
    kb::test::ScopedRecordingServices services;
    // 10 to 9 is refused by number; compared as texts, 10 would come before 9 and pass.
    range("5", "9", "10");
    auto hook = answer();
    EXPECT_TRUE(shell->send(Symbol("DELETEPOS")).isNil());
    EXPECT_EQ(rangeChoices, 3u) << "system plans are not offered";
    EXPECT_EQ(services->texts(),
              (Strings{"Von-Baustelle darf nicht größer als Bis-Baustelle sein!",
                       "2 Sicherheitspläne wurden gelöscht!\r\n\r\nBitte umgehend eine "
                       "Reorganisation durchführen!"}));
    // Plans 5 and 9 are gone. Plan 7 lies inside the range but is a system plan, so it stays
    // together with its rows.
    EXPECT_EQ(target("POS", {"BAUSTNR"}), (Strings{"3", "7"}));
    for (const char* rows : {"POSALLG", "POSARB", "POSSUB"})
        EXPECT_EQ(target(rows, {"BAUSTNR", "POSNR"}), (Strings{"3|1", "3|2", "7|1", "7|2"}))
            << rows;
    EXPECT_EQ(target("POSPERS", {"BAUSTNR"}), (Strings{"3", "7"}));
    EXPECT_EQ(target("POSGEFST", {"BAUSTNR"}), (Strings{"3", "5", "7", "9"}));
    const Strings& waits = services->waitTexts;
    EXPECT_NE(std::find(waits.begin(), waits.end(), "9 Plan 9\r\nMitarbeiter"), waits.end());
}

TEST_F(PlanDeletion, RangesAtTheEdgesAndALockedPlan) {
    struct Case {
        const char* von;
        const char* bis;
        int deleted;
        Strings left;
    };
    // The cases run one after the other on the same tables, so each starts with what the last one
    // left. The third removes plan 3; the last covers everything but can only take 5, because 7 is
    // a system plan and 9 is locked.
    const Case cases[] = {{"", "", 0, {"3", "5", "7", "9"}},
                          {"10", "9999999999", 0, {"3", "5", "7", "9"}},
                          {"3", "3", 1, {"5", "7", "9"}},
                          // 9 is held by another workstation: it keeps its rows.
                          {"0", "9999999999", 1, {"7", "9"}}};
    // Plays the other workstation. With order 0 record 4 is plan 9, and the lock stays on through
    // all the cases.
    dbserver::DbServer other(data.file("POS.DBF"), true, false);
    other.setOrder(Value(0));
    ASSERT_TRUE(other.rLock(4));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.von) + "-" + c.bis);
        kb::test::ScopedRecordingServices services;
        range(c.von, c.bis);
        auto hook = answer();
        shell->send(Symbol("DELETEPOS"));
        // The message starts with the number of deleted plans; two characters are enough for one
        // digit and the blank after it.
        EXPECT_EQ(services->texts().back().substr(0, 2), std::to_string(c.deleted) + " ");
        EXPECT_EQ(target("POS", {"BAUSTNR"}), c.left);
    }
    // Two rows each for 7 and 9: a plan that cannot be locked keeps its rows too, so it is never
    // left half deleted.
    EXPECT_EQ(target("POSARB", {"BAUSTNR"}), (Strings{"7", "7", "9", "9"}));
    other.unlock();
    other.close();
    // Abbrechen: FALSE, nothing deleted.
    kb::test::ScopedRecordingServices services;
    // Replaces the answer set by the last case; the hook made below calls this one.
    onRange = [](VonBisPosDialog& d) {
        d.send(Symbol("CANCELBUTTON"));
        return d.result();
    };
    auto hook = answer();
    EXPECT_FALSE(shell->send(Symbol("DELETEPOS")).asLogical());
    EXPECT_TRUE(services->texts().empty());
}

}  // namespace
}  // namespace kb::shell
