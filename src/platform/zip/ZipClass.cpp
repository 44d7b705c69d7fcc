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
#include <cstdio>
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
    refusedSound_ = false;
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
    // Every file is opened once, as a regular file and without following a link, before the
    // old archive is touched at all; libzip packs from these streams, so what is packed is what
    // was opened here, whatever takes a name meanwhile.
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::vector<std::unique_ptr<std::FILE, CloseFile>> files;
    for (const Source& s : sources) {
        const int fd = os::openRegularFile(s.path, O_RDONLY | O_NOFOLLOW);
        if (fd < 0) return fail(cannotRead(s.path, os::openErrorText(errno)));
        std::FILE* f = ::fdopen(fd, "rb");
        if (!f) {
            const std::string reason = osError();
            ::close(fd);
            return fail(cannotRead(s.path, reason));
        }
        files.emplace_back(f);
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
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        // The source owns the stream from here on and closes it when it is freed.
        zip_source_t* src = zip_source_filep(za, files[i].get(), 0, -1);
        if (src) (void)files[i].release();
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

namespace {

// Whether an INCLUDE selects the entry's base name: an empty one selects every entry.
bool selects(const std::vector<std::string>& patterns, const std::string& name) {
    if (patterns.empty()) return true;
    for (const std::string& p : patterns)
        if (os::wildcardMatch(p, name)) return true;
    return false;
}

// How reading an entry ended: "" when it was read whole and matched its CRC and claimed size;
// readFailed tells a fault of the archive from one of the destination.
struct ReadOutcome {
    std::string failure;
    bool readFailed = false;
    int zipCode = 0;  // libzip's error code of a fault of the archive
};

// Reads the entry whole (into fd when fd >= 0), never past the size it claims, and closes it.
ReadOutcome copyEntry(zip_file_t* zf, int fd, const zip_stat_t& st, std::vector<char>& buffer) {
    ReadOutcome r;
    const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer.data(), buffer.size());
        if (n < 0) {
            r = {zipErrorText(zip_file_get_error(zf)), true,
                 zip_error_code_zip(zip_file_get_error(zf))};
            break;
        }
        if (n == 0) break;
        total += static_cast<zip_uint64_t>(n);
        if (sized && total > st.size) {
            r = {zipErrorText(ZIP_ER_INCONS), true, ZIP_ER_INCONS};
            break;
        }
        if (fd >= 0 && !os::writeAll(fd, std::string_view(buffer.data(), static_cast<size_t>(n)))) {
            r.failure = osError();
            break;
        }
        if ((total & ((zip_uint64_t{16} << 20) - 1)) < static_cast<zip_uint64_t>(n))
            core::services().processEvents();
    }
    // Closing reports a CRC that does not match what was read.
    const int closeCode = zip_fclose(zf);
    if (r.failure.empty() && closeCode != 0) r = {zipErrorText(closeCode), true, closeCode};
    if (r.failure.empty() && sized && total != st.size)
        r = {zipErrorText(ZIP_ER_INCONS), true, ZIP_ER_INCONS};
    return r;
}

// An AES entry of data whose CRC field is 0: WinZip's AE-2 variant (the CRC of empty data is 0
// too, so only an entry with data tells).
bool isZeroCrcAes(const zip_stat_t& st) {
    const bool aes =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
        (st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192 ||
         st.encryption_method == ZIP_EM_AES_256);
    return aes && (st.valid & ZIP_STAT_CRC) && st.crc == 0 && (st.valid & ZIP_STAT_SIZE) &&
           st.size > 0;
}

// The unpacked file takes the mode of the regular file it replaces (old, when there is one)
// and the entry's time, and goes to the disk; "" or the reason it failed.
std::string finishFile(int fd, const zip_stat_t& st, const struct stat* old) {
    if (old && S_ISREG(old->st_mode)) ::fchmod(fd, old->st_mode & 07777);
    if (st.valid & ZIP_STAT_MTIME) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {st.mtime, 0}};
        ::futimens(fd, times);
    }
    return os::io::fsync(fd) != 0 ? osError() : std::string();
}

}  // namespace

// One UNZIP: the open archive, the entries it selects, and what was written for them.
class ZipClass::Unpacking {
  public:
    explicit Unpacking(ZipClass& z) : z_(z) {}
    ~Unpacking() {
        box_.reset();
        if (za_) zip_discard(za_);
    }
    Unpacking(const Unpacking&) = delete;
    Unpacking& operator=(const Unpacking&) = delete;

    bool open();
    bool selectEntries();
    bool nothingSelected() const { return selected_.empty(); }
    bool makeDestination();
    bool weighEntries();
    bool readEntries();
    bool placeFiles();
    bool syncDestination();

