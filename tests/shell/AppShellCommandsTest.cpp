// The main window's commands over stand-ins for the windows other parts of the program build:
// the list-window and selection commands on real tables, the import of the delivery, the
// settings and the own firm's edit window.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QFileDialog>

#include <zip.h>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "data/BufferServer.h"
#include "data/DataRegistration.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/ModalHook.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/zip/ZipClass.h"
#include "shell/AppShellWindow.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/ZipArchives.h"
#include "support/gui/ModalGuard.h"

namespace kb::shell {
namespace {

using core::Symbol;
using core::Value;

// What a stand-in window was made with and told.
struct Made {
    std::string cls;
    std::vector<Value> args;
    std::vector<std::string> calls;  // "SHOW", "CAPTION:<text>", "ADDKRITERIUM:<field>", ...
    std::vector<std::vector<Value>> criteria;
};
std::vector<std::shared_ptr<Made>>& made() {
    static std::vector<std::shared_ptr<Made>> list;
    return list;
}
bool& standInsAvailable() {
    static bool on = true;
    return on;
}

class StandIn : public core::Object {
    KB_OBJECT(StandIn)
  public:
    explicit StandIn(std::shared_ptr<Made> m) : m_(std::move(m)) {}
    void show() { m_->calls.push_back("SHOW"); }
    void caption(core::Args args) {
        m_->calls.push_back("CAPTION:" + (args.empty() ? "" : args[0].asString()));
    }
    void addKriterium(core::Args args) {
        m_->criteria.emplace_back(args.begin(), args.end());
        m_->calls.push_back("ADDKRITERIUM");
    }
    void setOrders(core::Args) { m_->calls.push_back("SETORDERS"); }
    void setup() { m_->calls.push_back("SETUP"); }
    void cleanup() { m_->calls.push_back("CLEANUP"); }

  private:
    std::shared_ptr<Made> m_;
};
KB_DEFINE_CLASS(StandIn, core::Object, KB_METHOD(StandIn, show), KB_METHOD(StandIn, caption),
                KB_METHOD(StandIn, addKriterium), KB_METHOD(StandIn, setOrders),
                KB_METHOD(StandIn, setup), KB_METHOD(StandIn, cleanup))

void registerStandIn(const std::string& cls) {
    core::ClassRegistry::instance().replace(Symbol(cls), [cls](core::Args args) -> core::ObjectPtr {
        if (!standInsAvailable()) return nullptr;
        auto m = std::make_shared<Made>();
        m->cls = cls;
        m->args.assign(args.begin(), args.end());
        made().push_back(m);
        return std::make_shared<StandIn>(m);
    });
}

// The table a stand-in was given (its last argument), by its file's base name.
std::string tableOf(const Made& m) {
    // The table is the window's last object argument that is a table server.
    dbserver::DbServer* s = nullptr;
    for (const Value& a : m.args)
        if (auto* t =
                a.isObject() ? dynamic_cast<dbserver::DbServer*>(a.asObject().get()) : nullptr)
            s = t;
    if (!s) return "<none>";
    if (!s->used()) return "<closed>";
    std::string name = s->fileName();
    name = name.substr(name.find_last_of('/') + 1);
    return core::upperTrim(name.substr(0, name.find('.')));
}

class AppShellCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        data::registerDataClasses();
        for (const ListCommand& c : listCommands()) registerStandIn(c.command);
        registerStandIn("DATASELECTIONDIALOG");
        standInsAvailable() = true;
        made().clear();
        state.cLanguage = "D";
        appstate::registerAppState(&state);
        shell = gui::makeWindow<AppShellWindow>(state, std::string());
    }
    void TearDown() override {
        made().clear();
        if (shell) static_cast<gui::Window*>(shell.get())->destroy();
        appstate::registerAppState(nullptr);
    }
    static int openAreas() {
        return static_cast<int>(dbserver::DbServer::workAreas().areaNumbers().size());
    }

    appstate::EnhancedAppState state;
    std::shared_ptr<AppShellWindow> shell;
};

