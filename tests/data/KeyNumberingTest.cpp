// Key numbering through the counter table: first values, firm and plan numbers, the numbered
// commit that skips numbers in use, persons numbered at open, the plan counter check, a counter
// lock held elsewhere, and several processes drawing numbers from one counter table at once.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "data/BufferServer.h"
#include "data/KeyNumbering.h"
#include "platform/core/Services.h"
#include "support/ChildProcesses.h"
#include "support/ErrorRecorder.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

using core::Value;
using kb::test::Children;

// Shared by the machine tests: numbers are drawn from MASCHGERNR in the counter table NUMMERN and
// stored in the field of the same name in MASCHGER.
constexpr CounterSpec kMachines{"MASCHGERNR", "MASCHGERNR", "MaschGerNR"};

// A numbered table class as the application's are: the number first, then the buffer's commit.
class Numbered : public BufferServer {
  public:
    Numbered(const std::string& path, const CounterSpec& spec)
        : BufferServer(Value(path)), spec_(spec) {}
    using BufferServer::commit;
    // Overriding one commit would hide the base's other overloads, so the using line keeps
    // commit() without arguments callable; that call still ends up here and gets its number.
    bool commit(const Value& arg) override {
        // The order matters: when no number can be had, the && stops before the buffer is written,
        // so no row with key 0 reaches the table.
        return assignNumber(*this, spec_) && BufferServer::commit(arg);
    }

  private:
    CounterSpec spec_;
};

// Reads up to the end or the first piece that is no number. A file that is not there gives an
// empty list, which the size checks of the callers catch.
std::vector<int64_t> readNumbers(const std::string& path) {
    std::ifstream in(path);
    std::vector<int64_t> out;
    for (int64_t n; in >> n;) out.push_back(n);
    return out;
}

// Opens each test on empty tables and reads results back from the stored files, not from the
// servers under test, so a value left in a buffer cannot pass for a written one.
class KeyNumbering : public ::testing::Test {
  protected:
    // The timeout is a global setting that one test shortens to 150 ms. Resetting it in the
    // destructor also covers a test that an ASSERT ends early.
    ~KeyNumbering() override { setCounterLockTimeout(std::chrono::milliseconds(10000)); }

    // Reads record 1, the one counter record the numbering works with. A double holds ten-digit
    // counters exactly, so the cast loses nothing.
    int64_t counter(const char* field) {
        return static_cast<int64_t>(storedValue(folder, "NUMMERN", 1, field).asNumber());
    }
    uint32_t records(const std::string& table) { return recordCount(folder, table); }
    // Appends a row and does not change an existing one. It has to be called on an empty counter
    // table, or counter() goes on reading the older record 1.
    void setCounters(const Fields& values) { addRow(folder, "NUMMERN", values); }
    // A new machine committed through the numbered class; answers its stored number (-1 when
    // the commit failed).
    int64_t newMachine(int64_t presetKey = 0) {
        // A server of its own for each call, as a separate window or process would have.
        Numbered machines(folder.file("MASCHGER.DBF"), kMachines);
        EXPECT_TRUE(machines.used());
        EXPECT_TRUE(machines.append());
        machines.fieldPut(Value("BESCHRD"), Value("Kran"));
        // A preset of 0 means that the key is left for the commit to assign.
        if (presetKey) machines.fieldPut(Value("MASCHGERNR"), Value(presetKey));
        const bool ok = machines.commit();
        // Noted while the server is open; after close the record is found again in the stored
        // table by this number.
        const uint32_t record = machines.recNo();
        machines.unlock();
        machines.close();
        return ok ? static_cast<int64_t>(
                        storedValue(folder, "MASCHGER", record, "MASCHGERNR").asNumber())
                  : -1;
    }
    // In record order, not key order, so that a position in the list tells which person got which
    // number.
    std::vector<int64_t> personNumbers() {
        std::vector<int64_t> out;
        for (uint32_t r = 1; r <= records("PERSONEN"); ++r)
            out.push_back(
                static_cast<int64_t>(storedValue(folder, "PERSONEN", r, "PERSONENNR").asNumber()));
        return out;
    }

