#pragma once
// Archives and folders for the ZIP tests: archives built entry by entry (also hostile ones),
// a snapshot of a folder to show that it stayed as it was, and running a step without root's
// rights (so that a read-only folder or an unreadable file is one for the step too).

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kb::zip::test {

struct Entry {
    std::string name;
    std::string bytes;
    bool link = false;  // a symbolic link entry whose target is bytes
};

// Writes an archive with exactly these entries (no encryption).
bool writeArchive(const std::string& path, const std::vector<Entry>& entries);

struct ArchivedEntry {
    std::string name;
    int encryption = 0;  // ZIP_EM_...
};
// The entries of an archive, in order; empty when it cannot be opened.
std::vector<ArchivedEntry> archiveEntries(const std::string& path);

// Every entry of a folder tree (relative name -> "file:" + bytes, "link:" + target, "dir").
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

// Runs the step as an unprivileged user when the test runs as root (in a child process), else
// directly; the step's result.
bool runUnprivileged(const std::function<bool()>& step);

// Runs the step in a child process whose writes cannot make any file larger than limit bytes
// (as on a full disk); the step's result.
bool runWithFileSizeLimit(long limit, const std::function<bool()>& step);

// Bytes that do not compress: a simple generator with a seed.
std::string noise(size_t size, unsigned seed);

}  // namespace kb::zip::test