// Every row opens its class on its table, owned by the main window, with no source; a second
// call opens a second window on a second server.
TEST_F(AppShellCommands, EachListCommandOpensItsWindowOnItsTable) {
    data::test::DataFolder data;
    kb::test::ScopedRecordingServices services;
    for (const ListCommand& c : listCommands()) {
        SCOPED_TRACE(c.command);
        made().clear();
        EXPECT_TRUE(shell->send(Symbol(c.command)).asLogical());
        ASSERT_EQ(made().size(), 1u);
        const Made& m = *made()[0];
        EXPECT_EQ(m.cls, c.command);
        ASSERT_EQ(m.args.size(), 3u);
        EXPECT_EQ(m.args[0].asObject().get(), shell.get());
        EXPECT_TRUE(m.args[1].isNil());
        EXPECT_EQ(tableOf(m), c.table);
        EXPECT_EQ(m.calls, std::vector<std::string>{"SHOW"});
    }
    made().clear();
    EXPECT_TRUE(shell->send(Symbol("POSBROWSER")).asLogical());
    EXPECT_TRUE(shell->send(Symbol("POSBROWSER")).asLogical());
    ASSERT_EQ(made().size(), 2u);
    EXPECT_NE(made()[0]->args[2].asObject(), made()[1]->args[2].asObject());
    EXPECT_TRUE(services->boxes.empty());
}

// A table that does not open: the message, no window; a list window not in this build: the
// table closed again, FALSE, no message.
TEST_F(AppShellCommands, AListCommandFailsWithoutItsTableOrItsWindow) {
    data::test::DataFolder data({"POS"});
    kb::test::ScopedRecordingServices services;
    EXPECT_FALSE(shell->send(Symbol("GEFAHRBROWSER")).asLogical());
    EXPECT_TRUE(made().empty());
    ASSERT_FALSE(services->boxes.empty());
    EXPECT_EQ(services->texts().back(), "Die Dateien können nicht geöffnet werden!");
    EXPECT_EQ(services->boxes.back().owner.get(), shell.get());

    services->boxes.clear();
    const int before = openAreas();
    standInsAvailable() = false;
    EXPECT_FALSE(shell->send(Symbol("POSBROWSER")).asLogical());
    EXPECT_EQ(openAreas(), before);
    EXPECT_TRUE(services->boxes.empty());
    // A selection over a table that does not open says so too, and shows no dialog.
    standInsAvailable() = true;
    EXPECT_TRUE(shell->send(Symbol("GEFAHRSELEKTION")).isNil());
    EXPECT_TRUE(made().empty());
    EXPECT_EQ(services->texts().back(), "Die Dateien können nicht geöffnet werden!");
}

