#include "platform/zip/ZipClass.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/core/CodePage.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

namespace kb::zip {

namespace {
// A property by name: a value of its type sets it; the answer is the value.
core::Value property(std::string& member, const core::Value& v) {
    if (v.isString()) member = v.asString();
    return core::Value(member);
}
core::Value property(bool& member, const core::Value& v) {
    if (v.isLogical()) member = v.asLogical();
    return core::Value(member);
}
}  // namespace

KB_DEFINE_CLASS(
    ZipClass, core::Object,
    KB_METHOD_FN(ZipClass, "INCLUDE",
                 [](ZipClass& z, const core::Value& v) { return property(z.include_, v); }),
    KB_METHOD_FN(ZipClass, "OPTIONS",
                 [](ZipClass& z, const core::Value& v) { return property(z.options_, v); }),
    KB_METHOD_FN(ZipClass, "DESTPATH",
                 [](ZipClass& z, const core::Value& v) { return property(z.destPath_, v); }),
    KB_METHOD_FN(ZipClass, "OVERWRITE",
                 [](ZipClass& z, const core::Value& v) { return property(z.overwrite_, v); }),
    KB_METHOD_FN(ZipClass, "SPANDISK",
                 [](ZipClass& z, const core::Value& v) { return property(z.spanDisk_, v); }),
    KB_METHOD_FN(ZipClass, "REMOVABLEDISK",
                 [](ZipClass& z, const std::string& path) { return z.removableDisk(path); }),
    KB_METHOD(ZipClass, zip), KB_METHOD(ZipClass, unzip),
    KB_METHOD_FN(ZipClass, "LASTERROR", [](ZipClass& z) { return z.lastError(); }))

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr zip_uint32_t kDeflateLevel = 6;

bool hasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// The part after the last separator ("/" or, as Windows archives write it, "\").
std::string baseName(std::string_view name) {
    const auto cut = name.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::string zipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown error";
}

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
}

// Names that would reach outside the destination folder: a parent-folder step, an absolute
// path, a drive.
bool escapesFolder(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t end = name.find_first_of("/\\", pos);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(pos, end - pos) == "..") return true;
        pos = end + 1;
    }
    return false;
}

bool isLinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

std::string cannotRead(const std::string& file, const std::string& reason) {
    return core::parmSubst(core::resString(1854, "Die Datei %1 kann nicht gelesen werden: %2"),
                           file, reason);
}

std::string cannotWrite(const std::string& file, const std::string& reason) {
    return core::parmSubst(core::resString(1853, "Die Datei %1 kann nicht geschrieben werden: %2"),
                           file, reason);
}

std::string osError() {
    return os::lastOsErrorText();
}

void progressEvents(zip_t*, double, void*) {
    core::services().processEvents();
}

// One entry read into a temporary file of the destination, waiting to be renamed into place.
struct Unpacked {
    std::string temp;
    std::string target;
    std::string backup;  // where the file that stood at the target waits while files are placed
};

void removeTemporaries(const std::vector<Unpacked>& files, size_t from = 0) {
    for (size_t i = from; i < files.size(); ++i) ::unlink(files[i].temp.c_str());
}

}  // namespace

namespace {
// The word that starts at text[i]: up to the next blank, or, when it starts with a double
// quote, up to the closing one (quotes dropped, blanks kept). i moves behind it.
std::string readWord(std::string_view text, size_t& i) {
    if (i < text.size() && text[i] == '"') {
        const size_t close = text.find('"', i + 1);
        const size_t end = close == std::string_view::npos ? text.size() : close;
        std::string word(text.substr(i + 1, end - i - 1));
        i = close == std::string_view::npos ? text.size() : close + 1;
        return word;
    }
    const size_t end = std::min(text.find_first_of(" \t", i), text.size());
    std::string word(text.substr(i, end - i));
    i = end;
    return word;
}
}  // namespace