    // The numbering functions take no folder and work in the DataFolder set up last. A test that
    // makes a fresh one per case therefore redirects them to it.
    DataFolder folder{{"NUMMERN", "MASCHGER", "PERSONEN", "POS"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(KeyNumbering, FirmAndPlanNumbersStartFromTheFirstValues) {
    // cTyp picks the plan counter: with "E" numbers come from BAUSTNR, with "S" from SBAUSTNR.
    appstate::appState().cTyp = "E";
    // A plan number does not create the counter record. It answers 0, which callers have to read
    // as no number.
    EXPECT_EQ(getBaustNr(), 0) << "no counter record yet";
    EXPECT_EQ(records("NUMMERN"), 0u);

    // The firm number does create the record. It starts BAUSTNR at 999, which is why the first
    // plan below gets 1000, while SBAUSTNR starts at 0 and gives 1.
    EXPECT_EQ(getFirmenNr(), 1);
    EXPECT_EQ(records("NUMMERN"), 1u);
    EXPECT_EQ(counter("FIRMENNR"), 1);
    EXPECT_EQ(counter("BAUSTNR"), 999);
    EXPECT_EQ(counter("SBAUSTNR"), 0);
    EXPECT_EQ(getFirmenNr(true), 2);

    // A look at the next number leaves the counter alone.
    EXPECT_EQ(getFirmenNr(false), 3);
    EXPECT_EQ(getFirmenNr(false), 3);
    EXPECT_EQ(counter("FIRMENNR"), 2);

    EXPECT_EQ(getBaustNr(), 1000);
    EXPECT_EQ(counter("BAUSTNR"), 1000);
    appstate::appState().cTyp = "S";
    EXPECT_EQ(getBaustNr(), 1);
    EXPECT_EQ(getBaustNr(false), 2);
    EXPECT_EQ(counter("SBAUSTNR"), 1);
    EXPECT_EQ(counter("BAUSTNR"), 1000);
    EXPECT_EQ(records("NUMMERN"), 1u);
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(KeyNumbering, ALookAtTheFirstFirmNumberDoesNotHandItOut) {
    EXPECT_EQ(getFirmenNr(false), 1);
    // The look created the record but stored 0, not 1, so the real draw that follows still gets 1.
    EXPECT_EQ(counter("FIRMENNR"), 0);
    EXPECT_EQ(counter("BAUSTNR"), 999);
    EXPECT_EQ(getFirmenNr(), 1);
}

// Each case runs on fresh tables and checks the key twice, in the buffer after the commit and in
// the stored row, and then where the counter stopped.
TEST_F(KeyNumbering, NumberedCommit) {
    struct Case {
        const char* name;
        bool counterRecord;
        int64_t counterValue;
        // Written straight to the table, so the counter knows nothing of them and has to run into
        // them.
        std::vector<int64_t> existing;  // machines already in the table (not through the counter)
        int64_t presetKey;
        int64_t expectKey;
        int64_t expectCounter;
    };
    // In the second case the counter stands at 10; 11 and 12 are in use, so the commit takes 13
    // and stores 13. The 14 matters only to a later draw. A key already set, 50, is kept and
    // leaves the counter at 10.
    const Case cases[] = {
        {"next number", true, 10, {}, 0, 11, 11},
        {"numbers in use are skipped", true, 10, {11, 12, 14}, 0, 13, 13},
        {"key set by its window", true, 10, {}, 50, 50, 10},
        {"empty counter table", false, 0, {}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder fresh{{"NUMMERN", "MASCHGER"}};
        if (c.counterRecord)
            addRow(fresh, "NUMMERN",
                   {{"MASCHGERNR", Value(c.counterValue)}, {"BAUSTNR", Value(999)}});
        // Rows with these keys must exist before the commit, since it looks in the machine table
        // for numbers in use.
        for (int64_t n : c.existing) addRow(fresh, "MASCHGER", {{"MASCHGERNR", Value(n)}});

        Numbered machines(fresh.file("MASCHGER.DBF"), kMachines);
        EXPECT_TRUE(machines.append());
        machines.fieldPut(Value("BESCHRD"), Value("Bagger"));
        if (c.presetKey) machines.fieldPut(Value("MASCHGERNR"), Value(c.presetKey));
        ASSERT_TRUE(machines.commit());
        EXPECT_EQ(machines.fieldGet(Value("MASCHGERNR")).asNumber(), c.expectKey);
        const uint32_t record = machines.recNo();
        machines.unlock();
        machines.close();

        EXPECT_EQ(storedValue(fresh, "MASCHGER", record, "MASCHGERNR").asNumber(), c.expectKey);
        EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "MASCHGERNR").asNumber(), c.expectCounter);
        // A counter record made by the commit has every counter at 0.
        EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "BAUSTNR").asNumber(),
                  c.counterRecord ? 999 : 0);
    }
    EXPECT_TRUE(rec->boxes.empty());
}

// A counter at the largest number its field holds hands out nothing: the number after it could
// not be kept, so giving it would give it again next time.
TEST_F(KeyNumbering, ACounterAtItsLargestNumberHandsOutNone) {
    // Ten nines fill the ten digits of the counter fields, so adding 1 would need an eleventh.
    const Value largest(9999999999.0);
    setCounters({{"FIRMENNR", largest},
                 {"BAUSTNR", largest},
                 {"SBAUSTNR", largest},
                 {"MASCHGERNR", largest}});
    // Has to be in place before the first draw, since the full counter raises an error as well as
    // answering 0.
    kb::test::ErrorRecorder errors;
    EXPECT_EQ(getFirmenNr(), 0);
    EXPECT_EQ(getBaustNr(), 0);
    appstate::appState().cTyp = "S";
    EXPECT_EQ(getBaustNr(), 0);
    // The numbered commit fails as a whole: -1 means that no machine was committed.
    EXPECT_EQ(newMachine(), -1);
    for (const char* field : {"FIRMENNR", "BAUSTNR", "SBAUSTNR", "MASCHGERNR"})
        EXPECT_EQ(counter(field), 9999999999) << field;
    // Checked first, because the loop over the errors would also pass on an empty list.
    ASSERT_FALSE(errors.errors.empty());
    for (const core::Error& e : errors.errors) EXPECT_EQ(e.genCode, core::kGenDataWidth);
}

// Numbers are for appended rows. This one was stored with key 0 before, so the commit saves its
// text, leaves the key at 0 and draws nothing from the counter.
TEST_F(KeyNumbering, AnExistingRowWithoutNumberIsCommittedAsItIs) {
    setCounters({{"MASCHGERNR", Value(4)}});
    const uint32_t record = addRow(folder, "MASCHGER", {{"BESCHRD", Value("alt")}});
    Numbered machines(folder.file("MASCHGER.DBF"), kMachines);
    ASSERT_TRUE(machines.goTo(record));
    // An existing row has to be locked before its fields are changed and committed.
    ASSERT_TRUE(machines.lockCurrentRecord());
    machines.fieldPut(Value("BESCHRD"), Value("neu"));
    EXPECT_TRUE(machines.commit());
    machines.unlock();
    machines.close();
    EXPECT_EQ(storedValue(folder, "MASCHGER", record, "MASCHGERNR").asNumber(), 0);
    EXPECT_EQ(rTrim(storedValue(folder, "MASCHGER", record, "BESCHRD").asString()), "neu");
    EXPECT_EQ(counter("MASCHGERNR"), 4);
}

// Numbering starts above the larger of counter and highest key. With counter 5 and highest key 7
// the three persons without a number get 8, 9 and 10; with counter 20 they get 21, 22 and 23.
// Persons 7 and 3 keep theirs, and the counter ends at the last number given.
TEST_F(KeyNumbering, PersonsWithoutNumberAreNumberedAboveCounterAndHighestNumber) {
    struct Case {
        const char* name;
        bool counterRecord;
        int64_t counterValue;
        bool lockSecond;  // another server holds the second person without a number
        std::vector<int64_t> expect;
        int64_t expectCounter;
    };
    // Persons in record order: 0, 0, 7, 3, 0.
    const Case cases[] = {
        {"highest number above the counter", true, 5, false, {8, 9, 7, 3, 10}, 10},
        {"counter above the highest number", true, 20, false, {21, 22, 7, 3, 23}, 23},
        {"a locked person keeps 0", true, 5, true, {8, 0, 7, 3, 10}, 10},
        {"empty counter table", false, 0, false, {8, 9, 7, 3, 10}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder fresh{{"NUMMERN", "PERSONEN"}};
        if (c.counterRecord) addRow(fresh, "NUMMERN", {{"PERSONENNR", Value(c.counterValue)}});
        for (int64_t n : {0, 0, 7, 3, 0})
            addRow(fresh, "PERSONEN", {{"PERSONENNR", Value(n)}, {"PNAME", Value("P")}});

        // Opened shared, so that the BufferServer below can open the same table while this server
        // holds a lock on one record.
        dbserver::DbServer blocker(fresh.file("PERSONEN.DBF"), true, false);
        if (c.lockSecond) {
            ASSERT_TRUE(blocker.rLock(2));
        }
        BufferServer persons(Value(fresh.file("PERSONEN.DBF")));
        // The order by number is chosen before the call; the caller of setPersonenNr hands over a
        // server that already stands on it.
        ASSERT_TRUE(persons.setOrder(Value("PERSONENNR")));
        EXPECT_TRUE(setPersonenNr(persons));
        // The locks taken on the numbered persons are released again by the time the call returns.
        EXPECT_TRUE(persons.rLockList().asArray()->empty());
        persons.close();
        blocker.close();

        std::vector<int64_t> got;
        for (uint32_t r = 1; r <= 5; ++r)
            got.push_back(
                static_cast<int64_t>(storedValue(fresh, "PERSONEN", r, "PERSONENNR").asNumber()));
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "PERSONENNR").asNumber(), c.expectCounter);
    }
    EXPECT_TRUE(rec->boxes.empty());
}