// Each selection: the dialog over its table with its caption, its criteria in order and the
// table's orders, set up, shown and cleaned up; the table is closed afterwards.
TEST_F(AppShellCommands, EachSelectionRunsTheDialogWithItsCriteria) {
    data::test::DataFolder data;
    kb::test::ScopedRecordingServices services;
    auto fieldsOf = [](const Made& m) {
        std::vector<std::string> out;
        for (const auto& args : m.criteria) out.push_back(args.at(0).asSymbol().name());
        return out;
    };
    const std::vector<std::string> none, firmKat{"FIRMKAT"}, firmKatSystem{"FIRMKAT", "SYSTEM"},
        typ{"TYP"}, verschTyp{"TYP", "FIRMKAT", "SYSTEM"};
    const std::vector<std::pair<const char*, std::vector<std::string>>> expected{
        {"POSSELEKTION", firmKatSystem},    {"PERSONENSELEKTION", none},
        {"SUBUNTERSELEKTION", none},        {"ARBABSELEKTION", firmKatSystem},
        {"ALLGEFSELEKTION", firmKatSystem}, {"VERSCHSELEKTION", verschTyp},
        {"GEFAHRSELEKTION", firmKatSystem}, {"FIRMASELEKTION", firmKat},
        {"SCHUTZASELEKTION", none},         {"INFORMSELEKTION", typ},
        {"FIRMKATSELEKTION", none}};
    ASSERT_EQ(selectionCommands().size(), expected.size());
    // The dictionary's own tables stay open once read; the selection's table does not.
    int before = -1;
    for (size_t i = 0; i < expected.size(); ++i) {
        const SelectionCommand& c = selectionCommands()[i];
        SCOPED_TRACE(c.command);
        EXPECT_STREQ(c.command, expected[i].first);
        made().clear();
        EXPECT_TRUE(shell->send(Symbol(c.command)).isNil());
        ASSERT_EQ(made().size(), 1u);
        const Made& m = *made()[0];
        ASSERT_EQ(m.args.size(), 3u);
        EXPECT_EQ(m.args[0].asObject().get(), shell.get());
        EXPECT_EQ(m.args[2].asString(), c.heading);
        EXPECT_EQ(fieldsOf(m), expected[i].second);
        std::vector<std::string> calls{"CAPTION:" + std::string(c.caption)};
        calls.insert(calls.end(), m.criteria.size(), "ADDKRITERIUM");
        calls.insert(calls.end(), {"SETORDERS", "SETUP", "SHOW", "CLEANUP"});
        EXPECT_EQ(m.calls, calls);
        EXPECT_EQ(tableOf(m), "<closed>");
        if (before < 0) before = openAreas();
        EXPECT_EQ(openAreas(), before);
    }
    // The firm category is looked up in FIRMKAT and shown in the program's language.
    const auto german = selectionCriterionArguments(SelectionCriterion::FirmKat, false);
    ASSERT_EQ(german.size(), 5u);
    EXPECT_EQ(german[2].asSymbol(), Symbol("FIRMKAT"));
    EXPECT_EQ(german[3].asSymbol(), Symbol("FIRMKAT"));
    EXPECT_EQ(german[4].asSymbol(), Symbol("BESCHRD"));
    state.cLanguage = "I";
    made().clear();
    shell->send(Symbol("FIRMASELEKTION"));
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0]->criteria.at(0).at(4).asSymbol(), Symbol("BESCHRI"));
    EXPECT_EQ(selectionCriterionArguments(SelectionCriterion::System, true).size(), 1u);
    const auto types = selectionCriterionArguments(SelectionCriterion::InformTyp, false);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_TRUE(types[2].isArray());
}

// The own firm opens for editing only when FIRMA holds exactly one firm.
TEST_F(AppShellCommands, TheOwnFirmOpensWhenItIsTheOnlyOne) {
    data::test::DataFolder data({"FIRMA"});
    kb::test::ScopedRecordingServices services;
    registerStandIn("FIRMAEDIT");
    // The dictionary's own tables stay open once read; FIRMA does not, unless its window has it.
    int before = -1;
    for (int firms : {0, 1, 2}) {
        SCOPED_TRACE(firms);
        if (firms > 0) data::test::addRow(data, "FIRMA", {{"FIRMENNR", Value(firms)}});
        made().clear();
        shell->send(Symbol("EDITAUFTRAGNEHMER"));
        if (firms == 1) {
            ASSERT_EQ(made().size(), 1u) << ::testing::PrintToString(services->texts());
            EXPECT_EQ(made()[0]->cls, "FIRMAEDIT");
            EXPECT_EQ(tableOf(*made()[0]), "FIRMA");
            EXPECT_EQ(made()[0]->calls, std::vector<std::string>{"SHOW"});
            made().clear();
        } else {
            EXPECT_TRUE(made().empty());
        }
        if (before < 0) before = openAreas();
        EXPECT_EQ(openAreas(), before);
    }
}

// ---- update packages ----

namespace fs = std::filesystem;

