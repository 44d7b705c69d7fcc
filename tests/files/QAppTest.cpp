/*
 * Covers the application object from its command line to its folders. The first test needs no
 * files: it splits switches and looks them up. The others point the configuration folder at a
 * temporary one, then call setArguments(), start() and setDataPath() in that order, since the data
 * path is drawn from the arguments and the INI file. Results are checked in the object's members
 * as well as in the global values that other code reads.
 */
#include "files/QApp.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/Globals.h"
#include "platform/os/Folders.h"

namespace kb::files {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(QApp, ParsesSwitches) {
    struct Case {
        const char* arg;
        Pairs pairs;
    };
    // A switch is a slash and one letter, and its value follows without a gap. A blank ends it, so
    // "/d C:\Daten" gives an empty d and a separate argument without a name.
    const Case cases[] = {
        {"/dC:\\Daten", {{"d", "C:\\Daten"}}},
        {"/n", {{"n", ""}}},
        {"/d C:\\Daten", {{"d", ""}, {"", "C:\\Daten"}}},
        {"/d\"Mit Blank\"", {{"d", "Mit Blank"}}},
        {"/d'ohne Ende", {{"d", "ohne Ende"}}},  // no closing quote: the rest
        {"\"quoted\" x", {{"", "quoted"}, {"", "x"}}},
        {"plain", {{"", "plain"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(parseCmdLineArgument(c.arg), c.pairs);
    }
    QApp app;
    // The slashes inside /srv/daten belong to the value and start no new switch. Lookups ignore
    // case and accept the name with or without its slash.
    app.setArguments({"/d/srv/daten", "/n"});
    EXPECT_EQ(app.getCmdLineParm("/D"), "/srv/daten");
    EXPECT_TRUE(app.isCmdLineSwitch("N"));
    EXPECT_FALSE(app.isCmdLineSwitch("x"));
    EXPECT_EQ(app.getCmdLineParm("x"), "");
    EXPECT_FALSE(app.saveOrderAtSelect());
    EXPECT_FALSE(app.send("SAVEORDERATSELECT").asLogical());
}

class QAppFolders : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(dir_ / "config"); }
    // The tests leave global values such as DBFPATH behind, so clean-up runs after each of them.
    void TearDown() override { core::axitGlobal(); }
    test::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    // Built from dir_, so it must stay declared below it.
    test::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
};

TEST_F(QAppFolders, CheckPathReplacesAndCreates) {
    QApp app;
    app.cPrgPath = (dir_ / "Prog").string() + "/";
    app.cDataPath = (dir_ / "Daten").string() + "/";
    // The placeholder matches in either case, the folder is created, and the result ends in one
    // slash. In the second call the slash after the placeholder does not double the one that
    // cDataPath already ends with.
    EXPECT_EQ(app.checkPath("@PrgPath@Mail"), (dir_ / "Prog" / "Mail").string() + "/");
    EXPECT_TRUE(fs::is_directory(dir_ / "Prog" / "Mail"));
    EXPECT_EQ(app.checkPath("@DATAPATH@/Export/"), (dir_ / "Daten" / "Export").string() + "/");
}

TEST_F(QAppFolders, DataPathFromTheCommandLineAndTheMovedProgramFolder) {
    QApp app;
    app.setArguments({"/d" + (dir_ / "cmd").string()});
    app.start("KbTest");
    fs::create_directories(dir_ / "cmd");
    ASSERT_TRUE(app.setDataPath());
    EXPECT_EQ(app.cDataPath, (dir_ / "cmd").string() + "/");
    EXPECT_EQ(core::getGlobal("DBFPATH").asString(), app.cDataPath);
    EXPECT_TRUE(core::getGlobal("GLOBALINI").isObject());

    // A data folder that lay inside the old program folder follows the program.
    QApp moved;
    // Without a /d switch the path has to come from the INI entry written below.
    moved.setArguments({});
    moved.start("KbMoved");
    moved.lPrgPathChanged = true;
    moved.cLastPrgPath = "/old/prog/";
    // The stored path starts with the last program folder, so /old/prog/ is swapped for the
    // present cPrgPath. The entry is then saved with @PrgPath@ in place of the folder.
    moved.oAppIni->writeString("Directory", "Database", "/old/prog/Daten/");
    fs::create_directories(fs::path(moved.cPrgPath) / "Daten");
    bool ok = moved.setDataPath();
    EXPECT_EQ(moved.cDataPath, moved.cPrgPath + "Daten/");
    EXPECT_EQ(moved.oAppIni->getString("Directory", "Database"), "@PrgPath@Daten/");
    EXPECT_TRUE(ok);
    // This folder was made under the program's own path, so the test removes it itself.
    fs::remove_all(fs::path(moved.cPrgPath) / "Daten");

    std::string dict;
    // The hook is shared and the lambda holds a reference to the local dict, so it must be reset
    // before this test ends.
    QApp::dictionaryPathHook() = [&](const std::string& p) { dict = p; };
    EXPECT_TRUE(moved.setDictionaryPath());
    EXPECT_EQ(dict, moved.cPrgPath);
    EXPECT_EQ(core::getGlobal("DICTPATH").asString(), moved.cPrgPath);
    QApp::dictionaryPathHook() = nullptr;
}

}  // namespace
}  // namespace kb::files