std::vector<std::string> splitIncludeTokens(std::string_view include) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < include.size()) {
        if (include[i] == ' ' || include[i] == '\t') {
            ++i;
            continue;
        }
        std::string token = readWord(include, i);
        if (!token.empty()) tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string passwordFromOptions(std::string_view options) {
    std::string password;
    for (size_t i = 0; (i = options.find("-s", i)) != std::string_view::npos;) {
        i += 2;
        // An option starts the text or follows a blank.
        if (i > 2 && options[i - 3] != ' ' && options[i - 3] != '\t') continue;
        password = readWord(options, i);
    }
    return password;
}

bool deviceIsRemovable(unsigned major, unsigned minor, const std::string& sysRoot) {
    const std::string device =
        sysRoot + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    // A partition has no flag of its own: its disk, the folder above it, has.
    for (const char* file : {"/removable", "/../removable"}) {
        std::string text;
        if (os::readWholeFile(device + file, text)) return !text.empty() && text[0] == '1';
    }
    return false;
}

ZipClass::ZipClass(core::Args args)
    : ZipClass(core::argAt(args, 0).isObject() ? core::argAt(args, 0).asObject() : nullptr,
               core::argAt(args, 1).isString() ? core::argAt(args, 1).asString() : std::string(),
               core::argAt(args, 2)) {}

ZipClass::ZipClass(core::ObjectPtr owner, std::string archivePath, core::Value resourceModule)
    : owner_(std::move(owner)),
      archive_(std::move(archivePath)),
      resourceModule_(std::move(resourceModule)) {}

ZipClass::~ZipClass() = default;

bool ZipClass::fail(std::string text) {
    lastError_ = std::move(text);
    core::services().debugOutput("ZIPCLASS: " + lastError_);
    return false;
}

bool ZipClass::removableDisk(const std::string& path) const {
    std::string p = path.empty() ? std::string(".") : path;
    struct stat st {};
    while (::stat(p.c_str(), &st) != 0) {
        const std::string parent = os::pathFromFileName(p);
        if (parent.empty() || parent == p) return false;
        p = parent;
    }
    return deviceIsRemovable(::major(st.st_dev), ::minor(st.st_dev));
}

bool ZipClass::zip() {
    lastError_.clear();
    struct Source {
        std::string path;
        std::string name;
    };
    std::vector<Source> sources;
    std::set<std::string> seen;  // full paths, so that two tokens naming one file add it once
    auto add = [&](const std::string& path) {
        if (!seen.insert(path).second) return true;
        const std::string name = baseName(path);
        for (const Source& s : sources)
            if (core::upperAnsi(s.name) == core::upperAnsi(name))
                return fail(core::parmSubst(
                    core::resString(
                        1856,
                        "Zwei Dateien namens %1 können nicht in dasselbe Archiv gepackt werden."),
                    name));
        sources.push_back({path, name});
        return true;
    };
    for (const std::string& token : splitIncludeTokens(include_)) {
        const std::string name = baseName(token);
        if (hasWildcard(name)) {
            const std::string given = token.substr(0, token.size() - name.size());
            std::string folder = given.empty() ? std::string("./") : given;
            if (!os::directoryExists(folder)) {
                const std::string found = os::findFileCaseInsensitive("", folder);
                if (found.empty()) continue;  // no folder: the pattern matches nothing
                folder = os::withTrailingSeparator(found);
            }
            for (const std::string& entry : os::listFolder(folder, name)) {
                const std::string path = (given.empty() ? std::string() : folder) + entry;
                if (os::fileExists(path) && !add(path)) return false;
            }
        } else {
            const std::string path = os::findFileCaseInsensitive("", token);
            if (path.empty() || !os::fileExists(path))
                return fail(cannotRead(token, os::lastOsErrorText(ENOENT)));
            if (!add(path)) return false;
        }
    }
    if (sources.empty()) return fail(core::resString(1855, "Keine Datei zum Packen gefunden."));
    // Every file must be readable before the old archive is touched at all.
    for (const Source& s : sources) {
        const int fd = os::openRegularFile(s.path, O_RDONLY);
        if (fd < 0) return fail(cannotRead(s.path, osError()));
        ::close(fd);
    }

    std::string archive = os::findFileCaseInsensitive("", archive_);
    if (archive.empty()) archive = archive_;
    const std::string password = passwordFromOptions(options_);
    auto archiveError = [&](const std::string& reason) {
        return fail(core::parmSubst(
            core::resString(1858, "Das Archiv %1 kann nicht geschrieben werden: %2"), archive,
            reason));
    };

    // libzip writes the new archive to a temporary file beside the path and renames it over
    // the old one in zip_close; until then the old archive stays as it was.
    int code = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) return archiveError(zipErrorText(code));
    for (const Source& s : sources) {
        zip_source_t* src = zip_source_file(za, s.path.c_str(), 0, -1);
        const zip_int64_t index =
            src ? zip_file_add(za, s.name.c_str(), src, ZIP_FL_ENC_GUESS) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            const std::string reason = zipErrorText(zip_get_error(za));
            zip_discard(za);
            return fail(cannotRead(s.path, reason));
        }
        // zlib's own default level: libzip's default (the best compression) takes over three
        // times as long on table files for a few per cent of size.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 kDeflateLevel);
        if (!password.empty() && zip_file_set_encryption(za, static_cast<zip_uint64_t>(index),
                                                         ZIP_EM_AES_256, password.c_str()) != 0) {
            const std::string reason = zipErrorText(zip_get_error(za));
            zip_discard(za);
            return archiveError(reason);
        }
    }
    zip_register_progress_callback_with_state(za, 0.02, progressEvents, nullptr, nullptr);
    if (zip_close(za) != 0) {
        const std::string reason = zipErrorText(zip_get_error(za));
        zip_discard(za);
        return archiveError(reason);
    }
    return true;
}

