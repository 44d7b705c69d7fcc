// Workstations committing plans at once, full size: by default 8 processes x 1,000 commits on
// POS (four tags, memos) and the counter table NUMMERN in a fresh data folder under the
// temporary folder. Prints the wall time, the commits per second, the lock waits and refusals
// and the outcome of the checks; exits with 1 when a check failed.
//
//   kb_bench_data_commits [PROCESSES [COMMITS-PER-PROCESS [SHARED-PLANS]]]

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "CommitLoad.h"
#include "TableTestSupport.h"
#include "support/RecordingServices.h"

int main(int argc, char** argv) {
    using namespace kb::data::test;
    CommitLoad load;
    if (argc > 1) load.processes = std::atoi(argv[1]);
    if (argc > 2) load.commitsPerProcess = std::atoi(argv[2]);
    if (argc > 3) load.sharedPlans = std::atoi(argv[3]);
    if (load.processes < 1 || load.commitsPerProcess < 1 || load.sharedPlans < 1) {
        std::fprintf(stderr, "usage: %s [PROCESSES [COMMITS-PER-PROCESS [SHARED-PLANS]]]\n",
                     argv[0]);
        return 2;
    }
    load.runLimit = std::chrono::minutes(30);

    DataFolder folder{{"NUMMERN", "POS"}};
    AppStateGuard state;
    kb::test::ScopedRecordingServices boxes;
    const CommitLoadResult r = runCommitLoad(folder, load);

    namespace fs = std::filesystem;
    std::printf("%d processes x %d commits, %d shared plans, data folder on %s\n", load.processes,
                load.commitsPerProcess, load.sharedPlans,
                fs::path(folder.folder()).parent_path().parent_path().c_str());
    std::printf("wall time            %.2f s\n", r.seconds);
    std::printf("commits              %lld (%.0f per second)\n", static_cast<long long>(r.commits),
                r.seconds > 0 ? static_cast<double>(r.commits) / r.seconds : 0.0);
    std::printf("  new plans          %lld (numbers drawn %lld)\n",
                static_cast<long long>(r.newPlans), static_cast<long long>(r.numbersDrawn));
    std::printf("  shared updates     %lld\n", static_cast<long long>(r.sharedUpdates));
    std::printf("  own updates        %lld\n", static_cast<long long>(r.ownUpdates));
    std::printf("record lock waits    %lld, refusals %lld\n",
                static_cast<long long>(r.recordLockWaits),
                static_cast<long long>(r.recordLockRefusals));
    std::printf("counter lock retries %lld, refusals %lld\n",
                static_cast<long long>(r.counterLockRetries),
                static_cast<long long>(r.counterLockRefusals));
    std::printf("POS.DBF %ju bytes, POS.FPT %ju bytes, POS.CDX %ju bytes\n",
                fs::file_size(folder.file("POS.DBF")), fs::file_size(folder.file("POS.FPT")),
                fs::file_size(folder.file("POS.CDX")));
    if (r.faults.empty()) {
        std::printf(
            "checks               all held (increments, memo lines, unique numbers, "
            "counter, tags = fresh build, files read cleanly)\n");
        return 0;
    }
    std::printf("checks               %zu failed:\n", r.faults.size());
    for (const auto& fault : r.faults) std::printf("  %s\n", fault.c_str());
    return 1;
}