// The plan counter check of the start: the counter record made when there is none, BAUSTNR at
// least 999 and never below the highest plan, the other counters kept.
TEST_F(KeyNumbering, ThePlanCounterCheckRaisesTheCounterToTheHighestPlan) {
    // The expected value is the largest of 999, the old counter and the highest plan: counter 999
    // with plans 1100 and 1200 gives 1200, while 1500 with plan 1200 stays 1500.
    struct Case {
        const char* name;
        bool counterRecord;
        int64_t counter;
        std::vector<int64_t> plans;
        int64_t expect;
    };
    const Case cases[] = {
        {"no counter record", false, 0, {}, 999},
        {"no counter record, plans above 999", false, 0, {1200, 1100}, 1200},
        {"counter below 999", true, 500, {}, 999},
        {"highest plan above the counter", true, 999, {1100, 1200}, 1200},
        {"counter above the highest plan", true, 1500, {1200}, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder fresh{{"NUMMERN", "POS"}};
        // FIRMENNR 6 is there to show that the check leaves the other counters alone; in a record
        // newly made by the check it is 0.
        if (c.counterRecord)
            addRow(fresh, "NUMMERN", {{"BAUSTNR", Value(c.counter)}, {"FIRMENNR", Value(6)}});
        for (int64_t n : c.plans) addRow(fresh, "POS", {{"BAUSTNR", Value(n)}});
        EXPECT_TRUE(checkNummernTabelle());
        EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "BAUSTNR").asNumber(), c.expect);
        EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "FIRMENNR").asNumber(), c.counterRecord ? 6 : 0);
        // An existing counter record is updated in place, not joined by a second one.
        EXPECT_EQ(recordCount(fresh, "NUMMERN"), 1u);
    }
    EXPECT_TRUE(rec->boxes.empty());
}

