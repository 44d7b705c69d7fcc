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

namespace kb::rdd::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kb-rdd-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Records every error raised in its lifetime and answers with `answer` (default: give up).
class ErrorRecorder {
public:
    ErrorRecorder()
        : scope_([this](core::Error& e) {
              errors.push_back(e);
              if (retries > 0 && e.canRetry) {
                  --retries;
                  return core::Value(true);
              }
              return core::Value(false);
          }) {}
    std::vector<core::Error> errors;
    int retries = 0;
    bool has(int genCode) const {
        for (const auto& e : errors)
            if (e.genCode == genCode) return true;
        return false;
    }

private:
    core::ErrorHandlerScope scope_;
};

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
