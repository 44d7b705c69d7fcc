/*
 * Wraps POSIX file and folder calls so that a failure comes back as a plain return value, in most
 * cases with errno telling why; this is why errno is saved around so many clean-up calls. Copies
 * and whole-file writes go into a uniquely named temporary file in the target's folder and get the
 * final name by a rename, so the target name does not show half-written content. Folders are
 * emptied through an open descriptor and names relative to it, which keeps the work in that folder
 * even if its path comes to mean another. Writes, syncs and renames go through the io wrappers,
 * where a test can make them fail.
 */
#include "platform/os/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/CodePage.h"
#include "platform/os/FaultInjection.h"

namespace kb::os {

namespace {

// Gives the folder in a form that can be opened: "a.txt" gives ".", "/a.txt" gives "/" and
// "/x/a.txt" gives "/x".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What this process has just made (fd) in the folder takes that folder's group bits, within the
// bits it was asked for (requested), whatever the umask left, and is never writable by others:
// on a shared folder the other users of its group may then use it as the folder allows.
void takeGroupBitsOf(const struct stat& folder, int fd, unsigned requested) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return;
    const mode_t now = made.st_mode & 07777;
    // With umask 022 a file asked for as 0666 is made as 0644; in a folder of mode 0775 the group
    // bits become 6 and the file ends as 0664. Asked for as 0600 it gets no group bits, whatever
    // the folder allows.
    const mode_t wanted =
        static_cast<mode_t>((now & ~(S_IRWXG | S_IWOTH)) | (requested & folder.st_mode & S_IRWXG));
    if (wanted != now) (void)::fchmod(fd, wanted);  // the file stays ours to use either way
}

void takeGroupBits(const std::string& folder, int fd, unsigned requested) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) takeGroupBitsOf(st, fd, requested);
}

// Renames without replacing an existing target.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (io::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two codes mean that the flag is not supported. Others, such as EEXIST for a taken
    // target or EXDEV for another file system, are the real answer and go to the caller;
    // renameNow() depends on seeing EXDEV.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link cannot replace anything either.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        if (::unlink(from.c_str()) == 0) return true;
        const int saved = errno;  // the file would stand under both names: take the new one back
        ::unlink(to.c_str());
        errno = saved;
        return false;
    }
    // Folders cannot be hard-linked, and a plain rename would replace an empty folder at the
    // target, so the target is looked up first.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return io::rename(from.c_str(), to.c_str()) == 0;
}

// Copies what remains to be read of in into out; false with errno.
bool copyContent(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A read broken off by a signal is repeated; otherwise 0 is the end of the file and a
        // negative count is an error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        if (!writeAll(out, std::string_view(buffer, static_cast<size_t>(n)))) return false;
    }
}

// Writes the source's content into a new unique file beside the target; returns its path.
bool copyToTemporary(const std::string& from, const std::string& to, std::string& tempPath) {
    const int in = openForReading(from);
    if (in < 0) return false;
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    // The file is made in the target's folder because a rename works only within one file system.
    // It stays at 0600 while it is being filled and gets the source's mode once the content is
    // complete.
    const int out = openUniqueFile(folderOf(to), "." + nameOf(to) + ".", ".tmp", tempPath, 0600);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    bool ok = copyContent(in, out);
    if (ok) ok = ::fchmod(out, st.st_mode & 07777) == 0 && io::fsync(out) == 0;
    const int saved = errno;
    if (::close(out) != 0) ok = false;
    ::close(in);
    if (!ok) {
        ::unlink(tempPath.c_str());
        errno = saved ? saved : EIO;
    }
    return ok;
}

bool copyNow(const std::string& from, const std::string& to, bool overwrite) {
    std::string temp;
    if (!copyToTemporary(from, to, temp)) return false;
    // Without overwrite an existing target makes the rename fail, and the finished copy is removed
    // again. With overwrite the target is replaced in one step.
    const bool ok =
        overwrite ? io::rename(temp.c_str(), to.c_str()) == 0 : renameNoReplace(temp, to);
    if (!ok) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
    }
    return ok;
}

