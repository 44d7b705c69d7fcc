#pragma once
// Byte-range locks on table files.
//
// Lock scheme (the Visual FoxPro layout, which treats the header as record 0, so that programs
// following the same offsets agree):
//   header / append lock   one byte at kLockBase              (0x7FFFFFFE, "record 0")
//   record lock n          one byte at kLockBase - n          (record 1 at 0x7FFFFFFD, n up to
//                                                               kMaxLockRecords)
//   file lock (FLOCK)      every record byte and the header byte:
//                          [kLockBase - kMaxLockRecords, kLockBase], so a file lock also keeps
//                          others from appending
//   open mode              one byte at kOpenModeByte          (0x7FFFFFFF, our own)
//                          every shared open holds a read lock on it, an exclusive open a
//                          write lock, so an exclusive open conflicts with every other open.
// The same header lock byte, taken on the memo file, serialises the allocation of memo blocks.
//
// All locks are open-file-description locks (F_OFD_SETLK): they belong to one open of the file,
// so two work areas of one table in one process conflict exactly as two workstations do, a lock
// survives closing another descriptor of the same file, and the kernel drops them when the
// owning open is closed or the process dies. Offsets beyond the end of the file are fine.

#include <sys/types.h>
#include <cstdint>

namespace kb::rdd {

constexpr off_t kLockBase = 0x7FFFFFFE;
constexpr off_t kOpenModeByte = 0x7FFFFFFF;
constexpr uint32_t kMaxLockRecords = 0x3FFFFFFE;

inline off_t recordLockOffset(uint32_t recNo) {
    return kLockBase - static_cast<off_t>(recNo);
}
constexpr off_t kFileLockStart = kLockBase - static_cast<off_t>(kMaxLockRecords);
constexpr off_t kFileLockLength = static_cast<off_t>(kMaxLockRecords) + 1;

enum class LockKind { Read, Write };

// Tries once; true when the lock is held now. errnoOut receives the failure's errno.
bool tryLockRange(int fd, off_t start, off_t length, LockKind kind, int* errnoOut = nullptr);
// Tries until held or until timeoutMs passed (short sleeps in between).
bool lockRangeWithin(int fd, off_t start, off_t length, LockKind kind, int timeoutMs);
void unlockRange(int fd, off_t start, off_t length);
// True when another open file holds a lock on the range that would conflict with `kind`.
bool rangeLockedByOther(int fd, off_t start, off_t length, LockKind kind);

// Holds the header lock of a file for a scope (append, memo allocation, header update).
class HeaderLockGuard {
  public:
    HeaderLockGuard(int fd, bool needed, int timeoutMs, LockKind kind = LockKind::Write);
    ~HeaderLockGuard();
    HeaderLockGuard(const HeaderLockGuard&) = delete;
    HeaderLockGuard& operator=(const HeaderLockGuard&) = delete;
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
    bool taken_ = false;
};

}  // namespace kb::rdd
