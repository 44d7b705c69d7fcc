/*
 * Starts real programs such as /bin/sh and sleep to check how children are launched, waited for,
 * ended and read, and how documents and web addresses are handed to desktop tools. Children report
 * through exit codes or through files in a TempDir, so a test waits first and reads afterwards.
 * The document tests put small scripts named like the desktop tools first in PATH, and these log
 * their arguments, folder and PATH. The last test installs a recording function as the opener, so
 * no program is started there. Time limits are generous, so a slow machine passes while a hanging
 * child still ends in a failure.
 */
#include "platform/os/Process.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

#include "OsTestSupport.h"
#include "platform/os/Folders.h"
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
    // Ending or killing a finished child must not overwrite the code that was already collected.
    EXPECT_EQ(p.exitCode(), 3);
}

TEST(Process, ArgumentsArriveWholeAndNoShellReadsThem) {
    TempDir dir;
    const std::string out = dir / "args.txt";
    const std::string tricky = "a b \"c\" 'd' $HOME `id`; rm -rf x";
    Process p;
    // The word "sh" after the script becomes $0, so the tricky text is $1, the empty string $2 and
    // the output file $3. printf repeats its format for each value.
    ASSERT_TRUE(p.start(
        "/bin/sh", {"-c", "printf '%s|' \"$#\" \"$1\" \"$2\" > \"$3\"", "sh", tricky, "", out}));
    ASSERT_TRUE(p.waitUntilFinished({}, 10s));
    EXPECT_EQ(p.exitCode(), 0);
    // Three arguments arrived, and the two bars at the end enclose the empty second one, which
    // shows that it was not dropped.
    EXPECT_EQ(slurp(out), "3|" + tricky + "||");
}

TEST(Process, RunForOutputAnswersStdoutOnlyForAProgramThatSucceeds) {
    EXPECT_EQ(runForOutput("/bin/sh", {"-c", "printf 'a b\\nc'; echo err >&2"}, 10s), "a b\nc");
    // The limit of 10 cuts the answer, not the reading. If reading stopped there, the pipe would
    // fill up and the program could not finish with success.
    EXPECT_EQ(runForOutput("/bin/sh", {"-c", "head -c 100000 /dev/zero"}, 10s, 10),
              std::string(10, '\0'));  // the rest is read and dropped
    // Output written before a failing exit is discarded, so callers never mistake a partial answer
    // for a whole one.
    EXPECT_EQ(runForOutput("/bin/sh", {"-c", "echo partial; exit 2"}, 10s), std::nullopt);
    EXPECT_EQ(runForOutput("/no/such/program", {}, 10s), std::nullopt);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(runForOutput("/bin/sh", {"-c", "sleep 30"}, 200ms), std::nullopt);  // killed
    // The bound lies well below the 30 seconds of the sleep, so passing means the child was killed
    // and not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 20s);
}

TEST(Process, WorkingFolderAndStdinFromDevNull) {
    TempDir dir;
    Process p;
    // "sh" has no folder and must be found through PATH. The script's read fails at once on
    // /dev/null and writes "eof", where an inherited terminal could block it.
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
    // The child died from a signal and has no exit code of its own, so the shell's convention is
    // used: 128 + 9 gives 137. No shell runs here, so Process does this itself.
    EXPECT_EQ(killed.exitCode(), 128 + SIGKILL);

    Process ended;
    ASSERT_TRUE(ended.start("sleep", {"30"}));
    ended.endProcess();
    EXPECT_TRUE(ended.waitUntilFinished({}, 10s));
    // endProcess() sends SIGTERM, so the code is 128 + 15, which is 143.
    EXPECT_EQ(ended.exitCode(), 128 + SIGTERM);
}

TEST(Process, WaitWithTimeoutRunsTheCallback) {
    Process p;
    ASSERT_TRUE(p.start("sleep", {"30"}));
    int polls = 0;
    // Running out of time gives false and leaves the child alone, and the callback is called
    // during the wait.
    EXPECT_FALSE(p.waitUntilFinished([&] { ++polls; }, 50ms));
    EXPECT_GT(polls, 0);
    EXPECT_TRUE(p.isRunning());
    // Destroying a Process does not stop its program, so without this the sleep would outlive the
    // test.
    p.killProcess();
    EXPECT_TRUE(p.waitUntilFinished({}, 10s));
}