class UpdatePackages : public AppShellCommands {
  protected:
    void SetUp() override {
        AppShellCommands::SetUp();
        fs::create_directories(prg);
        core::setGlobal(Symbol("PRGPATH"), Value(prg));
        state.oSysIni = std::make_shared<files::IniFileSpec>(dir.file("data.ini"));
    }
    void TearDown() override {
        core::setGlobal(Symbol("PRGPATH"), Value());
        AppShellCommands::TearDown();
    }
    // The file dialogs answer with the package (or cancel with an empty one).
    std::unique_ptr<kb::test::ScopedModalHook> choose(const std::string& file) {
        return std::make_unique<kb::test::ScopedModalHook>([this, file](gui::ModalRequest& m) {
            dialogs.push_back(m.kind + ":" + m.dialog->windowTitle().toStdString());
            if (file.empty()) return static_cast<int>(QDialog::Rejected);
            static_cast<QFileDialog*>(m.dialog)->selectFile(QString::fromStdString(file));
            return static_cast<int>(QDialog::Accepted);
        });
    }
    // The package of one file of the bytes, packed with the password.
    void packOne(const std::string& name, const std::string& bytes, const std::string& password) {
        const std::string src = dir.file("src") + "/";
        fs::create_directories(src);
        std::ofstream(src + name) << bytes;
        zip::ZipClass z(nullptr, package);
        z.include("\"" + src + name + "\"");
        z.options(" -s" + password);
        ASSERT_TRUE(z.zip());
    }
    std::vector<std::string> importFiles() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(prg + "Import", ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    kb::test::TempDir dir;
    std::string prg = dir.file("prg") + "/";
    std::string package = dir.file("Kerbato2.pdu");
    std::vector<std::string> dialogs;
};

// A package written from the data folder by the real exchange and read back: its firm
// category comes in, "Import/" is consumed; the questions only when asked.
TEST_F(UpdatePackages, APackageTravelsThereAndBack) {
    data::test::DataFolder data;
    kb::test::ScopedRecordingServices services;
    data::test::addRow(data, "FIRMKAT", {{"FIRMKAT", Value("ZZ")}, {"BESCHRD", Value("Zimmerei")}});
    {
        auto hook = choose(package);
        EXPECT_TRUE(shell->send(Symbol("EXPORTDATEIERSTELLEN")).asLogical());
    }
    EXPECT_EQ(dialogs, std::vector<std::string>{"SAVEFILE:Export-Datei erstellen"});
    EXPECT_EQ(services->texts(), std::vector<std::string>{"Export beendet!"});  // no question
    ASSERT_TRUE(fs::exists(package));
    // The package needs its password.
    {
        zip::ZipClass probe(nullptr, package);
        probe.destPath(dir.file("probe"));
        fs::create_directories(dir.file("probe"));
        EXPECT_FALSE(probe.unzip());
    }

    // The category goes locally; the update brings it back.
    {
        data::BufferServer firmKat(Value(data.file("FIRMKAT.DBF")));
        firmKat.setOrder(Value(0));
        for (firmKat.goTop(); !firmKat.eof(); firmKat.skip()) {
            EXPECT_TRUE(firmKat.lockCurrentRecord());
            EXPECT_TRUE(firmKat.deleteRecord());
        }
        EXPECT_TRUE(firmKat.commit());
        firmKat.close();
    }
    services->boxes.clear();
    dialogs.clear();
    {
        auto hook = choose(package);
        EXPECT_TRUE(shell->send(Symbol("DATENUPDATE")).asLogical());
    }
    EXPECT_EQ(dialogs, std::vector<std::string>{"OPENFILE:Daten-Update laden"});
    // The reorganisation's end, then the update's; no question.
    EXPECT_EQ(services->texts(),
              (std::vector<std::string>{"Die Reorganisation der Daten ist beendet!",
                                        "Der Import ist beendet!"}));
    EXPECT_TRUE(importFiles().empty());
    {
        data::BufferServer firmKat(Value(data.file("FIRMKAT.DBF")), true, true);
        firmKat.setOrder(Value(0));
        bool found = false;
        for (firmKat.goTop(); !firmKat.eof(); firmKat.skip())
            found = found || (!firmKat.deleted() &&
                              core::allTrim(firmKat.fieldGet(Value("FIRMKAT")).asString()) == "ZZ");
        EXPECT_TRUE(found);
        firmKat.close();
    }

    // A cancelled dialog changes nothing and asks nothing.
    services->boxes.clear();
    {
        auto hook = choose("");
        EXPECT_FALSE(shell->send(Symbol("DATENUPDATE")).asLogical());
        EXPECT_FALSE(shell->send(Symbol("EXPORTDATEIERSTELLEN")).asLogical());
    }
    EXPECT_TRUE(services->boxes.empty());
    // DATENIMPORT from the menu asks first; No ends it with nothing done.
    services->answer(core::kReplyNo);
    EXPECT_FALSE(shell->send(Symbol("DATENIMPORT")).asLogical());
    services->answer(core::kReplyNo);
    EXPECT_FALSE(shell->send(Symbol("DATENEXPORT")).asLogical());
    EXPECT_EQ(services->texts(),
              (std::vector<std::string>{"Daten-Import starten?", "Daten-Export starten?"}));
}

// A package that does not unpack with the password, or that holds an entry that is no table
// file of the exchange, counts as damaged: the message, and "Import/" is emptied. A foreign
// entry is refused by its name before anything is unpacked (here the wrong password, which the
// unpacking would meet first, never comes into play), the first one named.
TEST_F(UpdatePackages, AWrongPasswordOrAForeignEntryEmptiesTheImportFolder) {
    data::test::DataFolder data({"FIRMKAT"});
    kb::test::ScopedRecordingServices services;
    const std::string src = dir.file("src") + "/";
    fs::create_directories(src);
    auto pack = [&](const std::vector<std::string>& names, const std::string& password) {
        fs::remove_all(src);
        fs::create_directories(src);
        std::string include;
        for (const std::string& n : names) {
            std::ofstream(src + n) << "x";
            include += "\"" + src + n + "\" ";
        }
        zip::ZipClass z(nullptr, package);
        z.include(include);
        z.options(" -s" + password);
        ASSERT_TRUE(z.zip());
    };
    const std::string damaged = "Beim Entpacken ist ein Fehler aufgetreten!";
    auto foreign = [&](const std::string& name) {
        return "Das Update-Paket " + package + " enthält die Datei " + name +
               ", die nicht zum Datenaustausch gehört; es wurde nichts entpackt.";
    };
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string password;
        std::string text;
    };
    const Case cases[] = {
        {"a wrong password", {"FIRMKAT.DBF"}, "ABC", damaged},
        {"a script beside a table", {"FIRMKAT.DBF", "run.sh"}, "QMV", foreign("run.sh")},
        {"a table outside the exchange", {"NUMMERN.DBF"}, "QMV", foreign("NUMMERN.DBF")},
        {"an index, then a script, with a wrong password",
         {"FIRMKAT.CDX", "run.sh"},
         "ABC",
         foreign("FIRMKAT.CDX")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pack(c.names, c.password);
        fs::create_directories(prg + "Import");
        std::ofstream(prg + "Import/ALLGEF.DBF") << "old";
        services->boxes.clear();
        {
            auto hook = choose(package);
            EXPECT_FALSE(shell->send(Symbol("DATENUPDATE")).asLogical());
        }
        EXPECT_EQ(services->texts(), std::vector<std::string>{c.text});
        EXPECT_TRUE(importFiles().empty());
        EXPECT_FALSE(fs::exists(prg + "Import.unpack"));
    }
    // The password is an installation setting.
    state.oSysIni->writeString("General", "PackagePassword", "ABC");
    EXPECT_EQ(packagePassword(), "ABC");
    for (const char* name : {"FIRMKAT.DBF", "posarb.fpt", "POS.DBF", "Gefahr.FPT"})
        EXPECT_TRUE(isPackageEntry(name)) << name;
    for (const char* name : {"NUMMERN.DBF", "FIRMKAT.CDX", "FIRMKAT", "x/POS.DBF", ""})
        EXPECT_FALSE(isPackageEntry(name)) << name;
}

// A package whose table file is no table: the import says why and that it was cut short, the
// update answers FALSE and nothing of the package waits in "Import/" for the next start. The
// menu's import ends the same way.
TEST_F(UpdatePackages, AFailedImportEndsAsCutShort) {
    data::test::DataFolder data({"FIRMKAT"});
    kb::test::ScopedRecordingServices services;
    packOne("FIRMKAT.DBF", "keine Tabelle", "QMV");
    {
        auto hook = choose(package);
        EXPECT_FALSE(shell->send(Symbol("DATENUPDATE")).asLogical());
    }
    ASSERT_EQ(services->texts().size(), 2u);
    EXPECT_EQ(services->texts()[0].rfind("Die Import-Datei ", 0), 0u) << services->texts()[0];
    EXPECT_EQ(services->texts()[1], "Der Import wurde abgebrochen!");
    EXPECT_TRUE(importFiles().empty());

    fs::create_directories(prg + "Import");
    std::ofstream(prg + "Import/FIRMKAT.DBF") << "keine Tabelle";
    services->boxes.clear();
    services->answer(core::kReplyYes);
    EXPECT_TRUE(shell->send(Symbol("DATENIMPORT")).asLogical());
    ASSERT_EQ(services->texts().size(), 3u);
    EXPECT_EQ(services->texts()[2], "Der Import wurde abgebrochen!");
}

// A link planted in the program folder where an update used to be unpacked: the update
// neither empties nor writes into the folder it points to, and leaves no staging behind.
TEST_F(UpdatePackages, ALinkInTheProgramFolderNeverTurnsTheUpdateOnAnotherFolder) {
    data::test::DataFolder data({"FIRMKAT"});
    kb::test::ScopedRecordingServices services;
    // A temporary folder of its own, so that another update running beside this test never
    // shows its staging here.
    fs::create_directories(dir.file("tmp"));
    kb::test::ScopedEnv temp("TEMP", dir.file("tmp"));
    const std::string victim = dir.file("victim") + "/";
    fs::create_directories(victim);
    for (const char* n : {"FIRMKAT.DBF", "NUMMERN.DBF", "Kerbato2.INI"})
        std::ofstream(victim + n) << "keep";
    packOne("FIRMKAT.DBF", "x", "WRONG");
    for (const char* link : {"Import.unpack", "Import.unpack/"}) {
        SCOPED_TRACE(link);
        fs::remove_all(prg + "Import.unpack");
        fs::create_directory_symlink(victim, prg + "Import.unpack");
        {
            auto hook = choose(package);
            EXPECT_FALSE(shell->send(Symbol("DATENUPDATE")).asLogical());
        }
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(victim)) left.push_back(e.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"FIRMKAT.DBF", "Kerbato2.INI", "NUMMERN.DBF"}));
        for (const auto& e : fs::directory_iterator(os::privateTempDirectory()))
            EXPECT_NE(e.path().filename().string().rfind("Update-", 0), 0u) << e.path();
    }
}

