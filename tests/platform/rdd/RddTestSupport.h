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
#include "support/Structures.h"
#include "support/TempDir.h"

namespace kb::rdd::test {

using kb::test::Child;
using kb::test::ErrorRecorder;
using kb::test::Pipe;
using kb::test::slurp;
using kb::test::spec;
using kb::test::spit;
using kb::test::TempDir;

using kb::test::row;
using kb::test::structureOf;

inline std::unique_ptr<DbfTable> openShared(const std::string& path) {
    return DbfTable::open(path, {true, false});
}
inline std::unique_ptr<DbfTable> openExclusive(const std::string& path) {
    return DbfTable::open(path, {false, false});
}

}  // namespace kb::rdd::test
