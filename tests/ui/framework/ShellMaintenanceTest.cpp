// The shell's maintenance commands on a fresh data folder with the program's real tables:
// backup and restore (the archives read back with libzip), the table check and the table
// import.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>

#include <zip.h>
#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "FrameworkTestSupport.h"
#include "data/DataRegistration.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/rdd/DbfTable.h"
#include "platform/zip/ZipClass.h"
#include "support/ChildProcesses.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"
#include "ui/framework/GeneralShellWindow.h"

namespace kb::ui::test {
namespace {

using core::Value;
using Strings = std::vector<std::string>;

// The shell with descriptors, counting its reorganisations.
class MaintShell : public GeneralShellWindow {
    KB_OBJECT(MaintShell)
  public:
    // Adds to the descriptors already there and keeps the order given. The text "Tabelle " plus
    // the name is what the tests later find in the wait texts and in the choice list.
    void useTables(const Strings& names, const std::string& folder) {
        for (const std::string& n : names)
            mutableDbServers().push_back(
                std::make_shared<data::ServerInfo>(n, "Tabelle " + n, Value(), Value(folder)));
    }
    // Counts and reports success without touching an index, so a test can tell how often a command
    // asked for a reorganisation.
    bool reorg() override {
        ++reorgs;
        return true;
    }
    void dataRestored() override { ++restores; }
    int reorgs = 0;
    int restores = 0;
};

// The array choice dialog of the test: answers as the test sets it and records what it was
// given.
struct ChoiceScript {
    // What show() answers: 1 accepts the choice, 2 leaves the dialog without one.
    int result = 1;
    // Positions count from 1: a number for a single choice, an array of numbers for a multiple
    // one.
    Value selected;
    Strings items;
    Value preset;
    bool multi = false;
    std::string caption;
    int shown = 0;
};
// The shell creates the dialog itself, so the test never holds the object. This global carries the
// answers in and the recorded arguments out; SetUp resets it for each test.
ChoiceScript choice;

class ChoiceStandIn : public core::Object {
    KB_OBJECT(ChoiceStandIn)
  public:
    // Reads the list from args[1], the preset from args[2] and the multiple choice flag from
    // args[3]. Arguments that are absent leave an empty list, nil and false.
    explicit ChoiceStandIn(core::Args args) {
        // The script outlives the dialog, so the items of an earlier one would otherwise stay in
        // front of the new ones.
        choice.items.clear();
        if (args.size() > 1 && args[1].isArray())
            for (const Value& v : *args[1].asArray()) choice.items.push_back(v.asString());
        choice.preset = args.size() > 2 ? args[2] : Value();
        choice.multi = args.size() > 3 && args[3].asLogical();
    }
    void caption(const std::string& c) { choice.caption = c; }
    int show(int) {
        ++choice.shown;
        return choice.result;
    }
    Value selected() { return choice.selected; }
};

}  // namespace

KB_DEFINE_CLASS(MaintShell, GeneralShellWindow)
KB_DEFINE_CLASS_NAMED(ChoiceStandIn, "CHOICEDIALOG", core::Object,
                      KB_METHOD(ChoiceStandIn, caption), KB_METHOD(ChoiceStandIn, show),
                      KB_METHOD(ChoiceStandIn, selected))

namespace {

// The entry names of an archive, and whether every entry is encrypted.
Strings entries(const std::string& archive, bool* encrypted = nullptr) {
    Strings names;
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    // An archive that cannot be opened gives an empty list and leaves the flag as the caller set
    // it.
    if (!z) return names;
    // Starts as true only when there are entries, so an empty archive does not count as encrypted;
    // the first plain entry in the loop turns it to false.
    if (encrypted) *encrypted = zip_get_num_entries(z, 0) > 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        // The name belongs to the open archive, so it is copied into a string before zip_close().
        names.push_back(st.name);
        if (encrypted && st.encryption_method == ZIP_EM_NONE) *encrypted = false;
    }
    zip_close(z);
    // Sorted, so that the tests do not depend on the order in which the backup packed the files.
    std::sort(names.begin(), names.end());
    return names;
}

std::string bytesOf(const std::string& file) {
    return kb::test::slurp(file);
}

TEST(BackupLists, IncludeAndExtractListsFromTheFolderAndTheDescriptors) {
    const std::string f = "/d/";
    // The memo file is in lower case and POSPERS has none. The include list finds the first in any
    // case and names it ARBAB.FPT, and it names no memo for POSPERS.
    const Strings files{"ARBAB.DBF", "arbab.fpt", "POSPERS.DBF"};
    const std::string settings = "\"/d/*.INI\" \"/d/*.VOR\" \"/d/*.BRW\" \"/d/*.ACL\"";
    // The list is built as log, settings, tables, extra. Without table names the table patterns
    // stand in for them unless only settings are wanted. An extra name is put in quotes unless it
    // already has them.
    struct Case {
        std::string log;
        Strings tables;
        bool settingsOnly;
        std::string extra;
        std::string expected;
    } cases[] = {
        // No error log: the list starts with the first settings pattern.
        {"",
         {"ARBAB", "POSPERS"},
         false,
         "",
         settings + " \"/d/ARBAB.DBF\" \"/d/ARBAB.FPT\" \"/d/POSPERS.DBF\""},
        {"/p/RTERROR.LOG", {"ARBAB"}, true, "", "\"/p/RTERROR.LOG\" " + settings},
        {"", {}, false, "", settings + " \"/d/*.DBF\" \"/d/*.FPT\""},
        {"", {}, true, "/x/a b.TXT", settings + " \"/x/a b.TXT\""},
        {"", {}, true, "\"/x/*.PRN\"", settings + " \"/x/*.PRN\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backupIncludeList(f, files, c.log, c.tables, c.settingsOnly, c.extra),
                  c.expected);
    // The memo is named for every table on restore.
    EXPECT_EQ(restoreExtractList({"ARBAB", "POSPERS"}, false),
              "\"ARBAB.DBF\" \"ARBAB.FPT\" \"POSPERS.DBF\" \"POSPERS.FPT\"");
    // With the flag set the names do not matter and the patterns for whole folders are used.
    EXPECT_EQ(restoreExtractList({"ARBAB"}, true), "*.DBF *.FPT *.DBT");
    EXPECT_EQ(collapseSeparators("/a//b///c.zip"), "/a/b/c.zip");
    // The name ends at the first dot of the last path part. The dot in the folder y.z does not
    // count.
    EXPECT_EQ(proposedTableName("/x/y.z/ARBAB.OLD.DBF"), "ARBAB");

    // The error log: the data folder's, else the program folder's.
    kb::test::TempDir data, program;
    EXPECT_EQ(backupErrorLog(data.folder(), program.folder()), "");
    const std::string inProgram = program.put("rterror.log", "p");
    // The lower-case name is found too, and it comes back as it is spelled on disk.
    EXPECT_EQ(backupErrorLog(data.folder(), program.folder()), inProgram);
    const std::string inData = data.put("RTERROR.LOG", "d");
    // Both folders hold a log now, and the one in the data folder wins.
    EXPECT_EQ(backupErrorLog(data.folder(), program.folder()), inData);
}

TEST(CheckList, TheQuickCheckFlagFollowsTheRecordedFacts) {
    const DictFileFacts tables{"20240102", "10:11:12", 4096};
    const DictFileFacts indext{"20240103", "08:00:00", 2048};
    // Date, time and size of the two files, with a return after each of the six values. Splitting
    // at the returns therefore gives seven pieces, the last one empty.
    const std::string seven = "20240102\r10:11:12\r4096\r20240103\r08:00:00\r2048\r";
    EXPECT_TRUE(checkListAsksFullCheck(std::nullopt, tables, indext)) << "no file";
    EXPECT_FALSE(checkListAsksFullCheck(seven, tables, indext));
    EXPECT_FALSE(checkListAsksFullCheck("20240102\r\n10:11:12  \r4096\r20240103\r08:00:00\r2048\r",
                                        tables, indext))
        << "line feeds and trailing blanks do not count";
    // Cutting the last return leaves six pieces, so there is no comparison and no full check is
    // asked for.
    EXPECT_FALSE(checkListAsksFullCheck(seven.substr(0, seven.size() - 1), {}, indext))
        << "six pieces are not compared";
    // One byte more than the recorded 4096 is enough to ask for the full check.
    EXPECT_TRUE(checkListAsksFullCheck(seven, DictFileFacts{"20240102", "10:11:12", 4097}, indext));
    EXPECT_FALSE(checkListAsksFullCheck(seven, std::nullopt, indext)) << "a missing file";
}

class Maintenance : public ::testing::Test {
  protected:
    void SetUp() override {
        registerStandIns();
        data::registerDataClasses();
        core::registerClass<ChoiceStandIn>();
        choice = ChoiceScript{};
        shell = gui::makeWindow<MaintShell>();
        shell->useTables({"ARBAB", "FIRMKAT", "POSPERS"}, folder.folder());
        // Gives the backups a settings file to pick up; the expected entry lists count on it.
        kb::test::spit(folder.file("Kerbato.INI"), "[Misc]\n");
    }
    void TearDown() override {
        // Runs before the members are destroyed, so no table is still open when the data folder
        // goes.
        dbserver::DbServer::workAreas().closeAll();
        std::error_code ec;
        // The error code overload does not throw, and most tests here leave no safety copy to
        // remove.
        std::filesystem::remove(safetyCopy(), ec);
    }
    // Follows TEMP at the time of the call, so it is meaningful only while tempEnv is in force.
    std::string safetyCopy() const { return os::privateTempDirectory() + shell->backupFile(); }
    std::vector<std::string> texts() { return services->texts(); }

    // A temporary folder of its own: the safety copy has one fixed name per user, and the
    // tests run side by side.
    kb::test::TempDir temp;
    // Takes its value from temp, which therefore has to be declared before it.
    kb::test::ScopedEnv tempEnv{"TEMP", temp.str()};
    // SCHUTZA has no descriptor in the shell. An ordinary backup leaves it out, while the safety
    // copy before a restore has to contain it.
    data::test::DataFolder folder{{"ARBAB", "FIRMKAT", "POSPERS", "SCHUTZA"}};
    kb::test::TempDir out;
    kb::test::ScopedRecordingServices services;
    // Declared last and so destroyed first, while the services and the data folder still exist.
    std::shared_ptr<MaintShell> shell;
};

TEST_F(Maintenance, ABackupHoldsTheSettingsAndTheTablesUnderBareNames) {
    kb::test::spit(folder.file("RTERROR.LOG"), "log");
    // The doubled separators are deliberate: the archive has to land in the plain path, and the
    // message has to show the folder with single ones.
    const std::string archive = out.folder() + "/sich//QZ.ZIP";
    std::filesystem::create_directories(out.file("sich"));
    EXPECT_TRUE(shell->send("SAVEDB", {Value(archive)}).asLogical());
    // ARBAB is the only one of the three described tables with a memo file. The log is packed
    // along with the tables, and the names carry no folder.
    EXPECT_EQ(entries(out.folder() + "sich/QZ.ZIP"),
              (Strings{"ARBAB.DBF", "ARBAB.FPT", "FIRMKAT.DBF", "Kerbato.INI", "POSPERS.DBF",
                       "RTERROR.LOG"}));
    // The box names the archive and its folder.
    EXPECT_EQ(texts().back(),
              "Die Sicherung der Datenbanken ist abgeschlossen\r\n\r\nDatei: "
              "QZ.ZIP\r\nOrdner: " +
                  collapseSeparators(out.folder() + "/sich"));
    ASSERT_EQ(services->waitTexts.size(), 1u);

    // Settings only, quiet, with a password.
    const std::string settings = out.file("settings.zip");
    // The arguments are the archive, the password, an extra file, settings only and quiet.
    EXPECT_TRUE(shell->saveDb(
        std::vector<Value>{Value(settings), Value("geheim"), Value(), Value(true), Value(true)}));
    bool encrypted = false;
    EXPECT_EQ(entries(settings, &encrypted), (Strings{"Kerbato.INI", "RTERROR.LOG"}));
    EXPECT_TRUE(encrypted);
    // The one text is still the message of the first backup.
    EXPECT_EQ(texts().size(), 1u) << "quiet";
}

TEST_F(Maintenance, AFailedBackupKeepsThePreviousArchive) {
    const std::string archive = out.file("QZ.ZIP");
    kb::test::spit(archive, "the previous backup");
    // The extra file does not exist, which makes the backup fail after a good archive is already
    // in place.
    EXPECT_FALSE(
        shell->saveDb(std::vector<Value>{Value(archive), Value(), Value(out.file("missing.txt"))}));
    EXPECT_EQ(bytesOf(archive), "the previous backup");
    // First the failure itself, then a second box that lists the files concerned.
    ASSERT_EQ(services->boxes.size(), 2u);
    EXPECT_EQ(services->boxes[0].text,
              "Bei der Sicherung der Datenbanken ist ein Fehler auftreten!");
    EXPECT_EQ(services->boxes[1].caption, "Dateien");
    EXPECT_NE(services->boxes[1].text.find("missing.txt"), std::string::npos);
}

// A record more in FIRMKAT: the table differs from the one saved.
void changeFirmKat(const data::test::DataFolder& folder) {
    // An ASSERT in here leaves only this helper and not the calling test, which is why the caller
    // compares the bytes afterwards.
    dbserver::DbServer t(folder.file("FIRMKAT.DBF"));
    ASSERT_TRUE(t.append());
    t.fieldPut(Value("FIRMKAT"), Value("NEU"));
    EXPECT_TRUE(t.commit());
    t.close();
}

TEST_F(Maintenance, ARestoreAsksMakesTheSafetyCopyExtractsAndReorganisesOnce) {
    ScopedIni ini;
    const std::string archive = out.file("QZ.ZIP");
    // This backup goes to a subfolder and is made first. The second one goes to the folder above,
    // so the open dialog can show which of the two was remembered.
    const std::string locked = out.file("sich/PW.ZIP");
    std::filesystem::create_directories(out.file("sich"));
    ASSERT_TRUE(shell->saveDb(
        std::vector<Value>{Value(locked), Value("pw"), Value(), Value(), Value(true)}));
    ASSERT_TRUE(
        shell->saveDb(std::vector<Value>{Value(archive), Value(), Value(), Value(), Value(true)}));
    EXPECT_EQ(ini.ini->getString("Datensicherung", "Datei", ""), "QZ.ZIP") << "the last one";
    const std::string saved = bytesOf(folder.file("FIRMKAT.DBF"));
    changeFirmKat(folder);
    // Without a real difference the comparison after the restore would pass even if nothing had
    // been extracted.
    ASSERT_NE(bytesOf(folder.file("FIRMKAT.DBF")), saved);
    // The index must exist now, or its absence after the restore would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(folder.file("FIRMKAT.CDX")));

    // No arguments: the question, the open dialog, the safety copy, the restore, one REORG.
    // The dialog starts where the user's last backup went.
    services->answer(core::kReplyYes);
    {
        // Takes the place of the user at the open dialog: checks title and start folder, picks the
        // archive and accepts. The block ends the hook before the later restores, which name their
        // archive.
        ScopedModalHook hook([&](gui::ModalRequest& m) {
            EXPECT_EQ(m.kind, "OPENFILE");
            EXPECT_EQ(m.dialog->windowTitle(), "Datenbanken zurückspielen");
            auto* files = static_cast<QFileDialog*>(m.dialog);
            // Both sides are brought to the same form, since a path may differ in its trailing
            // separator or in redundant parts and still mean the same folder.
            EXPECT_EQ(os::withTrailingSeparator(files->directory().absolutePath().toStdString()),
                      os::withTrailingSeparator(
                          std::filesystem::path(out.folder()).lexically_normal().string()));
            static_cast<QFileDialog*>(m.dialog)->selectFile(QString::fromStdString(archive));
            return static_cast<int>(QDialog::Accepted);
        });
        EXPECT_TRUE(shell->restoreDb({}));
    }
    EXPECT_EQ(shell->reorgs, 1);
    EXPECT_EQ(shell->restores, 1) << "the window follows the restored tables";
    EXPECT_EQ(texts().front(),
              "Achtung, die bestehenden Datenbanken werden überschrieben!\rSoll das "
              "Zurückspielen fortgesetzt werden?");
    EXPECT_EQ(texts().back(),
              "Das Zurückspielen der Datenbanken ist abgeschlossen\r\n\r\nAus der Datei: " +
                  archive + "\r\nIn den Ordner: " + folder.folder());
    EXPECT_EQ(bytesOf(folder.file("FIRMKAT.DBF")), saved);
    EXPECT_FALSE(std::filesystem::exists(folder.file("FIRMKAT.CDX")))
        << "the old index does not fit the restored records";
    for (const auto& e : std::filesystem::directory_iterator(folder.folder()))
        EXPECT_NE(e.path().filename().string().rfind("ZZ", 0), 0u) << e.path() << " left";
    // The safety copy holds every table, in the private temporary folder.
    const Strings safety = entries(safetyCopy());
    EXPECT_TRUE(std::count(safety.begin(), safety.end(), "FIRMKAT.DBF"));
    EXPECT_TRUE(std::count(safety.begin(), safety.end(), "SCHUTZA.DBF")) << "every table";
    // The copy holds the user's data, so the folder must give no rights to group or others.
    EXPECT_EQ(std::filesystem::status(os::privateTempDirectory()).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    // Without the archive's password the extraction fails; the reorganisation runs anyway.
    changeFirmKat(folder);
    const std::string changed = bytesOf(folder.file("FIRMKAT.DBF"));
    // The fourth argument switches the question off. The fifth, which controls the reorganisation,
    // is left out, so it runs even after this failure.
    EXPECT_FALSE(
        shell->restoreDb(std::vector<Value>{Value(locked), Value(), Value(), Value(false)}));
    EXPECT_EQ(shell->reorgs, 2);
    EXPECT_EQ(shell->restores, 1) << "nothing was restored";
    EXPECT_EQ(texts().back(), "Beim Zurückspielen ist ein Fehler aufgetreten!");
    EXPECT_EQ(bytesOf(folder.file("FIRMKAT.DBF")), changed) << "nothing replaced";

    // With the password, without question and reorganisation.
    EXPECT_TRUE(shell->restoreDb(
        std::vector<Value>{Value(locked), Value(), Value("pw"), Value(false), Value(false)}));
    EXPECT_EQ(shell->reorgs, 2);
    EXPECT_EQ(shell->restores, 2);
    EXPECT_EQ(bytesOf(folder.file("FIRMKAT.DBF")), saved);
}

TEST_F(Maintenance, AnArchiveWithAnEntryOutsideItsFolderIsRefusedWhole) {
    const std::string archive = out.file("BOESE.ZIP");
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    // libzip does not copy this buffer and reads it when the archive is closed, so it has to live
    // until then.
    static const char bytes[] = "x";
    // The proper entry comes first: a restore that stopped only at the second would already have
    // replaced FIRMKAT.DBF, and the byte comparison would show it.
    for (const char* name : {"FIRMKAT.DBF", "../BOESE.DBF"})
        zip_file_add(z, name, zip_source_buffer(z, bytes, 1, 0), ZIP_FL_OVERWRITE);
    ASSERT_EQ(zip_close(z), 0);
    const std::string before = bytesOf(folder.file("FIRMKAT.DBF"));
    EXPECT_FALSE(shell->restoreDb(std::vector<Value>{Value(archive), Value(), Value(), Value(false),
                                                     Value(false), Value(true)}));
    EXPECT_EQ(bytesOf(folder.file("FIRMKAT.DBF")), before);
    EXPECT_FALSE(std::filesystem::exists(os::privateTempDirectory() + "BOESE.DBF"));
    EXPECT_EQ(texts().back(), "Beim Zurückspielen ist ein Fehler aufgetreten!");
}

// A backup that 7-Zip packed with its AES variant is sound but cannot be read here: the
// restore says so in its message (not that something went wrong) and replaces nothing.
TEST_F(Maintenance, ARestoreOfAnAesVariantThatCannotBeReadSaysSo) {
    const std::string archive = out.file("7ZIP.ZIP");
    os::Process zipper;
    // Needs the 7z program on the machine. The -mem switch selects AES-256 as the encryption
    // method, and the two -bs switches keep the program's output quiet.
    ASSERT_TRUE(zipper.start("7z", {"a", "-tzip", "-bso0", "-bsp0", "-mem=AES256", "-pgeheim",
                                    archive, folder.file("FIRMKAT.DBF")}));
    zipper.waitUntilFinished({}, std::chrono::seconds(60));
    // A run without an exit code counts as -1 and so fails here, before the restore is tried on an
    // incomplete archive.
    ASSERT_EQ(zipper.exitCode().value_or(-1), 0);
    // Changed after packing, so that the archive and the table differ and any replacement would be
    // noticed.
    changeFirmKat(folder);
    const std::string changed = bytesOf(folder.file("FIRMKAT.DBF"));
    EXPECT_FALSE(shell->restoreDb(
        std::vector<Value>{Value(archive), Value(), Value("geheim"), Value(false), Value(false)}));
    EXPECT_EQ(texts().back(), "Das Archiv " + archive +
                                  " ist mit einer Variante der AES-Verschlüsselung gepackt, die "
                                  "hier nicht gelesen werden kann; es wurde nichts entpackt.");
    EXPECT_EQ(bytesOf(folder.file("FIRMKAT.DBF")), changed) << "nothing replaced";
}

TEST_F(Maintenance, ATableHeldByAnotherProcessRefusesTheRestore) {
    const std::string archive = out.file("QZ.ZIP");
    ASSERT_TRUE(
        shell->saveDb(std::vector<Value>{Value(archive), Value(), Value(), Value(), Value(true)}));
    // Closes the tables of this process first, so that the child is the one that holds ARBAB.DBF.
    dbserver::DbServer::workAreas().closeAll();
    kb::test::Pipe ready;
    // The child opens the table, reports through the pipe and then sleeps until it is killed,
    // which keeps the table open during the whole restore.
    kb::test::Child holder([&] {
        auto t = rdd::DbfTable::open(folder.file("ARBAB.DBF"));
        ready.send('r');
        pause();
        return t ? 0 : 1;
    });
    // Blocks until the child has got past the open. Without it the restore could run before the
    // table is held.
    ASSERT_TRUE(ready.receive());
    EXPECT_FALSE(
        shell->restoreDb(std::vector<Value>{Value(archive), Value(), Value(), Value(false)}));
    // The child ends before the checks below, so a failed assertion does not leave it behind with
    // the table.
    holder.kill(SIGKILL);
    holder.wait();
    // A refusal comes before any change, so there is nothing to reorganise; a failed extraction,
    // by contrast, does lead to a reorganisation.
    EXPECT_EQ(shell->reorgs, 0);
    // One box that says why and what to do, the busy file on a line of its own.
    ASSERT_EQ(services->boxes.size(), 1u);
    const std::string& text = services->boxes[0].text;
    // rfind() with position 0 looks at the start alone, so 0 means that the text begins with these
    // words.
    EXPECT_EQ(text.rfind("Die Datenbanken wurden nicht von der Sicherung hergestellt: diese "
                         "Dateien sind an einem anderen Arbeitsplatz",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\r\n" + folder.file("ARBAB.DBF") + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("spielen Sie die Sicherung dann noch einmal ein."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(safetyCopy())) << "refused before any work";
}

TEST_F(Maintenance, TheTableCheckRunsEveryTableAndReorganisesOnce) {
    // No descriptors: nothing checked.
    auto bare = gui::makeWindow<MaintShell>();
    EXPECT_TRUE(bare->checkDbf());
    EXPECT_EQ(bare->reorgs, 0);

    // All pass.
    EXPECT_TRUE(shell->send("CHECKDBF").asLogical());
    EXPECT_EQ(shell->reorgs, 0);

    // The first one is missing: all three still run, one reorganisation.
    auto three = gui::makeWindow<MaintShell>();
    // GEFAHR is not among the tables of the data folder. It stands first, so that a check which
    // stopped at the first failure would never reach FIRMKAT.
    three->useTables({"GEFAHR", "ARBAB", "FIRMKAT"}, folder.folder());
    // Drops the texts of the passing run, so that the last one below comes from this check.
    services->waitTexts.clear();
    // One missing table does not make the command fail; it leads to the single reorganisation,
    // which reports success here.
    EXPECT_TRUE(three->checkDbf());
    EXPECT_EQ(three->reorgs, 1);
    ASSERT_FALSE(services->waitTexts.empty());
    EXPECT_EQ(services->waitTexts.back(), "Tabelle FIRMKAT");
}

// The import's source: FIRMKAT, BESCHRD and a field the target does not have.
std::string sourceTable(const kb::test::TempDir& dir, const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& rows,
                        int keyLength = 4) {
    const std::string file = dir.file(name);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_TRUE(dbserver::DbServer::create(
        file, kb::test::structureOf({kb::test::row("FIRMKAT", "C", keyLength),
                                     kb::test::row("BESCHRD", "C", 60),
                                     kb::test::row("ANDERS", "C", 5)})));
    dbserver::DbServer s(file);
    for (const auto& [key, text] : rows) {
        EXPECT_TRUE(s.append());
        s.fieldPut(Value("FIRMKAT"), Value(key));
        s.fieldPut(Value("BESCHRD"), Value(text));
        s.fieldPut(Value("ANDERS"), Value("x"));
    }
    EXPECT_TRUE(s.commit());
    // Closed so that the import finds the records written and opens the file itself.
    s.close();
    return file;
}

// One string per record, key and text joined by a bar. Fields are padded to their fixed length, so
// both are trimmed. An empty table gives an empty list.
Strings targetRows(const data::test::DataFolder& folder) {
    Strings r;
    dbserver::DbServer t(folder.file("FIRMKAT.DBF"), true, true);
    for (t.goTop(); !t.eof(); t.skip())
        r.push_back(core::allTrim(t.fieldGet(Value("FIRMKAT")).asString()) + "|" +
                    core::allTrim(t.fieldGet(Value("BESCHRD")).asString()));
    t.close();
    return r;
}

TEST_F(Maintenance, TheImportAppendsReplacesOnYesAndSkipsOnNoOrALock) {
    {
        dbserver::DbServer t(folder.file("FIRMKAT.DBF"));
        // AA and BB meet their counterparts in the source. ABCD plays no part until the import of
        // the short key AB.
        for (const char* k : {"AA", "BB", "ABCD"}) {
            EXPECT_TRUE(t.append());
            t.fieldPut(Value("FIRMKAT"), Value(k));
            t.fieldPut(Value("BESCHRD"), Value(std::string("alt ") + k));
        }
        EXPECT_TRUE(t.commit());
        t.close();
    }
    const std::string source =
        sourceTable(out, "FIRMKAT.OLD.DBF", {{"AA", "neu AA"}, {"BB", "neu BB"}, {"CC", "neu CC"}});
    // The choice proposes the table named before the first dot; the test picks it.
    choice.selected = Value(2);
    // Answers are used up in this order, one per question. CC is new and asks nothing.
    services->answer(core::kReplyYes);  // AA replaced
    services->answer(core::kReplyNo);   // BB kept
    // The second argument, the target table, is nil, which brings up the choice; the third names
    // the key field. The later calls give the target and need no dialog.
    shell->importTabelle(std::vector<Value>{Value(source), Value(), Value("FIRMKAT")});
    EXPECT_EQ(choice.caption, "Ziel-Tabelle wählen");
    EXPECT_EQ(choice.items, (Strings{"Tabelle ARBAB [ARBAB]", "Tabelle FIRMKAT [FIRMKAT]",
                                     "Tabelle POSPERS [POSPERS]"}));
    EXPECT_EQ(choice.preset.asNumber(), 2);
    EXPECT_FALSE(choice.multi);
    EXPECT_EQ(services->boxes[0].text, "der Satz AA ist bereits vorhanden. Ersetzen?");
    // AA replaced and CC appended make two; BB, which was kept, is not counted.
    EXPECT_EQ(texts().back(), "2 Sätze importiert");
    // The order of the records does not matter here, but a record appended twice would still show
    // in a multiset.
    std::multiset<std::string> rows;
    for (const std::string& r : targetRows(folder)) rows.insert(r);
    EXPECT_EQ(rows,
              (std::multiset<std::string>{"AA|neu AA", "BB|alt BB", "ABCD|alt ABCD", "CC|neu CC"}));

    // A key found only by its first characters is no duplicate; a locked record is skipped.
    const std::string partial = sourceTable(out, "TEIL.DBF", {{"AB", "teil"}}, 2);
    services->boxes.clear();
    shell->importTabelle(std::vector<Value>{Value(partial), Value("FIRMKAT"), Value("FIRMKAT")});
    EXPECT_EQ(texts().back(), "1 Sätze importiert");
    dbserver::DbServer other(folder.file("FIRMKAT.DBF"));
    // Record 1 is AA, the first one appended above. A second opening of the table holds the lock,
    // as another user would.
    ASSERT_TRUE(other.rLock(1));
    const std::string again = sourceTable(out, "WIEDER.DBF", {{"AA", "gesperrt"}});
    services->boxes.clear();
    services->answer(core::kReplyYes);
    shell->importTabelle(std::vector<Value>{Value(again), Value("FIRMKAT"), Value("FIRMKAT")});
    // Shows that the question did come and used up the Yes; it was the lock that stopped the
    // replacement.
    EXPECT_EQ(services->unansweredScript(), 0u) << "asked, and refused by the lock";
    EXPECT_EQ(texts().back(), "Keine Daten importiert");
    other.unlock();
    other.close();
    // The three records from the start, CC and AB.
    EXPECT_EQ(targetRows(folder).size(), 5u);

    // A source without any of the target's fields appends an empty record for each of its own.
    const std::string foreign = out.file("FREMD.DBF");
    ASSERT_TRUE(dbserver::DbServer::create(
        foreign, kb::test::structureOf({kb::test::row("NAME", "C", 10)})));
    {
        dbserver::DbServer f(foreign);
        EXPECT_TRUE(f.append());
        EXPECT_TRUE(f.append());
        EXPECT_TRUE(f.commit());
        f.close();
    }
    shell->importTabelle(std::vector<Value>{Value(foreign), Value("FIRMKAT"), Value("FIRMKAT")});
    EXPECT_EQ(texts().back(), "2 Sätze importiert");
    // Five records before, plus one empty record for each of the two in the source.
    EXPECT_EQ(targetRows(folder).size(), 7u);
}

TEST_F(Maintenance, PrinterSettingsAreChosenFromTheDocumentsFolderInAnyCase) {
    kb::test::TempDir docs;
    // Both variables are set before documentPath() is asked, so that the user's real documents
    // folder and its configuration stay out of the test.
    kb::test::ScopedEnv home("HOME", docs.str());
    kb::test::ScopedEnv xdg("XDG_CONFIG_HOME", docs.str());
    const std::string folder = os::documentPath();
    kb::test::spit(folder + "a.prs", "a");
    kb::test::spit(folder + "B.PRS", "b");
    // The dialog is left without a choice: the command answers false and the list it showed can
    // still be examined.
    choice.result = 2;
    EXPECT_FALSE(shell->deleteVpeSettings().asLogical());
    // Both spellings of the extension are found. The order is by character code, which puts the
    // capital B before the small a.
    EXPECT_EQ(choice.items, (Strings{"B.PRS", "a.prs"}));
    EXPECT_TRUE(choice.multi);
    choice.result = 1;
    // Position 2 in that sorted list is a.prs. After a deletion the command answers nil, not a
    // logical.
    choice.selected = Value::array({Value(2)});
    EXPECT_TRUE(shell->deleteVpeSettings().isNil());
    EXPECT_FALSE(std::filesystem::exists(folder + "a.prs"));
    EXPECT_TRUE(std::filesystem::exists(folder + "B.PRS"));
}

}  // namespace
}  // namespace kb::ui::test
