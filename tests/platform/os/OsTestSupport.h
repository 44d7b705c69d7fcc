#pragma once
// A temporary folder per test, environment variables set for one test, and whole-file reads.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/TempDir.h"
#include <string>

namespace kb::os::test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string templ = (fs::temp_directory_path() / "kb_os_test_XXXXXX").string();
        if (!::mkdtemp(templ.data())) ADD_FAILURE() << "no temporary folder";
        path_ = templ;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

using kb::test::ScopedEnv;
using kb::test::slurp;

inline void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace kb::os::test
