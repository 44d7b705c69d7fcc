#pragma once
// The lock of a data folder: only one workstation at a time checks, adapts, reorganises or
// recovers the tables of a folder. It is a write lock (an open-file-description byte-range
// lock, as the driver takes its record locks) on byte 0 of the lock file kFolderLockFile in the
// data folder; the file is made on first use and never removed, so that every workstation locks
// the same file. The kernel drops the lock when its holder ends, also when it is killed.
//
// Within one process the lock is counted: the start holds it across its check and the
// reorganisation, and the table check, the adaptation and the reorganisation of one table take it
// again for themselves (at no cost when the process holds it already).
//
// A workstation that finds the folder locked waits, showing a wait box and letting window events
// run, until the lock is free, folderLockTimeout() has passed or the user cancels the box; then it
// shows message 1672 and leaves the tables alone. The work that follows a wait looks at the
// tables afresh, so what the other workstation did is not done twice.
//
// Where the lock file can neither be made nor opened for writing (a folder that is missing or
// read-only for this workstation) a read lock on an existing file stands in; a folder without a
// lock file that cannot be given one counts as locked by this process, since nothing in it can
// be renamed by this workstation either.

#include <chrono>
#include <string>

#include "platform/core/Object.h"

namespace kb::data {

inline constexpr const char* kFolderLockFile = "KBFOLDER.LCK";

// How long a workstation waits for another one's lock (120 s unless set).
std::chrono::milliseconds folderLockTimeout();
void setFolderLockTimeout(std::chrono::milliseconds timeout);

class DataFolderLock {
  public:
    // Takes the lock of the folder (with or without its trailing separator), waiting as the
    // header describes; the wait box and message 1672 are owned by owner.
    DataFolderLock(const std::string& folder, const core::ObjectPtr& owner);
    // Releases the lock when this was the process's last hold on it.
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return held_; }

  private:
    std::string key_;
    bool held_ = false;
};

}  // namespace kb::data
