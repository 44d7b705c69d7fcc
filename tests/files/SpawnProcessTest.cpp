/*
 * Tests the splitting of a command line into arguments and the life of a real child process. The
 * process tests run small Unix programs and follow them through start, waiting and killing.
 * Arguments reach the program as split here, with no shell in between unless the command names
 * one.
 */
#include "files/SpawnProcess.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace kb::files {
namespace {

using core::Value;
using Args = std::vector<std::string>;

TEST(SpawnProcess, SplitsCommandLinesByTheQuotingRules) {
    struct Case {
        const char* line;
        Args args;
    };
    // A doubled quote inside quotes is one quote, and backslashes are plain unless a quote follows
    // them. In the "trail" case two backslashes before the quote give one, and the quote still
    // closes. Shell characters have no meaning.
    const Case cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"  \"C:\\Program Files\\x.exe\" -s", {"C:\\Program Files\\x.exe", "-s"}},
        {"\"a \"\"quoted\"\" word\"", {"a \"quoted\" word"}},
        {"a\\\\b \\\"x\\\"", {"a\\\\b", "\"x\""}},
        {"\"trail\\\\\" next", {"trail\\", "next"}},
        {"one\"two three\"four", {"onetwo threefour"}},
        {"; rm -rf / $(x) `y`", {";", "rm", "-rf", "/", "$(x)", "`y`"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitCommandLine(c.line), c.args);
    }
}

TEST(SpawnProcess, StartsWaitsAndEnds) {
    SpawnProcess none;
    EXPECT_FALSE(none.spawnedOk());
    none.waitUntilFinished();  // returns at once

    test::TempDir tmp;
    const auto& dir = tmp.path();
    std::string out = (dir / "out.txt").string();
    // Program empty: the trimmed arguments are the whole command line.
    SpawnProcess p(
        Value(),
        Value("  /bin/sh -c \"printf '%s|' \\\"$0\\\" \\\"$1\\\" > out.txt\" \"a b\" 'c'  "),
        Value("hidden"), Value(dir.string()));
    EXPECT_EQ(p.showState(), 1);  // a show state given as text becomes 1
    ASSERT_TRUE(p.spawnedOk());
    EXPECT_GT(p.dwProcessId(), 0u);
    p.waitUntilFinished();
    EXPECT_FALSE(p.isStillActive());
    EXPECT_EQ(test::slurp(out), "a b|'c'|");  // each argument arrived whole, no shell split it
    p.endProcess();                           // ended already: nothing happens
    p.killProcess();

    // Runs long enough to be seen active; after the kill, the wait returns without the 30 seconds
    // having passed.
    SpawnProcess sleeper(Value("sleep"), Value("30"));
    ASSERT_TRUE(sleeper.spawnedOk());
    EXPECT_EQ(sleeper.argv(), (Args{"sleep", "30"}));
    EXPECT_TRUE(sleeper.isStillActive());
    EXPECT_EQ(sleeper.hwnd(), nullptr);
    sleeper.killProcess();
    sleeper.waitUntilFinished();
    EXPECT_FALSE(sleeper.isStillActive());

    SpawnProcess missing(Value("/nonexistent/program"));
    EXPECT_FALSE(missing.spawnedOk());
    EXPECT_NE(missing.dwLastErrCode(), 0u);
}

}  // namespace
}  // namespace kb::files
