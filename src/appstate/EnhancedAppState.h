#pragma once
// The state of the application object: the folders, INI objects, switches and lookup arrays
// that the whole program reads for the whole run, and the start-up steps that need no window.
//
// The GUI application object holds (or derives from) one EnhancedAppState and registers it
// with registerAppState(); everything else reaches it through appState(). Every variable starts
// empty and is filled by the start-up, by the settings loading or on first use.
//
// The start-up, in this order (start() runs them all; each step is a method of its own):
//   setRuntimeConventions, initWindowsPath, initAppIni, initLanguage, loadLanguageTexts,
//   initProgramPath, initDriver, initDictionaryPath, initPrintTextIni, initDataPath,
//   applyDataPathSwitch, checkStartEnvironment (a warning ends the start here),
//   takeCaptionSwitch, showSwitchHelp, initServerPath, initTempPath, initSettings
//   (with loadDruckTexte and initQualif); then the main window and the message loop through
//   StartUpOptions::runMainWindow, and releaseLanguageTexts.
//
// Folders end with the platform separator. The per-user INI is "Kerbato2.INI" in the
// configuration folder; the data folder's "Kerbato2.INI" is shared by all workstations.
//
// The Italian texts are the string module "KerbatoI.txt" in the program folder (format of
// resources/strings/German.txt); it holds the program's and the general library's ids and is
// loaded into both slots of the string table when the program language is "I".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appstate/EnvironmentCheck.h"
#include "appstate/Lookups.h"
#include "files/IniFileSpec.h"
#include "platform/core/Symbol.h"
#include "platform/core/Value.h"

namespace kb::appstate {

inline constexpr const char* kAppIniName = "Kerbato2.INI";
inline constexpr const char* kProgramIniName = "Kerbato2.ini";
inline constexpr const char* kItalianModuleName = "KerbatoI.txt";
inline constexpr const char* kStdDriver = "DBFCDX";

class EnhancedAppState;

// What the start-up takes from outside: where the program lives, its arguments, and the
// hooks through which it hands values to layers above or beside it. Empty hooks do nothing.
struct StartUpOptions {
    // The program folder; empty: the folder of the running program file.
    std::string programFolder;
    // The command-line arguments without the program itself (argv[1..]).
    std::vector<std::string> arguments;
    // Free bytes of a folder's file system; empty: os::freeDiskSpace.
    FreeSpaceFunction freeDiskSpace;
    // The screen height in pixels, for the default of [Misc] NoStatusBar; empty: the status
    // bar is shown by default.
    std::function<int()> screenHeight;
    // The data layer: where the data dictionary lies.
    std::function<void(const std::string& folder)> setDictionaryPath;
    // The data layer: the default folder of table files.
    std::function<void(const std::string& folder)> setDefaultTableFolder;
    // The data layer: the name of the own contractor firm (FIRMA, lowest FIRMENNR, FNAMEI in
    // Italian, else FNAME, right-trimmed); empty when the table is missing or empty, none
    // when the table is there but cannot be read.
    std::function<std::optional<std::string>(const EnhancedAppState& state)> ownFirmName;
    // Document management: the table of document-link kinds.
    std::function<core::ObjectPtr()> createArtLink;
    // The grid layer: the paper-background colour of every grid created afterwards.
    std::function<void(int red, int green, int blue)> setBrowserPaperBackground;
    // The window layers: the program language is known ("D" or "I"); the toolkit's own texts
    // follow it.
    std::function<void(const std::string& language)> languageChosen;
    // The window layers: creates and shows the main window with the caption text, opens the
    // own firm on a first run and runs the message loop until the main window closes.
    std::function<void(EnhancedAppState& state, const std::string& captionText)> runMainWindow;
};

class EnhancedAppState {
  public:
    EnhancedAppState() = default;
    explicit EnhancedAppState(StartUpOptions startOptions) : options(std::move(startOptions)) {}
    virtual ~EnhancedAppState() = default;
    EnhancedAppState(const EnhancedAppState&) = delete;
    EnhancedAppState& operator=(const EnhancedAppState&) = delete;

    StartUpOptions options;

