/*
 * Answers questions about the machine and the user straight from the environment, /proc, the
 * password database and the file system. Most folder answers are built up in layers: the home
 * folder leads to the configuration folder, that one to the settings and INI paths, while the
 * temporary folder leads to a private subfolder in which unique files and folders are made.
 * Failures come back as an empty text, -1 or a fallback name. Some lookups also create what they
 * name, so asking for a path can change the disk. The one state kept between calls is the table of
 * replacement temporary folders, which a mutex guards.
 */
#include "platform/os/Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"

namespace kb::os {

namespace {

// An unset variable and one set to nothing both come out as "", so callers need to test only
// empty().
std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

// HOME is taken as written, relative or with trailing slashes, so callers that append to it trim
// it first.
std::string homeFolder() {
    std::string home = envText("HOME");
    if (!home.empty()) return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 even when the user has no entry and then leaves found null, hence both
    // tests. pw_dir points into buffer, so it has to be copied into the returned string before the
    // function ends.
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && pw.pw_dir)
        return pw.pw_dir;
    return "/";
}

namespace {

std::string configHome() {
    const std::string xdg = envText("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over, since its meaning would change with the current
    // folder.
    if (!xdg.empty() && xdg.front() == '/') return xdg;
    std::string home = homeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // A home of "/" is replaced by "" so that the result is "/.config" and not "//.config";
    // "/home/u//" has been trimmed above and gives "/home/u/.config".
    return (home == "/" ? std::string() : home) + "/.config";
}

// One trailing separator, however many the text had.
std::string oneTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/' && path[path.size() - 2] == '/') path.pop_back();
    return withTrailingSeparator(std::move(path));
}

// lstat looks at the entry itself, so a link whose target is missing still counts as existing.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The path itself when it exists, else its nearest existing parent; "" when none exists.
std::string nearestExisting(std::string path) {
    // An empty path stands for the current folder. "a/b/c" is tried as "a/b/c", "a/b", "a" and
    // then "."; "/x/y" climbs to "/x" and then "/".
    if (path.empty()) path = ".";
    for (;;) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        struct stat st {};
        // stat follows links, unlike exists(), so a link without a target is passed over in favour
        // of its parent.
        if (::stat(path.c_str(), &st) == 0) return path;
        const auto slash = path.rfind('/');
        // A relative path has run out of components here. If "." itself was the one that failed,
        // there is nothing left to try.
        if (slash == std::string::npos) return path == "." ? std::string() : std::string(".");
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

// A folder that only this user can enter and that is not a link.
bool isPrivateFolder(const std::string& path) {
    // O_NOFOLLOW makes the open fail on a link. The checks and the change of rights below go
    // through this descriptor, so they concern one and the same folder even if the name is given
    // to another entry meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The owner is compared before the rights are touched: a folder of another user is refused,
    // not narrowed.
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    // Our own folder with too wide rights is narrowed; entries are only ever created in it with
    // O_EXCL and O_NOFOLLOW, so nothing planted earlier can be written through.
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

// One row maps a locale, spelled exactly so, to a name. Lookup compares whole texts, so the order
// of rows does not matter, but a country without a row of its own is not found through its
// language.
struct Language {
    const char* locale;  // language, or language_COUNTRY
    const char* name;
};

// The languages the program knows by name. A language alone stands for its main country.
constexpr Language kLanguages[] = {
    {"de_DE", "German"},
    {"de", "German"},
    {"it_IT", "Italian"},
    {"it", "Italian"},
    {"cs_CZ", "Czech"},
    {"cs", "Czech"},
    {"da_DK", "Danish"},
    {"da", "Danish"},
    {"nl_NL", "Dutch"},
    {"nl", "Dutch"},
    {"en_AU", "English (Australia)"},
    {"en_GB", "English (Britain)"},
    {"en_CA", "English (Canada)"},
    {"en_IE", "English (Ireland)"},
    {"en_NZ", "English (New Zealand)"},
    {"en_ZA", "English (South Africa)"},
    {"en_US", "English (US)"},
    {"en", "English (US)"},
    {"fi_FI", "Finnish"},
    {"fi", "Finnish"},
    {"ja_JP", "Japanese"},
    {"ja", "Japanese"},
    {"ko_KR", "Korean"},
    {"ko", "Korean"},
    {"fr_FR", "French"},
    {"fr", "French"},
    {"el_GR", "Greece"},
    {"el", "Greece"},
    {"hu_HU", "Hungarian"},
    {"hu", "Hungarian"},
    {"nn_NO", "Norwegian"},
    {"nn", "Norwegian"},
    {"pl_PL", "Polish"},
    {"pl", "Polish"},
    {"pt_PT", "Portuguese (Portugal)"},
    {"pt_BR", "Portuguese (Brazil)"},
    {"pt", "Portuguese (Brazil)"},
    {"ru_RU", "Russian"},
    {"ru", "Russian"},
    {"es_MX", "Spanish (Mexico)"},
    {"es_ES", "Spanish (Modern Sort)"},
    {"es", "Spanish (Traditional Sort)"},
    {"sv_SE", "Swedish"},
    {"sv", "Swedish"},
    {"tr_TR", "Turkey"},
    {"tr", "Turkey"},
    {"zh_CN", "Chinese (PRC)"},
    {"zh_TW", "Chinese (Taiwan)"},
};

}  // namespace

// Reads the link in a buffer that grows until the target fits, because readlink neither reports
// truncation nor adds a terminating zero.
std::string exeFileName() {
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // A completely filled buffer may hold a cut path, so only a shorter result is accepted. A
        // target of exactly 1024 bytes is read again with 2048.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string programPath() {
    const std::string exe = exeFileName();
    const auto slash = exe.rfind('/');
    // The + 1 keeps the slash, so a file name can be appended directly. If the program file could
    // not be read the result is "", and an appended name would then be relative.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string programFileName() {
    const std::string exe = exeFileName();
    const auto slash = exe.rfind('/');
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    // Only the last extension goes: "app.1.dbg" becomes "app.1". The folder is cut off first, so a
    // dot in a folder name cannot be hit.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string pathFromFileName(std::string_view fileName) {
    const auto slash = fileName.rfind('/');
    // A file directly under the root, such as "/x", also gives "", because the part before its
    // only slash is empty.
    return slash == std::string_view::npos ? std::string() : std::string(fileName.substr(0, slash));
}

std::string windowsPath() {
    const std::string config = configHome();
    const std::string folder = config + "/Kerbato2";
    if (!directoryExists(folder)) {
        // The parents are made separately so that mode 0700 is given explicitly to the program's
        // own folder. Neither result is checked: the path is returned even if the folder could not
        // be made, and the error shows when a file in it is used.
        makeDirectories(config);
        ::mkdir(folder.c_str(), 0700);
    }
    return folder + "/";
}

std::string tempDirectory() {
    std::string t = envText("TEMP");
    if (t.empty()) t = envText("TMPDIR");
    if (t.empty()) t = "/tmp";
    // The value is not checked for existence. "/var/tmp//" becomes "/var/tmp/", so names can be
    // appended directly.
    return oneTrailingSeparator(t);
}

// Tries the fixed name first, so that runs of the same user normally share one folder, and turns
// to a random name only when that entry is unusable.
std::string privateTempDirectory() {
    static std::mutex mutex;
    // Keyed by the base folder, so that a change of TEMP or TMPDIR during the run does not bring
    // back a replacement made somewhere else.
    static std::map<std::string, std::string> replacements;  // by temporary folder
    const std::string base = tempDirectory();
    const std::string uid = std::to_string(::geteuid());
    const std::string path = base + "kerbato2-" + uid;
    // errno is read only after mkdir has failed. An entry that already exists is no error in
    // itself; isPrivateFolder() then decides whether it can be used.
    if ((::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(path))
        return path + "/";

    // The lock covers the search and the creation together. Otherwise two threads could each make
    // a replacement for the same base folder.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = replacements.find(base);
    // The remembered folder is checked again on each use; if it has been removed since, a new one
    // is made and takes its place in the map.
    if (it != replacements.end() && isPrivateFolder(it->second)) return it->second + "/";
    // mkdtemp overwrites the six X in place, so templ holds the real folder name afterwards.
    std::string templ = path + "-XXXXXX";
    if (!::mkdtemp(templ.data())) return {};
    core::services().debugOutput("temporary folder " + path + " is not private; using " + templ);
    replacements[base] = templ;
    return templ + "/";
}

std::string createTempFile(std::string_view extension) {
    const std::string folder = privateTempDirectory();
    if (folder.empty()) return {};
    std::string path;
    // The file is created here and its descriptor closed at once. What remains is an existing
    // empty file that holds the name until the caller opens it by path.
    const int fd = openUniqueFile(folder, "kb", extension, path, 0600);
    if (fd < 0) return {};
    ::close(fd);
    return path;
}

std::string createPrivateFolder(std::string_view prefix) {
    const std::string folder = privateTempDirectory();
    if (folder.empty()) return {};
    std::string pattern = folder + std::string(prefix) + "XXXXXX";
    // mkdtemp both picks the name and creates the folder with mode 0700, so no other process can
    // take the name in between.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern + "/";
}

// Like windowsPath(), this creates the folder when it is missing.
std::string localSettingsPath() {
    return windowsPath();
}

std::string documentPath() {
    // Trimmed so that "$HOME/Docs" does not turn into a path with a doubled slash.
    std::string home = homeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    std::string bytes;
    if (readWholeFile(configHome() + "/user-dirs.dirs", bytes, kTextFileMax)) {
        for (std::string_view raw : core::splitLines(bytes)) {
            std::string line = core::trimBlanksAndTabs(raw);
            static constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
            // The key has to start the trimmed line, so a commented-out entry beginning with "#"
            // is skipped.
            if (line.compare(0, kKey.size(), kKey) != 0) continue;
            std::string value = line.substr(kKey.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // $HOME is the one variable expanded. With home "/home/u", the entry "$HOME/Docs" in
            // quotes becomes /home/u/Docs.
            if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
            // An entry that is relative or names a missing folder does not end the search; later
            // lines and then the fallbacks below still get their turn.
            if (!value.empty() && value.front() == '/' && directoryExists(value))
                return oneTrailingSeparator(value);
        }
    }
    if (directoryExists(home + "/Documents")) return home + "/Documents/";
    return withTrailingSeparator(home);
}

std::string getSpecialFolder(int folderNumber, bool create) {
    std::string folder;
    // Only the low byte selects the folder, so flags added above it are ignored: 256 + 26 = 282 is
    // treated as 26.
    switch (folderNumber & 0xFF) {
        case 26:
        case 28:
            folder = windowsPath();
            break;
        case 5:
            folder = documentPath();
            break;
        default:
            return {};
    }
    // This matters for the documents case only in practice, as windowsPath() already tries to
    // create its folder whether or not create is set.
    if (create) makeDirectories(folder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string getLongName(std::string_view path) {
    std::string p(path);
    std::string trimmed = p;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    // The trimmed form is used for the test, since a file name with a slash behind it would not be
    // found as a file.
    if (directoryExists(trimmed) || fileExists(trimmed)) return trimmed;
    return p;
}

std::string appIniFileName(std::string_view name) {
    return localSettingsPath() + std::string(name);
}

std::string registryString(RegistryRoot, std::string_view, std::string_view) {
    return {};
}

// Has to be called directly after the failed call, before anything else can change errno.
std::string lastOsErrorText() {
    return lastOsErrorText(errno);
}

namespace {
// Ties an errno to a string table id and the German wording handed over with it. Several codes may
// share an id, as EACCES and EPERM do with 1781; their wording must then be the same.
struct OsText {
    int code;
    int id;
    const char* german;
};
constexpr OsText kOsTexts[] = {
    {ENOENT, 1780, "Die Datei oder der Ordner ist nicht vorhanden."},
    {EACCES, 1781, "Keine Berechtigung."},
    {EPERM, 1781, "Keine Berechtigung."},
    {EROFS, 1782, "Das Laufwerk ist schreibgeschützt."},
    {ENOSPC, 1783, "Auf dem Laufwerk ist kein Platz mehr frei."},
    {EDQUOT, 1783, "Auf dem Laufwerk ist kein Platz mehr frei."},
    {EFBIG, 1784, "Die Datei wird zu groß."},
    {ENAMETOOLONG, 1785, "Der Name ist zu lang."},
    {ENOTDIR, 1786, "Ein Teil des Pfades ist kein Ordner."},
    {EISDIR, 1787, "Der Name bezeichnet einen Ordner."},
    {EEXIST, 1788, "Die Datei ist schon vorhanden."},
    {EBUSY, 1789, "Die Datei wird gerade verwendet."},
    {EAGAIN, 1790, "Die Datei ist von einem anderen Benutzer gesperrt."},
    {EIO, 1791, "Ein-/Ausgabefehler des Laufwerks."},
    {ELOOP, 1792, "Der Pfad enthält zu viele symbolische Verknüpfungen."},
    {EMFILE, 1793, "Es sind zu viele Dateien geöffnet."},
    {ENFILE, 1793, "Es sind zu viele Dateien geöffnet."},
    {ENOMEM, 1794, "Zu wenig Speicher."},
    {ENOTEMPTY, 1795, "Der Ordner ist nicht leer."},
    {EXDEV, 1796, "Die Dateien liegen auf verschiedenen Laufwerken."},
    {ENXIO, 1797, "Das Gerät ist nicht verfügbar."},
    {ENODEV, 1797, "Das Gerät ist nicht verfügbar."},
};
}  // namespace

std::string osErrorText(int code) {
    for (const OsText& t : kOsTexts)
        if (t.code == code) return core::resString(t.id, t.german);
    // Codes without a row share one general text into which the number itself is put, so the cause
    // can still be looked up.
    return core::parmSubst(core::resString(1798, "Systemfehler %1."), code);
}

std::string lastOsErrorText(int code) {
    if (code == 0) return {};
    // The cast keeps the bit pattern of a negative code: -1 is shown as FFFFFFFF.
    return osErrorText(code) + " (" + core::hex8(static_cast<std::uint32_t>(code)) + ")";
}

int platformId() {
    return 2;
}

bool isWin9x() {
    return false;
}

std::string languageNameOfLocale(std::string_view locale) {
    // "de_DE.UTF-8@euro" -> "de_DE"
    const auto cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    // There is no second try with the language alone: "de_AT" is not shortened to "de" and gives
    // "Unknown", as does "C".
    for (const Language& l : kLanguages)
        if (locale == l.locale) return l.name;
    return "Unknown";
}

std::string systemLanguage() {
    // The first variable that is not empty decides, even if its locale is not in the table:
    // LC_ALL=C with LANG=de_DE gives "Unknown".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string v = envText(var);
        if (!v.empty()) return languageNameOfLocale(v);
    }
    return "Unknown";
}

// Asks the password database for the effective user and, if that yields no name, the login
// session. The name is trimmed and freed of a domain before it is tested, so one of blanks alone
// counts as not found.
std::string currentUser(bool showError) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    const int rc = ::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found);
    std::string name;
    if (rc == 0 && found && pw.pw_name) name = pw.pw_name;
    if (name.empty()) {
        char login[256];
        if (::getlogin_r(login, sizeof login) == 0) name = login;
    }
    name = core::trimBlanksAndTabs(name);
    if (const auto backslash = name.find('\\'); backslash != std::string::npos)
        name.erase(0, backslash + 1);
    if (!name.empty()) return name;

    const std::string message = "Unbekannter Fehler beim Feststellen des Benutzernamens (" +
                                std::to_string(rc != 0 ? rc : errno) + ")!";
    core::services().debugOutput("login name lookup returned the error " + message);
    // The log entry above is written in either case; only the box depends on showError. Callers
    // get a text to display and not an empty one.
    if (showError) {
        core::BoxRequest box;
        box.caption = "Fehler";
        box.text = message;
        box.icon = core::BoxIcon::Stop;
        box.beep = true;
        core::services().messageBox(box);
    }
    return kUnknownUser;
}

bool isDebugProgramPath(std::string_view path) {
    // The length is tested first because size() - 4 would wrap round for a shorter path and make
    // substr throw.
    return path.size() >= 4 && core::asciiUpper(path.substr(path.size() - 4)) == ".DBG";
}

bool isStartedFromIde() {
    // The kernel resolves links in /proc/self/exe; the command line keeps the name used.
    std::string startedAs;
    if (std::FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
        // The arguments in cmdline are separated by zero bytes, so reading stops after the first
        // one. If the file cannot be opened, startedAs stays empty and only the program file
        // decides.
        for (int c = std::fgetc(f); c != EOF && c != '\0'; c = std::fgetc(f))
            startedAs += static_cast<char>(c);
        std::fclose(f);
    }
    return isDebugProgramPath(startedAs) || isDebugProgramPath(exeFileName());
}

bool isDrive(std::string_view path) {
    return !nearestExisting(core::trimBlanksAndTabs(path)).empty();
}

std::int64_t freeDiskSpace(const std::string& folder) {
    const std::string existing = nearestExisting(folder);
    struct statvfs fs {};
    if (existing.empty() || ::statvfs(existing.c_str(), &fs) != 0) return -1;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are widened
    // before multiplying: 1000 blocks of 4096 bytes give 4096000.
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

std::string mountPointOf(const std::string& folder) {
    const std::string existing = nearestExisting(folder);
    if (existing.empty()) return {};
    // Links are resolved first, because the loop below finds parents by cutting the text, which is
    // right only for a real path. realpath allocates the result, which therefore has to be freed.
    char* real = ::realpath(existing.c_str(), nullptr);
    if (!real) return {};
    std::string path = real;
    std::free(real);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    while (path != "/") {
        const auto slash = path.rfind('/');
        const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
        struct stat ps {};
        // A parent on another device means that path is the root of its file system. With /home
        // mounted separately, /home/u/x climbs to /home/u and /home and stops there.
        if (::stat(parent.c_str(), &ps) != 0 || ps.st_dev != st.st_dev) break;
        path = parent;
    }
    return path;
}

std::string osVersionText() {
    struct utsname u {};
    if (::uname(&u) != 0) return {};
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string findFileCaseInsensitive(std::string_view folder, std::string_view name) {
    std::string whole(folder);
    if (!whole.empty() && !name.empty() && whole.back() != '/') whole += '/';
    whole += name;
    if (whole.empty()) return {};
    // The spelling as given wins, and no folder needs to be read for it.
    if (exists(whole)) return whole;

    std::string result = whole.front() == '/' ? "/" : "";
    size_t pos = 0;
    // The last component sets pos to size() + 1, which ends the loop and keeps a slash from being
    // added. A trailing slash in the input leaves pos at size() and so survives in the result.
    while (pos <= whole.size()) {
        size_t end = whole.find('/', pos);
        if (end == std::string::npos) end = whole.size();
        const std::string part = whole.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        const std::string exact = result + part;
        // "." and ".." are taken over unchecked, since there is no other spelling to look for.
        if (part == "." || part == ".." || exists(exact)) {
            result = exact;
        } else {
            const std::string dirPath = result.empty() ? std::string(".") : result;
            DIR* dir = ::opendir(dirPath.c_str());
            if (!dir) return {};
            // Both sides go through the same upper-casing, so the spelling on disk and the one
            // asked for are treated alike.
            const std::string wanted = core::upperAnsi(part);
            std::vector<std::string> matches;
            while (dirent* e = ::readdir(dir))
                if (core::upperAnsi(e->d_name) == wanted) matches.emplace_back(e->d_name);
            ::closedir(dir);
            if (matches.empty()) return {};
            std::sort(matches.begin(), matches.end());  // the same choice every time
            // Capitals sort before small letters, so of TABLES.DBF and tables.dbf the former is
            // taken. The search goes on below this one match and does not come back to try the
            // others.
            result += matches.front();
        }
        if (pos <= whole.size()) result += '/';
    }
    return result;
}

}  // namespace kb::os
