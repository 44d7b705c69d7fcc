#pragma once
// A fresh folder for one test, removed with everything in it when the test ends; environment
// variables set for one scope; whole-file reads and writes.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as text, without and with a trailing separator (as the program keeps folders).
    std::string str() const { return path_.string(); }
    std::string folder() const { return path_.string() + "/"; }
    // The full path of a name inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string operator/(const std::string& name) const { return file(name); }
    // Writes bytes to a file in the folder and returns its full path.
    std::string put(const std::string& name, std::string_view bytes) const;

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

// Sets the process's umask and puts the old one back at the end of the scope.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t old_;
};

// The permission bits (with set-group-ID) of what stands at the path, not following a link; -1
// when nothing does.
inline int modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The whole content of a file as bytes ("" / empty when it cannot be read).
std::string slurp(const std::filesystem::path& path);
std::vector<uint8_t> slurpBytes(const std::filesystem::path& path);
// Writes a file anew with exactly these bytes.
void spit(const std::filesystem::path& path, std::string_view bytes);
void spit(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Sets or clears the immutable flag of a file or folder (nothing can be created in an immutable
// folder, not even by root). False when the file system or the process's rights do not allow it.
bool makeImmutable(const std::filesystem::path& path, bool on);

}  // namespace kb::test
