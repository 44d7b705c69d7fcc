// Positions of plan rows and of the work-section catalogue: moves down and up, beyond the end,
// over gaps, deletes, new rows, renumbering switched off or without an order, a row locked
// elsewhere, the pushes of sub and main sections, and several processes moving rows at once.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "data/BufferServer.h"
#include "data/PlanRowPositions.h"
#include "support/ChildProcesses.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;
using kb::test::Children;

// A plan-row table class as the application's are.
class PlanRows : public BufferServer {
  public:
    // The base is initialised before path_, so Value(path) still reads the whole string before the
    // member takes it over by move.
    explicit PlanRows(std::string path) : BufferServer(Value(path)), path_(std::move(path)) {}
    using BufferServer::commit;
    // An override hides the base's other commit overloads, so the using declaration above keeps
    // commit() without an argument callable; the tests use both forms. planRowCommit gets this
    // server, the renumbering switch and a factory for further servers on the same file.
    bool commit(const Value& lRenumber) override {
        return planRowCommit(*this, lRenumber, factory());
    }
    bool deleteRecord() override { return planRowDelete(*this, factory()); }

  private:
    // The lambda holds its own copy of the path and so does not depend on this object staying
    // alive. The cast fixes the lambda's return type to the base pointer, while the server made is
    // still a PlanRows.
    ServerFactory factory() const {
        return [p = path_] {
            return std::static_pointer_cast<BufferServer>(std::make_shared<PlanRows>(p));
        };
    }
    std::string path_;
};

// The catalogue's table class.
class Catalogue : public BufferServer {
  public:
    explicit Catalogue(std::string path) : BufferServer(Value(path)), path_(std::move(path)) {}
    using BufferServer::commit;
    // The argument is ignored, so a caller cannot switch the pushing off here as it can for plan
    // rows. Deleting is not overridden either: a deleted catalogue row goes through the base class
    // alone.
    bool commit(const Value&) override {
        return arbAbCommit(*this, [p = path_] {
            return std::static_pointer_cast<BufferServer>(std::make_shared<Catalogue>(p));
        });
    }

  private:
    std::string path_;
};

// The tests put rows into the plans directly below and above this number too, so that a
// renumbering walk running over either end of the plan shows up as a changed neighbour.
constexpr int64_t kPlan = 2000;

// Each test gets a folder of its own with both tables and a recorder for debug lines and message
// boxes. Helpers identify rows by record number, because positions are what the tests change.
class Positions : public ::testing::Test {
  protected:
    std::string rowsFile() const { return folder.file("POSARB.DBF"); }
    int64_t stored(const std::string& table, uint32_t record, const char* field) {
        return static_cast<int64_t>(storedValue(folder, table, record, field).asNumber());
    }
    // The rows of a plan, added in the order given; answers their record numbers.
    std::vector<uint32_t> addPlan(int64_t plan, const std::vector<int64_t>& positions) {
        std::vector<uint32_t> records;
        for (int64_t p : positions)
            records.push_back(
                addRow(folder, "POSARB", {{"BAUSTNR", Value(plan)}, {"POSNR", Value(p)}}));
        return records;
    }
    // The answer follows the order of the record numbers passed in, not the order of positions:
    // after a move the moved row's new number stands in its old place in the list.
    std::vector<int64_t> positionsOf(const std::vector<uint32_t>& records,
                                     const char* table = "POSARB") {
        std::vector<int64_t> out;
        for (uint32_t r : records) out.push_back(stored(table, r, "POSNR"));
        return out;
    }
    // Locks a row the way callers do, puts a new position and commits.
    bool move(PlanRows& rows, uint32_t record, int64_t to, const Value& lRenumber = Value()) {
        // The lock comes before the new value and is released only after the commit. It is asked
        // for once, so this helper suits tests in which nobody else holds the row; moveFromChild
        // waits instead. An empty lRenumber leaves renumbering on, Value(false) turns it off.
        EXPECT_TRUE(rows.goTo(record));
        EXPECT_TRUE(rows.lockCurrentRecord());
        rows.fieldPut(Value("POSNR"), Value(to));
        const bool ok = rows.commit(lRenumber);
        rows.unlock();
        return ok;
    }
    bool deleted(uint32_t record) {
        dbserver::DbServer server(rowsFile(), true, true);
        server.goTo(record);
        const bool d = server.deleted();
        server.close();
        return d;
    }