bool renameNow(const std::string& from, const std::string& to) {
    if (renameNoReplace(from, to)) return true;
    // Moving to another file system cannot be done by a rename, so a regular file is copied and
    // then removed at its old place. The source goes last, so a failed copy leaves it untouched.
    // Folders, links and special files are refused with EXDEV.
    if (errno != EXDEV) return false;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EXDEV;
        return false;
    }
    if (!copyNow(from, to, false)) return false;
    if (::unlink(from.c_str()) != 0) {
        const int saved = errno;
        ::unlink(to.c_str());  // the source stays; take the copy back
        errno = saved;
        return false;
    }
    return true;
}

// One character of a UTF-8 name, upper-cased as the ANSI mapping does.
std::u32string upperCodePoints(std::string_view s) {
    // Pattern and name are compared as code points, so that "?" stands for one whole character and
    // not for one byte of it.
    const std::string up = core::upperAnsi(s);
    std::u32string out;
    size_t i = 0;
    while (i < up.size()) out.push_back(core::utf8Decode(up, i));
    return out;
}

bool matchFrom(const std::u32string& p, size_t pi, const std::u32string& n, size_t ni) {
    // Iterative matching with one backtrack point for the last "*".
    size_t starP = std::u32string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::u32string::npos) {
            // On a mismatch the last "*" takes one more character and the match goes on behind it.
            // For "A*C" and "ABCC" the star takes "B", then "BC", and the final "C" meets the end
            // of both texts.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}

// Makes a file of a name no other file has (base, prefix, random hex digits, extension)
// relative to the open folder dirFd (AT_FDCWD: base is a path); made gets its name.
int openUniqueAt(int dirFd, const std::string& base, std::string_view prefix,
                 std::string_view extension, std::string& made, unsigned mode) {
    // The extension may come with or without its dot: "tmp" and ".tmp" give the same name.
    std::string ext(extension);
    if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
    static const char hex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            // Without the kernel's generator: time, process id and attempt still differ.
            const auto t = static_cast<unsigned long long>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            for (size_t i = 0; i < sizeof random; ++i)
                random[i] =
                    static_cast<unsigned char>((t >> (i * 8)) ^ (::getpid() >> i) ^ attempt);
        }
        std::string name = base;
        name += prefix;
        for (unsigned char b : random) {
            name += hex[b >> 4];
            name += hex[b & 15];
        }
        name += ext;
        // O_EXCL makes the call fail when the name exists, even as a link, so the descriptor
        // belongs to a file made here. A taken name leads to a new try with fresh digits, up to
        // 100 times; any other error ends the search at once.
        const int fd =
            ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     static_cast<mode_t>(mode));
        if (fd >= 0) {
            made = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int openUniqueFile(const std::string& folder, std::string_view prefix, std::string_view extension,
                   std::string& path, unsigned mode) {
    // The empty folder is handled here because withTrailingSeparator() would turn it into "/", the
    // root folder.
    const std::string base = folder.empty() ? std::string("./") : withTrailingSeparator(folder);
    const int fd = openUniqueAt(AT_FDCWD, base, prefix, extension, path, mode);
    if (fd >= 0) takeGroupBits(folder.empty() ? std::string(".") : folder, fd, mode);
    return fd;
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = io::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write() may take fewer bytes than it was given: if 4 of 10 are taken, the next round
        // offers the remaining 6 from offset 4.
        done += static_cast<size_t>(n);
    }
    return true;
}

bool withRetries(const RetryOptions& retry, const std::function<bool()>& operation) {
    // Zero or negative attempts still run the operation once. Every failure is retried, whatever
    // its errno, and there is no wait after the last one, so the caller sees the errno of the
    // final attempt.
    const int attempts = std::max(1, retry.attempts);
    for (int i = 0; i < attempts; ++i) {
        if (operation()) return true;
        if (i + 1 == attempts) break;
        const int saved = errno;
        if (retry.betweenAttempts) retry.betweenAttempts();
        if (retry.delay.count() > 0) std::this_thread::sleep_for(retry.delay);
        errno = saved;
    }
    return false;
}

// A missing file counts as a failure here (ENOENT), unlike in emptyFolder() and removeTree(), for
// which gone is good enough.
bool eraseFile(const std::string& path, const RetryOptions& retry) {
    return withRetries(retry, [&] { return ::unlink(path.c_str()) == 0; });
}

