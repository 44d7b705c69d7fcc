#pragma once
// Shared pieces of the index engine tests: a temporary folder and a recorder of raised errors.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/rdd/cdx/CdxFile.h"
#include "platform/rdd/cdx/CdxKey.h"
#include "support/TempDir.h"
#include "support/ErrorRecorder.h"

namespace kb::rdd::cdx::test {

using kb::test::TempDir;
using kb::test::ErrorRecorder;

inline std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline uint32_t le32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t le16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline void putLe32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = (v >> (8 * i)) & 0xFF;
}
inline uint32_t be32At(const std::vector<uint8_t>& b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
inline void putBe32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = (v >> (24 - 8 * i)) & 0xFF;
}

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