  private:
    struct Selected {
        zip_uint64_t index;
        std::string name;  // the entry's base name: the file's name in the destination
    };

    void scanDestination();
    std::string existingFile(const std::string& name) const;
    void showProgress(size_t i);
    bool readEntry(size_t i, std::vector<char>& buffer);
    std::string moveAside(Unpacked& f) const;
    static std::string place(Unpacked& f);
    bool putBack(size_t placed, const std::string& reason);
    void removeMadeFolders() const;
    bool undo(std::string text);
    bool writeError(const std::string& file, const std::string& reason);
    bool entryError(const std::string& name, const std::string& reason);

    ZipClass& z_;
    std::string archive_;
    zip_t* za_ = nullptr;
    std::vector<Selected> selected_;
    std::string dest_;
    std::vector<std::string> madeFolders_;
    std::set<std::string> present_;
    std::map<std::string, std::string> byUpperName_;
    std::vector<zip_stat_t> stats_;
    std::vector<std::string> existing_;
    std::vector<Unpacked> done_;
    std::unique_ptr<core::WaitBox> box_;
    std::chrono::steady_clock::time_point lastShown_ =
        std::chrono::steady_clock::now() - std::chrono::seconds(1);
};

bool ZipClass::Unpacking::open() {
    archive_ = os::findFileCaseInsensitive("", z_.archive_);
    auto openError = [&](const std::string& reason) {
        return z_.fail(
            core::parmSubst(core::resString(1850, "Das Archiv %1 kann nicht geöffnet werden: %2"),
                            z_.archive_, reason));
    };
    if (archive_.empty() || !os::fileExists(archive_))
        return openError(os::lastOsErrorText(ENOENT));
    if (z_.destPath_.empty())
        return z_.fail(core::resString(1859, "Kein Zielordner zum Entpacken angegeben."));
    // Opened here, once, as a regular file without following a link, and libzip reads that
    // descriptor: what takes the name meanwhile changes nothing of what is unpacked.
    const int fd = os::openForReading(archive_);
    if (fd < 0) return openError(os::fileErrorText(archive_, errno));
    int code = 0;
    za_ = zip_fdopen(fd, ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za_) ::close(fd);  // libzip keeps (and closes) it only on success
    return za_ || openError(zipErrorText(code));
}

bool ZipClass::Unpacking::selectEntries() {
    const zip_int64_t count = zip_get_num_entries(za_, 0);
    const std::vector<std::string> patterns = splitIncludeTokens(z_.include_);
    std::set<std::string> targets;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za_, index, ZIP_FL_ENC_GUESS);
        const std::string entry = raw ? raw : "";
        if (escapesFolder(entry) || isLinkEntry(za_, index))
            return z_.fail(core::parmSubst(
                core::resString(1851,
                                "Das Archiv %1 enthält den unzulässigen Eintrag %2; es wurde "
                                "nichts entpackt."),
                archive_, entry));
        const std::string name = baseName(entry);
        if (name.empty() || name == ".") continue;  // a folder entry
        if (!selects(patterns, name)) continue;
        if (!targets.insert(core::upperAnsi(name)).second)
            return z_.fail(core::parmSubst(
                core::resString(1857, "Das Archiv %1 enthält mehrere Einträge namens %2."),
                archive_, name));
        selected_.push_back({index, name});
    }
    return true;
}

// A missing destination is made; a failed unpacking removes what it made.
bool ZipClass::Unpacking::makeDestination() {
    dest_ = os::withTrailingSeparator(z_.destPath_);
    for (std::string p = z_.destPath_; !p.empty() && !os::directoryExists(p);
         p = os::pathFromFileName(p))
        madeFolders_.push_back(p);
    return os::makeDirectories(dest_) || z_.fail(cannotWrite(dest_, osError()));
}

// One scan of the destination: what stands at each target name, found whatever the case of its
// letters (the name as written first).
void ZipClass::Unpacking::scanDestination() {
    for (const std::string& name : os::listFolder(dest_, "*", true)) {
        present_.insert(name);
        byUpperName_.emplace(core::upperAnsi(name), name);
    }
}

std::string ZipClass::Unpacking::existingFile(const std::string& name) const {
    if (present_.count(name)) return dest_ + name;
    const auto it = byUpperName_.find(core::upperAnsi(name));
    return it == byUpperName_.end() ? std::string() : dest_ + it->second;
}

