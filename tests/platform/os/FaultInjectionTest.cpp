/*
 * Checks the fault injection itself and then uses it on the file functions. The first two tests
 * show which io:: calls belong to which kind and how a guard counts and fails them. The others
 * first run an operation undisturbed to collect its fault cases, then repeat it once per case and
 * look at what is left on disk. A guard works only during its lifetime, hence the inner blocks.
 */
#include "platform/os/FaultInjection.h"

#include <fcntl.h>
#include <unistd.h>

#include "OsTestSupport.h"
#include "platform/os/FileOps.h"
#include "platform/os/Profile.h"
#include "support/FaultCases.h"

namespace kb::os {
namespace {

using fault::Call;
using test::slurp;
using test::spit;
using test::TempDir;

TEST(FaultInjection, TheNthCallOfTheKindFailsOnceOrFromThenOn) {
    TempDir dir;
    const int fd = ::open(dir.file("f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        // Plain and positioned writes count as one kind: "a" is the first, the pwrite is the
        // second and fails, and "c" is the third and succeeds again.
        fault::FailNth fail(Call::Write, 2, ENOSPC);
        EXPECT_EQ(io::write(fd, "a", 1), 1);
        EXPECT_EQ(io::fsync(fd), 0);  // another kind is not counted against the write
        EXPECT_FALSE(fail.fired());
        // Cleared so that the ENOSPC below can only come from the failed call.
        errno = 0;
        EXPECT_EQ(io::pwrite(fd, "b", 1, 1), -1);
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_TRUE(fail.fired());
        EXPECT_EQ(io::write(fd, "c", 1), 1);
        EXPECT_EQ(fault::count(Call::Write), 3);
    }
    {
        // fdatasync and fsync share a kind as well, and in this mode both fail.
        fault::FailNth fail(Call::Sync, 1, EIO, fault::Mode::FromThenOn);
        EXPECT_EQ(io::fdatasync(fd), -1);
        EXPECT_EQ(io::fsync(fd), -1);
    }
    EXPECT_EQ(io::fsync(fd), 0);  // disarmed with the guard
    std::string bytes;
    ASSERT_TRUE(readWholeFile(dir.file("f"), bytes));
    // The first write left the file position at 1, and pwrite does not move it, so "c" lands where
    // "b" would have gone.
    EXPECT_EQ(bytes, "ac");  // the failed write reached nothing
    ::close(fd);
}

TEST(FaultInjection, CountsEveryKindAndOnlyLockTakingCalls) {
    TempDir dir;
    const int fd = ::open(dir.file("f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    fault::CallCounter counter;
    // The braces zero the whole structure; open file description locks require l_pid to be 0.
    struct flock fl {};
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    fl.l_type = F_WRLCK;
    EXPECT_EQ(io::lock(fd, F_OFD_SETLK, &fl), 0);
    fl.l_type = F_UNLCK;
    EXPECT_EQ(io::lock(fd, F_OFD_SETLK, &fl), 0);
    EXPECT_EQ(io::ftruncate(fd, 10), 0);
    EXPECT_EQ(io::rename(dir.file("f").c_str(), dir.file("g").c_str()), 0);
    // Two lock calls were made, but the one with F_UNLCK releases and is not counted.
    EXPECT_EQ(counter.count(Call::Lock), 1);
    EXPECT_EQ(counter.count(Call::Truncate), 1);
    EXPECT_EQ(counter.count(Call::Rename), 1);
    EXPECT_EQ(counter.count(Call::Write), 0);
    ::close(fd);
}

// An INI write under every injected failure: it reports the failure, leaves the old file as it
// was and no temporary file behind. A lock refused with EACCES is a lock another writer holds:
// the write waits for it and then succeeds.
TEST(FaultInjection, IniWriteFailsCleanlyAtEveryCall) {
    TempDir dir;
    const std::string ini = dir / "setup.ini";
    const std::string before = "; kept\r\n[Pfade]\r\nDaten=/srv/daten\r\n";
    auto write = [&] { return writeProfileString(ini, "Pfade", "Daten", "/srv/neu"); };
    spit(ini, before);
    const auto cases = kb::test::faultCasesOf([&] { EXPECT_TRUE(write()); });
    // Without these checks the loop could pass without ever having tried one of the kinds.
    ASSERT_GE(kb::test::callsOf(cases, Call::Write), 1);
    ASSERT_EQ(kb::test::callsOf(cases, Call::Sync), 1);
    ASSERT_EQ(kb::test::callsOf(cases, Call::Rename), 1);
    ASSERT_EQ(kb::test::callsOf(cases, Call::Lock), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.describe());
        // The undisturbed run and the contended case leave the new value in the file, so every
        // case starts from the old bytes.
        spit(ini, before);
        const bool ok = kb::test::withFailure(c, write).result;
        const bool contended = c.kind == Call::Lock && c.err == EACCES;
        EXPECT_EQ(ok, contended);
        EXPECT_EQ(getProfileString(ini, "Pfade", "Daten"), contended ? "/srv/neu" : "/srv/daten");
        if (!contended) {
            EXPECT_EQ(slurp(ini), before);
        }
        EXPECT_EQ(listFolder(dir.str(), "*.tmp"), std::vector<std::string>{});
        // The lock file stays beside the INI file after success and failure alike.
        EXPECT_EQ(listFolder(dir.str(), "*"),
                  (std::vector<std::string>{"setup.ini", "setup.ini.lck"}));
    }
}

// Copies and renames across a failure: the target appears whole or not at all, the source stays.
TEST(FaultInjection, CopyAndAtomicWriteLeaveNoPartOfTheirWork) {
    TempDir dir;
    const std::string from = dir.put("a.txt", std::string(200000, 'x'));
    const std::string to = dir / "b.txt";
    // The target is removed again, so the run for the second list also starts with no file there.
    const auto copyCases = kb::test::faultCasesOf([&] {
        EXPECT_TRUE(copyFile(from, to));
        ::unlink(to.c_str());
    });
    const auto atomicCases = kb::test::faultCasesOf([&] {
        EXPECT_TRUE(writeFileAtomically(to, "new"));
        ::unlink(to.c_str());
    });
    // The address of the list also tells, further down, which of the two operations to repeat.
    for (const auto* cases : {&copyCases, &atomicCases}) {
        for (const auto& c : *cases) {
            SCOPED_TRACE(c.describe());
            spit(to, "old");
            EXPECT_FALSE(kb::test::withFailure(c, [&] {
                             return cases == &copyCases ? copyFile(from, to)
                                                        : writeFileAtomically(to, "new");
                         }).result);
            // An operation that emptied or wrote the target directly would show here as a
            // shortened or mixed text instead of "old".
            EXPECT_EQ(slurp(to), "old");
            EXPECT_EQ(fileSize(from), 200000);
            // The exact listing also catches a temporary file under whatever name.
            EXPECT_EQ(listFolder(dir.str(), "*"), (std::vector<std::string>{"a.txt", "b.txt"}));
        }
    }
}

}  // namespace
}  // namespace kb::os
