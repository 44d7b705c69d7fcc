#include "platform/os/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/CodePage.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

namespace kb::os {

namespace {

enum class LineKind { Other, Section, Key };

struct Line {
    std::string text;  // UTF-8, without its line end
    LineKind kind = LineKind::Other;
    std::string name;  // section or key name, trimmed
    size_t valueStart = 0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool sameName(std::string_view a, std::string_view b) {
    return a == b || core::upperAnsi(a) == core::upperAnsi(b);
}

Line parseLine(std::string text) {
    Line line;
    size_t lead = 0;
    while (lead < text.size() && isBlank(text[lead])) ++lead;
    if (lead < text.size() && text[lead] == '[') {
        const size_t close = text.find(']', lead + 1);
        const size_t end = close == std::string::npos ? text.size() : close;
        line.kind = LineKind::Section;
        line.name = std::string(
            core::trimBlanksAndTabs(std::string_view(text).substr(lead + 1, end - lead - 1)));
    } else if (lead < text.size() && text[lead] != ';') {
        const size_t eq = text.find('=', lead);
        if (eq != std::string::npos) {
            const auto name =
                core::trimBlanksAndTabs(std::string_view(text).substr(lead, eq - lead));
            if (!name.empty()) {
                line.kind = LineKind::Key;
                line.name = std::string(name);
                line.valueStart = eq + 1;
            }
        }
    }
    line.text = std::move(text);
    return line;
}

std::atomic<std::uint64_t> parses{0};

// The file's lines; an unreadable or missing file has none.
std::vector<Line> parseBytes(const std::string& bytes) {
    std::vector<Line> lines;
    const std::string text = core::cp1252ToUtf8(bytes);
    for (std::string_view line : core::splitLines(text))
        lines.push_back(parseLine(std::string(line)));
    return lines;
}

using Lines = std::shared_ptr<const std::vector<Line>>;

// What identifies one state of a file: a write by this program renames a new file over it (a
// new inode), a write in place changes its size or times.
struct FileState {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtime = 0, ctime = 0;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// The parsed lines of the last few INI files read, by path and file state, so that a run of
// lookups parses a file once and a changed file is read anew at the next lookup.
class LineCache {
  public:
    Lines find(const std::string& file, const FileState& state) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_)
            if (e.file == file && e.state == state) return e.lines;
        return nullptr;
    }
    void keep(const std::string& file, const FileState& state, Lines lines) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.file == file; });
        if (entries_.size() >= kEntries) entries_.erase(entries_.begin());
        entries_.push_back({file, state, std::move(lines)});
    }

  private:
    static constexpr size_t kEntries = 16;
    struct Entry {
        std::string file;
        FileState state;
        Lines lines;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

LineCache& lineCache() {
    static LineCache cache;
    return cache;
}

// The file's lines; an unreadable or missing file has none, and so has one longer than a
// settings file can be (with a debug line naming it).
Lines readLines(const std::string& file) {
    static const Lines none = std::make_shared<const std::vector<Line>>();
    const int fd = openForReading(file);
    if (fd < 0) return none;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return none;
    }
    const FileState state = stateOf(st);
    Lines lines = lineCache().find(file, state);
    if (lines) {
        ::close(fd);
        return lines;
    }
    std::string bytes;
    const bool read = readAll(fd, bytes, kTextFileMax);
    const int err = errno;
    ::close(fd);
    if (read) {
        lines = std::make_shared<const std::vector<Line>>(parseBytes(bytes));
        parses.fetch_add(1, std::memory_order_relaxed);
    } else if (err == EFBIG)
        core::services().debugOutput(fileErrorText(file, EFBIG) + ", read as empty");
    else
        return none;
    if (!lines) lines = none;
    // A file changed within the last moments may change again within the file system's time
    // granularity without its size changing: such a state is not kept.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    if (now - std::max(state.mtime, state.ctime) > 2'000'000'000)
        lineCache().keep(file, state, lines);
    return lines;
}

std::string serialise(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& l : lines) {
        text += l.text;
        text += "\r\n";
    }
    return core::utf8ToCp1252(text);
}