TEST(Process, FailedStartIsReportedAndWaitsReturnAtOnce) {
    Process p;
    EXPECT_FALSE(p.start("/no/such/program", {"x"}));
    EXPECT_FALSE(p.spawnedOk());
    EXPECT_EQ(p.lastErrorCode(), ENOENT);
    EXPECT_FALSE(p.isRunning());
    // No time limit is given here, so a wait that did not notice the failed start would hang the
    // test.
    EXPECT_TRUE(p.waitUntilFinished());
    EXPECT_FALSE(p.exitCode().has_value());
    Process none;
    EXPECT_FALSE(none.start(""));
    TempDir dir;
    Process badFolder;
    // The program itself is fine, but a missing working folder makes the start fail.
    EXPECT_FALSE(badFolder.start("/bin/true", {}, dir / "missing"));
}

TEST(Process, DestroyedWhileRunningLeavesTheProgramRunning) {
    TempDir dir;
    const std::string marker = dir / "done";
    {
        // The inner block destroys p while the shell is still in its short sleep, so the marker
        // can appear only if the program lives on.
        Process p;
        ASSERT_TRUE(p.start("/bin/sh", {"-c", "sleep 0.2; : > \"$1\"", "sh", marker}));
    }
    // Looks for the marker up to 500 times at 10 ms, about 5 seconds, and stops as soon as it
    // exists.
    for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(fs::exists(marker));
}

// Whether the process has gone (or is only a zombie left for its new parent to reap).
bool hasEnded(pid_t pid) {
    // The line reads like "12 (sleep) Z 1 ...". The search runs from the end because a program
    // name may itself contain a closing bracket. An empty text means that the entry, and so the
    // process, is gone.
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
}

bool endsSoon(pid_t pid) {
    for (int i = 0; i < 1000 && !hasEnded(pid); ++i) std::this_thread::sleep_for(10ms);
    // Asks once more, so that an end during the last pause still counts.
    return hasEnded(pid);
}

// A program that starts a sleeping child of its own, which holds the program's stdout, and
// writes down the child's number.
std::vector<std::string> startsASleeper(const std::string& pidFile) {
    // The final wait keeps the shell alive beside its sleeper, so both are running when the test
    // ends the program.
    return {"-c", "sleep 30 & echo $! > \"$1\"; wait", "sh", pidFile};
}

pid_t pidIn(const std::string& file) {
    // The shell creates the file before it writes the number, so the loop waits for content and
    // not just for existence. If nothing comes within about 10 seconds the result is 0, which the
    // callers reject.
    for (int i = 0; i < 1000 && slurp(file).empty(); ++i) std::this_thread::sleep_for(10ms);
    return static_cast<pid_t>(std::atol(slurp(file).c_str()));
}

TEST(Process, EndingTheProgramEndsWhatItStarted) {
    TempDir dir;
    for (const bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killProcess" : "endProcess");
        // Each round has its own file, because otherwise the second round could read the first
        // sleeper's number.
        const std::string pidFile = dir / (kill ? "killed" : "ended");
        Process p;
        ASSERT_TRUE(p.start("/bin/sh", startsASleeper(pidFile)));
        const pid_t sleeper = pidIn(pidFile);
        ASSERT_GT(sleeper, 0);
        // The sleeper must be alive at this point, or its end below would prove nothing about the
        // call.
        EXPECT_FALSE(hasEnded(sleeper));
        if (kill)
            p.killProcess();
        else
            p.endProcess();
        EXPECT_TRUE(p.waitUntilFinished({}, 10s));
        // The sleeper is a child of the shell and not of this program, so p cannot wait for it and
        // /proc is polled instead.
        EXPECT_TRUE(endsSoon(sleeper));
    }
}

TEST(Process, RunForOutputEndsWhatTheProgramStartedWhenTimeIsUp) {
    TempDir dir;
    const std::string pidFile = dir / "sleeper";
    // The sleeper keeps the output pipe open, so reading until the pipe closes would take the full
    // 30 seconds. The time limit has to end the sleeper as well as the shell.
    EXPECT_EQ(runForOutput("/bin/sh", startsASleeper(pidFile), 300ms), std::nullopt);
    const pid_t sleeper = pidIn(pidFile);
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(endsSoon(sleeper));
}

