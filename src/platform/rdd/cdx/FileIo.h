#pragma once
// Whole reads and writes at an offset, restarted after signals: the index engine's and the
// table layer's (which has them through platform/rdd/FileIo.h).

#include <sys/types.h>
#include <cstddef>

namespace kb::rdd::cdx {

// The count of bytes read (less than n only at the end of the file), -1 with errno on failure.
ssize_t preadFull(int fd, void* buf, size_t n, off_t offset);
// True when all n bytes were written; false with errno (ENOSPC when nothing more could be written).
bool pwriteFull(int fd, const void* buf, size_t n, off_t offset);

}  // namespace kb::rdd::cdx
