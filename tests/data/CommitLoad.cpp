/*
 * Lets several processes add and update plans in one POS table at the same time, then compares the
 * stored files with what each process says it committed. runCommitLoad fills in the counter and
 * the shared plans, then starts one Workstation per process. Results come back only through exit
 * statuses and one log file per process, which readLog merges once the processes have ended.
 * checkPlans and checkCounter then hold the merged account against the records, memos, index tags
 * and counter. Deviations are mostly collected as fault texts in the result, so one run can report
 * many of them.
 */
#include "CommitLoad.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "TableTestSupport.h"
#include "data/KeyNumbering.h"
#include "data/PlanTables.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/rdd/DbfTable.h"
#include "platform/rdd/IndexSupport.h"
#include "support/ChildProcesses.h"
#include "support/ErrorRecorder.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::data::test {
namespace {

using core::Value;
using Clock = std::chrono::steady_clock;

// The shared plans carry the numbers 1.., far below the counter's first number.
constexpr int64_t kFirstCounter = 999;

// Carries the update count, so the name can be checked against the stored NRSK: plan 2 after five
// updates is "Gemeinsam 2 Stand 5".
std::string sharedName(int k, int64_t count) {
    return "Gemeinsam " + std::to_string(k) + " Stand " + std::to_string(count);
}
// The version is the step that last wrote the name: number 1200 written in step 3 gives "Plan 1200
// Fassung 3".
std::string ownName(int64_t number, int version) {
    return "Plan " + std::to_string(number) + " Fassung " + std::to_string(version);
}
// A process does one operation per step, so process and step together mark a single commit. A lost
// or doubled line can therefore be recognised in a memo.
std::string memoLine(int process, int step) {
    return "P" + std::to_string(process) + " S" + std::to_string(step);
}

// Splits at the line feed and drops the carriage return left in front of it, and blank lines too:
// "P0 S3\r\nP1 S4\r\n" gives "P0 S3" and "P1 S4".
std::vector<std::string> memoLines(const std::string& memo) {
    std::vector<std::string> lines;
    std::istringstream in(memo);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Whatever isn't a number counts as 0, so an empty field reads as no updates or no plan number.
int64_t numberOf(const Value& v) {
    return v.isNumber() ? static_cast<int64_t>(v.asNumber()) : 0;
}

// One process of the load. Its log, one line per event, tells the parent what it committed:
//   N number record step a new plan (named with the step as its version)
//   S k step             an update of shared plan k (number k + 1), whose memo line is
//                        memoLine(process, step)
//   O record version     an update of an own plan
//   T drawn waits refusals counterRetries counterRefusals   the tallies, at the end
//   F text               a failure: a commit, an error raised, an unexpected box
class Workstation {
  public:
    // The load and the shared record numbers are kept by reference and must outlive the object.
    // The seed depends on the process number alone (17 for process 0, 7936 for process 1), so each
    // process repeats its own sequence of choices from run to run.
    Workstation(const CommitLoad& load, int process, const std::vector<uint32_t>& shared,
                const std::string& logPath)
        : load_(load),
          process_(process),
          shared_(shared),
          log_(logPath),
          random_(static_cast<unsigned>(7919 * process + 17)) {}

    // Answers the exit status of the process: 0, 20 if the table or its order can't be used, 21 if
    // the log could not be written. With 20 no T line is written either, so the parent reports the
    // missing tallies as well.
    int run() {
        auto services = std::make_shared<kb::test::RecordingServices>();
        core::installServices(services);
        kb::test::ErrorRecorder errors;
        Pos plans;
        if (!plans.used() || !plans.setOrder(Value("BAUSTNR"))) return 20;
        for (int step = 0; step < load_.commitsPerProcess; ++step) {
            const int roll = static_cast<int>(random_() % 4);
            // Until the process has a committed plan of its own, each step tries to make one;
            // updateOwn relies on own_ not being empty. After that a roll of 0 makes a new plan, 3
            // updates an own one, and 1 or 2 go to the shared plans, where the processes compete.
            if (own_.empty() || roll == 0)
                newPlan(plans, step);
            else if (roll == 3)
                updateOwn(plans, step);
            else
                updateShared(plans, step);
            // Errors are moved to the log after each step and then cleared, so each is reported
            // once and close to the step that raised it.
            for (const auto& e : errors.errors) log_ << "F error " << e.description << '\n';
            errors.errors.clear();
        }
        plans.close();
        // The box about the locked counter is an expected outcome under load and is tallied as a
        // refusal; a box with another text is a failure.
        for (const auto& box : services->boxes)
            if (box.text != "kann Nummerntabelle nicht sperren!")
                log_ << "F box " << box.text << '\n';
        // Written last, so a log without this line shows that the process broke off. The order of
        // the numbers must match the reads in readLog.
        log_ << "T " << drawn_ << ' ' << waits_ << ' ' << refusals_ << ' '
             << services->processEventsCalls << ' ' << counterRefusals_ << '\n';
        // Closing writes out what is still buffered; if that fails, the stream's state turns the
        // result into 21.
        log_.close();
        return log_ ? 0 : 21;
    }

  private:
    void newPlan(Pos& plans, int step) {
        const int64_t number = getBaustNr();
        if (number == 0) {
            ++counterRefusals_;  // the message was shown; the user would try again
            return;
        }
        // Counted as soon as the number is drawn, whether or not the commit succeeds, because
        // checkCounter compares the counter with numbers drawn, not with plans stored.
        ++drawn_;
        EXPECT_TRUE(plans.append());
        plans.fieldPut(Value("BAUSTNR"), Value(number));
        plans.fieldPut(Value("BAUSTELLE"), Value(ownName(number, step)));
        plans.fieldPut(Value("FIRMENNR"), Value(step % 100));
        plans.fieldPut(Value("AUFGEBER"), Value("Auftraggeber " + std::to_string(process_)));
        plans.fieldPut(Value("BEMERK"), Value(memoLine(process_, step) + "\r\n"));
        if (plans.commit()) {
            // Only a committed plan is remembered and logged, so later updates pick from records
            // that the parent also knows.
            own_.push_back({plans.recNo(), number});
            log_ << "N " << number << ' ' << plans.recNo() << ' ' << step << '\n';
        } else {
            log_ << "F commit of new plan " << number << '\n';
            plans.refresh();
        }
        plans.unlock();
    }

    // Only the process that made a plan updates it here, so a lock that is refused at once is
    // logged as a failure; updateShared, by contrast, waits and tallies. BEMERK is left alone, and
    // checkPlans relies on it still holding the line from newPlan.
    void updateOwn(Pos& plans, int step) {
        const auto [record, number] = own_[random_() % own_.size()];
        if (!find(plans, number, record)) return;
        if (!plans.lockCurrentRecord()) {
            log_ << "F own plan " << record << " could not be locked\n";
            return;
        }
        plans.fieldPut(Value("BAUSTELLE"), Value(ownName(number, step)));
        plans.fieldPut(Value("AUFGEBER"), Value("Auftraggeber " + std::to_string(step)));
        if (plans.commit())
            log_ << "O " << record << ' ' << step << '\n';
        else
            log_ << "F commit of own plan " << record << '\n';
        plans.unlock();
    }

    void updateShared(Pos& plans, int step) {
        const int k = static_cast<int>(random_() % shared_.size());
        // Shared plan k carries the number k + 1, and its record number comes from the list made
        // before the processes started.
        if (!find(plans, k + 1, shared_[k])) return;
        if (!lockWithin(plans)) {
            ++refusals_;
            return;
        }
        // Count and memo must be read after the lock is held. Otherwise two processes could both
        // read 4 and both write 5, and one update with its memo line would vanish.
        const int64_t count = numberOf(plans.fieldGet(Value("NRSK"))) + 1;
        const Value memo = plans.fieldGet(Value("BEMERK"));
        plans.fieldPut(Value("NRSK"), Value(count));
        // Keeps the value to four digits at most: a count of 12345 is stored as 2345. checkPlans
        // repeats the same calculation.
        plans.fieldPut(Value("FIRMENNR"), Value(count % 10000));
        plans.fieldPut(Value("BAUSTELLE"), Value(sharedName(k, count)));
        // The whole memo is written back with one line added, so it grows by a line with each
        // update; a value that isn't a string counts as empty.
        plans.fieldPut(Value("BEMERK"), Value((memo.isString() ? memo.asString() : "") +
                                              memoLine(process_, step) + "\r\n"));
        if (plans.commit())
            log_ << "S " << k << ' ' << step << '\n';
        else
            log_ << "F commit of shared plan " << k << '\n';
        plans.unlock();
    }

    // Seeks the plan by its number, as a window finds it, while the others write the tags.
    bool find(Pos& plans, int64_t number, uint32_t record) {
        // The seek uses the order set in run. Comparing the record number as well catches a tag
        // entry that leads to the wrong record.
        if (plans.seek(Value(keyText(static_cast<double>(number), 10))) && plans.recNo() == record)
            return true;
        log_ << "F plan " << number << " not found by its number (record " << record << ")\n";
        return false;
    }

    // The record lock of the current plan, asked for as a window's user would, until the limit.
    bool lockWithin(Pos& plans) {
        const auto deadline = Clock::now() + load_.recordLockLimit;
        bool waited = false;
        // The limit is looked at only after a refused attempt, so the lock is tried at least once
        // even with a limit of zero.
        while (!plans.lockCurrentRecord()) {
            if (Clock::now() >= deadline) return false;
            waited = true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // Counts locks that were obtained after at least one refusal; giving up is tallied by the
        // caller instead.
        if (waited) ++waits_;
        return true;
    }

    const CommitLoad& load_;
    const int process_;
    const std::vector<uint32_t>& shared_;
    std::ofstream log_;
    std::mt19937 random_;
    std::vector<std::pair<uint32_t, int64_t>> own_;  // record, number
    int64_t drawn_ = 0, waits_ = 0, refusals_ = 0, counterRefusals_ = 0;
};

// What the processes said they committed.
struct Logged {
    std::map<int64_t, uint32_t> newPlans;           // number -> record
    // A multiset, because the logs don't tell in which order different processes reached the same
    // plan, while a line stored twice must still show.
    std::vector<std::multiset<std::string>> lines;  // per shared plan
    struct OwnPlan {
        int version = 0;   // the step of its last update
        std::string memo;  // the line it was made with
    };
    // Keyed by record because an O line names only the record, not the plan number.
    std::map<uint32_t, OwnPlan> own;  // by record
};

// Adds one process's log to the common account, so it is called once per process and finds numbers
// or records claimed by two of them. F lines and lines of an unknown kind become faults with their
// full text. A log that can't be opened yields no lines and is reported through its missing
// tallies.
void readLog(const std::string& path, int process, Logged& logged, CommitLoadResult& result) {
    std::ifstream in(path);
    bool tallied = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        char kind = 0;
        fields >> kind;
        if (kind == 'N') {
            int64_t number = 0;
            uint32_t record = 0;
            int step = 0;
            fields >> number >> record >> step;
            // emplace keeps the first entry and reports the second, whichever process logged it.
            if (!logged.newPlans.emplace(number, record).second)
                result.faults.push_back("plan number " + std::to_string(number) +
                                        " was committed twice");
            if (!logged.own.emplace(record, Logged::OwnPlan{step, memoLine(process, step)}).second)
                result.faults.push_back("record " + std::to_string(record) + " was appended twice");
            ++result.newPlans;
        } else if (kind == 'S') {
            size_t k = 0;
            int step = 0;
            fields >> k >> step;
            if (k < logged.lines.size()) logged.lines[k].insert(memoLine(process, step));
            ++result.sharedUpdates;
        } else if (kind == 'O') {
            uint32_t record = 0;
            int version = 0;
            fields >> record >> version;
            // The lines stand in the order of the steps and only the owner logs updates, so the
            // last one read is the version that must be stored.
            logged.own[record].version = version;
            ++result.ownUpdates;
        } else if (kind == 'T') {
            int64_t drawn = 0, waits = 0, refusals = 0, retries = 0, counterRefusals = 0;
            fields >> drawn >> waits >> refusals >> retries >> counterRefusals;
            result.numbersDrawn += drawn;
            result.recordLockWaits += waits;
            result.recordLockRefusals += refusals;
            result.counterLockRetries += retries;
            result.counterLockRefusals += counterRefusals;
            tallied = true;
        } else {
            result.faults.push_back("process " + std::to_string(process) + ": " + line);
        }
    }
    if (!tallied)
        result.faults.push_back("process " + std::to_string(process) + " left no tallies");
}

// The plans as stored, the tags against a fresh build, and the files read without an error.
void checkPlans(const DataFolder& folder, const CommitLoad& load, const Logged& logged,
                CommitLoadResult& result) {
    auto fault = [&result](const std::string& text) { result.faults.push_back(text); };
    kb::test::ErrorRecorder errors;
    auto table = rdd::DbfTable::open(folder.file("POS.DBF"), {false, true});
    if (!table) return fault("POS did not open");
    // Shared plans plus committed new ones: 3 shared and 40 logged numbers make 43 records. The
    // tags are held to the same figure further down.
    const uint32_t expected =
        static_cast<uint32_t>(load.sharedPlans) + static_cast<uint32_t>(logged.newPlans.size());
    if (table->recCount() != expected)
        fault("POS holds " + std::to_string(table->recCount()) + " records, " +
              std::to_string(expected) + " were committed");
    const auto size = std::filesystem::file_size(table->fileName());
    const auto needed =
        static_cast<uintmax_t>(table->header()) +
        static_cast<uintmax_t>(table->recCount()) * static_cast<uintmax_t>(table->recordLength());
    // With a header of 100 bytes and 3 records of 50, at least 250 bytes must be there. Extra
    // bytes at the end are accepted.
    if (size < needed) fault("POS.DBF is shorter than its header's record count");

    std::set<int64_t> numbers;
    for (uint32_t r = 1; r <= table->recCount(); ++r) {
        if (!table->goTo(r)) return fault("record " + std::to_string(r) + " cannot be read");
        const int64_t number = numberOf(table->fieldGet("BAUSTNR"));
        if (!numbers.insert(number).second)
            fault("plan number " + std::to_string(number) + " stands twice");
        // The values are thrown away; reading them is the check, and the recorder above collects
        // the errors.
        for (const char* memo : {"BBESCHR", "SCHUTZA", "BEMERK", "DRUCKDOK"})
            table->fieldGet(memo);  // a memo that cannot be read raises an error
        const std::string name = core::rTrim(table->fieldGet("BAUSTELLE").asString());
        // The shared plans were added before the processes started, so they hold the first
        // records, and record r is shared plan r - 1.
        if (r <= static_cast<uint32_t>(load.sharedPlans)) {
            const size_t k = r - 1;
            const int64_t count = numberOf(table->fieldGet("NRSK"));
            const auto lines = memoLines(table->fieldGet("BEMERK").asString());
            const std::multiset<std::string> stored(lines.begin(), lines.end());
            // Each committed update raised NRSK by one, so a smaller count than logged lines means
            // that an update was overwritten.
            if (count != static_cast<int64_t>(logged.lines[k].size()))
                fault("shared plan " + std::to_string(k) + " counts " + std::to_string(count) +
                      " updates, " + std::to_string(logged.lines[k].size()) + " were committed");
            if (stored != logged.lines[k])
                fault("the memo of shared plan " + std::to_string(k) + " holds " +
                      std::to_string(lines.size()) + " lines, not the " +
                      std::to_string(logged.lines[k].size()) + " committed");
            // Both values are worked out from the stored count, so they agree only if name, number
            // and count stem from the same update.
            if (name != sharedName(static_cast<int>(k), count) ||
                numberOf(table->fieldGet("FIRMENNR")) != count % 10000)
                fault("shared plan " + std::to_string(k) + " is not at its last update");
            continue;
        }
        // Beyond the shared plans, each record must belong to a logged new plan, carry the name of
        // its last logged version and hold just the memo line it was made with.
        auto own = logged.own.find(r);
        if (own == logged.own.end())
            fault("record " + std::to_string(r) + " was committed by nobody");
        else if (name != ownName(number, own->second.version))
            fault("record " + std::to_string(r) + " is \"" + name + "\", not its last update");
        else if (memoLines(table->fieldGet("BEMERK").asString()) !=
                 std::vector<std::string>{own->second.memo})
            fault("the memo of record " + std::to_string(r) + " is not the one it was made with");
    }
    // The loop above went from the records to the logs; this one goes from the logs to the records
    // and finds committed plans that are missing or stand elsewhere.
    for (const auto& [number, record] : logged.newPlans)
        if (!table->goTo(record) || numberOf(table->fieldGet("BAUSTNR")) != number)
            fault("plan " + std::to_string(number) + " is not in record " + std::to_string(record));

    const std::string tree = rdd::test::verifyTags(*table);
    if (!tree.empty()) fault("index: " + tree);
    // The rebuild is done on a copy, so the live index stays as the processes left it and can be
    // compared. Table, memo and index are copied together under matching names.
    kb::test::TempDir scratch;
    const std::string copy = scratch.file("POS.DBF");
    std::filesystem::copy_file(table->fileName(), copy);
    std::filesystem::copy_file(table->memoFileName(), rdd::DbfTable::memoPathFor(copy));
    std::filesystem::copy_file(table->indexFileName(), rdd::DbfTable::indexPathFor(copy));
    auto fresh = rdd::DbfTable::open(copy, {false, false});
    if (!fresh || !fresh->reindex()) return fault("the copy of POS could not be reindexed");
    // Closed before the entries of the rebuilt index are read from its file below.
    EXPECT_TRUE(fresh->close());
    for (int n = 1; n <= table->orderCount(); ++n) {
        const auto live = rdd::test::tagEntries(table->indexFileName(), table->orderName(n),
                                                table->orderKeyType(n));
        const auto built = rdd::test::tagEntries(rdd::DbfTable::indexPathFor(copy),
                                                 table->orderName(n), table->orderKeyType(n));
        // Equal entries alone are not enough: each tag must also hold as many keys as there are
        // committed plans.
        if (live != built || live.size() != expected)
            fault("tag " + table->orderName(n) + " differs from a fresh build (" +
                  std::to_string(live.size()) + " keys, " + std::to_string(built.size()) +
                  " built)");
    }
    EXPECT_TRUE(table->close());
    for (const auto& e : errors.errors) fault("reading POS: " + e.description);
}

// Needs numbersDrawn summed over all logs. The counter must have moved by one for each draw: 40
// numbers drawn in all leave 1039. A lower value would mean that two processes were given the same
// number.
void checkCounter(const DataFolder& folder, CommitLoadResult& result) {
    if (recordCount(folder, "NUMMERN") != 1)
        result.faults.push_back("NUMMERN holds " + std::to_string(recordCount(folder, "NUMMERN")) +
                                " records");
    const int64_t counter = numberOf(storedValue(folder, "NUMMERN", 1, "BAUSTNR"));
    if (counter != kFirstCounter + result.numbersDrawn)
        result.faults.push_back("the counter stands at " + std::to_string(counter) + ", " +
                                std::to_string(result.numbersDrawn) + " numbers were drawn");
}

}  // namespace

// The order matters: the records are added before the processes start, the logs are read after
// they have ended, and the checks come last because they rest on the merged logs.
CommitLoadResult runCommitLoad(const DataFolder& folder, const CommitLoad& load) {
    CommitLoadResult result;
    appstate::appState().cTyp = "E";
    addRow(folder, "NUMMERN", {{"BAUSTNR", Value(kFirstCounter)}});
    std::vector<uint32_t> shared;
    for (int k = 0; k < load.sharedPlans; ++k)
        shared.push_back(addRow(folder, "POS",
                                {{"BAUSTNR", Value(k + 1)},
                                 {"BAUSTELLE", Value(sharedName(k, 0))},
                                 {"AUFGEBER", Value("Gemeinsam")}}));

    // Declared outside the block below, so the log files are still there when they are read after
    // the children are gone.
    kb::test::TempDir logs;
    {
        kb::test::Children children;
        for (int p = 0; p < load.processes; ++p) {
            const std::string log = logs.file("process-" + std::to_string(p) + ".log");
            // The load and the shared list are captured by reference, as both outlive the
            // children; the process number and log path are copied because they change or end with
            // each turn of the loop.
            children.start(
                [&load, p, &shared, log] { return Workstation(load, p, shared, log).run(); });
        }
        const auto start = Clock::now();
        const auto statuses = children.run(load.runLimit);
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // A failed process is noted but doesn't end the run; its log is still read, and what it
        // committed is still checked.
        for (int p = 0; p < load.processes; ++p)
            if (statuses[p] != 0)
                result.faults.push_back("process " + std::to_string(p) + " ended with " +
                                        std::to_string(statuses[p]));
    }

    Logged logged;
    // Must come before readLog, which keeps no memo line for a plan number beyond this size.
    logged.lines.resize(shared.size());
    for (int p = 0; p < load.processes; ++p)
        readLog(logs.file("process-" + std::to_string(p) + ".log"), p, logged, result);
    result.commits = result.newPlans + result.sharedUpdates + result.ownUpdates;
    checkPlans(folder, load, logged, result);
    checkCounter(folder, result);
    return result;
}

}  // namespace kb::data::test
