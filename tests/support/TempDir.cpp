/*
 * Gives a test its own folder, puts process state back through destructors, and moves whole files
 * through memory as raw bytes. The text and byte vector variants share one read and one write
 * path, so both keep line ends and zero bytes as they stand. A folder that cannot be made shows as
 * an empty path, an unreadable file as empty content.
 */
#include "support/TempDir.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace kb::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kb_test_XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so the pattern holds the real name
    // afterwards. On failure path_ stays empty.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // An empty path means that no folder was made, so there is nothing to remove.
    if (path_.empty()) return;
    // A test may have taken the owner's rights away; give them back so everything goes.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    // The error_code forms report a failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::put(const std::string& name, std::string_view bytes) const {
    std::string p = file(name);
    spit(p, bytes);
    return p;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, because setenv may invalidate the pointer that
    // getenv returned.
    if (const char* old = ::getenv(name)) old_ = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> slurpBytes(const std::filesystem::path& path) {
    const std::string bytes = slurp(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void spit(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void spit(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    spit(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool makeImmutable(const std::filesystem::path& path, bool on) {
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only this one bit changes; the flags just read are written back with it.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace kb::test
