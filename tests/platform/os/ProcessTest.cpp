#include "platform/os/Process.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

#include "OsTestSupport.h"
#include "support/RecordingServices.h"

namespace kb::os {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::slurp;
using test::TempDir;

TEST(Process, ExitCodeOfTheProgram) {
    Process p;
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "exit 3"}));
    EXPECT_TRUE(p.spawnedOk());
    EXPECT_GT(p.processId(), 0);
    EXPECT_TRUE(p.waitUntilFinished({}, 10s));
    EXPECT_FALSE(p.isRunning());
    EXPECT_EQ(p.exitCode(), 3);
    p.endProcess();  // has ended: nothing happens
    p.killProcess();
    EXPECT_EQ(p.exitCode(), 3);
}

TEST(Process, ArgumentsArriveWholeAndNoShellReadsThem) {
    TempDir dir;
    const std::string out = dir / "args.txt";
    const std::string tricky = "a b \"c\" 'd' $HOME `id`; rm -rf x";
    Process p;
    ASSERT_TRUE(p.start(
        "/bin/sh", {"-c", "printf '%s|' \"$#\" \"$1\" \"$2\" > \"$3\"", "sh", tricky, "", out}));
    ASSERT_TRUE(p.waitUntilFinished({}, 10s));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(slurp(out), "3|" + tricky + "||");
}

TEST(Process, RunForOutputAnswersStdoutOnlyForAProgramThatSucceeds) {
    EXPECT_EQ(runForOutput("/bin/sh", {"-c", "printf 'a b\\nc'; echo err >&2"}, 10s), "a b\nc");
    EXPECT_EQ(runForOutput("/bin/sh", {"-c", "head -c 100000 /dev/zero"}, 10s, 10),
              std::string(10, '\0'));  // the rest is read and dropped
    EXPECT_EQ(runForOutput("/bin/sh", {"-c", "echo partial; exit 2"}, 10s), std::nullopt);
    EXPECT_EQ(runForOutput("/no/such/program", {}, 10s), std::nullopt);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(runForOutput("/bin/sh", {"-c", "sleep 30"}, 200ms), std::nullopt);  // killed
    EXPECT_LT(std::chrono::steady_clock::now() - before, 20s);
}

TEST(Process, WorkingFolderAndStdinFromDevNull) {
    TempDir dir;
    Process p;
    ASSERT_TRUE(p.start(
        "sh", {"-c", "pwd > where.txt; if read x; then echo line; else echo eof; fi >> where.txt"},
        dir.str()));
    ASSERT_TRUE(p.waitUntilFinished({}, 10s));
    EXPECT_EQ(slurp(dir / "where.txt"), fs::canonical(dir.str()).string() + "\neof\n");
}

TEST(Process, KillAndEndASleepingChild) {
    Process killed;
    ASSERT_TRUE(killed.start("sleep", {"30"}));
    EXPECT_TRUE(killed.isRunning());
    EXPECT_FALSE(killed.exitCode().has_value());
    killed.killProcess();
    EXPECT_TRUE(killed.waitUntilFinished({}, 10s));
    EXPECT_EQ(killed.exitCode(), 128 + SIGKILL);

    Process ended;
    ASSERT_TRUE(ended.start("sleep", {"30"}));
    ended.endProcess();
    EXPECT_TRUE(ended.waitUntilFinished({}, 10s));
    EXPECT_EQ(ended.exitCode(), 128 + SIGTERM);
}

TEST(Process, WaitWithTimeoutRunsTheCallback) {
    Process p;
    ASSERT_TRUE(p.start("sleep", {"30"}));
    int polls = 0;
    EXPECT_FALSE(p.waitUntilFinished([&] { ++polls; }, 50ms));
    EXPECT_GT(polls, 0);
    EXPECT_TRUE(p.isRunning());
    p.killProcess();
    EXPECT_TRUE(p.waitUntilFinished({}, 10s));
}

TEST(Process, FailedStartIsReportedAndWaitsReturnAtOnce) {
    Process p;
    EXPECT_FALSE(p.start("/no/such/program", {"x"}));
    EXPECT_FALSE(p.spawnedOk());
    EXPECT_EQ(p.lastErrorCode(), ENOENT);
    EXPECT_FALSE(p.isRunning());
    EXPECT_TRUE(p.waitUntilFinished());
    EXPECT_FALSE(p.exitCode().has_value());
    Process none;
    EXPECT_FALSE(none.start(""));
    TempDir dir;
    Process badFolder;
    EXPECT_FALSE(badFolder.start("/bin/true", {}, dir / "missing"));
}

TEST(Process, DestroyedWhileRunningLeavesTheProgramRunning) {
    TempDir dir;
    const std::string marker = dir / "done";
    {
        Process p;
        ASSERT_TRUE(p.start("/bin/sh", {"-c", "sleep 0.2; : > \"$1\"", "sh", marker}));
    }
    for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(fs::exists(marker));
}