// What the entries claim is checked against the free space before anything is written: a
// small archive may claim far more than the disk holds. The reading never takes more than an
// entry claims.
bool ZipClass::Unpacking::weighEntries() {
    scanDestination();
    stats_.resize(selected_.size());
    existing_.resize(selected_.size());
    zip_uint64_t claimed = 0, claimedAll = 0;
    for (size_t i = 0; i < selected_.size(); ++i) {
        zip_stat_t& st = stats_[i];
        zip_stat_init(&st);
        if (zip_stat_index(za_, selected_[i].index, 0, &st) != 0)
            return entryError(selected_[i].name, zipErrorText(zip_get_error(za_)));
        existing_[i] = existingFile(selected_[i].name);
        const bool written = existing_[i].empty() || z_.overwrite_;
        if (!(st.valid & ZIP_STAT_SIZE)) continue;
        if (written) claimed += st.size;
        claimedAll += st.size;
    }
    if (z_.maxUnpacked_ && claimedAll > z_.maxUnpacked_) {
        z_.refusedSound_ = true;
        return undo(core::parmSubst(
            core::resString(1861,
                            "Das Archiv %1 ist entpackt größer als %2 MB und wird hier nicht "
                            "entpackt; es wurde nichts entpackt."),
            archive_, std::to_string(z_.maxUnpacked_ >> 20)));
    }
    const std::int64_t free = os::freeDiskSpace(dest_);
    if (free >= 0 && claimed > static_cast<zip_uint64_t>(free))
        return undo(cannotWrite(dest_, os::lastOsErrorText(ENOSPC)));
    return true;
}

bool ZipClass::Unpacking::readEntries() {
    const std::string password = passwordFromOptions(z_.options_);
    if (!password.empty()) zip_set_default_password(za_, password.c_str());
    std::vector<char> buffer(kChunk);
    for (size_t i = 0; i < selected_.size(); ++i) {
        showProgress(i);
        if (!readEntry(i, buffer)) return false;
    }
    if (box_) box_->close();
    return true;
}

void ZipClass::Unpacking::showProgress(size_t i) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShown_ < std::chrono::milliseconds(200)) return;
    lastShown_ = now;
    const std::string text =
        core::parmSubst(core::resString(1860, "Entpacken: %1 (%2 von %3)"), selected_[i].name,
                        std::to_string(i + 1), std::to_string(selected_.size()));
    if (!box_)
        box_ = core::services().openWaitBox(z_.owner_, {}, text);
    else
        box_->setText(text);
    core::services().processEvents();
}

// Reads entry i into a temporary file of the destination, or only checks it when its target
// is kept.
bool ZipClass::Unpacking::readEntry(size_t i, std::vector<char>& buffer) {
    const Selected& s = selected_[i];
    const zip_stat_t& st = stats_[i];
    struct stat old {};
    const bool replaces = !existing_[i].empty() && ::lstat(existing_[i].c_str(), &old) == 0;
    // An entry that is not written is still read whole: its password and CRC are checked.
    const bool keep = replaces && !z_.overwrite_;
    if (replaces && !keep && S_ISDIR(old.st_mode))
        return writeError(existing_[i], os::lastOsErrorText(EISDIR));

    zip_file_t* zf = zip_fopen_index(za_, s.index, 0);
    if (!zf) return entryError(s.name, zipErrorText(zip_get_error(za_)));

    Unpacked file;
    file.target = existing_[i].empty() ? dest_ + s.name : existing_[i];
    int fd = -1;
    if (!keep) {
        fd = os::openUniqueFile(dest_, ".kbunzip-", ".tmp", file.temp, 0666);
        if (fd < 0) {
            zip_fclose(zf);
            return writeError(file.target, osError());
        }
        done_.push_back(file);
    }
    ReadOutcome r = copyEntry(zf, fd, st, buffer);
    if (r.failure.empty() && fd >= 0) r.failure = finishFile(fd, st, replaces ? &old : nullptr);
    if (fd >= 0 && ::close(fd) != 0 && r.failure.empty()) r.failure = osError();
    if (r.failure.empty()) return true;
    if (r.readFailed && r.zipCode == ZIP_ER_CRC && isZeroCrcAes(st)) {
        // WinZip's AE-2, as 7-Zip writes it: the CRC field is 0 and the data is checked by its
        // authentication code alone, but the library here checks the CRC all the same.
        z_.refusedSound_ = true;
        return undo(core::parmSubst(
            core::resString(1862,
                            "Das Archiv %1 ist mit einer Variante der AES-Verschlüsselung "
                            "gepackt, die hier nicht gelesen werden kann; es wurde nichts "
                            "entpackt."),
            archive_));
    }
    return r.readFailed ? entryError(s.name, r.failure) : writeError(file.target, r.failure);
}

