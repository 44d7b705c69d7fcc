#pragma once
// Shared pieces of the table tests: a temporary folder removed afterwards, a recorder of the
// error records raised, and small helpers to build structures and files.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

// Runs body in a child process; its result is the exit status (0 = success).
inline pid_t runChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 1;
        try {
            rc = body();
        } catch (...) {
        }
        ::_exit(rc);
    }
    return pid;
}

// The child's exit status; 100 + the signal number when a signal ended it.
inline int waitChild(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace kb::rdd::test
