#pragma once
// File operations of the program: erase and rename with bounded retries (another workstation
// may hold the file for a moment), copying, existence tests, folder creation, size and time,
// atomic replacement of a whole file, and folder listings by a wildcard pattern.
//
// Paths are UTF-8 as the file system takes them. No function throws; a failure leaves errno
// set for lastOsErrorText() (Folders.h).

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kb::os {

// How often erase and rename try, how long they wait between tries, and what runs in the
// pause (for example letting window events run).
struct RetryOptions {
    int attempts = 20;
    std::chrono::milliseconds delay{100};
    std::function<void()> betweenAttempts;
};

// Runs the operation until it answers true, at most retry.attempts times (at least once);
// between two tries betweenAttempts runs, then the thread waits delay. False when the last try
// failed, with errno as that try left it. The retry loop of every file operation that another
// workstation may hold up for a moment.
bool withRetries(const RetryOptions& retry, const std::function<bool()>& operation);

// Removes a file; false after the last attempt failed (a missing file fails too).
bool eraseFile(const std::string& path, const RetryOptions& retry = {});
// Renames a file or folder. As on Windows, an existing target is never replaced:
// the rename fails instead. Across file systems a file is copied and the source erased.
[[nodiscard]] bool renameFile(const std::string& from, const std::string& to,
                              const RetryOptions& retry = {});
// Copies a file's content and permission bits. The target appears complete or not at all
// (written beside it and renamed into place); with overwrite false an existing target fails.
[[nodiscard]] bool copyFile(const std::string& from, const std::string& to, bool overwrite = true);

// Replaces (or creates) the file with the bytes given: a unique temporary file in the same
// folder (O_EXCL), flushed to disk, then renamed over the path. An existing file's permission
// bits (and group, where allowed) are kept. False, with the old file untouched, on any failure.
[[nodiscard]] bool writeFileAtomically(const std::string& path, std::string_view bytes);
// Creates a new file with a name no other file has: prefix, random hex digits, extension (the
// extension keeps or gets its leading "."), with O_CREAT|O_EXCL|O_NOFOLLOW and the mode given
// (umask applies). Returns the open descriptor (close-on-exec) and sets path; -1 on failure.
int openUniqueFile(const std::string& folder, std::string_view prefix, std::string_view extension,
                   std::string& path, unsigned mode = 0600);
// Writes all bytes to the open descriptor, again after an interruption (EINTR); false on the
// first other failure, with errno set.
[[nodiscard]] bool writeAll(int fd, std::string_view bytes);
// The whole file as bytes, at most maxBytes of them (the caller's bound for what the file may
// hold): opened as openForReading does. False when it cannot be read, is no regular file, or
// holds more than maxBytes (errno EFBIG; bytes is then empty). Nothing is reserved from the
// size the file claims.
// The bounds of whole-file reads: the program's own settings, lists, journals and templates
// (a few MB), pictures, and a document a user chose (a file to print or to import).
inline constexpr size_t kTextFileMax = size_t(4) << 20;
inline constexpr size_t kPictureFileMax = size_t(64) << 20;
inline constexpr size_t kDocumentFileMax = size_t(1) << 30;
bool readWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = kTextFileMax);
// The same on an open regular file, from its start (the file position is not moved).
bool readAll(int fd, std::string& bytes, size_t maxBytes);

// Opens a file of the program, data, document or settings folders for reading: non-blocking,
// without following a link at the name, regular files only (openRegularFile with O_RDONLY and
// O_NOFOLLOW; a link is ELOOP). -1 with errno.
int openForReading(const std::string& path);
// The message of a failed file operation with the file named: "<path>: <reason>".
std::string fileErrorText(const std::string& path, int code);

// Creates or replaces a file without ever writing through what stands at its name: the bytes
// go to a fresh file beside it (O_EXCL, no link followed), which commit() flushes and renames
// over the name, so that a link there is replaced and the old content stays whole until then.
// An existing regular file's permission bits (and group, where allowed) are kept. Only a
// regular file or a link is replaced: a FIFO, a device, a socket or a folder at the name is
// refused (ENXIO, EISDIR). Destroyed without commit(), the fresh file is removed and the name
// is untouched.
class ReplacingFile {
  public:
    ReplacingFile() = default;
    explicit ReplacingFile(const std::string& path, unsigned mode = 0666) { open(path, mode); }
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts the fresh file (a previous one is discarded); false with errno on failure.
    bool open(const std::string& path, unsigned mode = 0666);
    // The fresh file's descriptor, -1 when none is open.
    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Puts the fresh file in place: flushed, closed and renamed over the name. False with
    // errno (and the name untouched) on any failure.
    [[nodiscard]] bool commit();
    // Drops the fresh file; the name keeps what it held.
    void discard();

