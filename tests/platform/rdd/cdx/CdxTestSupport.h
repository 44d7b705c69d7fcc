#pragma once
// Shared pieces of the index engine tests: the shared temporary folder, file helpers and error
// recorder, and the byte-order readers and writers of the table layer for looking into files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/rdd/FileIo.h"
#include "platform/rdd/cdx/CdxFile.h"
#include "platform/rdd/cdx/CdxKey.h"
#include "support/ErrorRecorder.h"
#include "support/TempDir.h"

namespace kb::rdd::cdx::test {

using kb::test::ErrorRecorder;
using kb::test::slurpBytes;
using kb::test::spit;
using kb::test::TempDir;

using Pairs = std::vector<std::pair<std::string, uint32_t>>;

// Every (key, recno) of the tag in its logical order.
inline Pairs walk(const CdxTag& tag) {
    Pairs out;
    CdxCursor c(tag);
    for (bool ok = c.first(); ok; ok = c.next()) out.emplace_back(c.key(), c.recno());
    return out;
}
inline Pairs walkBack(const CdxTag& tag) {
    Pairs out;
    CdxCursor c(tag);
    for (bool ok = c.last(); ok; ok = c.prev()) out.emplace_back(c.key(), c.recno());
    return out;
}

inline TagInfo charTag(const std::string& name, int len, const std::string& expr = "NAME") {
    TagInfo t;
    t.name = name;
    t.keyExpr = expr;
    t.keyLength = len;
    t.keyType = kKeyChar;
    return t;
}

}  // namespace kb::rdd::cdx::test
