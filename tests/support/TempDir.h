#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.

#include <filesystem>
#include <optional>
#include <string>

namespace kb::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full path of a name inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes bytes to a file in the folder and returns its full path.
    std::string put(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// Sets (or with nullopt unsets) an environment variable and puts the old state back at the end
// of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The whole content of a file as bytes ("" when it cannot be read).
std::string slurp(const std::string& path);

}  // namespace kb::test
