#include "appstate/EnhancedAppState.h"

#include <cstdlib>

#include "appstate/CommandLine.h"
#include "appstate/PrintTexts.h"
#include "platform/core/Date.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/StringModules.h"
#include "platform/print/Hyphenation.h"

namespace kb::appstate {

namespace {

EnhancedAppState* registered = nullptr;

// An existing file of that name in the folder whatever its case, else the program's spelling.
std::string fileIn(const std::string& folder, const std::string& name) {
    std::string found = os::findFileCaseInsensitive(folder, name);
    return found.empty() ? folder + name : found;
}

// Creates one folder level when it is missing; a failure is left to the table check, which
// reports what cannot be opened.
void makeFolderQuietly(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || os::directoryExists(path)) return;
    os::makeDirectory(path);
}

}  // namespace

EnhancedAppState& appState() {
    static EnhancedAppState builtIn;
    // Every document the program prints hyphenates in the program's language unless its print
    // sets one of its own (a plan in the plan's language).
    static const bool languageSource = [] {
        print::setPrintLanguageSource([] { return appState().cLanguage; });
        return true;
    }();
    (void)languageSource;  // installed once, on the first use of the state
    return registered ? *registered : builtIn;
}

void registerAppState(EnhancedAppState* state) {
    registered = state;
}

bool isEinzelVersion() {
    return appState().isEinzelVersion();
}
bool isMultiVersion() {
    return appState().isMultiVersion();
}
bool isSystemVersion() {
    return appState().isSystemVersion();
}

std::string normalizeLanguage(const std::string& stored) {
    // Only "I" is Italian: any other stored letter would build field names ("BESCHR" + letter)
    // that no table has.
    return stored == "I" ? "I" : "D";
}

std::string normalizeProgramType(const std::string& stored) {
    return stored == "E" || stored == "M" || stored == "S" ? stored : "E";
}

std::string EnhancedAppState::programFolder() const {
    return os::withTrailingSeparator(options.programFolder.empty() ? os::programPath()
                                                                   : options.programFolder);
}

bool EnhancedAppState::start() {
    setRuntimeConventions();
    initWindowsPath();
    initAppIni();
    initLanguage();
    loadLanguageTexts();
    showDetectedLanguage();
    initProgramPath();
    initDriver();
    initDictionaryPath();
    initPrintTextIni();
    initDataPath();
    applyDataPathSwitch();
    // The Windows start-up tested the network redirector of Windows 95/98 here; there is no
    // such component on this system, so there is nothing to test.
    if (!checkStartEnvironment().empty()) return false;
    takeCaptionSwitch();
    showSwitchHelp();
    initServerPath();
    initTempPath();
    initSettings();
    if (options.runMainWindow) options.runMainWindow(*this, cCaptionText);
    releaseLanguageTexts();
    return true;
}

void EnhancedAppState::setRuntimeConventions() {
    // Table data is CP1252 ("ANSI") in the files and UTF-8 in memory, always: the table layer
    // converts, and nothing here can switch it. Number and date formats are the program's own,
    // never the system locale's; there is no national-language module and no control look to
    // set on this system.
    auto& rt = core::runtime();
    rt.deletedHidden = true;
    rt.dateFormat = "DD/MM/YYYY";
    rt.decimalSep = ',';
    rt.thousandsSep = '.';
    rt.epoch = core::Date::today().year() - 90;
}

void EnhancedAppState::initWindowsPath() {
    cWinPath = os::withTrailingSeparator(os::windowsPath());
    core::setGlobal("WINPATH", cWinPath);
}

void EnhancedAppState::initAppIni() {
    oAppIni = std::make_shared<files::IniFileSpec>(os::appIniFileName(kAppIniName));
    core::setGlobal("INIFILE", core::ObjectPtr(oAppIni));
}

std::string EnhancedAppState::defaultLanguage() {
    std::string language = oAppIni ? oAppIni->getString("Misc", "Language", std::string()) : "";
    if (language.empty()) {
        const std::string name = os::systemLanguage();
        detectedLanguage = name.empty() ? "Unknown" : name;
        language = !name.empty() && name[0] == 'I' ? "I" : "D";
        if (oAppIni) oAppIni->writeString("Misc", "Language", language);
    }
    return language;
}

void EnhancedAppState::showDetectedLanguage() {
    if (detectedLanguage.empty()) return;
    // The system's name of its language is English; the box names the interface's language
    // in the interface's own words.
    const char first = detectedLanguage[0];
    const std::string text = first == 'I'   ? core::resString(1156, "Italienisch")
                             : first == 'G' ? core::resString(1102, "Deutsch")
                                            : core::resString(1980, "Unbekannt: Deutsch");
    detectedLanguage.clear();
    core::msgBox(core::Value(), core::resString(1222, "Sprache"), text);
}

