/*
 * Wraps the kernel's open-file-description locks in a single attempt, a timed wait, a release and
 * a query. The waiting form repeats the single attempt, and the scope guard builds on it for the
 * header byte.
 */
#include "platform/rdd/Locks.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/os/FaultInjection.h"

namespace kb::rdd {

namespace {

// Returns 0 or the errno of the failure; a call interrupted by a signal is repeated.
int setLock(int fd, short type, off_t start, off_t length, int cmd) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;  // required for OFD locks
    int rc;
    do {
        rc = os::io::lock(fd, cmd, &fl);
    } while (rc == -1 && errno == EINTR);
    return rc == -1 ? errno : 0;
}

}  // namespace

bool tryLockRange(int fd, off_t start, off_t length, LockKind kind, int* errnoOut) {
    int err = setLock(fd, kind == LockKind::Write ? F_WRLCK : F_RDLCK, start, length, F_OFD_SETLK);
    if (errnoOut) *errnoOut = err;
    return err == 0;
}

bool lockRangeWithin(int fd, off_t start, off_t length, LockKind kind, int timeoutMs) {
    // A steady clock keeps the wait right when the system time is changed. The deadline is tested
    // after an attempt, so a timeout of 0 still tries once.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int pause = 50;  // microseconds, doubled up to 2 ms
    for (;;) {
        int err = 0;
        if (tryLockRange(fd, start, length, kind, &err)) return true;
        // These two mean that another open holds the range; other errors would not pass by
        // waiting.
        if (err != EAGAIN && err != EACCES) return false;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        // The sleeps run 50, 100, 200 and so on to 1600, then stay at 3200.
        if (pause < 2000) pause *= 2;
    }
}

void unlockRange(int fd, off_t start, off_t length) {
    setLock(fd, F_UNLCK, start, length, F_OFD_SETLK);
}

bool rangeLockedByOther(int fd, off_t start, off_t length, LockKind kind) {
    struct flock fl {};
    fl.l_type = kind == LockKind::Write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    // The kernel replaces fl with a conflicting lock, or sets F_UNLCK when there is none.
    if (::fcntl(fd, F_OFD_GETLK, &fl) == -1) return false;
    return fl.l_type != F_UNLCK;
}

HeaderLockGuard::HeaderLockGuard(int fd, bool needed, int timeoutMs, LockKind kind) : fd_(fd) {
    if (!needed) {
        // Counts as held without a lock; taken_ stays false, so the destructor releases nothing.
        held_ = true;
        return;
    }
    held_ = taken_ = lockRangeWithin(fd, kLockBase, 1, kind, timeoutMs);
}

HeaderLockGuard::~HeaderLockGuard() {
    // Drops the byte for the whole open, so guards on one descriptor must not be nested.
    if (taken_) unlockRange(fd_, kLockBase, 1);
}

}  // namespace kb::rdd