  private:
    std::string path_, temp_;
    int fd_ = -1;
    bool hadOld_ = false;
    unsigned oldMode_ = 0;
    unsigned oldGroup_ = 0;
};
// Creates a file, or replaces what stands at its name, at once, and answers its descriptor
// open for reading and writing (close-on-exec): a fresh file beside the name renamed over it
// before anything is written, so the name then holds an empty file of ours and a link there is
// replaced, never written through; what open() refuses is refused. -1 with errno on failure.
int createReplacing(const std::string& path, unsigned mode = 0666);

// Opens a file of a shared or data folder, which anyone who can write there may have replaced,
// without ever waiting for a writer or a device: the open is non-blocking, and a FIFO, a
// device, a socket or a folder is then refused (-1 with errno ENXIO, or EISDIR for a folder).
// flags are those of open(2) (O_RDWR, O_CREAT, O_NOFOLLOW, ...); the descriptor is
// close-on-exec and blocking again. -1 with errno on any failure.
int openRegularFile(const std::string& path, int flags, unsigned mode = 0666);
// The text of a failed openRegularFile: "not a regular file" for ENXIO, else strerror.
std::string openErrorText(int code);

// True when the path names a symbolic link itself (a trailing separator is ignored).
bool isSymbolicLink(const std::string& path);
// Erases every entry of a program-owned folder except its subfolders (the folder stays). The
// folder is opened without following a link, and each entry is removed by its name relative
// to the opened folder, so a link in the folder's place erases nothing (false, errno ELOOP or
// ENOTDIR) and a link inside is removed as a link. False when the folder cannot be opened or
// an entry stays after the retries; a missing folder is empty (true).
bool emptyFolder(const std::string& folder, const RetryOptions& retry = {});
// A folder of a shared tree opened once, without following a link at its name: its files are
// then made, replaced and erased relative to the open folder (openat, renameat), so that a link
// put in the folder's place afterwards is never followed. New files take its group bits.
class OpenFolder {
  public:
    OpenFolder() = default;
    ~OpenFolder() { close(); }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // Opens the folder (with create set, made first when missing, with its missing parents).
    // False with errno: ELOOP or ENOTDIR when a link or a file stands at the name.
    bool open(const std::string& path, bool create);
    void close();
    int fd() const { return fd_; }
    // The folder as it was named.
    const std::string& path() const { return path_; }
    // Copies the file (read as openForReading does) into the folder under the name: a fresh
    // file made in the folder (O_EXCL), flushed and renamed over the name once complete, so a
    // link there is replaced, never written through. False with errno, the name as it was.
    [[nodiscard]] bool copyIn(const std::string& from, const std::string& name);
    // Erases every entry but the subfolders, as emptyFolder does.
    bool empty(const RetryOptions& retry = {});

  private:
    int fd_ = -1;
    std::string path_;
};

// Removes a folder with everything in it, or a file, without following a link anywhere: each
// level is opened relative to the one above it with O_NOFOLLOW, a link inside is removed as a
// link, and a link at the top (also when named with a trailing separator) is removed as a link
// while its target stays. True when nothing stands at the name afterwards (a missing name too).
bool removeTree(const std::string& path);

// Flushes the folder's entries (renames, new names) to disk; the folder is opened without
// following a link. A file system that cannot flush a folder (EINVAL) keeps its renames in
// order by itself: true.
bool syncFolder(const std::string& folder);

// A regular file (or a symbolic link to one) exists.
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);
// One folder level; true when it exists afterwards.
bool makeDirectory(const std::string& path);
// Whether this process can keep files in the folder (with or without its trailing separator):
// 0 when a fresh file can be created in it, written, flushed and removed again, else the errno
// of the first step that failed (ENOENT, ENOTDIR, ENAMETOOLONG, EACCES, EPERM, EROFS, ENOSPC,
// ...). A file-size limit of the process (EFBIG) counts as no space. Nothing stays behind.
int folderWriteError(const std::string& folder);
// All missing levels; true when the folder exists afterwards.
bool makeDirectories(const std::string& path);

// Size in bytes, -1 when the file cannot be seen.
std::int64_t fileSize(const std::string& path);
// Time of the last modification (seconds since the epoch), -1 when the file cannot be seen.
std::time_t fileTime(const std::string& path);

// True when the name matches the pattern with "*" (any run) and "?" (one character), case
// ignored as the ANSI case mapping does; "*.*" matches every name, with or without a dot.
bool wildcardMatch(std::string_view pattern, std::string_view name);
// The names (no folder) of the entries of a folder that match the pattern, sorted; folders
// only when asked for; "." and ".." never.
std::vector<std::string> listFolder(const std::string& folder, std::string_view pattern,
                                    bool includeFolders = false);

// The path with one separator at its end.
std::string withTrailingSeparator(std::string path);

}  // namespace kb::os
