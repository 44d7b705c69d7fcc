// Shared and exclusive opens, record and file locks between work areas of one process and
// between processes, and many processes appending and updating one table at once.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <set>
#include <thread>

#include "RddTestSupport.h"
#include "platform/rdd/Locks.h"

namespace kb::rdd::test {
namespace {

using core::Value;

// Gives each test a table of its own with one committed record whose CNT is 0. The exclusive
// handle is local to SetUp() and closed when it returns, so a test is free to open the table in
// either mode.
class Sharing : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("SHARE.DBF");
        ASSERT_TRUE(
            DbfTable::create(path, structureOf({row("PROC", "N", 3), row("SEQ", "N", 6),
                                                row("CNT", "N", 8), row("NOTE", "M", 10)})));
        auto t = openExclusive(path);
        EXPECT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut("CNT", Value(0)));
        EXPECT_TRUE(t->commit());
    }
    TempDir dir;
    std::string path;
};

TEST_F(Sharing, ExclusiveAndSharedOpensExcludeEachOther) {
    auto shared = openShared(path);
    ASSERT_TRUE(shared);
    {
        // A recorder for each block keeps the counts apart, so the expected number of errors
        // covers the opens of that block alone.
        ErrorRecorder errors;
        EXPECT_FALSE(openExclusive(path));
        ASSERT_EQ(errors.errors.size(), 1u);
        const core::Error& e = errors.errors[0];
        EXPECT_EQ(e.genCode, core::kGenOpen);
        EXPECT_EQ(e.osCode, core::kOsSharingViolation);
        EXPECT_TRUE(e.canRetry);
        EXPECT_TRUE(e.canDefault);
        EXPECT_EQ(e.fileName, path);
    }
    {
        ErrorRecorder errors;
        auto second = openShared(path);  // shared with shared is fine
        EXPECT_TRUE(second);
        EXPECT_TRUE(errors.errors.empty());
    }
    // Exclusive use needs every other handle gone; the second shared one was closed at the end of
    // its block.
    shared.reset();
    auto exclusive = openExclusive(path);
    ASSERT_TRUE(exclusive);
    {
        ErrorRecorder errors;
        errors.retries = 2;  // retried twice, then given up
        EXPECT_FALSE(openShared(path));
        // The first attempt and the two retries each report the error, which makes 3.
        EXPECT_EQ(errors.errors.size(), 3u);
        EXPECT_EQ(errors.errors[0].osCode, core::kOsSharingViolation);
        EXPECT_FALSE(DbfTable::open(path, {true, true}));
    }
    // A retry succeeds once the other side has closed.
    {
        std::vector<core::Error> seen;
        // The handler closes the handle in the way and then returns true, which asks for another
        // attempt. That attempt succeeds, hence a single recorded error.
        core::ErrorHandlerScope scope([&](core::Error& e) {
            seen.push_back(e);
            exclusive.reset();
            return Value(true);
        });
        auto t = openShared(path);
        EXPECT_TRUE(t);
        EXPECT_EQ(seen.size(), 1u);
    }
}

// Two pipes fix the order of events: the parent tries its open after the child has reported 'y',
// and the child keeps its handle until the parent sends 'x'.
TEST_F(Sharing, ExclusiveOpenConflictsAcrossProcesses) {
    Pipe ready, done;
    Child child([&] {
        auto t = openExclusive(path);
        ready.send(t ? 'y' : 'n');
        done.receive();
        return t ? 0 : 1;
    });
    ASSERT_EQ(ready.receive(), 'y');
    {
        ErrorRecorder errors;
        EXPECT_FALSE(openShared(path));
        EXPECT_EQ(errors.errors.size(), 1u);
    }
    done.send('x');
    EXPECT_EQ(child.wait(), 0);
    // The child has been waited for, so its exclusive hold is gone by now.
    EXPECT_TRUE(openShared(path));
}