// Every entry is read and checked: now the files take their places. An existing file (or a
// link standing at the name, which is moved, never followed) is first moved aside, so that a
// rename failing half-way can put every earlier file back.
bool ZipClass::Unpacking::placeFiles() {
    for (size_t placed = 0; placed < done_.size(); ++placed) {
        std::string reason = moveAside(done_[placed]);
        if (reason.empty()) reason = place(done_[placed]);
        if (!reason.empty()) return putBack(placed, reason);
    }
    for (const Unpacked& f : done_)
        if (!f.backup.empty()) ::unlink(f.backup.c_str());
    return true;
}

// "" or the reason the file at the target could not be moved aside.
std::string ZipClass::Unpacking::moveAside(Unpacked& f) const {
    struct stat st {};
    if (::lstat(f.target.c_str(), &st) != 0) return {};
    const int fd = os::openUniqueFile(dest_, ".kbunzip-", ".old", f.backup, 0600);
    if (fd < 0) {
        const std::string reason = osError();
        f.backup.clear();
        return reason;
    }
    ::close(fd);
    if (os::io::rename(f.target.c_str(), f.backup.c_str()) != 0) {
        const std::string reason = osError();
        ::unlink(f.backup.c_str());
        f.backup.clear();
        return reason;
    }
    return {};
}

// "" or the reason the file could not be renamed into place (the file moved aside is back then).
std::string ZipClass::Unpacking::place(Unpacked& f) {
    if (os::io::rename(f.temp.c_str(), f.target.c_str()) == 0) return {};
    const std::string reason = osError();
    if (!f.backup.empty()) os::io::rename(f.backup.c_str(), f.target.c_str());
    f.backup.clear();
    return reason;
}

// Undoes the files placed before `placed` and removes what the unpacking made.
bool ZipClass::Unpacking::putBack(size_t placed, const std::string& reason) {
    for (size_t j = placed; j-- > 0;) {
        const Unpacked& f = done_[j];
        if (f.backup.empty())
            ::unlink(f.target.c_str());
        else
            os::io::rename(f.backup.c_str(), f.target.c_str());
    }
    removeTemporaries(done_, placed);
    removeMadeFolders();
    return z_.fail(cannotWrite(done_[placed].target, reason));
}

bool ZipClass::Unpacking::syncDestination() {
    if (os::syncFolder(dest_)) return true;
    // A folder that cannot be opened for the flush (a link standing for it) is left to the
    // file system; a flush that fails is a failed unpacking.
    if (errno == ELOOP || errno == ENOENT || errno == ENOTDIR || errno == EACCES) return true;
    return z_.fail(cannotWrite(dest_, osError()));
}

void ZipClass::Unpacking::removeMadeFolders() const {
    for (const std::string& folder : madeFolders_) ::rmdir(folder.c_str());
}

bool ZipClass::Unpacking::undo(std::string text) {
    removeTemporaries(done_);
    removeMadeFolders();
    return z_.fail(std::move(text));
}

bool ZipClass::Unpacking::writeError(const std::string& file, const std::string& reason) {
    return undo(cannotWrite(file, reason));
}

bool ZipClass::Unpacking::entryError(const std::string& name, const std::string& reason) {
    return undo(core::parmSubst(
        core::resString(1852, "Der Eintrag %1 des Archivs %2 kann nicht gelesen werden: %3"), name,
        archive_, reason));
}

bool ZipClass::unzip() {
    lastError_.clear();
    refusedSound_ = false;
    Unpacking u(*this);
    if (!u.open() || !u.selectEntries()) return false;
    if (u.nothingSelected()) return true;
    // The whole archive is checked before anything is written.
    return u.makeDestination() && u.weighEntries() && u.readEntries() && u.placeFiles() &&
           u.syncDestination();
}

std::optional<std::vector<std::string>> ZipClass::entryNames() {
    lastError_.clear();
    refusedSound_ = false;
    const std::string archive = os::findFileCaseInsensitive("", archive_);
    const auto refuse = [&](const std::string& why) {
        fail(core::parmSubst(core::resString(1850, "Das Archiv %1 kann nicht geöffnet werden: %2"),
                             archive_, why));
        return std::nullopt;
    };
    if (archive.empty()) return refuse(os::lastOsErrorText(ENOENT));
    // Read from a descriptor the file layer opened (a regular file, no link followed), as the
    // unpacking does.
    const int fd = os::openForReading(archive);
    if (fd < 0) return refuse(os::fileErrorText(archive, errno));
    int code = 0;
    zip_t* za = zip_fdopen(fd, ZIP_RDONLY, &code);
    if (!za) {
        ::close(fd);  // libzip keeps (and closes) it only on success
        return refuse(zipErrorText(code));
    }
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const std::string name = baseName(raw ? raw : "");
        if (!name.empty() && name != ".") names.push_back(name);  // not a folder entry
    }
    zip_discard(za);
    return names;
}

void registerZipClasses() {
    core::registerClass<ZipClass>();
}

}  // namespace kb::zip