// Cuts a text to the most characters a read gives (counted as code points, one per byte on
// disk).
std::string cutToValueMax(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == kProfileValueMax) return std::string(s.substr(0, i));
            ++count;
        }
    }
    return std::string(s);
}

// Indexes of the lines that start each occurrence of a section, and the end of each block.
struct Block {
    size_t header;
    size_t end;  // one past the block's last line
};

std::vector<Block> findSection(const std::vector<Line>& lines, std::string_view section) {
    std::vector<Block> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !sameName(lines[i].name, section)) continue;
        size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
        blocks.push_back({i, end});
        i = end - 1;
    }
    return blocks;
}

const Line* findKey(const std::vector<Line>& lines, std::string_view section,
                    std::string_view key) {
    for (const Block& b : findSection(lines, section))
        for (size_t i = b.header + 1; i < b.end; ++i)
            if (lines[i].kind == LineKind::Key && sameName(lines[i].name, key)) return &lines[i];
    return nullptr;
}

// Calls visit with the first line of each key of the section, in file order: a later line of a
// name already seen (in any spelling) is passed over, as a read passes it over.
template <typename Visit>
void forEachFirstKey(const std::vector<Line>& lines, std::string_view section, Visit visit) {
    std::unordered_set<std::string> seen;
    for (const Block& b : findSection(lines, section))
        for (size_t i = b.header + 1; i < b.end; ++i)
            if (lines[i].kind == LineKind::Key &&
                seen.insert(core::upperAnsi(lines[i].name)).second)
                visit(lines[i]);
}

std::string trimmedValue(std::string_view raw) {
    const std::string trimmed = core::trimBlanksAndTabs(raw);
    std::string_view v = trimmed;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v.remove_prefix(1);
        v.remove_suffix(1);
    }
    return cutToValueMax(v);
}

bool validSectionName(std::string_view s) {
    return !s.empty() && s.find_first_of("]\r\n") == std::string_view::npos;
}

bool validKeyName(std::string_view k) {
    return !k.empty() && k.find_first_of("=\r\n") == std::string_view::npos && k.front() != '[' &&
           k.front() != ';';
}

// Serialises the writers of one INI file across processes and workstations.
class ProfileLock {
  public:
    explicit ProfileLock(const std::string& file) {
        const std::string lockPath = file + ".lck";
        fd_ = openRegularFile(lockPath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            // Whoever may write the INI must be able to lock it: the new lock file gets the
            // INI's permission bits.
            struct stat st {};
            if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::fchmod(fd_, st.st_mode & 0666) != 0)
                core::services().debugOutput("INI lock file keeps its default mode: " + lockPath);
        } else if (errno == EEXIST) {
            fd_ = openRegularFile(lockPath, O_RDWR | O_NOFOLLOW);
        }
        if (fd_ < 0) {
            // A missing folder means the write cannot succeed; without rights on the lock file
            // (another user's, in a folder we may still write) the write goes ahead unlocked.
            failed_ = errno == ENOENT || errno == ENOTDIR;
            if (!failed_)
                core::services().debugOutput("INI lock file not usable, writing unlocked: " +
                                             lockPath);
            return;
        }
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (io::lock(fd_, F_OFD_SETLK, &fl) == 0) return;
            if (errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP) {
                // A file system without these locks: the write goes ahead unlocked.
                core::services().debugOutput("INI lock not available, writing unlocked: " +
                                             lockPath);
                return;
            }
            if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
                failed_ = true;  // the lock call itself failed: nothing is written
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                failed_ = true;
                errno = EAGAIN;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~ProfileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing the description releases its lock
    }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    bool failed() const { return failed_; }

  private:
    int fd_ = -1;
    bool failed_ = false;
};

