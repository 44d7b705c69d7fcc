// appendFrom under injected I/O failures: every write, sync and lock call of the copy made to
// fail in turn. The call then answers -1, never a count; the target's own records stay as they
// were, every record it gained is a whole copy of its source record (a half-filled one is left
// deleted), and its tag equals a fresh build.

#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "platform/rdd/IndexSupport.h"
#include "support/FaultCases.h"

namespace kb::dbserver::test {
namespace {

using core::Value;
using os::fault::Call;

const std::string kMemo(700, 'n');  // two memo blocks

struct Copied {
    std::string name;
    double num;
    std::string memo;
    bool deleted;
    bool operator==(const Copied&) const = default;
};

std::vector<Copied> rowsOf(const std::string& path) {
    std::vector<Copied> rows;
    ErrorRecorder errors;  // an index left out of step is reported: the rows are read anyway
    auto t = rdd::DbfTable::open(path, {true, true});
    EXPECT_TRUE(t);
    if (!t) return rows;
    t->setOrder(0);
    for (uint32_t r = 1; r <= t->recCount(); ++r) {
        t->goTo(r);
        rows.push_back({t->fieldGet("NAME").asString(), t->fieldGet("NUM").asNumber(),
                        t->fieldGet("NOTIZ").asString(), t->deleted()});
    }
    return rows;
}

void makeTable(const std::string& path, const std::vector<std::string>& names, bool indexed) {
    ASSERT_TRUE(DbServer::create(
        path, structureOf({row("NAME", "C", 10), row("NUM", "N", 6, 2), row("NOTIZ", "M", 10)})));
    auto t = rdd::DbfTable::open(path, {false, false});
    ASSERT_TRUE(t);
    int n = 0;
    for (const auto& name : names) {
        ASSERT_TRUE(t->append());
        EXPECT_TRUE(t->fieldPut("NAME", Value(name)));
        EXPECT_TRUE(t->fieldPut("NUM", Value(++n)));
        EXPECT_TRUE(t->fieldPut("NOTIZ", Value(n % 2 ? kMemo + name : name)));
    }
    if (indexed) {
        ASSERT_TRUE(t->createOrder(kb::test::spec("NAME", "UPPER(NAME)")));
    }
    ASSERT_TRUE(t->commit());
}

TEST(AppendFromFaults, EveryFailedCallFailsTheCallAndKeepsTheTable) {
    TempDir dir, scratch;
    const std::string source = dir.file("SOURCE.DBF"), target = dir.file("TARGET.DBF");
    makeTable(source, {"Egger", "Mair", "Huber", "Zeller"}, false);
    makeTable(target, {"Alt", "Bestand"}, true);
    const std::vector<std::string> files = {target, rdd::DbfTable::memoPathFor(target),
                                            rdd::DbfTable::indexPathFor(target)};
    std::vector<std::string> saved;
    for (const auto& f : files) saved.push_back(kb::test::slurp(f));
    auto restore = [&] {
        for (size_t i = 0; i < files.size(); ++i) kb::test::spit(files[i], saved[i]);
    };
    auto append = [&] {
        DbServer server(target);
        int64_t n = server.used() ? server.appendFrom(source) : -1;
        server.close();
        return n;
    };
    const auto before = rowsOf(target);
    const auto sourceRows = rowsOf(source);
    const auto cases = kb::test::faultCasesOf([&] { EXPECT_EQ(append(), 4); });
    ASSERT_GE(kb::test::callsOf(cases, Call::Write), 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.describe());
        restore();
        const auto run = kb::test::withFailure(c, append);
        const int64_t n = run.result;
        if (n != -1) {
            EXPECT_TRUE(run.successAllowed(c));
        }
        const auto rows = rowsOf(target);
        ASSERT_GE(rows.size(), before.size());
        ASSERT_LE(rows.size(), before.size() + sourceRows.size());
        if (n != -1) {
            EXPECT_EQ(rows.size(), before.size() + 4);
        }
        for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(rows[i] == before[i]) << i;
        for (size_t i = before.size(); i < rows.size(); ++i) {
            Copied want = sourceRows[i - before.size()];
            EXPECT_TRUE(rows[i] == want || rows[i].deleted) << "record " << i + 1;
        }
        {
            ErrorRecorder errors;  // an index out of step is reported and then rebuilt
            auto t = rdd::DbfTable::open(target, {false, false});
            ASSERT_TRUE(t);
            if (!errors.errors.empty()) {
                ASSERT_TRUE(t->reindex());
            }
        }
        auto t = rdd::DbfTable::open(target, {true, false});
        ASSERT_TRUE(t);
        ASSERT_EQ(t->orderCount(), 1);
        rdd::test::expectTagsEqualFreshBuild(*t, scratch.str());
        t.reset();
        EXPECT_EQ(os::listFolder(dir.str(), "*").size(), 5u);  // the two tables, one index
    }
}

// A skip whose pending change cannot be written answers false, with and without a filter, and
// the server stays on the record that holds the change.
TEST(SkipFaults, AFailedWriteOfThePendingChangeFailsTheSkip) {
    TempDir dir;
    const std::string path = dir.file("ITEMS.DBF");
    makeTable(path, {"Egger", "Mair", "Huber", "Zeller"}, false);
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "with a filter" : "without a filter");
        DbServer server(path);
        ASSERT_TRUE(server.used());
        if (filtered) {
            ASSERT_TRUE(server.setFilter(Value("NUM > 0")));
        }
        ASSERT_TRUE(server.goTop() && server.lockCurrentRecord());
        server.fieldPut(Value("NAME"), Value("Neu"));
        {
            ErrorRecorder errors;
            os::fault::FailNth fail(Call::Write, 1, EIO, os::fault::Mode::FromThenOn);
            EXPECT_FALSE(server.skip(1));
            EXPECT_TRUE(fail.fired());
        }
        EXPECT_EQ(server.recNo(), 1u);
        server.close();
    }
}

}  // namespace
}  // namespace kb::dbserver::test