// A link (or a file) in place of "Import/" is named in the message, and nothing of a sound
// package reaches the folder it points to.
TEST_F(UpdatePackages, ALinkInPlaceOfTheImportFolderIsNamedAndNotWrittenThrough) {
    data::test::DataFolder data({"FIRMKAT"});
    kb::test::ScopedRecordingServices services;
    const std::string src = dir.file("src") + "/", victim = dir.file("victim") + "/";
    fs::create_directories(src);
    fs::create_directories(victim);
    std::ofstream(src + "FIRMKAT.DBF") << "x";
    std::ofstream(victim + "Kerbato2.INI") << "keep";
    zip::ZipClass z(nullptr, package);
    z.include("\"" + src + "*.*\"");
    z.options(" -sQMV");
    ASSERT_TRUE(z.zip());
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        if (link)
            fs::create_directory_symlink(victim, prg + "Import");
        else
            std::ofstream(prg + "Import") << "no folder";
        services->boxes.clear();
        {
            auto hook = choose(package);
            EXPECT_FALSE(shell->send(Symbol("DATENUPDATE")).asLogical());
        }
        EXPECT_EQ(services->texts(),
                  std::vector<std::string>{prg + "Import/ ist kein Ordner, sondern eine "
                                                 "Verknüpfung oder eine Datei: dort wird nichts "
                                                 "geschrieben."});
        fs::remove(prg + "Import");
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(victim)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Kerbato2.INI"});
}