// Reads, changes and writes back the file under the lock. The change returns false when it
// found nothing to do; an unchanged file is not rewritten.
template <typename Change>
bool modifyProfile(const std::string& file, bool createMissing, Change change) {
    if (file.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!createMissing && !fileExists(file)) return true;  // nothing to remove
    ProfileLock lock(file);
    if (lock.failed()) return false;
    std::string bytes;
    std::vector<Line> lines;
    if (readWholeFile(file, bytes, kTextFileMax)) {
        lines = parseBytes(bytes);
    } else if (errno != ENOENT || !createMissing) {
        return errno == ENOENT;  // nothing to delete from a missing file
    }
    if (!change(lines)) return true;
    const std::string out = serialise(lines);
    if (out == bytes && fileExists(file)) return true;
    return writeFileAtomically(file, out);
}

std::string readValue(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view defaultValue, bool raw) {
    const std::string sec(core::trimBlanksAndTabs(section)), k(core::trimBlanksAndTabs(key));
    const Lines held = readLines(file);
    const auto& lines = *held;
    if (const Line* l = findKey(lines, sec, k)) {
        const std::string_view v = std::string_view(l->text).substr(l->valueStart);
        return raw ? cutToValueMax(v) : trimmedValue(v);
    }
    return cutToValueMax(raw ? defaultValue : core::rTrimBlanksAndTabs(defaultValue));
}

}  // namespace

std::int64_t leadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (n > (INT64_MAX - 9) / 10) break;  // more digits than a number holds
        n = n * 10 + (text[i] - '0');
    }
    return negative ? -n : n;
}

std::string getProfileString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view defaultValue) {
    return readValue(file, section, key, defaultValue, false);
}

std::string getProfileStringRaw(const std::string& file, std::string_view section,
                                std::string_view key, std::string_view defaultValue) {
    return readValue(file, section, key, defaultValue, true);
}

std::int64_t getProfileInt(const std::string& file, std::string_view section, std::string_view key,
                           std::int64_t defaultValue) {
    const Lines held = readLines(file);
    const auto& lines = *held;
    if (const Line* l =
            findKey(lines, core::trimBlanksAndTabs(section), core::trimBlanksAndTabs(key)))
        return leadingNumber(trimmedValue(std::string_view(l->text).substr(l->valueStart)));
    return defaultValue;
}

namespace {
// Puts key=value into the section's lines: the key's line when there is one, else a new line
// after the section's last key, else a new section at the end.
// Puts every key=value into the section, as writing them one after the other would: a key there
// already (in any spelling) keeps its place and spelling and takes the new value, a new key goes
// after the section's last key (the section is added at the end when missing). One pass over the
// file's lines: the cost of many keys into a long section grows with the lines, not with their
// product.
void setKeys(std::vector<Line>& lines, const std::string& sec,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    std::unordered_map<std::string, size_t> existing;  // a key's first line, by its upper case
    const auto blocks = findSection(lines, sec);
    for (const Block& b : blocks)
        for (size_t i = b.header + 1; i < b.end; ++i)
            if (lines[i].kind == LineKind::Key) existing.emplace(core::upperAnsi(lines[i].name), i);
    std::vector<Line> added;
    std::unordered_map<std::string, size_t> addedAt;
    for (const auto& [key, value] : entries) {
        const std::string k(core::trimBlanksAndTabs(key));
        const std::string upper = core::upperAnsi(k);
        const std::string v = core::oneLine(value);
        if (const auto it = existing.find(upper); it != existing.end()) {
            lines[it->second] = parseLine(lines[it->second].name + "=" + v);
        } else if (const auto at = addedAt.find(upper); at != addedAt.end()) {
            added[at->second] = parseLine(added[at->second].name + "=" + v);
        } else {
            addedAt.emplace(upper, added.size());
            added.push_back(parseLine(k + "=" + v));
        }
    }
    if (added.empty()) return;
    if (!blocks.empty()) {
        const Block& b = blocks.front();
        size_t at = b.header + 1;
        for (size_t i = b.header + 1; i < b.end; ++i)
            if (lines[i].kind == LineKind::Key) at = i + 1;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                     std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        return;
    }
    if (!lines.empty() && !core::trimBlanksAndTabs(lines.back().text).empty())
        lines.push_back(parseLine(""));
    lines.push_back(parseLine("[" + sec + "]"));
    lines.insert(lines.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
}
}  // namespace

bool writeProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string sec(core::trimBlanksAndTabs(section)), k(core::trimBlanksAndTabs(key));
    if (!validSectionName(sec) || !validKeyName(k)) {
        errno = EINVAL;
        return false;
    }
    return modifyProfile(file, true, [&](std::vector<Line>& lines) {
        setKeys(lines, sec, {{k, std::string(value)}});
        return true;
    });
}

