#pragma once
// Shared pieces of the table tests: a temporary folder removed afterwards, a recorder of the
// error records raised, and small helpers to build structures and files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/rdd/DbfTable.h"
#include "support/TempDir.h"
#include "support/ErrorRecorder.h"

namespace kb::rdd::test {

using kb::test::TempDir;
using kb::test::ErrorRecorder;

inline core::Value row(const char* name, const char* type, int len, int dec = 0) {
    return core::Value::array({core::Value(name), core::Value(type), core::Value(len), core::Value(dec)});
}

inline core::Value structureOf(std::initializer_list<core::Value> rows) { return core::Value::array(core::Array(rows)); }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::unique_ptr<DbfTable> openShared(const std::string& path) { return DbfTable::open(path, {true, false}); }
inline std::unique_ptr<DbfTable> openExclusive(const std::string& path) { return DbfTable::open(path, {false, false}); }

}  // namespace kb::rdd::test