// The package holds exactly the files the export wrote, read from the descriptors the
// packing opened; a package that would unpack to more than 256 MB, or one packed by 7-Zip with
// its AES variant, is refused with its own message, and "Import/" is emptied.
TEST_F(UpdatePackages, ThePackageHoldsTheExportedFilesAndASoundPackageRefusedSaysWhy) {
    data::test::DataFolder data;
    kb::test::ScopedRecordingServices services;
    // Between the export and the packing, someone plants a table file and a link to a file
    // of theirs in the shared "Export/": neither is packed.
    const std::string victim = dir.put("victim.txt", "geheim");
    const char* planted[] = {"FIRMA.DBF", "NUMMERN.FPT"};
    setExportPackingHook([&] {
        kb::test::spit(prg + "Export/" + planted[0], "untergeschoben");
        fs::remove(prg + "Export/" + planted[1]);
        fs::create_symlink(victim, prg + "Export/" + planted[1]);
    });
    {
        auto hook = choose(package);
        const bool made = shell->send(Symbol("EXPORTDATEIERSTELLEN")).asLogical();
        setExportPackingHook({});
        ASSERT_TRUE(made);
    }
    std::vector<std::string> exported;
    for (const auto& e : fs::directory_iterator(prg + "Export")) {
        const std::string name = e.path().filename().string();
        if (name != planted[0] && name != planted[1]) exported.push_back(name);
    }
    std::sort(exported.begin(), exported.end());
    std::vector<std::string> packed;
    {
        zip_t* za = zip_open(package.c_str(), ZIP_RDONLY, nullptr);
        ASSERT_TRUE(za);
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
            packed.push_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
        zip_discard(za);
    }
    std::sort(packed.begin(), packed.end());
    EXPECT_EQ(packed, exported);
    EXPECT_NE(std::find(packed.begin(), packed.end(), "FIRMKAT.DBF"), packed.end());

    const std::string src = dir.file("src") + "/";
    fs::create_directories(src);
    std::ofstream(src + "FIRMKAT.DBF") << std::string(4000, 'x');
    const std::string tooLarge = dir.file("large.pdu"), sevenZip = dir.file("7zip.pdu");
    {
        zip::ZipClass z(nullptr, tooLarge);
        z.include("\"" + src + "FIRMKAT.DBF\"");
        z.options(" -sQMV");
        ASSERT_TRUE(z.zip());
        kb::test::setZipClaimedSizes(tooLarge, 300u << 20);
        os::Process p;
        ASSERT_TRUE(p.start("7z", {"a", "-tzip", "-bso0", "-bsp0", "-mem=AES256", "-pQMV", sevenZip,
                                   src + "FIRMKAT.DBF"}));
        p.waitUntilFinished({}, std::chrono::seconds(60));
        ASSERT_EQ(p.exitCode().value_or(-1), 0);
    }
    const std::pair<std::string, std::string> cases[] = {
        {tooLarge, "Das Archiv " + tooLarge +
                       " ist entpackt größer als 256 MB und wird hier nicht entpackt; es wurde "
                       "nichts entpackt."},
        {sevenZip, "Das Archiv " + sevenZip +
                       " ist mit einer Variante der AES-Verschlüsselung gepackt, die hier nicht "
                       "gelesen werden kann; es wurde nichts entpackt."}};
    for (const auto& [file, text] : cases) {
        SCOPED_TRACE(file);
        fs::create_directories(prg + "Import");
        std::ofstream(prg + "Import/ALLGEF.DBF") << "old";
        services->boxes.clear();
        {
            auto hook = choose(file);
            EXPECT_FALSE(shell->send(Symbol("DATENUPDATE")).asLogical());
        }
        EXPECT_EQ(services->texts(), std::vector<std::string>{text});
        EXPECT_TRUE(importFiles().empty());
    }
}