bool writeProfileStrings(const std::string& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string sec(core::trimBlanksAndTabs(section));
    if (!validSectionName(sec)) {
        errno = EINVAL;
        return false;
    }
    for (const auto& [key, value] : entries) {
        if (!validKeyName(std::string(core::trimBlanksAndTabs(key)))) {
            errno = EINVAL;
            return false;
        }
    }
    if (entries.empty()) return true;
    return modifyProfile(file, true, [&](std::vector<Line>& lines) {
        setKeys(lines, sec, entries);
        return true;
    });
}

bool deleteKey(const std::string& file, std::string_view section, std::string_view key) {
    const std::string sec(core::trimBlanksAndTabs(section)), k(core::trimBlanksAndTabs(key));
    return modifyProfile(file, false, [&](std::vector<Line>& lines) {
        bool changed = false;
        const auto blocks = findSection(lines, sec);
        for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) {
            for (size_t i = b->end; i-- > b->header + 1;) {
                if (lines[i].kind == LineKind::Key && sameName(lines[i].name, k)) {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                }
            }
        }
        return changed;
    });
}

bool deleteSection(const std::string& file, std::string_view section) {
    const std::string sec(core::trimBlanksAndTabs(section));
    return modifyProfile(file, false, [&](std::vector<Line>& lines) {
        const auto blocks = findSection(lines, sec);
        for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(b->header),
                        lines.begin() + static_cast<std::ptrdiff_t>(b->end));
        return !blocks.empty();
    });
}

std::vector<std::string> listKeys(const std::string& file, std::string_view section) {
    std::vector<std::string> keys;
    const Lines held = readLines(file);
    forEachFirstKey(*held, core::trimBlanksAndTabs(section),
                    [&](const Line& l) { keys.push_back(l.name); });
    return keys;
}

namespace {
std::vector<std::pair<std::string, std::string>> readSection(const std::string& file,
                                                             std::string_view section, bool raw) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const Lines held = readLines(file);
    forEachFirstKey(*held, core::trimBlanksAndTabs(section), [&](const Line& l) {
        const std::string_view v = std::string_view(l.text).substr(l.valueStart);
        pairs.emplace_back(l.name, raw ? cutToValueMax(v) : trimmedValue(v));
    });
    return pairs;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> getProfileSection(const std::string& file,
                                                                   std::string_view section) {
    return readSection(file, section, false);
}

std::vector<std::pair<std::string, std::string>> getProfileSectionRaw(const std::string& file,
                                                                      std::string_view section) {
    return readSection(file, section, true);
}

std::uint64_t profileParseCount() {
    return parses.load(std::memory_order_relaxed);
}

std::vector<std::string> listSections(const std::string& file) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    const Lines held = readLines(file);
    for (const Line& l : *held)
        if (l.kind == LineKind::Section && seen.insert(core::upperAnsi(l.name)).second)
            names.push_back(l.name);
    return names;
}

std::string winIniFileName() {
    return windowsPath() + "win.ini";
}

std::string getWinProfileString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) {
    return getProfileStringRaw(winIniFileName(), section, key, defaultValue);
}

std::int64_t getWinProfileInt(std::string_view section, std::string_view key,
                              std::int64_t defaultValue) {
    return getProfileInt(winIniFileName(), section, key, defaultValue);
}

bool writeWinProfileString(std::string_view section, std::string_view key, std::string_view value) {
    return writeProfileString(winIniFileName(), section, key, value);
}

std::vector<std::string> listWinKeys(std::string_view section) {
    return listKeys(winIniFileName(), section);
}

std::vector<std::pair<std::string, std::string>> getWinProfileSection(std::string_view section) {
    return getProfileSectionRaw(winIniFileName(), section);
}

}  // namespace kb::os