bool renameFile(const std::string& from, const std::string& to, const RetryOptions& retry) {
    return withRetries(retry, [&] { return renameNow(from, to); });
}

bool copyFile(const std::string& from, const std::string& to, bool overwrite) {
    return copyNow(from, to, overwrite);
}

namespace {
// Only a regular file or a link at the name is replaced: a FIFO, a device, a socket or a folder
// there is refused (ENXIO, EISDIR), so that a write never takes the place of a special file.
bool replaceableName(const std::string& path, struct stat& old) {
    if (::lstat(path.c_str(), &old) != 0) {
        // The zeroed record is what tells ReplacingFile::open() that there was no old file, since
        // a mode of 0 is not a regular file. Errors other than a missing name are refusals.
        old = {};
        return errno == ENOENT;
    }
    if (S_ISREG(old.st_mode) || S_ISLNK(old.st_mode)) return true;
    errno = S_ISDIR(old.st_mode) ? EISDIR : ENXIO;
    return false;
}
}  // namespace

bool ReplacingFile::open(const std::string& path, unsigned mode) {
    discard();
    struct stat old {};
    if (!replaceableName(path, old)) return false;
    // Mode and group are carried over from a regular file only. A link at the name is itself
    // replaced, and the new file keeps the mode it was made with.
    hadOld_ = S_ISREG(old.st_mode);
    oldMode_ = static_cast<unsigned>(old.st_mode & 07777);
    oldGroup_ = static_cast<unsigned>(old.st_gid);
    fd_ = openUniqueFile(folderOf(path), "." + nameOf(path) + ".", ".tmp", temp_, mode);
    if (fd_ < 0) return false;
    path_ = path;
    return true;
}