// Stand-ins for xdg-open and lp that write down how they were called.
class OpenDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(dir_ / "bin");
        for (const char* tool : {"xdg-open", "lp"}) {
            const std::string path = dir_ / (std::string("bin/") + tool);
            test::spit(
                path,
                std::string(
                    "#!/bin/sh\nprintf '%s|%s|%s' \"$#\" \"$1\" \"$(pwd)\" > \"$KB_TOOL_LOG.") +
                    tool + "\"\nexit ${KB_TOOL_EXIT:-0}\n");
            ::chmod(path.c_str(), 0755);
        }
        path_ = std::make_unique<test::ScopedEnv>("PATH", dir_ / "bin:/usr/bin:/bin");
        log_ = std::make_unique<test::ScopedEnv>("KB_TOOL_LOG", dir_ / "log");
        fs::create_directory(dir_ / "my docs");
    }
    TempDir dir_;
    std::unique_ptr<test::ScopedEnv> path_, log_;
    kb::test::ScopedRecordingServices rec_;
};

TEST_F(OpenDocument, OpenAndPrintPassThePathAsOneArgument) {
    const std::string doc = dir_ / "my docs/plan; rm -rf x.pdf";
    EXPECT_TRUE(openDocument(doc, "open"));
    const std::string folder = fs::canonical(dir_ / "my docs").string();
    EXPECT_EQ(slurp(dir_ / "log.xdg-open"), "1|" + doc + "|" + folder);
    EXPECT_TRUE(openDocument(doc, "print"));
    EXPECT_EQ(slurp(dir_ / "log.lp"), "1|" + doc + "|" + folder);
    EXPECT_TRUE(openDocument(doc, "")) << "an empty verb opens";
}

TEST_F(OpenDocument, FailuresAndUnknownVerbsGiveFalse) {
    EXPECT_FALSE(openDocument(dir_ / "x.pdf", "edit"));
    EXPECT_FALSE(openDocument(dir_ / "letter.docx", "print")) << "lp cannot print it itself";
    EXPECT_FALSE(fs::exists(dir_ / "log.lp"));
    EXPECT_TRUE(openDocument(dir_ / "letter.docx", "open"));
    EXPECT_TRUE(isDirectlyPrintable("/a/b/Plan.PDF"));
    EXPECT_TRUE(isDirectlyPrintable("photo.jpeg"));
    EXPECT_FALSE(isDirectlyPrintable("/a.pdf/noext"));
    EXPECT_FALSE(isDirectlyPrintable("table.xls"));
    EXPECT_FALSE(openDocument("", "open"));
    test::ScopedEnv fail("KB_TOOL_EXIT", "1");
    EXPECT_FALSE(openDocument(dir_ / "x.pdf", "print"));
}

// A program of the tool's name in the document's (shared) folder never runs, whatever relative
// or empty elements PATH holds: the tool is looked up before the change of folder, in the
// absolute elements only.
TEST_F(OpenDocument, ProgramsInTheDocumentsFolderNeverRun) {
    for (const char* tool : {"xdg-open", "lp"}) {
        const std::string rogue = dir_ / (std::string("my docs/") + tool);
        test::spit(rogue, "#!/bin/sh\n: > \"$KB_TOOL_LOG.rogue\"\n");
        ::chmod(rogue.c_str(), 0755);
    }
    test::ScopedEnv path("PATH", ":.:my docs:" + (dir_ / "bin:/usr/bin:/bin"));
    const std::string doc = dir_ / "my docs/plan.pdf";
    EXPECT_TRUE(openDocument(doc, "open"));
    EXPECT_TRUE(openDocument(doc, "print"));
    EXPECT_FALSE(fs::exists(dir_ / "log.rogue"));
    EXPECT_TRUE(fs::exists(dir_ / "log.xdg-open"));
    EXPECT_TRUE(fs::exists(dir_ / "log.lp"));
    EXPECT_EQ(findProgram("xdg-open"), (dir_ / "bin/xdg-open"));
    test::ScopedEnv relativeOnly("PATH", ".:bin");
    EXPECT_EQ(findProgram("xdg-open"), "");
    EXPECT_EQ(findProgram("./x"), "./x");
}

TEST_F(OpenDocument, AWebAddressIsOneArgumentOfXdgOpen) {
    const std::string address = "https://host/page?a=1;b=$(touch${IFS}x)&c=`id`";
    EXPECT_TRUE(openWebAddress(address));
    EXPECT_EQ(slurp(dir_ / "log.xdg-open"), "1|" + address + "|" + fs::current_path().string());
}

TEST(WebAddress, OnlyHttpAndHttpsReachTheDesktopOpener) {
    kb::test::ScopedRecordingServices rec;
    std::vector<std::vector<std::string>> calls;
    const DesktopOpener previous =
        setDesktopOpener([&](const std::string& program, const std::vector<std::string>& args,
                             const std::string& folder) {
            std::vector<std::string> call{program, folder};
            call.insert(call.end(), args.begin(), args.end());
            calls.push_back(call);
            return true;
        });
    EXPECT_TRUE(openWebAddress("https://support.example/de?x=1&y=2"));
    EXPECT_TRUE(openWebAddress("HTTP://host"));
    for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "-e xterm", "http://",
                                "https://a b", "javascript:alert(1)", "ftp://host", ""})
        EXPECT_FALSE(openWebAddress(refused)) << refused;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0],
              (std::vector<std::string>{"xdg-open", "", "https://support.example/de?x=1&y=2"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"xdg-open", "", "HTTP://host"}));
    EXPECT_EQ(rec->debugLines.size(), 8u);
    setDesktopOpener(previous);
}

}  // namespace
}  // namespace kb::os
