/*
 * Works out where a program and its data live and what its command line asks for. start() comes
 * first: it fills the folder members, creates the INI objects and notes whether the program folder
 * has changed since the last run. setDataPath() and setDictionaryPath() build on those members and
 * publish their results as globals. Command-line arguments are parsed on first use and kept in
 * aCmdLineParms, from which setDataPath() takes its first candidate.
 */
#include "files/QApp.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <iterator>

#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

namespace kb::files {

KB_DEFINE_CLASS(QApp, core::Object, KB_METHOD(QApp, saveOrderAtSelect))

namespace {

// Empty text stays empty: setDataPath() reads it as "no folder found yet", and a slash added here
// would turn it into the root folder.
std::string withSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

void trace(const std::string& line) {
    core::services().debugOutput(line);
}

// The kernel file holds the arguments one after another, each ended by a zero byte. An empty
// argument is kept as empty text, and the first entry, the program's own name, is dropped at the
// end.
std::vector<std::string> processArguments() {
    std::string all;
    os::readWholeFile("/proc/self/cmdline", all);
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (!args.empty()) args.erase(args.begin());
    return args;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return core::upperAnsi(text).rfind(core::upperAnsi(prefix), 0) == 0;
}

}  // namespace

// Works through the text with one cursor, rest, that each branch moves past what it has read. The
// text /d"/srv/My Data" /x gives {"d", "/srv/My Data"} and {"x", ""}; a bare word gets an empty
// switch letter.
std::vector<std::pair<std::string, std::string>> parseCmdLineArgument(std::string_view s) {
    std::vector<std::pair<std::string, std::string>> out;
    auto quoted = [&](std::string_view& rest, char q) -> std::string {
        // rest starts behind the opening quote.
        size_t close = rest.find(q);
        // Without a closing quote the whole remainder is the value.
        if (close == std::string_view::npos) {
            std::string v = core::allTrim(rest);
            rest = {};
            return v;
        }
        std::string v = core::allTrim(rest.substr(0, close));
        // Skips the closing quote and the one character behind it, which is expected to be the
        // separating blank.
        rest = close + 2 <= rest.size() ? rest.substr(close + 2) : std::string_view();
        return v;
    };
    std::string_view rest = s;
    while (!rest.empty()) {
        rest = core::allTrimView(rest);
        if (rest.empty()) break;
        if (rest.front() == '/') {
            // Only "/" or "/x" is left, so there is neither a value nor a further argument to
            // read.
            if (rest.size() < 3) {
                out.emplace_back(rest.size() > 1 ? std::string(1, rest[1]) : std::string(), "");
                break;
            }
            std::string sw(1, rest[1]);
            char next = rest[2];
            // A value must follow its letter directly: "/d data" gives a switch "d" without value
            // and a separate bare word "data".
            if (next == ' ') {
                out.emplace_back(sw, "");
                rest.remove_prefix(3);
            } else if (next == '"' || next == '\'') {
                rest.remove_prefix(3);
                out.emplace_back(sw, quoted(rest, next));
            } else {
                // The value runs to the next blank, so "/d/srv/data" gives "d" with "/srv/data";
                // the slash inside does not start a new switch.
                rest.remove_prefix(2);
                size_t blank = rest.find(' ');
                out.emplace_back(sw, std::string(rest.substr(0, blank)));
                rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
            }
        } else if (rest.front() == '"' || rest.front() == '\'') {
            char q = rest.front();
            rest.remove_prefix(1);
            out.emplace_back("", quoted(rest, q));
        } else {
            size_t blank = rest.find(' ');
            out.emplace_back("", std::string(rest.substr(0, blank)));
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
        }
    }
    return out;
}

bool isDirectory(std::string path) {
    // One trailing slash is dropped, but "/" itself must survive as the root folder.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRunFromStick() {
    // Removable media are mounted below /media or /run/media.
    std::string mount = os::mountPointOf(os::programPath());
    return mount.rfind("/media/", 0) == 0 || mount.rfind("/run/media/", 0) == 0;
}

bool isRunFromNetwork() {
    struct statfs fs {};
    // If the file system cannot be queried, the program counts as locally started.
    if (::statfs(os::programPath().c_str(), &fs) != 0) return false;
    // Where f_type is a signed 32-bit number, the CIFS and SMB2 codes would be negative; the
    // conversion lets them match the constants.
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x517B:      // SMB
            return true;
        default:
            return false;
    }
}

QApp::QApp() = default;

// One hook shared by all QApp objects; it may be empty, so setDictionaryPath() tests it before the
// call.
std::function<void(const std::string&)>& QApp::dictionaryPathHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