    // ---- the variables of the application object, in their declared order ----
    std::string cPrgPath;
    std::string cDataPath;
    std::string cDictPath;
    std::string cWinPath;
    std::string cTempPath;
    std::shared_ptr<files::IniFileSpec> oAppIni;
    std::shared_ptr<files::IniFileSpec> oSysIni;
    std::shared_ptr<files::IniFileSpec> oTexteIni;
    std::string cStdDriver;
    std::string cLanguage;
    core::ObjectPtr oShell;
    core::ObjectPtr oArtLink;
    core::Symbol symBeschr;
    std::string cTyp;
    std::string cSuperTyp;
    std::string cCaption;
    std::string cFName;
    bool lNoStatusBar = false;
    bool lInformationenFreigeben = false;
    bool lMaSelektionsDruck = false;
    bool lBaustellenImportZulassen = false;
    bool lOpenRW = false;
    bool lInitial = false;
    bool lMitDokumentVerwaltung = false;
    bool lMitPosArbEditDialog = false;
    bool lMitArbAbGruppen = false;
    bool lKeinSysDbImport = false;
    bool lPaperBackground = false;
    bool lPdfZusammenfassen = false;
    bool lVersion25Features = false;
    bool lDebugDokumenteSuche = false;
    bool lEnglisch = false;
    std::optional<ChoiceArray> aFirmKatArray;  // nullopt: not loaded in this run
    std::optional<ChoiceArray> aArtTaetArray;
    std::optional<ChoiceArray> aFirmaArray;
    std::vector<std::string> aQualifD;  // 10 names once loaded
    std::vector<std::string> aQualifI;
    std::vector<std::string> aQualifE;
    core::ObjectPtr oMaschGer;

    // The table of the firms is there but could not be read when the own firm's name was
    // last read: no first run is taken from its missing firm.
    bool lFirmaUnreadable = false;

    // The caption text of the "/N" switch (empty without it), for the main window.
    std::string cCaptionText;
    // The tables of the lookup arrays; installed by the data layer. Without them the arrays
    // load empty.
    std::shared_ptr<LookupTables> lookupTables;

    // ---- the start-up ----
    // Runs every step in order, then runMainWindow, then releases the language texts. False
    // when the environment check ended the start (no settings, no main window).
    bool start();

    void setRuntimeConventions();
    void initWindowsPath();
    void initAppIni();
    void initLanguage();
    void loadLanguageTexts();
    void initProgramPath();
    void initDriver();
    void initDictionaryPath();
    void initPrintTextIni();
    void initDataPath();
    void applyDataPathSwitch();
    // The environment check; its warning (empty when the start may go on).
    std::string checkStartEnvironment();
    void takeCaptionSwitch();
    void showSwitchHelp();
    void initServerPath();
    void initTempPath();
    void initSettings();
    void initQualif();
    // CFNAME and lFirmaUnreadable from the data layer (options.ownFirmName).
    void readOwnFirm();
    // No own contractor firm entered yet: the name is empty and the table of the firms was
    // readable (a table that cannot be read is no empty one).
    bool firstRun() const { return cFName.empty() && !lFirmaUnreadable; }
    void loadDruckTexte();
    void releaseLanguageTexts();

    // The folder rule: the program folder's "Kerbato2.ini" [Directory] key ("@prgpath@" in any
    // case replaced by the program folder), else the per-user INI's, else the default, which
    // is then written to the per-user INI; with trailing separator.
    std::string folderByRule(const std::string& key, const std::string& defaultFolder);
    // The program folder as the start-up sees it (options or the running program's).
    std::string programFolder() const;

    // ---- program type and languages ----
    bool isEinzelVersion() const { return cTyp == "E"; }
    bool isMultiVersion() const { return cTyp == "M"; }
    bool isSystemVersion() const { return cTyp == "S"; }
    // [Misc] Language of the per-user INI as stored; when empty, "I" (a system language whose
    // name begins with "I") or "D" is stored, and showDetectedLanguage() tells the user.
    std::string defaultLanguage();
    // After a language was taken from the system: a box, in that language's texts (so after
    // loadLanguageTexts), names the language the interface speaks.
    void showDetectedLanguage();
    // The system language's name when defaultLanguage() took it, until it was shown.
    std::string detectedLanguage;
    bool isItalian() const { return cLanguage == "I"; }
    ChoiceArray getSprachArray() const { return appstate::getSprachArray(lEnglisch); }

    // ---- lookup arrays: a copy, loaded first when never loaded in this run ----
    ChoiceArray getFirmKatArray();
    ChoiceArray getArtTaetArray();
    ChoiceArray getFirmaArray();
    bool fillFirmKat();
    bool fillArtTaet();
    bool fillFirma();
};

// The program language kept in memory: "I" for "I", "D" for anything else.
std::string normalizeLanguage(const std::string& stored);
// The built-in qualification name n (1-10) of a section ("QualifD", "QualifI", "QualifE"), used
// where the data folder's INI lacks the key.
std::string qualifDefault(const std::string& section, int n);
// The program type: "E", "M" or "S"; anything else "E".
std::string normalizeProgramType(const std::string& stored);

// The one application state of the process: the registered one, else a built-in empty one.
EnhancedAppState& appState();
// Registers the application object's state; nullptr goes back to the built-in one.
void registerAppState(EnhancedAppState* state);

bool isEinzelVersion();
bool isMultiVersion();
bool isSystemVersion();

}  // namespace kb::appstate
