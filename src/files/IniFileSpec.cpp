/*
 * Reads and writes typed settings in an INI file. Values are kept as text: numbers in decimal,
 * logicals as 1 or 0, dates as a day count, and the typed methods convert on top of the string
 * ones. The plain getters return the default when an entry is absent; the Check getters also store
 * that default, so reading can change the file. Write failures go to the debug output and never
 * reach the caller. WinIniFileSpec reads through separate calls for the Windows settings file.
 */
#include "files/IniFileSpec.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/Symbol.h"
#include "platform/os/FileOps.h"
#include "platform/os/Profile.h"

namespace kb::files {

KB_DEFINE_CLASS(IniFileSpec, core::Object)
KB_DEFINE_CLASS(WinIniFileSpec, IniFileSpec)

namespace {
// Day 0 of the stored dates, so 1900-01-01 is 1 and 1900-02-01 is 32. Changing it would shift the
// dates already saved in settings files.
const int32_t kJulian18991231 = core::Date::fromYmd(1900, 1, 1).julian() - 1;

// Writes a default the way the write methods store a value, so that both go through the same
// conversion on reading. Fractions are cut: 2.7 becomes "2". Only nil selects the omitted text.
std::string defaultText(const core::Value& def, const char* omitted) {
    if (def.isNil()) return omitted;
    if (def.isString()) return def.asString();
    if (def.isNumber()) return std::to_string(static_cast<int64_t>(def.asNumber()));
    if (def.isLogical()) return def.asLogical() ? "1" : "0";
    if (def.isDate()) return std::to_string(dToI(def.asDate()));
    return def.toText();
}

// A setting that cannot be kept (a full disk, a file that is no regular file) is no reason to
// stop what the user does: the calls go on, and the refusal leaves a debug line.
void noteWritten(bool written, const std::string& path) {
    if (!written) core::services().debugOutput("Settings not written to " + path);
}
}  // namespace

core::Date iToD(int64_t n) {
    // No range check: 0 is the day before 1900-01-01, as the encoding defines it.
    return core::Date::fromJulian(static_cast<int32_t>(kJulian18991231 + n));
}

int64_t dToI(core::Date d) {
    return d.julian() - kJulian18991231;
}

// A bare name is tied to the directory current at construction, so a later change of directory
// does not move it. A name with a slash is kept as given, even when relative.
IniFileSpec::IniFileSpec(const std::string& fileName) {
    if (fileName.find('/') == std::string::npos) {
        char cwd[PATH_MAX];
        fullPath_ =
            (::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".")) + "/" + fileName;
    } else {
        fullPath_ = fileName;
    }
}