void QApp::setArguments(std::vector<std::string> arguments) {
    arguments_ = std::move(arguments);
    // Drops the parsed pairs, so the next lookup parses the new arguments.
    aCmdLineParms.reset();
}

void QApp::start(const std::string& appName) {
    cAppName = appName;
    // A name set before start() is kept and decides which INI files are used.
    if (cIniFileName.empty()) cIniFileName = appName;
    cWinPath = os::windowsPath();
    cPrgPath = os::programPath();
    cTempPath = os::tempDirectory();
    trace("WinPath:" + cWinPath + ", PrgPath:" + cPrgPath + ",TempPath:" + cTempPath);
    lStartedFromIde = os::isStartedFromIde();
    lStickMode = isRunFromStick();
    lNetworkMode = isRunFromNetwork();
    oAppIni = std::make_shared<IniFileSpec>(os::appIniFileName(cIniFileName + ".ini"));
    core::setGlobal("INIFILE", core::Value(oAppIni));
    // The object is created whether or not the file exists; setDataPath() and setDictionaryPath()
    // check for the file before reading.
    oPrgIni = std::make_shared<IniFileSpec>(cPrgPath + cIniFileName + ".ini");
    // Must be read before the new path is written below: setDataPath() and setDictionaryPath()
    // need the old folder to recognise stored paths that pointed into it.
    cLastPrgPath = oAppIni->getString("Directory", "LastRunPath");
    // On a first run nothing is stored, so the path counts as changed then too, with cLastPrgPath
    // empty.
    if (core::upperTrim(cLastPrgPath) != core::upperTrim(cPrgPath)) {
        lPrgPathChanged = true;
        oAppIni->writeString("Directory", "LastRunPath", cPrgPath);
    } else {
        lPrgPathChanged = false;
    }
    lSendWithThunderbird = oAppIni->getLogic("Settings", "SendWithThunderbird", core::Value(false));
    if (lSendWithThunderbird) {
        cThunderbirdPath = checkPath(oAppIni->getString("Settings", "ThunderbirdPath"));
        if (!cThunderbirdPath.empty() && cThunderbirdPath.back() == '/')
            cThunderbirdPath.pop_back();
    }
}

// Resolves the placeholders, creates the folder if it is missing and returns it with a trailing
// slash. With the program in "/opt/kb/", "@PrgPath@/Mail" becomes "/opt/kb//Mail" and then
// "/opt/kb/Mail/". Empty text comes back empty and creates nothing.
std::string QApp::checkPath(std::string folder) {
    folder = core::strTranI(folder, "@prgpath@", cPrgPath);
    folder = core::strTranI(folder, "@datapath@", cDataPath);
    // "@PrgPath@" stands for a folder with its trailing separator: "@PrgPath@/Mail" has two.
    for (size_t p = folder.find("//"); p != std::string::npos; p = folder.find("//", p))
        folder.erase(p, 1);
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!folder.empty() && !isDirectory(folder)) os::makeDirectories(folder);
    return withSlash(folder);
}