bool ReplacingFile::commit() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    bool ok = true;
    if (hadOld_) {
        // The group matters on shared folders; another owner cannot be given without rights.
        if (::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(oldGroup_)) != 0) errno = 0;
        ok = ::fchmod(fd_, static_cast<mode_t>(oldMode_)) == 0;
    }
    // A file system that cannot sync a file (EINVAL) still takes it.
    if (ok) ok = io::fsync(fd_) == 0 || errno == EINVAL;
    int saved = ok ? 0 : errno;
    // A close() can report a write error that came late, so its failure also keeps the new file
    // from taking the name. By then the content has been synced, so that a crash after the rename
    // does not leave the name on an empty file.
    if (::close(fd_) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    // The descriptor is forgotten right after the close, so that a later discard() does not close
    // a number that may already belong to another file.
    fd_ = -1;
    if (ok && io::rename(temp_.c_str(), path_.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (ok) {
        temp_.clear();
        return true;
    }
    ::unlink(temp_.c_str());
    temp_.clear();
    errno = saved ? saved : EIO;
    return false;
}

void ReplacingFile::discard() {
    // Keeping errno lets this be called on a failure path without hiding the reason for the
    // failure.
    const int saved = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    ReplacingFile file;
    if (!file.open(path)) return false;
    if (!writeAll(file.fd(), bytes)) {
        const int saved = errno;
        file.discard();
        errno = saved;
        return false;
    }
    return file.commit();
}

// The name is switched to the new, still empty file before the caller writes anything, so the old
// content is no longer under the name when this returns. Whoever has the old file open keeps
// reading the old one. Mode and group of the old file are not carried over.
int createReplacing(const std::string& path, unsigned mode) {
    struct stat old {};
    if (!replaceableName(path, old)) return -1;
    std::string temp;
    const int fd = openUniqueFile(folderOf(path), "." + nameOf(path) + ".", ".tmp", temp, mode);
    if (fd < 0) return -1;
    if (io::rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return -1;
    }
    return fd;
}

// O_NOFOLLOW refuses a link only as the last part of the path; links among the folders before it
// are followed. The refusal is ELOOP, which fileErrorText() words in its own way.
int openForReading(const std::string& path) {
    return openRegularFile(path, O_RDONLY | O_NOFOLLOW);
}

std::string fileErrorText(const std::string& path, int code) {
    return path + ": " +
           (code == ELOOP ? std::string("a link, not followed") : openErrorText(code));
}

namespace {

// Opens as open(2) does, and tells whether the file was made by this call: an O_CREAT without
// O_EXCL first opens what exists and creates only when nothing does.
int openTellingMade(const std::string& path, int flags, unsigned mode, bool& made) {
    made = false;
    // Without O_NONBLOCK, opening a FIFO for reading would hang until a writer came.
    // openRegularFile() takes the flag off again once it knows the type.
    flags |= O_NONBLOCK | O_CLOEXEC;
    if (!(flags & O_CREAT)) return ::open(path.c_str(), flags);
    if (flags & O_EXCL) {
        const int fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
        made = fd >= 0;
        return fd;
    }
    // A file may appear or vanish between the two opens, so both are tried again. A link that
    // leads nowhere, opened without O_NOFOLLOW, is missing to the first and existing to the
    // second, and ends with EEXIST after eight rounds.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), flags & ~O_CREAT);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.c_str(), flags | O_EXCL, static_cast<mode_t>(mode));
        if (fd >= 0) {
            made = true;
            return fd;
        }
        if (errno != EEXIST) return -1;  // else made by another meanwhile: open that
    }
    return -1;
}

}  // namespace

int openRegularFile(const std::string& path, int flags, unsigned mode) {
    bool made = false;
    const int fd = openTellingMade(path, flags, mode, made);
    if (fd < 0) return -1;
    struct stat st {};
    int err = 0;
    const int status = ::fcntl(fd, F_GETFL);
    // The type is asked of the open descriptor and not of the path, so the answer is about the
    // very file that is returned.
    if (status < 0 || ::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = ENXIO;
    else if (::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        err = errno;
    if (err == 0) {
        // Only a file made by this call gets the folder's group bits; one that was already there
        // keeps its mode.
        if (made) takeGroupBits(folderOf(path), fd, mode);
        return fd;
    }
    ::close(fd);
    errno = err;
    return -1;
}

std::string openErrorText(int code) {
    // openRegularFile() gives ENXIO for FIFOs, devices and sockets, and the system's own text for
    // that code would not say so.
    return code == ENXIO ? std::string("not a regular file") : std::string(std::strerror(code));
}

bool isSymbolicLink(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st {};
    return !p.empty() && ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

// Erases every entry but the subfolders of the open folder, each by its name relative to it;
// the descriptor stays the caller's.
bool emptyOpenFolder(int dirFd, const RetryOptions& retry) {
    // closedir() also closes the descriptor that fdopendir() was given, so it gets a duplicate and
    // dirFd stays open.
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        const int saved = errno;
        if (listFd >= 0) ::close(listFd);
        errno = saved;
        return false;
    }
    // The names are gathered before anything is erased, because what readdir() returns for a
    // folder that changes meanwhile is not defined.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // The look does not follow links, so a link to a folder is erased as a link while a real
        // subfolder stays.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    bool all = true;
    int saved = 0;
    // A failure does not stop the loop: the other entries are still erased, and errno tells of the
    // last one that stayed. An entry that is already gone counts as erased.
    for (const std::string& name : names) {
        const bool gone = withRetries(
            retry, [&] { return ::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT; });
        if (!gone) {
            all = false;
            saved = errno;
        }
    }
    if (!all) errno = saved;
    return all;
}

std::string withoutTrailingSeparators(const std::string& folder) {
    // The empty path becomes "." and "a//" becomes "a", but "/" stays. The slashes must go because
    // with one at the end O_NOFOLLOW would no longer refuse a link.
    std::string p = folder.empty() ? std::string(".") : folder;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

bool emptyFolder(const std::string& folder, const RetryOptions& retry) {
    const std::string p = withoutTrailingSeparators(folder);
    const int dirFd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that does not exist counts as empty; any other failure to open it is an error.
    if (dirFd < 0) return errno == ENOENT;
    const bool all = emptyOpenFolder(dirFd, retry);
    const int saved = errno;
    ::close(dirFd);
    errno = saved;
    return all;
}

bool OpenFolder::open(const std::string& path, bool create) {
    // An earlier folder is closed first, so after a failed open the object holds none and copyIn()
    // and empty() answer EBADF.
    close();
    const std::string p = withoutTrailingSeparators(path);
    // Something else at the name (EEXIST) is named by the open below.
    if (create && !isSymbolicLink(p) && !makeDirectories(p) && errno != EEXIST) return false;
    fd_ = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) return false;
    path_ = path;
    return true;
}

void OpenFolder::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool OpenFolder::copyIn(const std::string& from, const std::string& name) {
    // The name must be a single entry of this folder: a slash or ".." would lead out of it.
    if (fd_ < 0 || name.empty() || name.find('/') != std::string::npos || name == "." ||
        name == "..") {
        errno = fd_ < 0 ? EBADF : EINVAL;
        return false;
    }
    struct stat folder {};
    if (::fstat(fd_, &folder) != 0) return false;
    const int in = openForReading(from);
    if (in < 0) return false;
    std::string temp;
    // With an empty base the temporary name is relative to fd_, so the file is made in the open
    // folder. Its mode comes from 0666, the umask and the folder's group bits, not from the source
    // as in copyFile().
    const int out = openUniqueAt(fd_, "", "." + name + ".", ".tmp", temp, 0666);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    takeGroupBitsOf(folder, out, 0666);
    bool ok = copyContent(in, out);
    if (ok) ok = io::fsync(out) == 0 || errno == EINVAL;
    int saved = ok ? 0 : errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    ::close(in);
    // Flags of 0 make this an ordinary rename, which replaces an existing file of that name.
    if (ok && io::renameat2(fd_, temp.c_str(), fd_, name.c_str(), 0) != 0) {
        ok = false;
        saved = errno;
    }
    if (ok) return true;
    ::unlinkat(fd_, temp.c_str(), 0);
    errno = saved ? saved : EIO;
    return false;
}

bool OpenFolder::empty(const RetryOptions& retry) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    return emptyOpenFolder(fd_, retry);
}

bool readAll(int fd, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    // The size a file claims only refuses it early; what is read is counted as it comes.
    if (err == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes)
        err = EFBIG;
    char buffer[65536];
    while (err == 0) {
        // pread() takes its offset from what has been collected so far, so reading starts at the
        // beginning of the file and the descriptor's own position is neither used nor moved.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        // The collected size never exceeds maxBytes, so the subtraction cannot wrap. With a limit
        // of 100000 and 65536 bytes read, 34464 are left: a next part of 34464 is still accepted,
        // one of 40000 ends with EFBIG.
        if (static_cast<size_t>(n) > maxBytes - bytes.size()) {
            err = EFBIG;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    if (err == 0) return true;
    // A failed read leaves no partial content behind, so the caller cannot mistake a part for the
    // whole.
    bytes.clear();
    bytes.shrink_to_fit();
    errno = err;
    return false;
}

bool readWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    const int fd = openForReading(path);
    if (fd < 0) return false;
    const bool ok = readAll(fd, bytes, maxBytes);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

namespace {

// Empties the opened folder level by level; the descriptor is the caller's.
bool removeEntriesOf(int dirFd, int depth) {
    // Each level keeps a descriptor open and uses stack, so the depth is limited; deeper trees
    // fail with ELOOP.
    if (depth > 128) {
        errno = ELOOP;
        return false;
    }
    const int listFd = ::dup(dirFd);
    if (listFd < 0) return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        const int saved = errno;
        ::close(listFd);
        errno = saved;
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    bool all = true;
    int saved = 0;
    for (const std::string& name : names) {
        // Removing each name as a file comes first, which also settles links without looking at
        // them. Only what resists this is tried as a folder.
        if (::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
        // A folder (never a link: unlinkat removes those) is emptied through its own
        // descriptor, opened without following anything.
        const int sub =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        bool gone = false;
        if (sub >= 0) {
            gone = removeEntriesOf(sub, depth + 1);
            const int e = errno;
            ::close(sub);
            errno = e;
            // A folder can be removed only when it is empty, so this waits for the recursion to
            // succeed.
            if (gone) gone = ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
        }
        if (!gone) {
            all = false;
            saved = errno;
        }
    }
    if (!all) errno = saved;
    return all;
}

}  // namespace

bool removeTree(const std::string& path) {
    std::string p = path.empty() ? std::string() : path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // An empty path and the root folder are refused before anything is touched.
    if (p.empty() || p == "/") {
        errno = EINVAL;
        return false;
    }
    struct stat st {};
    // A path that does not exist counts as removed, here and in the later steps, so another
    // process removing the same tree does not turn this into a failure.
    if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(p.c_str()) == 0 || errno == ENOENT;
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Replaced by a link since the look: that is removed as a link.
        if (errno == ELOOP || errno == ENOTDIR) return ::unlink(p.c_str()) == 0 || errno == ENOENT;
        return errno == ENOENT;
    }
    bool ok = removeEntriesOf(fd, 0);
    const int saved = errno;
    ::close(fd);
    if (!ok) {
        errno = saved;
        return false;
    }
    return ::rmdir(p.c_str()) == 0 || errno == ENOENT;
}

// A new or renamed file is an entry of its folder, and syncing the file alone need not put that
// entry on disk. ReplacingFile::commit() and copyIn() sync only the file.
bool syncFolder(const std::string& folder) {
    std::string p = folder.empty() ? std::string(".") : folder;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = io::fsync(fd) == 0 || errno == EINVAL;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // True for anything that is not a folder, FIFOs and devices included. Links are followed, so
    // one that leads nowhere does not exist here.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeDirectory(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (::mkdir(path.c_str(), 0777) == 0) {
        // mkdir() applies the umask, so the group bits are set afterwards from the parent: with
        // umask 022 and a parent of 0775 the new folder goes from 0755 to 0775. If it cannot be
        // opened for this, it still counts as made.
        const std::string p = withoutTrailingSeparators(path);
        const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            takeGroupBits(folderOf(p), fd, 0777);
            ::close(fd);
        }
        return true;
    }
    const int saved = errno;
    // A folder that is already there, also through a link, is a success and keeps its mode; a file
    // at the name fails with EEXIST.
    if (saved == EEXIST && directoryExists(path)) return true;
    errno = saved;
    return false;
}

// Returns 0 when the folder can be written to, otherwise the error code itself, not through errno.
// It finds out by really writing a small file, since permission bits alone do not show a full or
// read-only file system.
int folderWriteError(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return ENOENT;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    // A name of its own per process and call, never followed through a link.
    static unsigned counter = 0;
    const std::string probe =
        path + "/.kbprobe-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd =
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int err = 0;
    const char byte = 0;
    // One byte is written and synced because a full disk may still allow an empty file to be made
    // and may report the lack of space only when the data goes out.
    if (io::write(fd, &byte, 1) != 1)
        err = errno ? errno : ENOSPC;
    else if (io::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return err == EFBIG ? ENOSPC : err;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (directoryExists(path)) return true;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    // The parents are made first, from the top down: for "/a/b/c" with only "/a" present, "/a/b"
    // is made and then "/a/b/c". A slash at position 0 means the parent is the root, which needs
    // no making. Folders already made stay if a later one fails.
    if (slash != std::string::npos && slash > 0) {
        if (!makeDirectories(p.substr(0, slash))) return false;
    }
    return makeDirectory(p);
}

std::int64_t fileSize(const std::string& path) {
    struct stat st {};
    // Links are followed, so this is the size of the file behind one; -1 means that it could not
    // be asked.
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::time_t fileTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return static_cast<std::time_t>(-1);
    return st.st_mtime;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // "*.*" on its own also matches names without a dot, such as "README". In a longer pattern
    // like "A*.*" the dot must be there.
    if (pattern == "*.*" || pattern == "*") return true;
    return matchFrom(upperCodePoints(pattern), 0, upperCodePoints(name), 0);
}

std::vector<std::string> listFolder(const std::string& folder, std::string_view pattern,
                                    bool includeFolders) {
    std::vector<std::string> names;
    const std::string base = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(base.c_str());
    // A folder that cannot be opened gives the same empty list as one without matches.
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!wildcardMatch(pattern, name)) continue;
        // This follows links, so a link to a folder is treated as a folder and left out unless
        // includeFolders is set.
        const bool isDir = directoryExists(withTrailingSeparator(base) + name);
        if (isDir && !includeFolders) continue;
        names.push_back(name);
    }
    ::closedir(dir);
    // readdir() gives no particular order; sorting by bytes makes the result repeatable, with "B"
    // before "a".
    std::sort(names.begin(), names.end());
    return names;
}

std::string withTrailingSeparator(std::string path) {
    // An empty path becomes "/", so callers that mean the current folder must turn it into "."
    // first, as listFolder() does.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace kb::os
