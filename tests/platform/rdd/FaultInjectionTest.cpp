// The driver under injected I/O failures: a commit on a table with three tags, an append with a
// memo (shared and exclusive) and a rebuild of the tags, each with every write, sync, truncate and
// lock call made to fail in turn. After each failure the operation has answered false, the table
// opens, every record committed before is as it was, and every tag equals a fresh build of it
// (an index that a failure left out of step is reported when the table opens and is rebuilt).

#include <gtest/gtest.h>

#include <functional>

#include "IndexSupport.h"
#include "RddTestSupport.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "support/FaultCases.h"

namespace kb::rdd::test {
namespace {

using core::Value;
using os::fault::Call;

// One record as the program sees it: its bytes and its memo text.
struct Row {
    std::string image;
    std::string memo;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(DbfTable& t) {
    std::vector<Row> rows;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
        Row row;
        EXPECT_TRUE(t.readRawRecord(r, row.image));
        EXPECT_TRUE(t.goTo(r));
        row.memo = t.fieldGet("NOTIZ").asString();
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::string kLongMemo(1500, 'm');  // more than one memo block

class FaultInjectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("ITEMS.DBF");
        ASSERT_TRUE(
            DbfTable::create(path, structureOf({row("NR", "N", 6), row("NAME", "C", 20),
                                                row("ORT", "C", 10), row("NOTIZ", "M", 10)})));
        auto t = openExclusive(path);
        const char* names[] = {"Huber", "Mair", "Zeller", "Abendstern", "Egger", "Ämmer"};
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NR", Value(60 - i * 7)));
            EXPECT_TRUE(t->fieldPut("NAME", Value(names[i])));
            EXPECT_TRUE(t->fieldPut("ORT", Value(i % 2 ? "Bozen" : "Meran")));
            EXPECT_TRUE(
                t->fieldPut("NOTIZ", Value(i % 3 ? std::string("note ") + names[i] : kLongMemo)));
        }
        ASSERT_TRUE(t->createOrder(spec("NR", "NR")));
        ASSERT_TRUE(t->createOrder(spec("NAME", "UPPER(NAME)")));
        ASSERT_TRUE(t->createOrder(spec("ORTNAME", "ORT+NAME", "!DELETED()")));
        ASSERT_TRUE(t->commit());
        before = rowsOf(*t);
        t.reset();
        for (const auto& f : files()) saved.push_back(slurp(f));
    }

    std::vector<std::string> files() const {
        return {path, DbfTable::memoPathFor(path), DbfTable::indexPathFor(path)};
    }
    void restore() {
        auto f = files();
        for (size_t i = 0; i < f.size(); ++i) spit(f[i], saved[i]);
    }

    // Runs the operation on a fresh copy of the fixture without failures: the rows it leaves.
    std::vector<Row> rowsAfter(const std::function<bool()>& operation) {
        restore();
        EXPECT_TRUE(operation());
        auto t = openShared(path);
        return rowsOf(*t);
    }

    // Every failure of every call of the operation, each on a fresh copy of the fixture.
    // changed: the record the operation rewrites (0 for none); appends: it adds a record.
    // With diskFull, every write from the nth on fails, so the driver cannot mark an index that
    // fell out of step either: then only the records are checked.
    void runEveryFailure(const std::function<bool()>& operation, uint32_t changed, bool appends,
                         bool diskFull = false) {
        const std::vector<Row> after = rowsAfter(operation);
        ASSERT_EQ(after.size(), before.size() + (appends ? 1 : 0));
        restore();
        auto countOnce = [&] { EXPECT_TRUE(operation()); };
        const auto cases =
            diskFull ? kb::test::diskFullCasesOf(countOnce) : kb::test::faultCasesOf(countOnce);
        ASSERT_GE(kb::test::callsOf(cases, Call::Write), 2);
        if (!diskFull) {
            ASSERT_GE(kb::test::callsOf(cases, Call::Sync), 1);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.describe());
            restore();
            // An index that cannot be locked when the table opens is set aside with an error,
            // and the table is written without it (marking it out of step).
            const auto run = kb::test::withFailure(c, operation);
            const bool ok = run.result;
            if (ok) {
                EXPECT_TRUE(run.successAllowed(c));
            }
            checkTable(after, changed, appends, ok, !diskFull);
        }
    }