void EnhancedAppState::initLanguage() {
    cLanguage = normalizeLanguage(defaultLanguage());
}

void EnhancedAppState::loadLanguageTexts() {
    symBeschr = core::Symbol("BESCHRD");
    if (options.languageChosen) options.languageChosen(cLanguage);
    if (cLanguage != "I") return;
    const std::string module = os::findFileCaseInsensitive(programFolder(), kItalianModuleName);
    if (module.empty()) return;
    if (!os::loadProgramModule(module)) {
        // An unreadable module: the German texts stay, as when it is missing.
        core::unloadProgramModule();
        return;
    }
    if (!os::loadLibraryModule(module)) core::stringTable().setLibraryModule(core::germanModule());
    symBeschr = core::Symbol("BESCHRI");
}

void EnhancedAppState::releaseLanguageTexts() {
    core::unloadLibraryModule();
}

void EnhancedAppState::initProgramPath() {
    cPrgPath = programFolder();
    core::setGlobal("PRGPATH", cPrgPath);
}

void EnhancedAppState::initDriver() {
    // The table layer has one driver, which every table opened without a driver gets.
    cStdDriver = kStdDriver;
}

std::string EnhancedAppState::folderByRule(const std::string& key,
                                           const std::string& defaultFolder) {
    std::string folder;
    const std::string prg = cPrgPath.empty() ? programFolder() : cPrgPath;
    const std::string programIni = os::findFileCaseInsensitive(prg, kProgramIniName);
    if (!programIni.empty()) {
        files::IniFileSpec ini(programIni);
        folder = core::strTranI(ini.getString("Directory", key, std::string()), "@prgpath@", prg);
    }
    if (folder.empty() && oAppIni) folder = oAppIni->getString("Directory", key, std::string());
    if (folder.empty()) {
        folder = defaultFolder;
        if (oAppIni) oAppIni->writeString("Directory", key, folder);
    }
    return os::withTrailingSeparator(folder);
}

void EnhancedAppState::initDictionaryPath() {
    cDictPath = folderByRule("Dictionary", cPrgPath);
    if (options.setDictionaryPath) options.setDictionaryPath(cDictPath);
    core::setGlobal("DICTPATH", cDictPath);
}

void EnhancedAppState::initPrintTextIni() {
    oTexteIni = std::make_shared<files::IniFileSpec>(fileIn(cPrgPath, kPrintTextIniName));
}

namespace {
// Binds the data folder: default table folder, DBFPATH and the three objects on its INI.
void bindDataFolder(EnhancedAppState& s, const std::string& folder, bool serverPath) {
    makeFolderQuietly(folder);
    if (s.options.setDefaultTableFolder) s.options.setDefaultTableFolder(folder);
    core::setGlobal("DBFPATH", folder);
    if (serverPath) core::setGlobal("SERVERPATH", folder);
    const std::string ini = fileIn(folder, kAppIniName);
    core::setGlobal("SYSINI", core::ObjectPtr(std::make_shared<files::IniFileSpec>(ini)));
    s.oSysIni = std::make_shared<files::IniFileSpec>(ini);
    core::setGlobal("GLOBALINI", core::ObjectPtr(std::make_shared<files::IniFileSpec>(ini)));
    s.cDataPath = folder;
}
}  // namespace

void EnhancedAppState::initDataPath() {
    bindDataFolder(*this, folderByRule("Database", cPrgPath + "DBF/"), false);
}

void EnhancedAppState::applyDataPathSwitch() {
    const auto switches = parseCommandLine(options.arguments);
    // The folder holds for this run only: the per-user INI is not changed.
    if (switches.dataPath)
        bindDataFolder(*this, os::withTrailingSeparator(*switches.dataPath), true);
}

std::string EnhancedAppState::checkStartEnvironment() {
    return checkEnvironment(cWinPath, cDataPath, true, options.freeDiskSpace);
}

void EnhancedAppState::takeCaptionSwitch() {
    const auto switches = parseCommandLine(options.arguments);
    cCaptionText = switches.caption.value_or(std::string());
}

void EnhancedAppState::showSwitchHelp() {
    if (parseCommandLine(options.arguments).help) showSwitchList();
}

void EnhancedAppState::initServerPath() {
    core::setGlobal("SERVERPATH", core::getGlobal("DBFPATH"));
}

void EnhancedAppState::initTempPath() {
    // TEMP, else TMPDIR, else /tmp: a missing TEMP must not make the root (which nobody may
    // write) the folder of the PDF merge.
    cTempPath = os::tempDirectory();
    makeFolderQuietly(cTempPath);
}

void EnhancedAppState::loadDruckTexte() {
    if (oTexteIni) appstate::loadDruckTexte(*oTexteIni);
}

}  // namespace kb::appstate
