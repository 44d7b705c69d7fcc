#pragma once
// Shared pieces of the table tests: the shared temporary folder, file, child-process and error
// recorder helpers, and small helpers to build structures and open tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/rdd/DbfTable.h"
#include "support/ChildProcesses.h"
#include "support/ErrorRecorder.h"
#include "support/TempDir.h"

namespace kb::rdd::test {

using kb::test::Child;
using kb::test::ErrorRecorder;
using kb::test::Pipe;
using kb::test::slurp;
using kb::test::spit;
using kb::test::TempDir;

inline core::Value row(const char* name, const char* type, int len, int dec = 0) {
    return core::Value::array({core::Value(name), core::Value(type), core::Value(len), core::Value(dec)});
}

inline core::Value structureOf(std::initializer_list<core::Value> rows) { return core::Value::array(core::Array(rows)); }

// An index tag: name, key and FOR expression, descending, unique.
inline OrderSpec spec(const char* tag, const char* key, const char* cond = "", bool desc = false,
                      bool unique = false) {
    OrderSpec s;
    s.tag = tag;
    s.keyExpr = key;
    s.forExpr = cond;
    s.descending = desc;
    s.unique = unique;
    return s;
}

inline std::unique_ptr<DbfTable> openShared(const std::string& path) { return DbfTable::open(path, {true, false}); }
inline std::unique_ptr<DbfTable> openExclusive(const std::string& path) { return DbfTable::open(path, {false, false}); }

}  // namespace kb::rdd::test