    void checkTable(const std::vector<Row>& after, uint32_t changed, bool appends, bool ok,
                    bool checkIndex) {
        ErrorRecorder errors;
        auto t = openShared(path);
        ASSERT_TRUE(t) << "the table does not open";
        bool outOfStep = false;
        for (const auto& e : errors.errors)
            outOfStep = outOfStep || e.detail.find("out of step") != std::string::npos;
        if (checkIndex) {
            EXPECT_EQ(errors.errors.size(), outOfStep ? 1u : 0u)
                << (errors.errors.empty() ? "" : errors.errors.front().description);
        }
        const std::vector<Row> rows = rowsOf(*t);
        if (ok) {
            EXPECT_TRUE(rows == after) << "a success that did not write everything";
        }
        ASSERT_GE(rows.size(), before.size());
        ASSERT_LE(rows.size(), before.size() + (appends ? 1 : 0));
        for (size_t i = 0; i < before.size(); ++i) {
            if (i + 1 == changed)
                EXPECT_TRUE(rows[i] == before[i] || rows[i] == after[i]) << "record " << i + 1;
            else
                EXPECT_TRUE(rows[i] == before[i]) << "record " << i + 1;
        }
        if (rows.size() > before.size()) {
            // The added record holds what the operation put in so far, each field whole.
            const Row& got = rows.back();
            const Row& want = after.back();
            EXPECT_TRUE(got.memo.empty() || got.memo == want.memo);
            for (int f = 1; f <= t->fCount(); ++f) {
                const FieldInfo* fi = t->fieldInfo(f);
                if (fi->type == 'M') continue;
                std::string_view g(got.image.data() + fi->offset, fi->length);
                std::string_view w(want.image.data() + fi->offset, fi->length);
                EXPECT_TRUE(g == w || g.find_first_not_of(' ') == std::string_view::npos)
                    << "field " << fi->name << " holds " << g;
            }
        }
        if (!checkIndex) return;
        if (outOfStep) {
            ++outOfStepSeen;
            EXPECT_EQ(t->orderCount(), 0) << "an index out of step is not used";
            t.reset();
            auto x = openExclusive(path);
            ASSERT_TRUE(x->reindex());
            x.reset();
            t = openShared(path);
            EXPECT_EQ(t->orderCount(), 3);
        }
        ASSERT_EQ(t->orderCount(), 3);
        expectTagsEqualFreshBuild(*t, scratch.str());
        t.reset();
        EXPECT_EQ(os::listFolder(dir.str(), "*"),
                  (std::vector<std::string>{"ITEMS.CDX", "ITEMS.DBF", "ITEMS.FPT"}));
    }

    TempDir dir, scratch;
    std::string path;
    std::vector<Row> before;
    std::vector<std::string> saved;
    int outOfStepSeen = 0;  // cases whose index was reported out of step on open
};

// Rewrites the keys of all three tags of record 3 and commits.
bool commitChange(const std::string& path) {
    auto t = openShared(path);
    if (!t) return false;
    bool ok = t->goTo(3) && t->rLock();
    ok = ok && t->fieldPut("NR", Value(99)) && t->fieldPut("NAME", Value("Neumann")) &&
         t->fieldPut("ORT", Value("Brixen")) && t->commit();
    ok = t->unlock() && ok;
    return t->close() && ok;
}

// Adds a record with a memo of two blocks and commits.
bool appendWithMemo(const std::string& path, bool shared) {
    auto t = DbfTable::open(path, {shared, false});
    if (!t) return false;
    bool ok = t->append() && t->fieldPut("NR", Value(7)) && t->fieldPut("NAME", Value("Pichler")) &&
              t->fieldPut("ORT", Value("Lana")) && t->fieldPut("NOTIZ", Value(kLongMemo + "!")) &&
              t->commit();
    ok = t->unlock() && ok;
    return t->close() && ok;
}