// Another workstation holds the counter record: every operation gives up after the timeout with
// the message, hands out nothing and writes no record with key 0.
TEST_F(KeyNumbering, ALockedCounterFailsWithTheMessage) {
    setCounters({{"FIRMENNR", Value(3)},
                 {"BAUSTNR", Value(999)},
                 {"MASCHGERNR", Value(7)},
                 {"PERSONENNR", Value(2)}});
    addRow(folder, "PERSONEN", {{"PNAME", Value("ohne Nummer")}});
    addRow(folder, "POS", {{"BAUSTNR", Value(1200)}});
    // Each waiting case uses up the full timeout, so the ten seconds of normal use would make this
    // test very slow.
    setCounterLockTimeout(std::chrono::milliseconds(150));
    // A second server in the same process is enough: its record lock shuts out the servers that
    // the numbering opens for itself.
    dbserver::DbServer blocker(folder.file("NUMMERN.DBF"), true, false);
    ASSERT_TRUE(blocker.lockCurrentRecord());

    struct Case {
        const char* name;
        std::function<bool()> op;  // true when it succeeded
        // True for operations that keep trying until the timeout. Numbering the persons asks for
        // the lock once and gives up at once.
        bool waits;
    };
    const Case cases[] = {
        {"firm number", [] { return getFirmenNr() != 0; }, true},
        {"plan number", [] { return getBaustNr() != 0; }, true},
        {"plan counter check", [] { return checkNummernTabelle(); }, true},
        {"numbered commit", [this] { return newMachine() != -1; }, true},
        {"persons (asked once)",
         [this] {
             BufferServer persons(Value(folder.file("PERSONEN.DBF")));
             persons.setOrder(Value("PERSONENNR"));
             const bool ok = setPersonenNr(persons);
             persons.close();
             return ok;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases, so its boxes and its event count start anew for
        // each one.
        rec->boxes.clear();
        rec->processEventsCalls = 0;
        EXPECT_FALSE(c.op());
        // Compared as a whole list: one message per failed operation, not one per attempt.
        ASSERT_EQ(rec->texts(), std::vector<std::string>{"kann Nummerntabelle nicht sperren!"});
        if (c.waits)
            EXPECT_GT(rec->processEventsCalls, 2) << "the window stays responsive while it waits";
        else
            EXPECT_EQ(rec->processEventsCalls, 0);
    }
    blocker.close();
    // The failed commit left its appended machine in the buffer, so the stored table is still
    // empty.
    EXPECT_EQ(records("MASCHGER"), 0u) << "no machine without a number";
    EXPECT_EQ(personNumbers(), std::vector<int64_t>{0});
    EXPECT_EQ(counter("FIRMENNR"), 3);
    EXPECT_EQ(counter("BAUSTNR"), 999);
    EXPECT_EQ(counter("MASCHGERNR"), 7);
    EXPECT_EQ(counter("PERSONENNR"), 2);
}

// Services whose event processing lets another workstation release the counter after a while.
class ReleasingServices : public kb::test::RecordingServices {
  public:
    // Kept as a reference, so the holder has to outlive its use by these services.
    explicit ReleasingServices(dbserver::DbServer& holder) : holder_(holder) {}
    void processEvents() override {
        // The base call does the counting and has to come first, or the comparison below would see
        // the count of the previous call.
        RecordingServices::processEvents();
        // Equality, not at least 3, so the lock is released once per count and a reset of the
        // count arms it again.
        if (processEventsCalls == 3) holder_.unlock();
    }

  private:
    dbserver::DbServer& holder_;
};

TEST_F(KeyNumbering, ACounterReleasedWhileWaitingIsTaken) {
    setCounters({{"FIRMENNR", Value(3)}, {"MASCHGERNR", Value(7)}});
    dbserver::DbServer blocker(folder.file("NUMMERN.DBF"), true, false);
    auto services = std::make_shared<ReleasingServices>(blocker);
    // The fixture's recorder is set aside here and put back below, so messages in between land in
    // services->boxes.
    auto previous = core::installServices(services);

    ASSERT_TRUE(blocker.lockCurrentRecord());
    EXPECT_EQ(getFirmenNr(), 4);
    // Three waits and no more: the lock goes in the third, and the next attempt gets the counter.
    EXPECT_EQ(services->processEventsCalls, 3);
    // Without the reset the count would already be past 3, and the second lock would never be
    // released.
    services->processEventsCalls = 0;
    ASSERT_TRUE(blocker.lockCurrentRecord());
    EXPECT_EQ(newMachine(), 8);

    core::installServices(previous);
    blocker.close();
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_EQ(counter("FIRMENNR"), 4);
    EXPECT_EQ(counter("MASCHGERNR"), 8);
}

// Several processes take firm numbers, plan numbers and machine numbers at once; a few machines
// were imported without the counter. No number is handed out twice, none is lost, and the
// counters end at the totals.
TEST_F(KeyNumbering, ProcessesDrawingNumbersAtOnceNeverShareOne) {
    appstate::appState().cTyp = "E";
    setCounters({{"BAUSTNR", Value(999)}});
    // Keys within the range the draws will reach: 6 times 25 machines plus these 3 make 153, so 5,
    // 6 and 40 have to be skipped on the way.
    const std::vector<int64_t> imported{5, 6, 40};
    for (int64_t n : imported) addRow(folder, "MASCHGER", {{"MASCHGERNR", Value(n)}});
    constexpr int kChildren = 6;
    constexpr int kRounds = 25;

    Children children;
    for (int i = 0; i < kChildren; ++i) {
        // Child processes share no memory with the parent, so each one hands its numbers back in a
        // file of its own.
        const std::string out = folder.file("numbers-" + std::to_string(i) + ".txt");
        children.start([this, out] {
            std::ofstream file(out);
            for (int r = 0; r < kRounds; ++r) {
                const int64_t firm = getFirmenNr();
                const int64_t plan = getBaustNr();
                const int64_t machine = newMachine();
                // The exit codes tell the failures apart: 10 for a number that was not given, 11
                // for a message box, such as the one shown when the counter lock times out.
                if (firm <= 0 || plan <= 0 || machine <= 0) return 10;
                file << firm << ' ' << plan << ' ' << machine << '\n';
            }
            return rec->boxes.empty() ? 0 : 11;
        });
    }
    EXPECT_EQ(children.run(), std::vector<int>(kChildren, 0));

    std::set<int64_t> firms, plans, machines;
    size_t drawn = 0;
    for (int i = 0; i < kChildren; ++i) {
        const auto numbers = readNumbers(folder.file("numbers-" + std::to_string(i) + ".txt"));
        // Three numbers per round, 75 per child; a shorter file would mean lost draws.
        ASSERT_EQ(numbers.size(), 3u * kRounds) << "child " << i;
        for (size_t k = 0; k < numbers.size(); k += 3) {
            firms.insert(numbers[k]);
            plans.insert(numbers[k + 1]);
            machines.insert(numbers[k + 2]);
        }
        drawn += kRounds;
    }
    // A set drops duplicates, so 150 different numbers mean that none was shared. As they are
    // positive and the largest is 150, they are 1 to 150 without a gap.
    EXPECT_EQ(firms.size(), drawn);
    EXPECT_EQ(*firms.rbegin(), static_cast<int64_t>(drawn));
    EXPECT_EQ(plans.size(), drawn);
    EXPECT_EQ(*plans.begin(), 1000);
    // The counter began at 999, so 150 plans run from 1000 to 1149.
    EXPECT_EQ(*plans.rbegin(), static_cast<int64_t>(999 + drawn));
    EXPECT_EQ(counter("FIRMENNR"), static_cast<int64_t>(drawn));
    EXPECT_EQ(counter("BAUSTNR"), static_cast<int64_t>(999 + drawn));

    // The stored machines: the imported ones and every drawn number, each once, no gap.
    EXPECT_EQ(machines.size(), drawn);
    std::vector<int64_t> stored;
    for (uint32_t r = 1; r <= records("MASCHGER"); ++r)
        stored.push_back(
            static_cast<int64_t>(storedValue(folder, "MASCHGER", r, "MASCHGERNR").asNumber()));
    std::sort(stored.begin(), stored.end());
    // 150 drawn and 3 imported machines give 153 rows, compared with the numbers 1 to 153. A key
    // given twice, or one skipped without being in use, would break the match.
    std::vector<int64_t> expected(drawn + imported.size());
    for (size_t k = 0; k < expected.size(); ++k) expected[k] = static_cast<int64_t>(k + 1);
    EXPECT_EQ(stored, expected);
    // The counter also moved past the imported keys, so it ends at 153 and not at 150.
    EXPECT_EQ(counter("MASCHGERNR"), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(records("NUMMERN"), 1u);
}

// Processes that find the counter table empty at the same moment make one counter record (the
// race is short: several rounds give it its chances); one of them runs the plan counter check.
TEST_F(KeyNumbering, ProcessesStartingOnAnEmptyCounterTableMakeOneRecord) {
    // Four children with odd i draw a firm number and four with even i commit a machine, so both
    // ways of creating the counter record meet.
    constexpr int kChildren = 8;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // A new folder for each round, since the race exists only while the counter table is
        // empty.
        DataFolder fresh{{"NUMMERN", "MASCHGER", "POS"}};
        Children children;
        for (int i = 0; i < kChildren; ++i) {
            const std::string out = fresh.file("first-" + std::to_string(i) + ".txt");
            // The loop's out and i are captured by value, because they are gone by the time run()
            // is called; fresh lives until the round ends.
            children.start([&fresh, out, i, this] {
                std::ofstream file(out);
                if (i % 2) {
                    file << getFirmenNr() << '\n';
                } else {
                    // Child 0 runs the check before its machine, so the check too may be the one
                    // that finds the table empty.
                    if (i == 0 && !checkNummernTabelle()) return 13;
                    Numbered machines(fresh.file("MASCHGER.DBF"), kMachines);
                    EXPECT_TRUE(machines.append());
                    if (!machines.commit()) return 12;
                    // Taken from the server after the commit, which leaves the assigned key in the
                    // row.
                    file << machines.fieldGet(Value("MASCHGERNR")).asNumber() << '\n';
                }
                return rec->boxes.empty() ? 0 : 11;
            });
        }
        EXPECT_EQ(children.run(), std::vector<int>(kChildren, 0));
        std::set<int64_t> firms, machines;
        for (int i = 0; i < kChildren; ++i) {
            const auto n = readNumbers(fresh.file("first-" + std::to_string(i) + ".txt"));
            // One number per child; an empty file would otherwise lead to a read past the end of
            // n.
            ASSERT_EQ(n.size(), 1u);
            (i % 2 ? firms : machines).insert(n[0]);
        }
        // Four draws from one counter give exactly 1 to 4. With two counter records, or a lost
        // update, a number would come up twice and the set would be smaller.
        EXPECT_EQ(firms, (std::set<int64_t>{1, 2, 3, 4}));
        EXPECT_EQ(machines, (std::set<int64_t>{1, 2, 3, 4}));
        EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "FIRMENNR").asNumber(), 4);
        EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "MASCHGERNR").asNumber(), 4);
        // Holds whoever was first: a firm number makes the record with 999, a numbered commit
        // makes it with 0, and child 0's check raises that 0 to 999.
        EXPECT_EQ(storedValue(fresh, "NUMMERN", 1, "BAUSTNR").asNumber(), 999);
        EXPECT_EQ(recordCount(fresh, "NUMMERN"), 1u);
    }
}

}  // namespace
}  // namespace kb::data::test