// Tries the command line, the program-folder INI, the stick default and the user INI in that
// order; each step runs only while cDataPath is still empty. Missing folders are created in the
// user INI step alone, so a wrong folder from an earlier step ends in false.
bool QApp::setDataPath() {
    cDataPath = getCmdLineParm("d");
    if (!cDataPath.empty()) {
        trace("DataPath from cmdLine:" + cDataPath);
        cDataPath = withSlash(cDataPath);
    }
    std::string prgIni = cPrgPath + cIniFileName + ".ini";
    if (cDataPath.empty() && os::fileExists(prgIni)) {
        cDataPath =
            core::strTranI(oPrgIni->getString("Directory", "Database"), "@PrgPath@", cPrgPath);
        trace("DataPath from PrgPath ini:" + cDataPath + " (" + prgIni + ")");
        cDataPath = withSlash(cDataPath);
    }
    if (cDataPath.empty() && lStickMode) {
        cDataPath = cPrgPath + "dbf/";
        trace("DataPath for StickMode:" + cDataPath);
    }
    if (cDataPath.empty()) {
        cDataPath =
            core::strTranI(oAppIni->getString("Directory", "Database"), "@PrgPath@", cPrgPath);
        trace("DataPath from user ini:" + cDataPath + " (" + oAppIni->fullPath() + ")");
        if (cDataPath.empty()) {
            cDataPath = cPrgPath + "dbf/";
            // The default is stored with the placeholder, so it follows the program to another
            // folder. A folder newly created here is not stored yet; a later run that finds it
            // does that.
            if (isDirectory(cDataPath))
                oAppIni->writeString("Directory", "Database", "@PrgPath@dbf/");
            else
                os::makeDirectory(cDataPath.substr(0, cDataPath.size() - 1));
        } else if (!isDirectory(cDataPath)) {
            trace("DataPath does not exist:" + cDataPath);
            // Data that lay below the old program folder is looked for below the new one: with
            // "/opt/old/" as the last folder and "/opt/new/" as the present one, "/opt/old/dbf/"
            // becomes "/opt/new/dbf/".
            if (lPrgPathChanged && !cLastPrgPath.empty() &&
                startsWithNoCase(cDataPath, cLastPrgPath)) {
                std::string rest = cDataPath.substr(cLastPrgPath.size());
                cDataPath = cPrgPath + rest;
                oAppIni->writeString("Directory", "Database", "@PrgPath@" + rest);
            } else if (!lPrgPathChanged) {
                // Created only if the program has not moved; after a move, a missing folder
                // outside the old program folder makes the method return false.
                os::makeDirectories(cDataPath);
            }
        }
    }
    // Also catches a folder whose creation failed above; the globals then keep their former
    // values.
    if (cDataPath.empty() || !isDirectory(cDataPath)) return false;
    core::setGlobal("DBFPATH", core::Value(cDataPath));
    core::setGlobal("SERVERPATH", core::Value(cDataPath));
    // Two objects for the same file: neither caches, so a value written through one is read by the
    // other.
    auto globalIni = std::make_shared<IniFileSpec>(cDataPath + cIniFileName + ".ini");
    oSysIni = std::make_shared<IniFileSpec>(cDataPath + cIniFileName + ".ini");
    core::setGlobal("GLOBALINI", core::Value(globalIni));
    return true;
}

bool QApp::setDictionaryPath() {
    if (lStickMode) {
        cDictPath = cPrgPath;
    } else {
        std::string prgIni = cPrgPath + cIniFileName + ".ini";
        std::string fromPrg =
            os::fileExists(prgIni) ? oPrgIni->getString("Directory", "Dictionary") : "";
        if (!fromPrg.empty()) {
            cDictPath = core::strTranI(fromPrg, "@PrgPath@", cPrgPath);
        } else {
            std::string stored = oAppIni->getString("Directory", "Dictionary");
            // The stored dictionary folder is moved along only if it was the old program folder
            // and both tables are present in the new one.
            if (lPrgPathChanged && core::upperTrim(stored) == core::upperTrim(cLastPrgPath) &&
                !os::findFileCaseInsensitive(cPrgPath, "Tables.DBF").empty() &&
                !os::findFileCaseInsensitive(cPrgPath, "IndexT.DBF").empty()) {
                oAppIni->writeString("Directory", "Dictionary", cPrgPath);
            }
            // Read again because the entry may just have been rewritten.
            cDictPath = oAppIni->getString("Directory", "Dictionary");
            if (cDictPath.empty()) {
                cDictPath = cPrgPath;
                oAppIni->writeString("Directory", "Dictionary", cPrgPath);
            }
        }
        oAppIni->writeString("Directory", "LastRunPath", cPrgPath);
    }
    if (dictionaryPathHook()) dictionaryPathHook()(cDictPath);
    core::setGlobal("DICTPATH", core::Value(cDictPath));
    return true;
}

bool QApp::setCmdLineParms() {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each argument is parsed on its own, so one that contains blanks can give several pairs; a
    // value with blanks needs quotes inside the argument.
    for (const auto& arg : arguments_ ? *arguments_ : processArguments())
        for (auto& p : parseCmdLineArgument(arg)) pairs.push_back(std::move(p));
    aCmdLineParms = std::move(pairs);
    return true;
}

bool QApp::isCmdLineSwitch(std::string_view letter) {
    std::string l = core::lowerAnsi(letter);
    if (!l.empty() && l.front() == '/') l.erase(0, 1);
    if (!aCmdLineParms) setCmdLineParms();
    for (const auto& [sw, value] : *aCmdLineParms)
        if (core::lowerAnsi(sw) == l) return true;
    return false;
}

// The first of several equal switches wins. Empty text means either no such switch or one without
// a value; isCmdLineSwitch() tells the two apart.
std::string QApp::getCmdLineParm(std::string_view letter) {
    std::string l = core::lowerAnsi(letter);
    if (!l.empty() && l.front() == '/') l.erase(0, 1);
    if (!aCmdLineParms) setCmdLineParms();
    for (const auto& [sw, value] : *aCmdLineParms)
        if (core::lowerAnsi(sw) == l) return value;
    return {};
}

}  // namespace kb::files
