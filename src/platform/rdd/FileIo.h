#pragma once
// Whole reads and writes at an offset, restarted after signals, and the byte-order helpers.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "platform/rdd/cdx/ByteOrder.h"

namespace kb::rdd {

// The count of bytes read (less than n only at the end of the file), -1 with errno on failure.
ssize_t preadFull(int fd, void* buf, size_t n, off_t offset);
// True when all n bytes were written.
bool pwriteFull(int fd, const void* buf, size_t n, off_t offset);

// The byte-order helpers live with the index engine, the lowest part of the data layer.
using cdx::getBe16;
using cdx::getBe32;
using cdx::getBe64;
using cdx::getLe16;
using cdx::getLe32;
using cdx::putBe16;
using cdx::putBe32;
using cdx::putBe64;
using cdx::putLe16;
using cdx::putLe32;

}  // namespace kb::rdd