TEST_F(FaultInjectionTest, CommitOfARecordWithThreeTags) {
    runEveryFailure([&] { return commitChange(path); }, 3, false);
    EXPECT_GT(outOfStepSeen, 0);  // a failed index write is met again on open, not forgotten
}

// What the user reads of a failed write names the file that failed: the table, its memo or its
// index, never a generic text.
TEST_F(FaultInjectionTest, AFailedWriteTellsTheUserWhichFileFailed) {
    auto endsWith = [](const std::string& s, const char* tail) {
        const std::string t(tail);
        return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
    };
    auto operation = [&] { return appendWithMemo(path, true); };
    restore();
    int seen[3] = {};
    for (const auto& c : kb::test::faultCasesOf([&] { EXPECT_TRUE(operation()); })) {
        if (c.kind != Call::Write || c.err != EIO) continue;
        SCOPED_TRACE(c.describe());
        restore();
        ErrorRecorder errors;
        {
            os::fault::FailNth fail(c.kind, c.n, c.err, c.mode);
            operation();
        }
        ASSERT_FALSE(errors.errors.empty());
        const core::Error& e = errors.errors.front();
        EXPECT_NE(e.description, core::genCodeText(e.genCode)) << e.detail;
        const char* family = endsWith(e.fileName, ".CDX")   ? "Die Indexdatei "
                             : endsWith(e.fileName, ".FPT") ? "Die Memodatei "
                                                            : "Die Tabelle ";
        ++seen[family[4] == 'I' ? 0 : family[4] == 'M' ? 1 : 2];
        EXPECT_EQ(e.description.rfind(family, 0), 0u) << e.fileName << ": " << e.description;
        EXPECT_FALSE(e.detail.empty());
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

TEST_F(FaultInjectionTest, SharedAppendWithAMemo) {
    runEveryFailure([&] { return appendWithMemo(path, true); }, 0, true);
}

TEST_F(FaultInjectionTest, ExclusiveAppendWithAMemo) {
    runEveryFailure([&] { return appendWithMemo(path, false); }, 0, true);
}

TEST_F(FaultInjectionTest, ADiskThatStaysFullLosesNoRecord) {
    runEveryFailure([&] { return commitChange(path); }, 3, false, true);
    runEveryFailure([&] { return appendWithMemo(path, true); }, 0, true, true);
    runEveryFailure([&] { return appendWithMemo(path, false); }, 0, true, true);
}

TEST_F(FaultInjectionTest, RebuildOfEveryTag) {
    runEveryFailure(
        [&] {
            auto t = openExclusive(path);
            return t && t->reindex() && t->commit();
        },
        0, false);
    EXPECT_GT(outOfStepSeen, 0);
}

// A tag build, a reindex, a pack and the close of a table that was written each flush the
// table, its memo and its index to the disk before they answer; each of those flushes that fails
// makes the operation answer false with the error raised. Every operation answers before its
// table closes, so a flush left to the close would answer true here. A table that was only
// read closes without a flush.
TEST_F(FaultInjectionTest, RebuildsAndClosesFlushEveryFileAndReportAFailedFlush) {
    struct Case {
        const char* name;
        std::function<bool(DbfTable&)> operation;
        bool shared;
        long minSyncs;  // table, memo and index: three flushes
    };
    const Case cases[] = {
        {"a new tag", [](DbfTable& t) { return t.createOrder(spec("ORT", "ORT")); }, false, 3},
        {"reindex", [](DbfTable& t) { return t.reindex(); }, false, 3},
        {"pack", [](DbfTable& t) { return t.goTo(2) && t.deleteRecord() && t.pack(); }, false, 3},
        {"close after a change, exclusive",
         [](DbfTable& t) {
             return t.goTo(2) && t.fieldPut("NAME", Value("Oberhollenzer-Niederkofler")) &&
                    t.close();
         },
         false, 3},
        {"close after an append with a memo, shared",
         [](DbfTable& t) {
             return t.append() && t.fieldPut("NR", Value(123)) &&
                    t.fieldPut("NOTIZ", Value(kLongMemo)) && t.close();
         },
         true, 3},
        {"close after reading", [](DbfTable& t) { return t.goTo(4) && t.close(); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&] {
            auto t = c.shared ? openShared(path) : openExclusive(path);
            return t && c.operation(*t);
        };
        restore();
        long syncs;
        {
            os::fault::CallCounter counter;
            EXPECT_TRUE(run());
            syncs = counter.count(Call::Sync);
        }
        if (c.minSyncs == 0) {
            EXPECT_EQ(syncs, 0);
            continue;
        }
        EXPECT_GE(syncs, c.minSyncs);
        for (long n = 1; n <= syncs; ++n) {
            SCOPED_TRACE("sync " + std::to_string(n) + " fails");
            restore();
            const auto failed = kb::test::withFailure({Call::Sync, n, EIO}, run);
            EXPECT_FALSE(failed.result);
            EXPECT_TRUE(failed.reported);
        }
    }
}

// A copy of the table under every failure: it answers false, leaves no part of the copy and
// the source as it was.
TEST_F(FaultInjectionTest, CopyOfTheTable) {
    const std::string copy = scratch.file("COPY.DBF");
    auto copyTable = [&] {
        auto t = openShared(path);
        return t && t->copyTo(copy);
    };
    const auto cases = kb::test::faultCasesOf([&] {
        EXPECT_TRUE(copyTable());
        std::filesystem::remove(copy);
        std::filesystem::remove(DbfTable::memoPathFor(copy));
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.describe());
        const auto run = kb::test::withFailure(c, copyTable);
        if (run.result) {
            EXPECT_TRUE(run.successAllowed(c));
            std::filesystem::remove(copy);
            std::filesystem::remove(DbfTable::memoPathFor(copy));
        }
        EXPECT_EQ(os::listFolder(scratch.str(), "*"), std::vector<std::string>{});
        auto t = openShared(path);
        ASSERT_TRUE(t);
        EXPECT_TRUE(rowsOf(*t) == before);
    }
}

// A pack larger than one moving chunk, stopped by a failure at any call: whatever it answers,
// the table then holds each record that was not deleted exactly once, in its order.
TEST(PackUnderFailures, KeepsEveryLiveRecordOnce) {
    TempDir dir;
    const std::string path = dir.file("BIG.DBF");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("NR", "N", 6), row("A", "C", 250),
                                                    row("B", "C", 250), row("C", "C", 250)})));
    std::vector<int> live;
    {
        auto t = openExclusive(path);
        for (int i = 1; i <= 3000; ++i) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NR", Value(i)));
            if (i % 3 == 0)
                EXPECT_TRUE(t->deleteRecord());
            else
                live.push_back(i);
        }
        ASSERT_TRUE(t->createOrder(spec("NR", "NR")));
        ASSERT_TRUE(t->commit());
    }
    const std::vector<std::string> files{path, DbfTable::indexPathFor(path)};
    std::vector<std::string> saved;
    for (const auto& f : files) saved.push_back(slurp(f));
    auto restore = [&] {
        for (size_t i = 0; i < files.size(); ++i) spit(files[i], saved[i]);
    };
    auto pack = [&] {
        auto t = openExclusive(path);
        return t && t->pack() && t->close();
    };
    auto liveRecords = [&] {
        std::vector<int> nrs;
        auto t = openExclusive(path);
        EXPECT_TRUE(t);
        if (!t) return nrs;
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            EXPECT_TRUE(t->goTo(r));
            if (!t->deleted()) nrs.push_back(static_cast<int>(t->fieldGet("NR").asNumber()));
        }
        return nrs;
    };
    const auto cases = kb::test::faultCasesOf([&] {
        EXPECT_TRUE(pack());
        restore();
    });
    ASSERT_GE(kb::test::callsOf(cases, Call::Write), 3);  // more than one chunk moved
    for (const auto& c : cases) {
        if (c.err != EIO) continue;
        SCOPED_TRACE(c.describe());
        restore();
        kb::test::withFailure(c, pack);
        ErrorRecorder errors;
        EXPECT_EQ(liveRecords(), live);
    }
}

}  // namespace
}  // namespace kb::rdd::test