// ---- the small commands ----

// Dropped files: more than ten give one message and the first ten; the extension decides in
// any case, the name goes on as dropped.
TEST_F(AppShellCommands, DroppedFilesOpenByTheirKind) {
    data::test::DataFolder data({"DOKUMENT"});
    kb::test::ScopedRecordingServices services;
    kb::test::TempDir files;
    registerStandIn("STARTDBUBROWSER");
    registerStandIn("DOKUMENTADD");
    std::vector<std::string> dropped;
    for (int i = 1; i <= 12; ++i) {
        const std::string name =
            files.file("Datei" + std::to_string(i) + (i == 1 ? ".dbf" : ".Pdf"));
        std::ofstream(name) << "x";
        dropped.push_back(name);
    }
    shell->drop(dropped);
    ASSERT_FALSE(services->boxes.empty());
    EXPECT_EQ(services->texts().front(),
              "maximal 10 Dokumente können auf einmal eingefügt werden!");
    ASSERT_EQ(made().size(), 10u);
    EXPECT_EQ(made()[0]->cls, "STARTDBUBROWSER");
    ASSERT_EQ(made()[0]->args.size(), 2u);
    EXPECT_EQ(made()[0]->args[1].asString(), dropped[0]);  // lower case, as dropped
    for (size_t i = 1; i < 10; ++i) {
        EXPECT_EQ(made()[i]->cls, "DOKUMENTADD");
        EXPECT_EQ(made()[i]->calls, std::vector<std::string>{"SHOW"});
    }
    // A script: there is no script engine, whose loader says so; nothing else opens.
    made().clear();
    services->boxes.clear();
    shell->drop({files.file("Skript.rts")});
    EXPECT_TRUE(made().empty());
    EXPECT_EQ(services->boxes.size(), 1u);
    // A table name that does not exist: the utility window asks for one itself.
    made().clear();
    shell->send(Symbol("DBUWINDOW"), {Value(files.file("fehlt.DBF"))});
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0]->args.size(), 1u);
}