// Classic POSIX record locks belong to the process and do not conflict inside it, so they alone
// could not make two work areas refuse each other as required here.
TEST_F(Sharing, RecordAndFileLocksConflictBetweenWorkAreasOfOneProcess) {
    ErrorRecorder errors;
    auto a = openShared(path);
    auto b = openShared(path);
    EXPECT_TRUE(a->append());  // record 2, locked by a
    EXPECT_EQ(a->rLockList(), (std::vector<uint32_t>{2}));
    ASSERT_TRUE(a->rLock(1));
    // The list is in order of record number, although record 2 was locked first.
    EXPECT_EQ(a->rLockList(), (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(a->isLocked(1));
    EXPECT_FALSE(b->rLock(1));
    EXPECT_FALSE(b->rLock(2));
    EXPECT_FALSE(b->fLock());
    EXPECT_TRUE(b->rLock(3));  // the phantom record locks harmlessly
    // The granted lock on record 3, which does not exist yet, is not listed.
    EXPECT_TRUE(b->rLockList().empty());
    // Gives up record 1 alone; unlock() without a number, further down, drops everything the area
    // holds.
    ASSERT_TRUE(a->unlock(1));
    EXPECT_TRUE(b->rLock(1));
    EXPECT_FALSE(a->rLock(1));
    a->unlock();
    EXPECT_TRUE(a->rLockList().empty());
    ASSERT_TRUE(b->fLock());  // its own record lock is no obstacle
    EXPECT_TRUE(b->fileLocked());
    EXPECT_FALSE(a->rLock(1));
    ASSERT_TRUE(b->append());  // under its own file lock, which stays whole
    EXPECT_TRUE(b->fileLocked());
    // The file lock also covers the record that was just appended under it.
    EXPECT_FALSE(a->rLock(b->recNo()));
    EXPECT_FALSE(a->append());  // the file lock keeps others from appending
    b->unlock();
    EXPECT_TRUE(a->rLock(1));
    // A refused lock or append is told by the return value alone; no error is raised, so callers
    // can simply try again.
    EXPECT_TRUE(errors.errors.empty());
}

// With classic POSIX locks, closing any descriptor of a file drops all locks the process has on
// that file. Closing b must not cost a its lock in this way.
TEST_F(Sharing, ALockSurvivesClosingAnotherWorkAreaOfTheSameTable) {
    auto a = openShared(path);
    ASSERT_TRUE(a->rLock(1));
    {
        auto b = openShared(path);
        b->goTop();
        EXPECT_TRUE(b->close());
    }
    auto c = openShared(path);
    EXPECT_FALSE(c->rLock(1));
    // Asks from another process as well: the lock must still stand in the system, not just in the
    // records this process keeps. The child exits with 0 if the open succeeds and the lock is
    // refused.
    Child child([&] {
        auto t = openShared(path);
        return t && !t->rLock(1) ? 0 : 1;
    });
    EXPECT_EQ(child.wait(), 0);
    EXPECT_TRUE(a->close());  // closing the holder's area releases its locks
    EXPECT_TRUE(c->rLock(1));
}

TEST_F(Sharing, LocksEndWithTheProcessThatHeldThem) {
    Pipe ready;
    Child child([&] {
        auto t = openShared(path);
        ready.send(t && t->rLock(1) ? 'y' : 'n');
        ::pause();  // killed while holding the lock
        return 0;
    });
    ASSERT_EQ(ready.receive(), 'y');
    auto t = openShared(path);
    EXPECT_FALSE(t->rLock(1));
    // SIGKILL lets no destructor or unlock run in the child, so the lock has to end with the
    // process itself. wait() makes sure the process is gone before the next attempt.
    child.kill(SIGKILL);
    child.wait();
    EXPECT_TRUE(t->rLock(1));
}

TEST_F(Sharing, CommittedChangesAndAppendsOfOthersAreSeenAfterTheirUnlock) {
    ErrorRecorder errors;
    auto reader = openShared(path);
    auto writer = openShared(path);
    reader->goTop();
    ASSERT_TRUE(writer->rLock(1));
    EXPECT_TRUE(writer->fieldPut("CNT", Value(77)));
    EXPECT_TRUE(writer->fieldPut("NOTE", Value("neu")));
    EXPECT_TRUE(writer->commit());
    writer->unlock();
    EXPECT_TRUE(writer->append());
    EXPECT_TRUE(writer->fieldPut("SEQ", Value(5)));
    EXPECT_TRUE(writer->commit());
    writer->unlock();
    // The reader was placed on record 1 before the change. Going there again must fetch the new
    // contents, where a stale buffer would still show CNT as 0.
    reader->goTo(1);
    EXPECT_EQ(reader->fieldGet("CNT").asNumber(), 77);
    EXPECT_EQ(reader->fieldGet("NOTE").asString(), "neu");
    reader->goBottom();
    EXPECT_EQ(reader->recCount(), 2u);
    EXPECT_EQ(reader->fieldGet("SEQ").asNumber(), 5);
    EXPECT_TRUE(errors.errors.empty());
}

// Each process makes 2000 commits, in turn an append and an increment of the one counter in record
// 1. That gives 4 * 1000 appends and as many increments, and the totals afterwards reveal any that
// got lost.
TEST_F(Sharing, FourProcessesAppendAndUpdateWithoutLosingAnything) {
    constexpr int kProcs = 4;
    constexpr int kCommits = 2000;
    kb::test::Children children;
    for (int p = 0; p < kProcs; ++p) {
        children.start([&, p] {
            int failures = 0;
            // Errors are counted and not retried. The exit status tells the cases apart: 2 for a
            // failed open, 3 for errors or failed commits, 0 for a good run.
            core::ErrorHandlerScope scope([&](core::Error&) {
                ++failures;
                return Value(false);
            });
            auto t = openShared(path);
            if (!t) return 2;
            // Tried again for a time, not a number of tries: under a loaded machine the holder
            // may not run for a while.
            auto untilDone = [](const auto& attempt) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!attempt() && std::chrono::steady_clock::now() < end)
                    std::this_thread::yield();
            };
            for (int i = 0; i < kCommits; ++i) {
                if (i % 2 == 0) {
                    untilDone([&] { return t->append(); });
                    EXPECT_TRUE(t->fieldPut("PROC", Value(p)));
                    EXPECT_TRUE(t->fieldPut("SEQ", Value(i)));
                    if (i % 50 == 0) {
                        EXPECT_TRUE(t->fieldPut(
                            "NOTE", Value("p" + std::to_string(p) + " i" + std::to_string(i))));
                    }
                } else {
                    t->goTo(1);
                    untilDone([&] { return t->rLock(1); });
                    // Read and written under the lock: two processes that both read 7 would both
                    // write 8 and lose a count. As goTo() came before the lock, the sum is right
                    // only if the record is fresh once rLock() succeeds.
                    EXPECT_TRUE(t->fieldPut("CNT", Value(t->fieldGet("CNT").asNumber() + 1)));
                }
                // The commit comes before the unlock, so that the next holder finds the change in
                // the file.
                if (!t->commit()) ++failures;
                t->unlock();
            }
            return failures == 0 ? 0 : 3;
        });
    }
    EXPECT_EQ(children.run(), std::vector<int>(kProcs, 0));
    ErrorRecorder errors;
    auto t = openExclusive(path);
    ASSERT_TRUE(t);
    // The record from SetUp() and 4 * 2000 / 2 appended ones: 4001.
    EXPECT_EQ(t->recCount(), 1u + kProcs * kCommits / 2);
    EXPECT_EQ(t->fieldGet("CNT").asNumber(), kProcs * kCommits / 2);
    std::set<std::pair<int, int>> seen;
    // Starts behind record 1, which holds the counter and no process number.
    for (t->skip(1); !t->eof(); t->skip(1)) {
        int p = static_cast<int>(t->fieldGet("PROC").asNumber());
        int i = static_cast<int>(t->fieldGet("SEQ").asNumber());
        // A pair seen twice means a doubled append; together with the size check below, 4000
        // distinct pairs mean that none is missing either.
        EXPECT_TRUE(seen.insert({p, i}).second) << p << "/" << i;
        if (i % 50 == 0) {
            EXPECT_EQ(t->fieldGet("NOTE").asString(),
                      "p" + std::to_string(p) + " i" + std::to_string(i));
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kProcs * kCommits / 2));
    std::string bytes = slurp(path);
    // Header, 4001 records without a gap and a single end mark: appends that overlapped or left a
    // mark behind would change the length or the last byte.
    EXPECT_EQ(bytes.size(),
              static_cast<size_t>(t->header()) + t->recCount() * t->recordLength() + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(Sharing, ATableInUseIsNotReplacedByCreate) {
    auto t = openShared(path);
    ErrorRecorder errors;
    EXPECT_FALSE(DbfTable::create(path, structureOf({row("X", "C", 1)})));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].genCode, core::kGenCreate);
    EXPECT_EQ(errors.errors[0].osCode, core::kOsSharingViolation);
    // The refused create must have left the old table whole, with its four fields and its record.
    t->goTop();
    EXPECT_EQ(t->fCount(), 4);
    EXPECT_EQ(t->recCount(), 1u);
    t.reset();
    EXPECT_TRUE(DbfTable::create(path, structureOf({row("X", "C", 1)})));
}

}  // namespace
}  // namespace kb::rdd::test