bool ZipClass::unzip() {
    lastError_.clear();
    const std::string archive = os::findFileCaseInsensitive("", archive_);
    auto openError = [&](const std::string& reason) {
        return fail(
            core::parmSubst(core::resString(1850, "Das Archiv %1 kann nicht geöffnet werden: %2"),
                            archive_, reason));
    };
    if (archive.empty() || !os::fileExists(archive)) return openError(os::lastOsErrorText(ENOENT));
    if (destPath_.empty())
        return fail(core::resString(1859, "Kein Zielordner zum Entpacken angegeben."));
    int code = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) return openError(zipErrorText(code));
    struct Closer {
        zip_t* za;
        ~Closer() { zip_discard(za); }
    } closer{za};

    // The whole archive is checked before anything is written.
    const zip_int64_t count = zip_get_num_entries(za, 0);
    const std::vector<std::string> patterns = splitIncludeTokens(include_);
    struct Selected {
        zip_uint64_t index;
        std::string name;  // the entry's base name: the file's name in the destination
    };
    std::vector<Selected> selected;
    std::set<std::string> targets;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
        const std::string entry = raw ? raw : "";
        if (escapesFolder(entry) || isLinkEntry(za, index))
            return fail(core::parmSubst(
                core::resString(1851,
                                "Das Archiv %1 enthält den unzulässigen Eintrag %2; es wurde "
                                "nichts entpackt."),
                archive, entry));
        const std::string name = baseName(entry);
        if (name.empty() || name == ".") continue;  // a folder entry
        bool wanted = patterns.empty();
        for (const std::string& p : patterns)
            if (!wanted && os::wildcardMatch(p, name)) wanted = true;
        if (!wanted) continue;
        if (!targets.insert(core::upperAnsi(name)).second)
            return fail(core::parmSubst(
                core::resString(1857, "Das Archiv %1 enthält mehrere Einträge namens %2."), archive,
                name));
        selected.push_back({index, name});
    }
    if (selected.empty()) return true;

    const std::string dest = os::withTrailingSeparator(destPath_);
    // A missing destination is made; a failed unpacking removes what it made.
    std::vector<std::string> madeFolders;
    for (std::string p = destPath_; !p.empty() && !os::directoryExists(p);
         p = os::pathFromFileName(p))
        madeFolders.push_back(p);
    if (!os::makeDirectories(dest)) return fail(cannotWrite(dest, osError()));

    std::vector<Unpacked> done;
    auto undo = [&](std::string text) {
        removeTemporaries(done);
        for (const std::string& folder : madeFolders) ::rmdir(folder.c_str());
        return fail(std::move(text));
    };
    auto writeError = [&](const std::string& file, const std::string& reason) {
        return undo(cannotWrite(file, reason));
    };
    auto entryError = [&](const std::string& name, const std::string& reason) {
        return undo(core::parmSubst(
            core::resString(1852, "Der Eintrag %1 des Archivs %2 kann nicht gelesen werden: %3"),
            name, archive, reason));
    };

    // One scan of the destination: what stands at each target name, found whatever the case
    // of its letters (the name as written first).
    std::set<std::string> present;
    std::map<std::string, std::string> byUpperName;
    for (const std::string& name : os::listFolder(dest, "*", true)) {
        present.insert(name);
        byUpperName.emplace(core::upperAnsi(name), name);
    }
    auto existingFile = [&](const std::string& name) -> std::string {
        if (present.count(name)) return dest + name;
        const auto it = byUpperName.find(core::upperAnsi(name));
        return it == byUpperName.end() ? std::string() : dest + it->second;
    };

    // What the entries claim is checked against the free space before anything is written:
    // a small archive may claim far more than the disk holds. The reading below never takes
    // more than an entry claims.
    std::vector<zip_stat_t> stats(selected.size());
    std::vector<std::string> existing(selected.size());
    zip_uint64_t claimed = 0;
    for (size_t i = 0; i < selected.size(); ++i) {
        zip_stat_t& st = stats[i];
        zip_stat_init(&st);
        if (zip_stat_index(za, selected[i].index, 0, &st) != 0)
            return entryError(selected[i].name, zipErrorText(zip_get_error(za)));
        existing[i] = existingFile(selected[i].name);
        const bool written = existing[i].empty() || overwrite_;
        if (written && (st.valid & ZIP_STAT_SIZE)) claimed += st.size;
    }
    const std::int64_t free = os::freeDiskSpace(dest);
    if (free >= 0 && claimed > static_cast<zip_uint64_t>(free))
        return undo(cannotWrite(dest, os::lastOsErrorText(ENOSPC)));

    const std::string password = passwordFromOptions(options_);
    if (!password.empty()) zip_set_default_password(za, password.c_str());
    std::vector<char> buffer(kChunk);
    std::unique_ptr<core::WaitBox> box;
    auto lastShown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    for (size_t i = 0; i < selected.size(); ++i) {
        const Selected& s = selected[i];
        const zip_stat_t& st = stats[i];
        if (const auto now = std::chrono::steady_clock::now();
            now - lastShown >= std::chrono::milliseconds(200)) {
            lastShown = now;
            const std::string text =
                core::parmSubst(core::resString(1860, "Entpacken: %1 (%2 von %3)"), s.name,
                                std::to_string(i + 1), std::to_string(selected.size()));
            if (!box)
                box = core::services().openWaitBox(owner_, {}, text);
            else
                box->setText(text);
            core::services().processEvents();
        }
        struct stat old {};
        const bool replaces = !existing[i].empty() && ::lstat(existing[i].c_str(), &old) == 0;
        // An entry that is not written is still read whole: its password and CRC are checked.
        const bool keep = replaces && !overwrite_;
        if (replaces && !keep && S_ISDIR(old.st_mode))
            return writeError(existing[i], os::lastOsErrorText(EISDIR));

        zip_file_t* zf = zip_fopen_index(za, s.index, 0);
        if (!zf) return entryError(s.name, zipErrorText(zip_get_error(za)));

        Unpacked file;
        file.target = existing[i].empty() ? dest + s.name : existing[i];
        int fd = -1;
        if (!keep) {
            fd = os::openUniqueFile(dest, ".kbunzip-", ".tmp", file.temp, 0666);
            if (fd < 0) {
                zip_fclose(zf);
                return writeError(file.target, osError());
            }
            done.push_back(file);
        }
        const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
        zip_uint64_t total = 0;
        std::string failure;
        bool readFailed = false;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), buffer.size());
            if (n < 0) {
                failure = zipErrorText(zip_file_get_error(zf));
                readFailed = true;
                break;
            }
            if (n == 0) break;
            total += static_cast<zip_uint64_t>(n);
            if (sized && total > st.size) {
                failure = zipErrorText(ZIP_ER_INCONS);
                readFailed = true;
                break;
            }
            if (fd >= 0 &&
                !os::writeAll(fd, std::string_view(buffer.data(), static_cast<size_t>(n)))) {
                failure = osError();
                break;
            }
            if ((total & ((zip_uint64_t{16} << 20) - 1)) < static_cast<zip_uint64_t>(n))
                core::services().processEvents();
        }
        // Closing reports a CRC that does not match what was read.
        const int closeCode = zip_fclose(zf);
        if (failure.empty() && closeCode != 0) {
            failure = zipErrorText(closeCode);
            readFailed = true;
        }
        if (failure.empty() && sized && total != st.size) {
            failure = zipErrorText(ZIP_ER_INCONS);
            readFailed = true;
        }
        if (failure.empty() && fd >= 0) {
            if (replaces && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
            if (st.valid & ZIP_STAT_MTIME) {
                const struct timespec times[2] = {{0, UTIME_OMIT}, {st.mtime, 0}};
                ::futimens(fd, times);
            }
            if (os::io::fsync(fd) != 0) failure = osError();
        }
        if (fd >= 0 && ::close(fd) != 0 && failure.empty()) failure = osError();
        if (!failure.empty())
            return readFailed ? entryError(s.name, failure) : writeError(file.target, failure);
    }
    if (box) box->close();

    // Every entry is read and checked: now the files take their places. An existing file (or
    // a link standing at the name, which is moved, never followed) is first moved aside, so that
    // a rename failing half-way can put every earlier file back.
    size_t placed = 0;
    std::string reason;
    for (; placed < done.size(); ++placed) {
        Unpacked& f = done[placed];
        struct stat st {};
        if (::lstat(f.target.c_str(), &st) == 0) {
            const int fd = os::openUniqueFile(dest, ".kbunzip-", ".old", f.backup, 0600);
            if (fd < 0) {
                reason = osError();
                f.backup.clear();
                break;
            }
            ::close(fd);
            if (os::io::rename(f.target.c_str(), f.backup.c_str()) != 0) {
                reason = osError();
                ::unlink(f.backup.c_str());
                f.backup.clear();
                break;
            }
        }
        if (os::io::rename(f.temp.c_str(), f.target.c_str()) != 0) {
            reason = osError();
            if (!f.backup.empty()) os::io::rename(f.backup.c_str(), f.target.c_str());
            f.backup.clear();
            break;
        }
    }
    if (placed < done.size()) {
        for (size_t j = placed; j-- > 0;) {
            const Unpacked& f = done[j];
            if (f.backup.empty())
                ::unlink(f.target.c_str());
            else
                os::io::rename(f.backup.c_str(), f.target.c_str());
        }
        removeTemporaries(done, placed);
        for (const std::string& folder : madeFolders) ::rmdir(folder.c_str());
        return fail(cannotWrite(done[placed].target, reason));
    }
    for (const Unpacked& f : done)
        if (!f.backup.empty()) ::unlink(f.backup.c_str());
    if (const int dir = ::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        const bool synced = os::io::fsync(dir) == 0;
        ::close(dir);
        if (!synced) return fail(cannotWrite(dest, osError()));
    }
    return true;
}

void registerZipClasses() {
    core::registerClass<ZipClass>();
}

}  // namespace kb::zip
