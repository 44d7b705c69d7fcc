#pragma once
// The fault-injection seam of the file layers: every write, sync, rename, truncate and lock call
// of os, the table driver and the index engine goes through the wrappers below, so that a test
// can make the Nth call of one kind fail with an errno of its choice (EIO, ENOSPC, EACCES, ...)
// and check that the failure reaches the caller and loses nothing.
//
// Unused, the seam costs one load and one predictable branch per wrapped call (a process-wide
// flag that stays false); reads are never wrapped. Arming and counting are for tests: they are
// not meant to run while other threads do file I/O.
//
// The usual test loop over every call of an operation:
//
//     using namespace kb::os::fault;
//     long calls;
//     {
//         CallCounter counter;           // counts the calls of each kind while it lives
//         runOperation();
//         calls = counter.count(Call::Write);
//     }
//     for (long n = 1; n <= calls; ++n) {
//         restoreFixture();
//         {
//             FailNth fail(Call::Write, n, EIO);   // the nth write from now fails
//             EXPECT_FALSE(runOperation());
//             EXPECT_TRUE(fail.fired());
//         }
//         checkNothingWasLost();
//     }
//
// A failed call returns -1 with errno set, as the system call would; nothing reaches the file.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace kb::os::fault {

// The kinds of calls that can be made to fail.
enum class Call {
    Write,     // write, pwrite (each call, also the parts of one whole-buffer write)
    Sync,      // fsync, fdatasync
    Rename,    // rename, renameat2
    Truncate,  // ftruncate, truncate
    Lock,      // fcntl F_OFD_SETLK / F_SETLK taking a read or write lock (never an unlock)
};
inline constexpr int kCallKinds = 5;

// How an armed failure behaves once its call is reached.
enum class Mode {
    Once,       // only the nth call fails; the calls after it succeed (a passing fault)
    FromThenOn  // the nth call and every later one of the kind fail (a disk that stays full)
};

// Makes the nth call (1-based, counted from now) of the kind fail with err. One kind is armed
// at a time; arming again replaces the earlier arming and restarts the counts.
void arm(Call kind, long n, int err, Mode mode = Mode::Once);
// No call fails any more; counting stops unless a CallCounter still lives.
void disarm();
// True when the armed failure has been reached since arm().
bool fired();
// Starts counting the calls of every kind from zero (also while nothing is armed).
void startCounting();
void stopCounting();
// The calls of the kind seen since arm() or startCounting().
long count(Call kind);

namespace detail {
extern std::atomic<bool> active;  // armed or counting
// Counts the call; true (errno set) when it is to fail.
bool hit(Call kind);
}  // namespace detail

// True, with errno set, when this call of the kind is to fail.
inline bool injected(Call kind) {
    return detail::active.load(std::memory_order_relaxed) && detail::hit(kind);
}

// Counts the calls of each kind while it lives.
class CallCounter {
  public:
    CallCounter() { startCounting(); }
    ~CallCounter() { stopCounting(); }
    CallCounter(const CallCounter&) = delete;
    CallCounter& operator=(const CallCounter&) = delete;
    long count(Call kind) const { return fault::count(kind); }
};

// Arms a failure for its lifetime (the RAII form of arm and disarm).
class FailNth {
  public:
    FailNth(Call kind, long n, int err, Mode mode = Mode::Once) { arm(kind, n, err, mode); }
    ~FailNth() { disarm(); }
    FailNth(const FailNth&) = delete;
    FailNth& operator=(const FailNth&) = delete;
    bool fired() const { return fault::fired(); }
};

// The name of a kind for test messages ("write", "sync", ...).
const char* callName(Call kind);

}  // namespace kb::os::fault

// The wrapped calls: each the system call of the same name after the seam's check.
namespace kb::os::io {

inline ssize_t write(int fd, const void* buf, size_t n) {
    if (fault::injected(fault::Call::Write)) return -1;
    return ::write(fd, buf, n);
}
inline ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
    if (fault::injected(fault::Call::Write)) return -1;
    return ::pwrite(fd, buf, n, offset);
}
inline int fsync(int fd) {
    if (fault::injected(fault::Call::Sync)) return -1;
    return ::fsync(fd);
}
inline int fdatasync(int fd) {
    if (fault::injected(fault::Call::Sync)) return -1;
    return ::fdatasync(fd);
}
inline int rename(const char* from, const char* to) {
    if (fault::injected(fault::Call::Rename)) return -1;
    return ::rename(from, to);
}
inline int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    if (fault::injected(fault::Call::Rename)) return -1;
    return ::renameat2(fromDir, from, toDir, to, flags);
}
inline int ftruncate(int fd, off_t length) {
    if (fault::injected(fault::Call::Truncate)) return -1;
    return ::ftruncate(fd, length);
}
// fcntl with a lock command (F_OFD_SETLK, F_SETLK, F_OFD_GETLK, ...): taking a lock counts as a
// lock call, an unlock or a query does not.
inline int lock(int fd, int cmd, struct flock* fl) {
    const bool taking =
        (cmd == F_OFD_SETLK || cmd == F_SETLK || cmd == F_OFD_SETLKW || cmd == F_SETLKW) &&
        fl->l_type != F_UNLCK;
    if (taking && fault::injected(fault::Call::Lock)) return -1;
    return ::fcntl(fd, cmd, fl);
}

}  // namespace kb::os::io