// The PATH a started program sees: the absolute elements of ours only; none at all leaves PATH
// out (an empty PATH would mean the current folder).
TEST(Process, TheProgramSeesOnlyTheAbsoluteElementsOfPath) {
    // An empty expected text means that the child's environment has no PATH line at all.
    const struct {
        const char* ours;
        const char* theirs;
    } cases[] = {
        {".:/usr/bin:/bin", "PATH=/usr/bin:/bin"},
        {":/usr/bin:/bin", "PATH=/usr/bin:/bin"},
        {"/usr/bin:/bin:", "PATH=/usr/bin:/bin"},
        {"bin::/usr/bin:./x:/bin", "PATH=/usr/bin:/bin"},
        {".::bin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ours);
        test::ScopedEnv path("PATH", c.ours);
        // The full path is needed, because some of these PATH values would not lead to env.
        const auto out = runForOutput("/usr/bin/env", {}, 10s);
        ASSERT_TRUE(out.has_value());
        std::string seen;
        for (size_t from = 0; from < out->size();) {
            size_t end = out->find('\n', from);
            if (end == std::string::npos) end = out->size();
            // Compares only at the start of a line, so a variable such as MANPATH, or a value
            // containing "PATH=", is not taken for PATH.
            if (out->compare(from, 5, "PATH=") == 0) seen = out->substr(from, end - from);
            from = end + 1;
        }
        EXPECT_EQ(seen, c.theirs);
    }
}

// Stand-ins for xdg-open and lp that write down how they were called.
class OpenDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(dir_ / "bin");
        for (const char* tool : {"xdg-open", "lp"}) {
            const std::string path = dir_ / (std::string("bin/") + tool);
            // The script first runs grep, awk and xprop, so that helpers are looked up through the
            // PATH it was given. Then it logs the argument count, first argument and working
            // folder under its own name, its PATH in a common file, and exits with KB_TOOL_EXIT or
            // 0.
            test::spit(
                path,
                std::string("#!/bin/sh\n"
                            "grep -q x /dev/null; awk 'BEGIN {}'; xprop -root >/dev/null 2>&1\n"
                            "printf '%s|%s|%s' \"$#\" \"$1\" \"$(pwd)\" > \"$KB_TOOL_LOG.") +
                    tool +
                    "\"\nprintf '%s' \"$PATH\" > \"$KB_TOOL_LOG.path\"\nexit ${KB_TOOL_EXIT:-0}\n");
            ::chmod(path.c_str(), 0755);
        }
        // The scripts' folder comes first and so hides installed tools of the same name, while the
        // system folders stay for the scripts' own helpers.
        path_ = std::make_unique<test::ScopedEnv>("PATH", dir_ / "bin:/usr/bin:/bin");
        log_ = std::make_unique<test::ScopedEnv>("KB_TOOL_LOG", dir_ / "log");
        fs::create_directory(dir_ / "my docs");
        fs::create_directory(dir_ / "home");
        home_ = std::make_unique<test::ScopedEnv>("HOME", dir_ / "home");
    }
    // Links are resolved, because the path is compared with what pwd prints in the tool.
    std::string home() const { return fs::canonical(dir_ / "home").string(); }
    // Declared before the environment members and therefore destroyed after them: the variables
    // are restored before the folder they point into goes away.
    TempDir dir_;
    std::unique_ptr<test::ScopedEnv> path_, log_, home_;
    kb::test::ScopedRecordingServices rec_;
};

TEST_F(OpenDocument, OpenAndPrintPassThePathAsOneArgument) {
    // The name has blanks and a semicolon, which a shell would split. The file is never created,
    // so the result depends on the tool and not on the document.
    const std::string doc = dir_ / "my docs/plan; rm -rf x.pdf";
    EXPECT_TRUE(openDocument(doc, "open"));
    EXPECT_EQ(slurp(dir_ / "log.xdg-open"), "1|" + doc + "|" + home());
    EXPECT_TRUE(openDocument(doc, "print"));
    EXPECT_EQ(slurp(dir_ / "log.lp"), "1|" + doc + "|" + home());
    EXPECT_TRUE(openDocument(doc, "")) << "an empty verb opens";
}

TEST_F(OpenDocument, FailuresAndUnknownVerbsGiveFalse) {
    EXPECT_FALSE(openDocument(dir_ / "x.pdf", "edit"));
    EXPECT_FALSE(openDocument(dir_ / "letter.docx", "print")) << "lp cannot print it itself";
    // No log means that lp was never started: the file type is refused beforehand.
    EXPECT_FALSE(fs::exists(dir_ / "log.lp"));
    EXPECT_TRUE(openDocument(dir_ / "letter.docx", "open"));
    EXPECT_TRUE(isDirectlyPrintable("/a/b/Plan.PDF"));
    EXPECT_TRUE(isDirectlyPrintable("photo.jpeg"));
    // The dot belongs to a folder name, so the file has no extension.
    EXPECT_FALSE(isDirectlyPrintable("/a.pdf/noext"));
    EXPECT_FALSE(isDirectlyPrintable("table.xls"));
    EXPECT_FALSE(openDocument("", "open"));
    // The scripts now exit with 1, and a failing tool must give false even though it was started.
    test::ScopedEnv fail("KB_TOOL_EXIT", "1");
    EXPECT_FALSE(openDocument(dir_ / "x.pdf", "print"));
}

