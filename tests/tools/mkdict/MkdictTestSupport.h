#pragma once
// Shared pieces of the dictionary tool's tests: a temporary folder removed afterwards and the
// shipped source.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/mkdict/DictSource.h"

namespace kb::tools::mkdict::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kb-mkdict-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

inline std::string shippedSourceFolder() { return std::string(KB_SOURCE_DIR) + "/resources/dictionary"; }

// The shipped source, parsed once per test program.
inline const ParseResult& shippedSource() {
    static const ParseResult parsed = parseSourceFolder(shippedSourceFolder());
    return parsed;
}

}  // namespace kb::tools::mkdict::test
