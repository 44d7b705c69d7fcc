#pragma once
// Workstations committing plans at once: several processes work on the plan table POS (four
// tags, memos) and the counter table NUMMERN of one data folder, each a mix of new plans
// numbered from the counter, updates of a few plans that every process shares (under their
// record lock: a counter field incremented, a line appended to a memo, two tagged fields
// changed) and updates of its own plans. Afterwards the folder is checked: every increment and
// memo line is there, no plan number is given twice, the counter stands at the numbers drawn,
// every tag equals a fresh build of it and the files read without an error.
//
// The test and the benchmark program run the same load, with different counts.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "DataFolder.h"

namespace kb::data::test {

struct CommitLoad {
    int processes = 8;
    int commitsPerProcess = 1000;
    int sharedPlans = 8;
    // How long a process asks for a shared plan's record lock before it gives up.
    std::chrono::milliseconds recordLockLimit{10000};
    // How long the whole run may last before its processes are killed.
    std::chrono::milliseconds runLimit{120000};
};

struct CommitLoadResult {
    double seconds = 0;   // wall time from the go to the last process's end
    int64_t commits = 0;  // commits that succeeded
    int64_t newPlans = 0;
    int64_t sharedUpdates = 0;
    int64_t ownUpdates = 0;
    int64_t numbersDrawn = 0;
    // Operations that found a shared plan locked and waited; those that gave up.
    int64_t recordLockWaits = 0;
    int64_t recordLockRefusals = 0;
    // Lock requests of the counter record that were refused and asked again; operations that
    // failed with the counter's message after its timeout (no number drawn, no record made).
    int64_t counterLockRetries = 0;
    int64_t counterLockRefusals = 0;
    // Every check that failed, in words; empty when the load kept every record intact.
    std::vector<std::string> faults;
};

// Runs the load on the folder, which must hold POS and NUMMERN (empty) and be the data folder
// (DBFPATH). Plans are numbered from BAUSTNR: the program type is set to "E" (the caller's
// AppStateGuard puts it back).
CommitLoadResult runCommitLoad(const DataFolder& folder, const CommitLoad& load);

}  // namespace kb::data::test