// Neither a program of the tool's name nor a helper that the tool (a script) runs is taken from
// the document's (shared) folder or ours, whatever relative or empty elements PATH holds: the
// tool is looked up in the absolute elements only, it gets a PATH of those alone, and it starts
// in the home folder.
TEST_F(OpenDocument, ProgramsInTheDocumentsFolderNeverRun) {
    TempDir ours;
    // Both the document's folder and the current folder get programs with the names of the tools
    // and of the helpers the scripts call. Running any of them would leave log.rogue behind.
    for (const auto& folder : {dir_ / "my docs", ours.str()})
        for (const char* tool : {"xdg-open", "lp", "grep", "awk", "xprop", "run-mailcap"}) {
            const std::string rogue = folder + "/" + tool;
            test::spit(rogue, "#!/bin/sh\n: > \"$KB_TOOL_LOG.rogue\"\n");
            ::chmod(rogue.c_str(), 0755);
        }
    const std::string previous = fs::current_path().string();
    fs::current_path(ours.str());
    const std::string absolute = dir_ / "bin:/usr/bin:/bin";
    // Covers relative elements in front, an empty last element and an empty first one. An empty
    // element means the current folder to a shell.
    for (const std::string& path :
         {":.:my docs:" + absolute, ".:" + absolute, absolute + ":", ":" + absolute}) {
        SCOPED_TRACE(path);
        test::ScopedEnv env("PATH", path);
        const std::string doc = dir_ / "my docs/plan.pdf";
        EXPECT_TRUE(openDocument(doc, "open"));
        EXPECT_TRUE(openDocument(doc, "print"));
        EXPECT_TRUE(openWebAddress("https://host/"));
        EXPECT_FALSE(fs::exists(dir_ / "log.rogue"));
        // The tool received only the absolute elements, in their old order. This file is rewritten
        // by each call, so it shows the last one.
        EXPECT_EQ(slurp(dir_ / "log.path"), absolute);
        EXPECT_EQ(slurp(dir_ / "log.lp"), "1|" + doc + "|" + home());
    }
    // The current folder belongs to the whole process and is set back before the TempDir it points
    // to is removed.
    fs::current_path(previous);
    EXPECT_EQ(findProgram("xdg-open"), (dir_ / "bin/xdg-open"));
    test::ScopedEnv relativeOnly("PATH", ".:bin");
    EXPECT_EQ(findProgram("xdg-open"), "");
    // A name that contains a slash is returned as it is, without a search in PATH.
    EXPECT_EQ(findProgram("./x"), "./x");
}

TEST_F(OpenDocument, AWebAddressIsOneArgumentOfXdgOpen) {
    const std::string address = "https://host/page?a=1;b=$(touch${IFS}x)&c=`id`";
    EXPECT_TRUE(openWebAddress(address));
    EXPECT_EQ(slurp(dir_ / "log.xdg-open"), "1|" + address + "|" + home());
}

TEST(WebAddress, OnlyHttpAndHttpsReachTheDesktopOpener) {
    kb::test::ScopedRecordingServices rec;
    TempDir dir;
    const std::string home = fs::canonical(dir.str()).string();
    test::ScopedEnv homeEnv("HOME", home);
    std::vector<std::vector<std::string>> calls;
    const DesktopOpener previous =
        setDesktopOpener([&](const std::string& program, const std::vector<std::string>& args,
                             const std::string& folder) {
            // Each call becomes one flat list of program, folder and arguments, so a whole call
            // can be compared at once.
            std::vector<std::string> call{program, folder};
            call.insert(call.end(), args.begin(), args.end());
            calls.push_back(call);
            return true;
        });
    EXPECT_TRUE(openWebAddress("https://support.example/de?x=1&y=2"));
    // The scheme is recognised in capitals too, and the address is passed on unchanged.
    EXPECT_TRUE(openWebAddress("HTTP://host"));
    for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "-e xterm", "http://",
                                "https://a b", "javascript:alert(1)", "ftp://host", ""})
        EXPECT_FALSE(openWebAddress(refused)) << refused;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0],
              (std::vector<std::string>{"xdg-open", home, "https://support.example/de?x=1&y=2"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"xdg-open", home, "HTTP://host"}));
    // Each of the eight refused addresses leaves one debug line, and the two accepted ones leave
    // none.
    EXPECT_EQ(rec->debugLines.size(), 8u);
    // The recording function refers to the local list of calls, so it must not stay installed
    // after this test.
    setDesktopOpener(previous);
}

}  // namespace
}  // namespace kb::os