    DataFolder folder{{"POSARB", "ARBAB"}};
    kb::test::ScopedRecordingServices rec;
};

// A move down pulls up the rows passed over and stops at the new position: with 1, 2, 4, 5 and the
// first row put to 3, 2 and 4 become 1 and 2 while 5 stays. A move up numbers on to the end of the
// plan and closes gaps: with 1, 2, 4, 7 and the third row put to 1, the others become 2, 3 and 4.
TEST_F(Positions, PlanRowsStayInSequence) {
    enum class Op { Move, Delete, Append, MoveNoRenumber, MoveNoOrder, DeleteNoOrder };
    struct Case {
        const char* name;
        std::vector<int64_t> positions;
        Op op;
        size_t row;                   // index into positions
        int64_t to;                   // new position (Move*, Append)
        std::vector<int64_t> expect;  // -1: the deleted row; an appended row comes last
        bool result;
    };
    // The moved row keeps the number it was given, even 10 in a plan of three. A new row pushes
    // nobody, so position 2 then occurs twice. Without a controlling order the row itself is still
    // written or deleted, but the others stay put and the call answers false; with renumbering
    // switched off it answers true.
    const Case cases[] = {
        {"down", {1, 2, 3, 4, 5}, Op::Move, 1, 4, {1, 4, 2, 3, 5}, true},
        {"up", {1, 2, 3, 4, 5}, Op::Move, 4, 2, {1, 3, 4, 5, 2}, true},
        {"beyond the end", {1, 2, 3}, Op::Move, 0, 10, {10, 1, 2}, true},
        {"up over gaps", {1, 2, 4, 7}, Op::Move, 2, 1, {2, 3, 1, 4}, true},
        {"down stops at the new position", {1, 2, 4, 5}, Op::Move, 0, 3, {3, 1, 2, 5}, true},
        {"by position, not record order", {2, 1, 3}, Op::Move, 2, 1, {3, 2, 1}, true},
        {"delete", {1, 2, 3, 4, 5}, Op::Delete, 1, 0, {1, -1, 2, 3, 4}, true},
        {"delete over gaps", {1, 2, 5, 9}, Op::Delete, 1, 0, {1, -1, 2, 3}, true},
        {"delete the last row", {1, 2, 3}, Op::Delete, 2, 0, {1, 2, -1}, true},
        {"new row", {1, 2, 3}, Op::Append, 0, 2, {1, 2, 3, 2}, true},
        {"renumbering off", {1, 2, 3}, Op::MoveNoRenumber, 0, 3, {3, 2, 3}, true},
        {"no controlling order", {1, 2, 3}, Op::MoveNoOrder, 0, 3, {3, 2, 3}, false},
        {"delete without order", {1, 2, 3}, Op::DeleteNoOrder, 0, 0, {-1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps rows of the same plan number from earlier cases out of the
        // walk.
        DataFolder fresh{{"POSARB"}};
        auto add = [&fresh](int64_t plan, const std::vector<int64_t>& positions) {
            std::vector<uint32_t> records;
            for (int64_t p : positions)
                records.push_back(
                    addRow(fresh, "POSARB", {{"BAUSTNR", Value(plan)}, {"POSNR", Value(p)}}));
            return records;
        };
        // Neighbouring plans stay as they are.
        const auto before = add(kPlan - 1, {1, 2, 3, 4});
        // Not const, because the append case adds its new record at the end, where the expected
        // list has it.
        auto records = add(kPlan, c.positions);
        const auto after = add(kPlan + 1, {1, 2, 3, 4});

        PlanRows rows(fresh.file("POSARB.DBF"));
        const bool withOrder = c.op != Op::MoveNoOrder && c.op != Op::DeleteNoOrder;
        // The rows open on their default order; the cases without one take it away.
        ASSERT_TRUE(rows.setOrder(withOrder ? Value("BaustNr") : Value(0)));
        bool ok = false;
        if (c.op == Op::Append) {
            EXPECT_TRUE(rows.append());
            rows.fieldPut(Value("BAUSTNR"), Value(kPlan));
            rows.fieldPut(Value("POSNR"), Value(c.to));
            ok = rows.commit();
            // The record number is read while the server still stands on the new row, before the
            // unlock and the close.
            records.push_back(rows.recNo());
            rows.unlock();
        } else if (c.op == Op::Delete || c.op == Op::DeleteNoOrder) {
            ASSERT_TRUE(rows.goTo(records[c.row]));
            ASSERT_TRUE(rows.lockCurrentRecord());
            ok = rows.deleteRecord();
            rows.unlock();
        } else {
            // Only the switched-off case passes false; the case without an order leaves
            // renumbering on and so shows that the missing order alone makes the commit fail.
            ok = move(rows, records[c.row], c.to,
                      c.op == Op::MoveNoRenumber ? Value(false) : Value());
        }
        rows.close();
        EXPECT_EQ(ok, c.result);

        std::vector<int64_t> got;
        for (uint32_t r : records) {
            // The result is read back through a new server after rows is closed, so it shows what
            // is in the table file and not what the first server may hold in its buffer.
            dbserver::DbServer check(fresh.file("POSARB.DBF"), true, true);
            check.goTo(r);
            got.push_back(check.deleted()
                              ? -1
                              : static_cast<int64_t>(check.fieldGet(Value("POSNR")).asNumber()));
            check.close();
        }
        EXPECT_EQ(got, c.expect);
        for (const auto& neighbour : {before, after})
            for (size_t k = 0; k < neighbour.size(); ++k)
                EXPECT_EQ(storedValue(fresh, "POSARB", neighbour[k], "POSNR").asNumber(),
                          static_cast<double>(k + 1));
    }
}

// The walk counts the locked row although it cannot write it: moving 2 to 5 turns 3 into 2, passes
// over the row at 4, whose turn was 3, and turns 5 into 4. The commit still succeeds.
TEST_F(Positions, ARowLockedElsewhereKeepsItsPosition) {
    const auto records = addPlan(kPlan, {1, 2, 3, 4, 5});
    PlanRows other(rowsFile());
    ASSERT_TRUE(other.goTo(records[3]));
    ASSERT_TRUE(other.lockCurrentRecord());

    PlanRows rows(rowsFile());
    ASSERT_TRUE(rows.setOrder(Value("BaustNr")));
    EXPECT_TRUE(move(rows, records[1], 5));
    rows.close();
    other.close();
    // The rows at 3 and 5 moved up; the locked one stays at 4 beside the moved row's 4.
    EXPECT_EQ(positionsOf(records), (std::vector<int64_t>{1, 5, 2, 4, 4}));
    // The skipped row is reported in one debug line naming its record, and the user sees no
    // message box.
    ASSERT_EQ(rec->debugLines.size(), 1u);
    EXPECT_NE(rec->debugLines[0].find("record " + std::to_string(records[3])), std::string::npos);
    EXPECT_TRUE(rec->boxes.empty());
}

// The appended row is deleted before any commit, so its position 2 never counted in the plan.
// Closing up behind it as for a stored row would wrongly pull 3 and 4 forward.
TEST_F(Positions, DroppingANewRowMovesNobody) {
    const auto records = addPlan(kPlan, {1, 2, 3, 4});
    PlanRows rows(rowsFile());
    ASSERT_TRUE(rows.setOrder(Value("BaustNr")));
    EXPECT_TRUE(rows.append());
    rows.fieldPut(Value("BAUSTNR"), Value(kPlan));
    rows.fieldPut(Value("POSNR"), Value(2));
    EXPECT_TRUE(rows.deleteRecord());
    rows.close();
    EXPECT_EQ(positionsOf(records), (std::vector<int64_t>{1, 2, 3, 4}));
}

// Multiples of 100 are main sections and are pushed by 100, the others are subsections and are
// pushed by 1. A push stays within the category and the kind, and ends at the first free position:
// a row moved from 203 to 201 sends 201 to 202 and 202 to 203, which it has just left, so 205
// stays.
TEST_F(Positions, CataloguePushesRowsOfTheSameKind) {
    using Rows = std::vector<std::pair<const char*, int64_t>>;  // category and position
    struct Case {
        const char* name;
        Rows rows;
        int row;  // index of the row to move; -1: a new row in category "A"
        int64_t to;
        std::vector<int64_t> expect;  // a new row comes last
    };
    // A push only makes room and never closes the gap a moved row leaves: 201 put to the free 203
    // leaves 202 and 205 alone. With 201, 201, 202 and a new 201, the old rows become 202, 203 and
    // 204.
    const Case cases[] = {
        {"subsection push runs on to the first free position",
         {{"A", 201}, {"A", 202}, {"A", 203}, {"A", 205}, {"B", 201}, {"B", 202}},
         2,
         201,
         {202, 203, 201, 205, 201, 202}},
        {"new main section",
         {{"A", 100},
          {"A", 101},
          {"A", 200},
          {"A", 201},
          {"A", 202},
          {"A", 300},
          {"A", 301},
          {"B", 200}},
         -1,
         200,
         {100, 101, 300, 201, 202, 400, 301, 200, 200}},
        {"main section moved on",
         {{"A", 100}, {"A", 101}, {"A", 200}, {"A", 201}, {"A", 300}},
         0,
         200,
         {200, 101, 300, 201, 400}},
        {"free position", {{"A", 201}, {"A", 202}, {"A", 205}}, 0, 203, {203, 202, 205}},
        {"subsection push stops before the main section",
         {{"A", 201}, {"A", 202}, {"A", 300}, {"A", 301}},
         -1,
         201,
         {202, 203, 300, 301, 201}},
        {"main-section push passes over subsections",
         {{"A", 100}, {"A", 200}, {"A", 201}, {"A", 300}},
         -1,
         100,
         {200, 300, 201, 400, 100}},
        {"equal positions are pushed one after the other",
         {{"A", 201}, {"A", 201}, {"A", 202}, {"A", 210}},
         -1,
         201,
         {202, 203, 204, 210, 201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder fresh{{"ARBAB"}};
        std::vector<uint32_t> records;
        for (const auto& [category, pos] : c.rows)
            records.push_back(
                addRow(fresh, "ARBAB", {{"FIRMKAT", Value(category)}, {"POSNR", Value(pos)}}));

        Catalogue catalogue(fresh.file("ARBAB.DBF"));
        // A row that exists must be locked before its position is put; a new one needs its
        // category as well, since only rows of the same category are pushed.
        if (c.row < 0) {
            EXPECT_TRUE(catalogue.append());
            catalogue.fieldPut(Value("FIRMKAT"), Value("A"));
        } else {
            ASSERT_TRUE(catalogue.goTo(records[c.row]));
            ASSERT_TRUE(catalogue.lockCurrentRecord());
        }
        catalogue.fieldPut(Value("POSNR"), Value(c.to));
        EXPECT_TRUE(catalogue.commit());
        if (c.row < 0) records.push_back(catalogue.recNo());
        catalogue.unlock();
        catalogue.close();

        std::vector<int64_t> got;
        for (uint32_t r : records)
            got.push_back(static_cast<int64_t>(storedValue(fresh, "ARBAB", r, "POSNR").asNumber()));
        EXPECT_EQ(got, c.expect);
    }
}

// Two rows share 201 and only the text of the first is changed. A commit that pushed without
// comparing old and new position would send the second row to 202.
TEST_F(Positions, CatalogueRowWithItsPositionUnchangedPushesNothing) {
    const uint32_t first =
        addRow(folder, "ARBAB", {{"FIRMKAT", Value("A")}, {"POSNR", Value(201)}});
    const uint32_t second =
        addRow(folder, "ARBAB", {{"FIRMKAT", Value("A")}, {"POSNR", Value(201)}});
    Catalogue catalogue(folder.file("ARBAB.DBF"));
    ASSERT_TRUE(catalogue.goTo(first));
    ASSERT_TRUE(catalogue.lockCurrentRecord());
    catalogue.fieldPut(Value("ARBABD"), Value("Maurerarbeiten"));
    EXPECT_TRUE(catalogue.commit());
    catalogue.unlock();
    catalogue.close();
    EXPECT_EQ(stored("ARBAB", first, "POSNR"), 201);
    EXPECT_EQ(stored("ARBAB", second, "POSNR"), 201);
}

// A caller's move as the plan pages do it: the row's lock asked for until it is free (another
// process may hold it for a moment while it renumbers).
bool moveFromChild(PlanRows& rows, uint32_t record, int64_t to) {
    // Failures come back as false, which a child turns into its exit code. The wait gives up after
    // about two seconds of one-millisecond sleeps, so a lock that is never released ends the test
    // instead of hanging it.
    if (!rows.goTo(record)) return false;
    for (int tries = 0; !rows.lockCurrentRecord(); ++tries) {
        if (tries > 2000) return false;
        ::usleep(1000);
    }
    rows.fieldPut(Value("POSNR"), Value(to));
    const bool ok = rows.commit();
    rows.unlock();
    return ok;
}

// Walks the whole table in the BaustNr order and keeps the rows of one plan. The pairs come in the
// order's own sequence, so callers can check both the numbering and which record stands where.
std::vector<std::pair<int64_t, uint32_t>> planInOrder(const std::string& file, int64_t plan) {
    std::vector<std::pair<int64_t, uint32_t>> out;  // position, record
    dbserver::DbServer server(file, true, true);
    server.setOrder(Value("BaustNr"));
    for (server.goTop(); !server.eof(); server.skip(1))
        if (static_cast<int64_t>(server.fieldGet(Value("BAUSTNR")).asNumber()) == plan)
            out.emplace_back(static_cast<int64_t>(server.fieldGet(Value("POSNR")).asNumber()),
                             server.recNo());
    server.close();
    return out;
}

// Each process works on a plan of its own (moves, deletes, rows added at the end) while the
// others do the same: every plan ends exactly as the same steps give on their own.
TEST_F(Positions, ProcessesRenumberingDifferentPlansAtOnce) {
    constexpr int kChildren = 5;
    constexpr int kSteps = 30;
    std::map<int64_t, std::vector<uint32_t>> initial;
    for (int i = 0; i < kChildren; ++i)
        initial[3000 + i] = addPlan(3000 + i, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

    Children children;
    for (int i = 0; i < kChildren; ++i) {
        const int64_t plan = 3000 + i;
        // Each child gets its own copy of the starting order as a model: order[k] is the record
        // expected at position k + 1. Seeding with the plan number makes its steps repeatable.
        // Each return code from 10 to 16 names the check that failed.
        children.start([this, plan, order = initial[plan]]() mutable {
            std::mt19937 random(static_cast<unsigned>(plan));
            PlanRows rows(rowsFile());
            if (!rows.setOrder(Value("BaustNr"))) return 10;
            for (int step = 0; step < kSteps; ++step) {
                const int kind = static_cast<int>(random() % 10);
                const size_t size = order.size();
                // Plans of three rows or fewer are not shortened further; the step then falls
                // through to a move, so size never reaches zero as a divisor below.
                if (kind == 0 && size > 3) {
                    const size_t at = random() % size;
                    if (!rows.goTo(order[at]) || !rows.lockCurrentRecord() || !rows.deleteRecord())
                        return 11;
                    rows.unlock();
                    order.erase(order.begin() + static_cast<long>(at));
                } else if (kind == 1) {
                    EXPECT_TRUE(rows.append());
                    rows.fieldPut(Value("BAUSTNR"), Value(plan));
                    rows.fieldPut(Value("POSNR"), Value(static_cast<int64_t>(size + 1)));
                    if (!rows.commit()) return 12;
                    order.push_back(rows.recNo());
                    rows.unlock();
                } else {
                    const size_t from = random() % size;
                    const size_t to = random() % size;
                    if (!moveFromChild(rows, order[from], static_cast<int64_t>(to + 1))) return 13;
                    const uint32_t moved = order[from];
                    // Erasing first and inserting at the target index gives the same result as the
                    // renumbering: for a, b, c, d with from 0 and to 2, erasing leaves b, c, d and
                    // inserting gives b, c, a, d, with a at position 3.
                    order.erase(order.begin() + static_cast<long>(from));
                    order.insert(order.begin() + static_cast<long>(to), moved);
                }
            }
            rows.close();
            // The plan as the model has it, position by position.
            const auto stored = planInOrder(rowsFile(), plan);
            if (stored.size() != order.size()) return 14;
            for (size_t k = 0; k < order.size(); ++k)
                if (stored[k].first != static_cast<int64_t>(k + 1) || stored[k].second != order[k])
                    return 15;
            // A row skipped because of a lock would leave a debug line. Processes on different
            // plans must not get in each other's way, so there may be none; the check is made in
            // the child, where the lines are recorded.
            return rec->debugLines.empty() ? 0 : 16;
        });
    }
    EXPECT_EQ(children.run(), std::vector<int>(kChildren, 0));
    // Checked again once all children have ended, since another process could have disturbed a
    // plan after its own child had looked. The models stay in the children, so only the numbering
    // is compared here.
    for (int i = 0; i < kChildren; ++i) {
        const auto stored = planInOrder(rowsFile(), 3000 + i);
        for (size_t k = 0; k < stored.size(); ++k)
            EXPECT_EQ(stored[k].first, static_cast<int64_t>(k + 1)) << 3000 + i;
    }
}

// Several processes move rows of one plan at once. The renumbering of a plan is not atomic, so
// a walk may work from positions that another process is rewriting; what holds is that every
// commit succeeds, no row is lost or leaves its plan, and the next renumbering of the plan puts
// it back into sequence.
TEST_F(Positions, ProcessesMovingRowsOfOnePlanAtOnce) {
    constexpr int kChildren = 4;
    constexpr int kSteps = 25;
    const auto records = addPlan(kPlan, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const auto neighbour = addPlan(kPlan + 1, {1, 2, 3});

    Children children;
    for (int i = 0; i < kChildren; ++i) {
        // The children share one list of records and only read it. Different seeds give them
        // different moves, and debug lines are not checked, because here a walk may well meet a
        // row locked by another process.
        children.start([this, i, &records] {
            std::mt19937 random(static_cast<unsigned>(17 + i));
            PlanRows rows(rowsFile());
            if (!rows.setOrder(Value("BaustNr"))) return 10;
            for (int step = 0; step < kSteps; ++step)
                if (!moveFromChild(rows, records[random() % records.size()],
                                   static_cast<int64_t>(1 + random() % records.size())))
                    return 13;
            rows.close();
            return 0;
        });
    }
    EXPECT_EQ(children.run(), std::vector<int>(kChildren, 0));

    auto plan = planInOrder(rowsFile(), kPlan);
    ASSERT_EQ(plan.size(), records.size());
    std::vector<uint32_t> seen;
    for (const auto& [pos, record] : plan) seen.push_back(record);
    // The rows come in position order, while addPlan answered ascending record numbers; sorting
    // makes the two lists comparable and shows lost, doubled or foreign rows.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, records);
    EXPECT_EQ(positionsOf(neighbour), (std::vector<int64_t>{1, 2, 3}));

    // The next renumbering: the last row of the plan moved to the top renumbers every other one.
    PlanRows rows(rowsFile());
    ASSERT_TRUE(rows.setOrder(Value("BaustNr")));
    // If the last row already stood at 1, putting 1 would be no move and nothing would be
    // renumbered.
    ASSERT_NE(plan.back().first, 1);
    // A move up is chosen because it numbers to the end of the plan, closing gaps and parting
    // equal positions; a move down would stop at its target. The children have ended, so the lock
    // needs no waiting.
    EXPECT_TRUE(move(rows, plan.back().second, 1));
    rows.close();
    plan = planInOrder(rowsFile(), kPlan);
    for (size_t k = 0; k < plan.size(); ++k) EXPECT_EQ(plan[k].first, static_cast<int64_t>(k + 1));
}

}  // namespace
}  // namespace kb::data::test