IniFileSpec& IniFileSpec::create() {
    std::string name = fullPath_.substr(fullPath_.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    // The comparison ignores case, the directory and the last extension, so "win.ini" and
    // "WIN.INI" are both left untouched.
    if (core::asciiUpper(name) == "WIN") return *this;
    const int fd = os::createReplacing(fullPath_);
    // Only the file itself is wanted; the other methods work by path, so the descriptor is closed
    // at once. A failure is not reported.
    if (fd >= 0) ::close(fd);
    return *this;
}

// An omitted default travels as one blank, which the trimming removes, so the caller gets an empty
// string. Defaults lose their trailing blanks just as stored values do.
std::string IniFileSpec::getString(const std::string& section, const std::string& key,
                                   const core::Value& def) {
    return core::rTrim(os::getProfileString(fullPath_, section, key, defaultText(def, " ")));
}

std::string IniFileSpec::getStringUpper(const std::string& section, const std::string& key,
                                        const core::Value& def) {
    return core::upperAnsi(getString(section, key, def));
}

int64_t IniFileSpec::getInt(const std::string& section, const std::string& key,
                            const core::Value& def) {
    return os::leadingNumber(getString(section, key, core::Value(defaultText(def, "0"))));
}

bool IniFileSpec::getLogic(const std::string& section, const std::string& key,
                           const core::Value& def) {
    // Only a logical true counts as a true default; a number passed as default counts as false.
    int64_t d = def.isLogical() && def.asLogical() ? 1 : 0;
    return getInt(section, key, core::Value(d)) != 0;
}

// A stored 0 and a missing entry look the same here, and both give the default. getDateCheck tells
// them apart.
core::Date IniFileSpec::getDate(const std::string& section, const std::string& key,
                                const core::Value& def) {
    int64_t n = getInt(section, key, core::Value(0));
    if (n != 0) return iToD(n);
    return def.isDate() ? def.asDate() : core::Date{};
}

// An entry that is present but empty counts as missing and is overwritten. The default is returned
// even if it could not be stored.
std::string IniFileSpec::getStringCheck(const std::string& section, const std::string& key,
                                        const std::string& def) {
    std::string v = getString(section, key, core::Value(std::string()));
    if (!v.empty()) return v;
    writeString(section, key, def);
    return def;
}

int64_t IniFileSpec::getIntCheck(const std::string& section, const std::string& key, int64_t def) {
    // Tested as text because a stored 0 is a real value; a numeric test would take it for missing
    // and overwrite it.
    if (getString(section, key, core::Value(std::string())).empty()) {
        writeInt(section, key, def);
        return def;
    }
    return getInt(section, key, core::Value(def));
}

bool IniFileSpec::getLogicCheck(const std::string& section, const std::string& key, bool def) {
    if (getString(section, key, core::Value(std::string())).empty()) {
        writeLogic(section, key, def);
        return def;
    }
    return getLogic(section, key, core::Value(def));
}

core::Date IniFileSpec::getDateCheck(const std::string& section, const std::string& key,
                                     const core::Value& def) {
    // -1 marks a missing entry, since 0 already stands for the empty date. The day before
    // 1899-12-31 therefore cannot be told from no entry. Without a date as default, nothing is
    // written.
    int64_t n = getInt(section, key, core::Value(-1));
    if (n == -1) {
        if (!def.isDate()) return core::Date{};
        writeDate(section, key, def.asDate());
        return def.asDate();
    }
    // A stored 0 is the empty date, as writeDate stores it.
    if (n == 0) return core::Date{};
    return iToD(n);
}

std::vector<std::pair<std::string, std::string>> IniFileSpec::getSection(
    const std::string& section) {
    auto pairs = os::getProfileSection(fullPath_, section);
    for (auto& [key, value] : pairs) value = core::rTrim(value);  // as getString gives it
    return pairs;
}

std::vector<std::string> IniFileSpec::getSectionNames() {
    return os::listSections(fullPath_);
}

// The integer, logical and date writers end here, so failures are noted in one place. Returning
// the object lets calls be chained.
IniFileSpec& IniFileSpec::writeString(const std::string& section, const std::string& key,
                                      const std::string& value) {
    noteWritten(os::writeProfileString(fullPath_, section, key, value), fullPath_);
    return *this;
}

IniFileSpec& IniFileSpec::writeStrings(
    const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries) {
    noteWritten(os::writeProfileStrings(fullPath_, section, entries), fullPath_);
    return *this;
}

IniFileSpec& IniFileSpec::writeInt(const std::string& section, const std::string& key,
                                   int64_t value) {
    return writeString(section, key, std::to_string(value));
}

IniFileSpec& IniFileSpec::writeLogic(const std::string& section, const std::string& key,
                                     bool value) {
    return writeString(section, key, value ? "1" : "0");
}

IniFileSpec& IniFileSpec::writeDate(const std::string& section, const std::string& key,
                                    core::Date value) {
    // The empty date has no day number of its own and is stored as 0, which both date getters
    // treat as empty.
    return writeInt(section, key, value.empty() ? 0 : dToI(value));
}

IniFileSpec& IniFileSpec::deleteEntry(const std::string& section, const std::string& key) {
    noteWritten(os::deleteKey(fullPath_, section, key), fullPath_);
    return *this;
}

IniFileSpec& IniFileSpec::deleteSection(const std::string& section) {
    noteWritten(os::deleteSection(fullPath_, section), fullPath_);
    return *this;
}

WinIniFileSpec::WinIniFileSpec() : IniFileSpec(Bound{}, os::winIniFileName()) {}

std::string WinIniFileSpec::getString(const std::string& section, const std::string& key,
                                      const core::Value& def) {
    return os::getWinProfileString(section, key,
                                   def.isNil() ? std::string(" ") : defaultText(def, " "));
}

// Unlike the base class, only a numeric default counts here; a text such as "5" gives 0.
int64_t WinIniFileSpec::getInt(const std::string& section, const std::string& key,
                               const core::Value& def) {
    return os::getWinProfileInt(section, key,
                                def.isNumber() ? static_cast<int64_t>(def.asNumber()) : 0);
}

std::vector<std::pair<std::string, std::string>> WinIniFileSpec::getSection(
    const std::string& section) {
    return os::getWinProfileSection(section);
}

// Null when the global holds no object or one of another class, so callers must test the result. A
// WinIniFileSpec is accepted too.
std::shared_ptr<IniFileSpec> userIniFile() {
    const core::Value v = core::getGlobal(core::Symbol("INIFILE"));
    return v.isObject() ? std::dynamic_pointer_cast<IniFileSpec>(v.asObject()) : nullptr;
}

}  // namespace kb::files
