#pragma once
// Putting the new files of a table in the place of the old ones (the adaptation's and the
// reorganisation's swap) so that nothing is lost whatever happens, and the recovery of a swap
// that an interrupted run left behind.
//
// Before the first rename the swap writes its journal "<table>.JNL" into the data folder (written
// to a temporary file, flushed to disk and renamed into place, so that it is there complete or not
// at all; the new files are flushed to disk before it). It lists the renames in their order and
// what is erased at the end. Then the renames run, the old production index is erased, the journal
// is removed, and last the originals that are not kept are erased. A failure on the way renames
// every file back, newest first, removes the journal and erases the new files.
//
// The recovery reads a journal that is still there, looks which of the listed files exist and
// finds how many renames had been done: all of them, and the swap is completed; fewer, and they are
// undone and the new files erased. Files that fit no point of the journal are left untouched with a
// message, and the journal stays: the table is then neither created nor adapted nor reorganised,
// since its data may lie in the files of the swap. src/data/README.md gives the format.
//
// The folder lock (DataFolderLock) is held by every caller, so a journal is never read while its
// swap runs.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"
#include "platform/core/Written.h"

namespace kb::data {

// One rename: names of files in the data folder, without the folder.
struct SwapMove {
    std::string from;
    std::string to;
    bool replacement = false;  // a new file into the table's place (else an original aside)
};

struct SwapPlan {
    SwapPlan() = default;
    SwapPlan(std::string inFolder, std::string ofTable)
        : folder(std::move(inFolder)), table(std::move(ofTable)) {}

    std::string folder;  // with its trailing separator
    std::string table;   // as the program writes it; names the journal
    std::vector<SwapMove> moves;
    std::vector<std::string> dropWhenPlaced;  // once every rename stands: the old index
    std::vector<std::string> eraseAfter;      // once the journal is gone: originals not kept

    // The steps from full paths of files in the folder, in the order in which they run.
    void aside(const std::string& original, const std::string& to) {
        moves.push_back({nameOf(original), nameOf(to), false});
    }
    void place(const std::string& replacement, const std::string& to) {
        moves.push_back({nameOf(replacement), nameOf(to), true});
    }
    void drop(const std::string& file) { dropWhenPlaced.push_back(nameOf(file)); }
    void eraseAtEnd(const std::string& file) { eraseAfter.push_back(nameOf(file)); }
    static std::string nameOf(const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
};

// The file operations of a swap, on full paths, with the retries and messages of the caller.
struct SwapOperations {
    std::function<core::Written(const std::string& from, const std::string& to)> rename;
    std::function<core::Written(const std::string& file)> erase;  // true when the file is not there
    std::function<void(const std::string& from, const std::string& to)> renameFailed;
    std::function<void(const std::string& file)> eraseFailed;
};

// Runs the swap. True when every new file stands in place (a failed erasure of an original after
// the journal is gone is reported and changes nothing). False when it did not start (message
// 1678: the new files are erased; or the table's interrupted swap could not be recovered) or a
// step failed: then every file is back and the new files are erased, or, when even the way back
// failed, the journal stays for the next start.
bool runSwap(const SwapPlan& plan, const SwapOperations& ops, const core::Value& owner);

// Completes or undoes the interrupted swap of one table, with a message (1674, 1675) when there
// was one. True when the table has no unfinished swap now; false after message 1676 or 1677.
bool recoverTableSwap(const std::string& folder, const std::string& table,
                      const core::Value& owner);
// The same for every journal in the folder; true when none is left.
bool recoverSwaps(const std::string& folder, const core::Value& owner);

// For tests: called after every step of a swap with its number (0: the new files are complete and
// nothing is renamed yet; 1: the journal is written; then one for each rename, each erasure of
// the old index, the removal of the journal and each erasure of an original). Null: none.
using SwapStepHook = void (*)(int step);
void setSwapStepHook(SwapStepHook hook);

}  // namespace kb::data
