#include "data/DataFolderLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/rdd/Locks.h"

namespace kb::data {

namespace {

std::chrono::milliseconds lockTimeout{120000};

// Pause between two attempts while another workstation holds the folder.
constexpr std::chrono::milliseconds kRetryPause{50};

// The process's holds, by folder.
struct Holding {
    int fd = -1;  // -1: a folder without a lock file (see the header)
    int count = 0;
};

std::mutex& holdingsMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, Holding>& holdings() {
    static std::map<std::string, Holding> h;
    return h;
}

// One spelling for every way of naming the folder.
std::string keyOf(std::string folder) {
    if (folder.empty()) folder.push_back('.');
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved)) return resolved;
    return folder;
}

// Opens (and on first use makes) the lock file. A new file gets the folder's permission bits, so
// that every user who may change the tables may take the lock. writable tells whether a write
// lock can be taken on the descriptor.
int openLockFile(const std::string& folder, const std::string& path, bool& writable) {
    writable = true;
    int fd = os::openRegularFile(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) (void)::fchmod(fd, (st.st_mode & 0666) | 0600);
        return fd;
    }
    if (errno == EEXIST) fd = os::openRegularFile(path, O_RDWR | O_NOFOLLOW);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        fd = os::openRegularFile(path, O_RDONLY | O_NOFOLLOW);
    }
    return fd;
}

enum class Take { Held, NoLockFile, Busy, Failed };

Take tryTake(const std::string& folder, int& fd, int& error) {
    const std::string path = folder + "/" + kFolderLockFile;
    fd = -1;
    // A lock file removed or replaced between the open and the lock is locked again under the
    // name it has now; otherwise two workstations could each hold a lock on a file of its own.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool writable = true;
        const int f = openLockFile(folder, path, writable);
        if (f < 0) {
            error = errno;
            return error == ENOENT || error == EACCES || error == EROFS || error == EPERM
                       ? Take::NoLockFile
                       : Take::Failed;
        }
        if (!rdd::tryLockRange(f, 0, 1, writable ? rdd::LockKind::Write : rdd::LockKind::Read,
                               &error)) {
            ::close(f);
            return error == EAGAIN || error == EACCES ? Take::Busy : Take::Failed;
        }
        struct stat locked {
        }, named{};
        if (::fstat(f, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            fd = f;
            return Take::Held;
        }
        ::close(f);
    }
    error = ESTALE;
    return Take::Failed;
}

}  // namespace

std::chrono::milliseconds folderLockTimeout() {
    return lockTimeout;
}

void setFolderLockTimeout(std::chrono::milliseconds timeout) {
    lockTimeout = timeout;
}

DataFolderLock::DataFolderLock(const std::string& folder, const core::ObjectPtr& owner)
    : key_(keyOf(folder)) {
    {
        std::lock_guard<std::mutex> guard(holdingsMutex());
        auto it = holdings().find(key_);
        if (it != holdings().end()) {
            ++it->second.count;
            held_ = true;
            return;
        }
    }
    int fd = -1;
    int error = 0;
    Take taken = tryTake(key_, fd, error);
    if (taken == Take::Busy) {
        auto box = core::services().openWaitBox(
            owner, core::resString(1671, "Datenordner"),
            core::resString(1670,
                            "Eine andere Arbeitsstation prüft oder reorganisiert gerade den "
                            "Datenordner. Bitte warten ..."));
        core::retryResponsive(
            lockTimeout, kRetryPause,
            [&] {
                taken = tryTake(key_, fd, error);
                return taken != Take::Busy;
            },
            [&] { return box && box->canceled(); });
        if (box) box->close();
    }
    if (taken == Take::Held || taken == Take::NoLockFile) {
        std::lock_guard<std::mutex> guard(holdingsMutex());
        Holding& h = holdings()[key_];
        if (h.count > 0 && fd >= 0) ::close(fd);  // taken again meanwhile by this process
        if (h.count == 0) h.fd = fd;
        ++h.count;
        held_ = true;
        return;
    }
    const std::string text =
        taken == Take::Busy
            ? core::resString(
                  1672,
                  "Eine andere Arbeitsstation prüft oder reorganisiert gerade den "
                  "Datenordner. Die Tabellen wurden hier weder geprüft noch umgestellt.")
            : core::parmSubst(
                  core::resString(1673,
                                  "Der Datenordner %1 kann nicht gesperrt werden: %2. Die "
                                  "Tabellen wurden weder geprüft noch umgestellt."),
                  key_, std::string(std::strerror(error)));
    core::msgBox(core::Value(owner), core::Value(core::resString(1671, "Datenordner")),
                 core::Value(text));
}

DataFolderLock::~DataFolderLock() {
    if (!held_) return;
    std::lock_guard<std::mutex> guard(holdingsMutex());
    auto it = holdings().find(key_);
    if (it == holdings().end() || --it->second.count > 0) return;
    if (it->second.fd >= 0) ::close(it->second.fd);
    holdings().erase(it);
}

}  // namespace kb::data