// WHATSNEW shows nothing without its file; REMOTESUPPORT starts the program of the program
// folder when it is there and shows the support page otherwise; the updates page opens through
// the desktop browser, nothing without an address.
TEST_F(AppShellCommands, TheHelpItemsOpenWhatIsThere) {
    kb::test::ScopedRecordingServices services;
    kb::test::TempDir prg;
    state.cPrgPath = prg.file("");
    if (state.cPrgPath.back() != '/') state.cPrgPath += '/';
    state.oSysIni = std::make_shared<files::IniFileSpec>(prg.file("data.ini"));
    registerStandIn("PREVIEWDIALOG");
    registerStandIn("IEDIALOG");
    shell->send(Symbol("WHATSNEW"));
    EXPECT_TRUE(made().empty());
    std::ofstream(state.cPrgPath + "WhatsNew.TXT") << "Neu: alles";
    shell->send(Symbol("WHATSNEW"));
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0]->args.at(1).asString(), "Neu: alles");
    EXPECT_FALSE(made()[0]->args.at(2).asLogical());

    std::vector<std::vector<std::string>> opened;
    const os::DesktopOpener previous = os::setDesktopOpener(
        [&](const std::string& program, const std::vector<std::string>& args, const std::string&) {
            std::vector<std::string> line{program};
            line.insert(line.end(), args.begin(), args.end());
            opened.push_back(line);
            return true;
        });
    made().clear();
    shell->send(Symbol("KERBATOUPDATES"));
    shell->send(Symbol("REMOTESUPPORT"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(made().empty());
    state.oSysIni->writeString("General", "UpdatesAddress", "https://updates.example/kerbato");
    state.oSysIni->writeString("General", "RemoteSupportAddress",
                               "https://support.example/remote_support");
    state.oSysIni->writeString("General", "RemoteSupportAddressI",
                               "https://support.example/supporto_remoto");
    shell->send(Symbol("KERBATOUPDATES"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].back(), "https://updates.example/kerbato");
    state.cLanguage = "I";
    shell->send(Symbol("REMOTESUPPORT"));
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0]->cls, "IEDIALOG");
    EXPECT_EQ(made()[0]->args.at(1).asString(), "https://support.example/supporto_remoto");
    made().clear();
    std::ofstream(state.cPrgPath + "fvw_k.exe") << "x";
    shell->send(Symbol("REMOTESUPPORT"));
    EXPECT_TRUE(made().empty());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].back(), state.cPrgPath + "fvw_k.exe");
    // A program setting with a folder in it is not taken.
    state.oSysIni->writeString("General", "RemoteSupportProgram", "../bin/sh");
    EXPECT_EQ(remoteSupportProgram(), "");
    os::setDesktopOpener(previous);
    EXPECT_TRUE(services->boxes.empty());
}

}  // namespace
}  // namespace kb::shell
