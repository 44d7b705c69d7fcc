#include "data/DataFolderRestore.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>

#include "data/DataFolderLock.h"
#include "data/SwapJournal.h"
#include "data/TableCheck.h"
#include "platform/core/Globals.h"
#include "platform/core/Symbol.h"
#include "platform/os/FileOps.h"
#include "platform/rdd/Locks.h"

namespace kb::data {

namespace {

constexpr int kAttempts = 20;
constexpr int kPauseMs = 50;
// The work names of a restore's files in the data folder: the copy of a staged file, and the
// folder's own file while it is set aside.
constexpr const char* kNewPrefix = "ZZRSTZZ_";
constexpr const char* kOldPrefix = "ZZOLDZZ_";

std::string dataFolder() {
    const core::Value v = core::getGlobal(core::Symbol("DBFPATH"));
    return v.isString() ? v.asString() : std::string();
}

std::string stemOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// One table's swap: every staged file of the stem into its place.
bool placeTable(const std::string& destination, const std::string& staging, const std::string& stem,
                const std::vector<std::string>& files, const core::ObjectPtr& owner) {
    const core::Value ownerValue(owner);
    SwapPlan plan(destination, stem);
    std::vector<std::string> copies;
    bool copied = true;
    for (const std::string& name : files) {
        const std::string copy = destination + kNewPrefix + name;
        copies.push_back(copy);
        if (!fEraseSafe(copy, kAttempts, kPauseMs) || !os::copyFile(staging + name, copy, false)) {
            copied = false;
            break;
        }
        // The folder's own file of that name, in whatever letter case it is written.
        const std::string target = resolvePath(destination + name);
        if (fileThere(target)) {
            const std::string aside = destination + kOldPrefix + SwapPlan::nameOf(target);
            if (!fEraseSafe(aside, kAttempts, kPauseMs)) {
                copied = false;
                break;
            }
            plan.aside(target, aside);
            plan.eraseAtEnd(aside);
        }
        plan.place(copy, target);
    }
    if (!copied) {
        reportRenameFailure(ownerValue, staging + files.front(), destination + files.front());
        for (const std::string& copy : copies) fEraseSafe(copy, kAttempts, kPauseMs);
        return false;
    }
    const std::string index = resolvePath(destination + stem + ".CDX");
    if (fileThere(index)) plan.drop(index);

    SwapOperations ops;
    ops.rename = [](const std::string& a, const std::string& b) {
        return !fileThere(a) || fRenameSafe(a, b, kAttempts, kPauseMs);
    };
    ops.erase = [](const std::string& f) { return fEraseSafe(f, kAttempts, kPauseMs); };
    ops.renameFailed = [&](const std::string& a, const std::string& b) {
        reportRenameFailure(ownerValue, a, b);
    };
    ops.eraseFailed = [&](const std::string& f) { reportEraseFailure(ownerValue, f); };
    return runSwap(plan, ops, ownerValue);
}

}  // namespace

std::vector<std::string> busyTableFiles(const std::vector<ServerInfoPtr>& tables) {
    std::vector<std::string> busy;
    for (const ServerInfoPtr& info : tables) {
        if (!info) continue;
        const std::string folder = info->pathName.empty() ? dataFolder() : info->pathName;
        const std::string file = resolvePath(folder + info->name + ".DBF");
        if (!fileThere(file)) continue;
        // Every open of a table holds a lock on its open-mode byte; an exclusive open would
        // conflict with any of them. A damaged file is no reason to refuse: it is looked at for
        // the lock only.
        const int fd = os::openRegularFile(file, O_RDONLY);
        if (fd < 0) {
            busy.push_back(file);
            continue;
        }
        if (rdd::rangeLockedByOther(fd, rdd::kOpenModeByte, 1, rdd::LockKind::Write))
            busy.push_back(file);
        ::close(fd);
    }
    return busy;
}

bool placeRestoredFiles(const std::string& destination, const std::string& staging,
                        const core::ObjectPtr& owner) {
    // The files of one table go together, so a failure puts the whole table back.
    std::map<std::string, std::vector<std::string>> byTable;
    for (const std::string& name : os::listFolder(staging, "*"))
        byTable[core::asciiUpper(stemOf(name))].push_back(name);
    if (byTable.empty()) return true;

    DataFolderLock lock(destination, owner);
    if (!lock.held()) return false;
    // A swap that an interrupted run left is completed or undone before new ones start.
    if (!recoverSwaps(destination, core::Value(owner))) return false;
    bool all = true;
    for (const auto& [stem, files] : byTable)
        if (!placeTable(destination, staging, stemOf(files.front()), files, owner)) all = false;
    return all;
}

}  // namespace kb::data
