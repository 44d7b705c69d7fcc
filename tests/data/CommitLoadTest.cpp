// Eight workstations committing plans at once on one data folder lose no update, give no plan
// number twice and leave every tag as a fresh build would make it. The full-size run (8 x 1,000
// commits) is the benchmark program kb_bench_data_commits.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "CommitLoad.h"
#include "TableTestSupport.h"
#include "support/RecordingServices.h"

namespace kb::data::test {
namespace {

TEST(CommitLoadTest, EightProcessesCommittingAtOnceLoseNothing) {
    DataFolder folder{{"NUMMERN", "POS"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices boxes;
    CommitLoad load;
    // Under continuous integration the run stays at a few seconds.
    const char* ci = std::getenv("CI");
    load.commitsPerProcess = ci && std::strcmp(ci, "true") == 0 ? 150 : 500;

    const CommitLoadResult r = runCommitLoad(folder, load);
    for (const auto& fault : r.faults) ADD_FAILURE() << fault;
    EXPECT_EQ(r.commits + r.recordLockRefusals + r.counterLockRefusals,
              int64_t{load.processes} * load.commitsPerProcess)
        << "every step committed or was refused a lock";
    EXPECT_GT(r.sharedUpdates, 0);
    EXPECT_GT(r.ownUpdates, 0);
    // A refused lock is reported and counted, not lost; it stays rare.
    EXPECT_LE(r.counterLockRefusals * 100, r.numbersDrawn);
    EXPECT_LE(r.recordLockRefusals * 100, r.sharedUpdates);
    RecordProperty("commits", static_cast<int>(r.commits));
    RecordProperty("recordLockWaits", static_cast<int>(r.recordLockWaits));
    RecordProperty("counterLockRetries", static_cast<int>(r.counterLockRetries));
    RecordProperty("counterLockRefusals", static_cast<int>(r.counterLockRefusals));
    EXPECT_TRUE(boxes->boxes.empty());
}

}  // namespace
}  // namespace kb::data::test
