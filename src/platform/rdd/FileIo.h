#pragma once
// Whole reads and writes at an offset, restarted after signals, and the byte-order helpers.

#include "platform/rdd/cdx/ByteOrder.h"
#include "platform/rdd/cdx/FileIo.h"

namespace kb::rdd {

// Whole reads and writes and the byte-order helpers live with the index engine, the lowest part
// of the data layer.
using cdx::getBe16;
using cdx::getBe32;
using cdx::getBe64;
using cdx::getBeBytes;
using cdx::getLe16;
using cdx::getLe32;
using cdx::preadFull;
using cdx::putBe16;
using cdx::putBe32;
using cdx::putBe64;
using cdx::putLe16;
using cdx::putLe32;
using cdx::pwriteFull;

}  // namespace kb::rdd
