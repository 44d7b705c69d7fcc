/*
 * Runs the program's start-up against a throwaway program folder, configuration folder and TEMP,
 * and checks what it leaves behind. Some tests call start() whole with callbacks and arguments set
 * in state.options; others call single init steps by hand, in the order start-up depends on: the
 * INI object first, then the program folder, the data folder and what is read from them. Results
 * are looked for in the state's fields, in the global registry, in the INI files and in the
 * message boxes that the recording services collect. The command line parser and the disk space
 * check are also tested directly, with tables of cases.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "appstate/CommandLine.h"
#include "appstate/EnhancedAppState.h"
#include "appstate/EnvironmentCheck.h"
#include "platform/core/Globals.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::appstate {
namespace {

namespace fs = std::filesystem;
// 2^40 bytes is 1,099,511,627,776, far above the limit of 10,485,760 that FreeSpaceAtTheThreshold
// pins down, so the disk check passes unless a test replaces the callback.
constexpr std::int64_t kPlenty = std::int64_t{1} << 40;

// A program folder, configuration folder and TEMP inside a temporary folder; the string table,
// the runtime conventions and the global registry are put back afterwards.
class StartUpTest : public ::testing::Test {
  protected:
    StartUpTest() {
        // Only the program folder is made here. The data folder DBF and the TEMP folder are left
        // for start-up to create, which the first test checks.
        fs::create_directories(prg);
        state.options.programFolder = prg;
        state.options.freeDiskSpace = [](const std::string&) { return kPlenty; };
    }
    ~StartUpTest() override {
        // releaseLanguageTexts() leaves the program's own texts loaded, so an Italian module from
        // one test would still answer in the next one. Both modules are therefore set back to
        // German.
        core::stringTable().setProgramModule(core::germanModule());
        core::stringTable().setLibraryModule(core::germanModule());
        core::runtime() = savedRuntime;
        // This runs in the destructor body, before the members go, so the registry is dealt with
        // while the state and the temporary folder still exist.
        core::axitGlobal();
    }

    std::string userIniPath() const { return tmp.file("config") + "/Kerbato2/Kerbato2.INI"; }
    files::IniFileSpec userIni() const {
        // Creates the folder itself, so that a test can store values before start-up has run.
        fs::create_directories(tmp.file("config") + "/Kerbato2");
        return files::IniFileSpec(userIniPath());
    }
    // A value as stored, or "<none>" when the key is missing.
    static std::string stored(const std::string& file, const std::string& section,
                              const std::string& key) {
        return files::IniFileSpec(file).getString(section, key, std::string("<none>"));
    }

    // Must stay the first member: the initialisers below call tmp.file(), and members are
    // destroyed in reverse order, so the folder outlives all that uses it.
    test::TempDir tmp;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", tmp.file("config")};
    test::ScopedEnv temp{"TEMP", tmp.file("temp")};
    // A German system is the default here, so language detection gives "D" unless a test sets
    // another locale.
    test::ScopedEnv locale{"LC_ALL", std::string("de_DE.UTF-8")};
    test::ScopedRecordingServices rec;
    // Copied while the fixture is built, before a test body or start() can change the settings.
    core::RuntimeSettings savedRuntime = core::runtime();
    // The closing slash belongs to the value: paths are built by plain appending, as in prg +
    // "DBF/".
    std::string prg = tmp.file("prg") + "/";
    // Declared after the environment members, so the state is built with the redirected folders
    // and locale already in force.
    EnhancedAppState state;
};

TEST_F(StartUpTest, FirstStartWritesTheDefaultsAndBindsEverything) {
    // The marker text differs from the empty caption expected at the end, so that last check also
    // proves that the main window callback ran.
    std::string dictHook, tableFolderHook, captionSeen = "<not run>";
    // -1 is no colour value, so a callback that is never called shows up in the checks.
    int red = -1, green = -1, blue = -1;
    state.options.setDictionaryPath = [&](const std::string& f) { dictHook = f; };
    state.options.setDefaultTableFolder = [&](const std::string& f) { tableFolderHook = f; };
    state.options.setBrowserPaperBackground = [&](int r, int g, int b) {
        red = r, green = g, blue = b;
    };
    state.options.runMainWindow = [&](EnhancedAppState& s, const std::string& caption) {
        EXPECT_EQ(&s, &state);
        captionSeen = caption;
    };
    // Both settings start out opposite to what is expected below, so the checks pass only if
    // start() really sets them.
    core::runtime().decimalSep = '.';
    core::runtime().deletedHidden = false;

    ASSERT_TRUE(state.start());

    // Runtime conventions.
    EXPECT_EQ(core::runtime().dateFormat, "DD/MM/YYYY");
    EXPECT_EQ(core::runtime().decimalSep, ',');
    EXPECT_EQ(core::runtime().thousandsSep, '.');
    EXPECT_TRUE(core::runtime().deletedHidden);
    // The epoch moves with the calendar: in 2030 the expected value is 1940.
    EXPECT_EQ(core::runtime().epoch, core::Date::today().year() - 90);

    // Folders and the per-user INI's [Directory].
    const std::string data = prg + "DBF/";
    EXPECT_EQ(state.cPrgPath, prg);
    EXPECT_EQ(state.cDictPath, prg);
    EXPECT_EQ(state.cDataPath, data);
    EXPECT_TRUE(os::directoryExists(prg + "DBF"));
    EXPECT_EQ(state.cWinPath, tmp.file("config") + "/Kerbato2/");
    EXPECT_EQ(state.cTempPath, tmp.file("temp") + "/");
    EXPECT_TRUE(os::directoryExists(tmp.file("temp")));
    EXPECT_EQ(stored(userIniPath(), "Directory", "Dictionary"), prg);
    EXPECT_EQ(stored(userIniPath(), "Directory", "Database"), data);
    EXPECT_EQ(dictHook, prg);
    EXPECT_EQ(tableFolderHook, data);

    // The global keys; the data folder's INI is bound three times.
    EXPECT_EQ(core::getGlobal("WINPATH").asString(), state.cWinPath);
    EXPECT_EQ(core::getGlobal("PRGPATH").asString(), prg);
    EXPECT_EQ(core::getGlobal("DICTPATH").asString(), prg);
    EXPECT_EQ(core::getGlobal("DBFPATH").asString(), data);
    EXPECT_EQ(core::getGlobal("SERVERPATH").asString(), data);
    EXPECT_EQ(core::getGlobal("INIFILE").asObject(), core::ObjectPtr(state.oAppIni));
    const auto sysIni = core::getGlobal("SYSINI").asObject();
    const auto globalIni = core::getGlobal("GLOBALINI").asObject();
    // An ASSERT, because the lines below dereference these pointers.
    ASSERT_TRUE(sysIni && globalIni && state.oSysIni);
    // SYSINI must be a different object from both state.oSysIni and GLOBALINI, though its path is
    // the same file as oSysIni's. INIFILE above is the opposite case: the registry holds the very
    // object in oAppIni.
    EXPECT_NE(sysIni, core::ObjectPtr(state.oSysIni));
    EXPECT_NE(sysIni, globalIni);
    EXPECT_EQ(state.oSysIni->fullPath(), data + "Kerbato2.INI");
    EXPECT_EQ(std::static_pointer_cast<files::IniFileSpec>(sysIni)->fullPath(),
              data + "Kerbato2.INI");
    EXPECT_EQ(state.oTexteIni->fullPath(), prg + "KerbatoT.ini");
    EXPECT_EQ(stored(prg + "KerbatoT.ini", "POSt", "T15D"), "Seite");

    // The language was asked for once and stored.
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].caption, "Sprache");
    EXPECT_EQ(rec->boxes[0].text, "Deutsch");
    EXPECT_EQ(state.cLanguage, "D");
    EXPECT_EQ(state.symBeschr.name(), "BESCHRD");
    EXPECT_EQ(stored(userIniPath(), "Misc", "Language"), "D");

    // Settings: the data folder's [General] and the per-user [Misc] and [Vorgaben].
    const std::string sys = data + "Kerbato2.INI";
    EXPECT_EQ(stored(sys, "General", "OpenRW"), "0");
    EXPECT_EQ(stored(sys, "General", "MitDokumentVerwaltung"), "0");
    EXPECT_EQ(stored(sys, "General", "MitPosArbEditDialog"), "1");
    EXPECT_EQ(stored(sys, "General", "MitArbAbGruppen"), "0");
    EXPECT_EQ(stored(sys, "General", "Englisch"), "0");
    // These settings are not written with their defaults in this run. The next test shows that
    // PDFZusammenfassen and DebugDokumenteSuche are written once MitDokumentVerwaltung is 1.
    for (const char* readOnly :
         {"PDFZusammenfassen", "DebugDokumenteSuche", "KeinSysDBImport", "InformationenFreigeben",
          "MASelektionsDruck", "BaustellenImportZulassen"})
        EXPECT_EQ(stored(sys, "General", readOnly), "<none>") << readOnly;
    EXPECT_EQ(stored(userIniPath(), "Misc", "NoStatusBar"), "0");
    EXPECT_EQ(stored(userIniPath(), "Misc", "ProgrammTyp"), "<none>");
    EXPECT_EQ(stored(userIniPath(), "Vorgaben", "PaperBackground"), "1");
    EXPECT_EQ(stored(userIniPath(), "Vorgaben", "PaperBackgroundR"), "<none>");
    EXPECT_EQ(state.cStdDriver, "DBFCDX");
    EXPECT_EQ(state.cTyp, "E");
    EXPECT_EQ(state.cSuperTyp, "E");
    EXPECT_TRUE(state.lVersion25Features);
    EXPECT_TRUE(state.lMitPosArbEditDialog);
    EXPECT_TRUE(state.lPaperBackground);
    EXPECT_FALSE(state.lMitDokumentVerwaltung || state.lPdfZusammenfassen || state.lNoStatusBar);
    EXPECT_EQ(state.cFName, "");
    EXPECT_EQ(state.oArtLink, nullptr);
    // The default colour reaches the callback although PaperBackgroundR was not stored above.
    EXPECT_EQ(red, 255);
    EXPECT_EQ(green, 255);
    EXPECT_EQ(blue, 128);
    ASSERT_EQ(state.aQualifD.size(), 10u);
    EXPECT_EQ(state.aQualifD[0], "Ausbildung Arbeitsicherheit");
    EXPECT_EQ(captionSeen, "");
}

TEST_F(StartUpTest, DocumentManagementAddsItsKeysAtTheNextStart) {
    fs::create_directories(prg + "DBF");
    // The switch has to be in the data folder's INI before start(), which is why the folder is
    // made by hand here.
    files::IniFileSpec(prg + "DBF/Kerbato2.INI")
        .writeString("General", "MitDokumentVerwaltung", "1");
    // With a language already stored nothing is detected, so the check for no boxes at the end can
    // hold.
    userIni().writeString("Misc", "Language", "D");
    int artLinks = 0;
    state.options.createArtLink = [&] {
        ++artLinks;
        return core::ObjectPtr(std::make_shared<files::IniFileSpec>(tmp.file("artlink.ini")));
    };
    // The name is built from cLanguage, so the expected "Bau D" also proves that the language is
    // set before this callback is called.
    state.options.ownFirmName = [](const EnhancedAppState& s) { return "Bau " + s.cLanguage; };
    state.options.screenHeight = [] { return 600; };
    ASSERT_TRUE(state.start());
    const std::string sys = prg + "DBF/Kerbato2.INI";
    EXPECT_EQ(stored(sys, "General", "PDFZusammenfassen"), "1");
    EXPECT_EQ(stored(sys, "General", "DebugDokumenteSuche"), "0");
    EXPECT_TRUE(state.lMitDokumentVerwaltung && state.lPdfZusammenfassen);
    EXPECT_FALSE(state.lDebugDokumenteSuche);
    EXPECT_EQ(artLinks, 1);
    EXPECT_NE(state.oArtLink, nullptr);
    EXPECT_EQ(state.cFName, "Bau D");
    // A screen of 600 pixels has no room for the status bar; the default is kept from now on.
    EXPECT_TRUE(state.lNoStatusBar);
    EXPECT_EQ(stored(userIniPath(), "Misc", "NoStatusBar"), "1");
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(StartUpTest, ProgramTypeIsEMOrS) {
    fs::create_directories(prg + "DBF");
    struct Case {
        const char* stored;
        const char* typ;
    } cases[] = {{"E", "E"}, {"M", "M"}, {"S", "S"}, {"X", "E"}, {"", "E"}, {"m", "E"}};
    for (const auto& c : cases) {
        state.initAppIni();
        state.initProgramPath();
        state.initPrintTextIni();
        state.initDataPath();
        // The value goes in through oAppIni, so this has to come after initAppIni() and before
        // initSettings(), which reads it.
        state.oAppIni->writeString("Misc", "ProgrammTyp", c.stored);
        state.initSettings();
        EXPECT_EQ(state.cTyp, c.typ) << c.stored;
        EXPECT_EQ(state.cSuperTyp, c.typ) << c.stored;
        EXPECT_EQ(state.isEinzelVersion(), c.typ[0] == 'E');
        EXPECT_EQ(state.isMultiVersion(), c.typ[0] == 'M');
        EXPECT_EQ(state.isSystemVersion(), c.typ[0] == 'S');
    }
    // The program-type tests read the type at the moment of the call.
    registerAppState(&state);
    // Changed after the registration on purpose: the free functions must follow the registered
    // state and not a type noted earlier.
    state.cTyp = "S";
    EXPECT_TRUE(isSystemVersion());
    EXPECT_FALSE(isEinzelVersion());
    // Unregistered before the fixture ends, as the registered pointer would otherwise outlive the
    // state it points to. Even then appState() returns an object, only not this one.
    registerAppState(nullptr);
    EXPECT_NE(&appState(), &state);
}

TEST_F(StartUpTest, QualificationNamesKeyPresentButEmptyGivesEmpty) {
    fs::create_directories(prg + "DBF");
    files::IniFileSpec sys(prg + "DBF/Kerbato2.INI");
    // Key numbers start at 1 and the vectors at 0: Qualif3 is read into aQualifD[2] and Qualif10
    // into aQualifE[9].
    sys.writeString("QualifD", "Qualif3", "");
    sys.writeString("QualifI", "Qualif1", "sicurezza");
    sys.writeString("QualifE", "Qualif10", "First aid");
    state.initAppIni();
    state.initProgramPath();
    state.initDataPath();
    state.initQualif();
    ASSERT_EQ(state.aQualifD.size(), 10u);
    ASSERT_EQ(state.aQualifI.size(), 10u);
    ASSERT_EQ(state.aQualifE.size(), 10u);
    EXPECT_EQ(state.aQualifD[1], "Ausbildung Kranführer");
    EXPECT_EQ(state.aQualifD[2], "");
    EXPECT_EQ(state.aQualifD[7], "Ausbildung Gerüstbau");
    // No key is stored for this entry or for aQualifE[0] below, so an empty name can also be the
    // default itself.
    EXPECT_EQ(state.aQualifD[8], "");
    EXPECT_EQ(state.aQualifI[0], "sicurezza");
    EXPECT_EQ(state.aQualifI[5], "anticendio");
    EXPECT_EQ(state.aQualifE[0], "");
    EXPECT_EQ(state.aQualifE[9], "First aid");
    // Nothing is written.
    EXPECT_EQ(stored(prg + "DBF/Kerbato2.INI", "QualifD", "Qualif1"), "<none>");
}

// The folder rule: program folder's Kerbato2.ini, then the per-user INI, then the default.
TEST_F(StartUpTest, FolderRule) {
    struct Case {
        const char* programIni;  // nullptr: no such file
        const char* userValue;   // nullptr: no key
        std::string expected;
        std::string userAfter;
    } cases[] = {
        {"[Directory]\r\nDatabase=@PRGPATH@Daten\r\n", nullptr, prg + "Daten/", "<none>"},
        {"[directory]\r\ndatabase=@PrgPath@a/@prgpath@b/\r\n", "/u", prg + "a/" + prg + "b/", "/u"},
        {"[Directory]\r\nDictionary=/d\r\n", "/u/v", "/u/v/", "/u/v"},
        {"[Directory]\r\nDatabase=\r\n", nullptr, prg + "DBF/", prg + "DBF/"},
        {nullptr, "/u/w/", "/u/w/", "/u/w/"},
        {nullptr, nullptr, prg + "DBF/", prg + "DBF/"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        // Both files are removed first, so no case sees values left by the one before.
        fs::remove(prg + "Kerbato2.ini");
        fs::remove(userIniPath());
        if (c.programIni) tmp.put("prg/Kerbato2.ini", c.programIni);
        state.initWindowsPath();
        state.initAppIni();
        state.initProgramPath();
        // Written after initAppIni(), since it goes through that step's object.
        if (c.userValue) state.oAppIni->writeString("Directory", "Database", c.userValue);
        EXPECT_EQ(state.folderByRule("Database", prg + "DBF/"), c.expected);
        EXPECT_EQ(stored(userIniPath(), "Directory", "Database"), c.userAfter);
    }
}

TEST_F(StartUpTest, ProgramFolderIniIsFoundWhateverItsCase) {
    // The name is in capitals here and mixed case in the rule's other tests, so on a
    // case-sensitive file system a plain open by name would miss it.
    tmp.put("prg/KERBATO2.INI", "[Directory]\r\nDictionary=@prgpath@dict\r\n");
    state.initWindowsPath();
    state.initAppIni();
    state.initProgramPath();
    state.initDictionaryPath();
    EXPECT_EQ(state.cDictPath, prg + "dict/");
    EXPECT_EQ(stored(userIniPath(), "Directory", "Dictionary"), "<none>");
}

TEST(CommandLineTest, Switches) {
    struct Case {
        std::vector<std::string> args;
        // An optional keeps two cases apart: no switch at all, and a switch with nothing after it.
        std::optional<std::string> dataPath;
        std::optional<std::string> caption;
        bool help;
    } cases[] = {
        {{"/D/srv/Daten"}, "/srv/Daten", std::nullopt, false},
        {{"/d/srv/daten mit blank"}, "/srv/daten mit blank", std::nullopt, false},
        {{"/D"}, "", std::nullopt, false},
        {{"/Dfirst", "/dsecond"}, "first", std::nullopt, false},
        {{"/NBau_Nord", "/nother"}, std::nullopt, "Bau Nord", false},
        {{"/H"}, std::nullopt, std::nullopt, true},
        {{"/help"}, std::nullopt, std::nullopt, true},
        {{"x", "/?", "/Ntitel"}, std::nullopt, "titel", true},
        {{"", "D/x", "-D", "/"}, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto s = parseCommandLine(c.args);
        EXPECT_EQ(s.dataPath, c.dataPath) << c.args[0];
        EXPECT_EQ(s.caption, c.caption) << c.args[0];
        EXPECT_EQ(s.help, c.help) << c.args[0];
    }
}

TEST_F(StartUpTest, DataSwitchHoldsForThisRunOnly) {
    const std::string other = tmp.file("andere");
    // The second switch must have no effect at all, so its folder must not even be created.
    state.options.arguments = {"/d" + other, "/D" + tmp.file("second")};
    userIni().writeString("Misc", "Language", "D");
    ASSERT_TRUE(state.start());
    EXPECT_EQ(state.cDataPath, other + "/");
    EXPECT_TRUE(os::directoryExists(other));
    EXPECT_FALSE(os::directoryExists(tmp.file("second")));
    EXPECT_EQ(core::getGlobal("DBFPATH").asString(), other + "/");
    EXPECT_EQ(core::getGlobal("SERVERPATH").asString(), other + "/");
    EXPECT_EQ(state.oSysIni->fullPath(), other + "/Kerbato2.INI");
    EXPECT_EQ(std::static_pointer_cast<files::IniFileSpec>(core::getGlobal("GLOBALINI").asObject())
                  ->fullPath(),
              other + "/Kerbato2.INI");
    // The settings were read from that folder's INI; the per-user INI keeps the default.
    EXPECT_EQ(stored(other + "/Kerbato2.INI", "General", "OpenRW"), "0");
    EXPECT_EQ(stored(userIniPath(), "Directory", "Database"), prg + "DBF/");
}

TEST_F(StartUpTest, DataSwitchAloneGivesTheRoot) {
    state.options.arguments = {"/D"};
    state.initWindowsPath();
    state.initAppIni();
    state.initProgramPath();
    state.initDataPath();
    // Applied after initDataPath(), whose folder it replaces. The empty path gets the closing
    // slash and so becomes "/".
    state.applyDataPathSwitch();
    EXPECT_EQ(state.cDataPath, "/");
}

TEST_F(StartUpTest, CaptionSwitchAndSwitchListLetTheStartGoOn) {
    for (const char* help : {"/H", "/?"}) {
        SCOPED_TRACE(help);
        rec->boxes.clear();
        // Stored so that no language box appears and the only box counted below is the switch
        // list.
        userIni().writeString("Misc", "Language", "D");
        bool mainWindow = false;
        std::string caption;
        state.options.arguments = {"/NBau_Nord_2", help};
        // The callback holds this pass's locals by reference, so it is assigned anew in each pass
        // before start().
        state.options.runMainWindow = [&](EnhancedAppState&, const std::string& c) {
            mainWindow = true;
            caption = c;
        };
        // The same state object is started twice in this loop, so start() must also work on fields
        // filled by an earlier run.
        ASSERT_TRUE(state.start());
        EXPECT_TRUE(mainWindow);
        EXPECT_EQ(caption, "Bau Nord 2");
        EXPECT_EQ(state.cCaptionText, "Bau Nord 2");
        ASSERT_EQ(rec->boxes.size(), 1u);
        EXPECT_EQ(rec->boxes[0].caption, "Parameter");
        EXPECT_EQ(
            rec->boxes[0].text,
            "Die folgenden Parameter sind verfügbar:\r/Ddirectory\t\tVerzeichnis für Archive\r"
            "/Ntest\tText für die Überschrift");
        EXPECT_EQ(rec->boxes[0].buttons, core::BoxButtons::Ok);
    }
}

TEST_F(StartUpTest, FreeSpaceAtTheThreshold) {
    const std::string win = tmp.file("config") + "/";
    const std::string data = tmp.file("data") + "/";
    fs::create_directories(data);
    struct Case {
        // The limit is 10 * 1,048,576 = 10,485,760 bytes. Exactly that much is enough, and one
        // byte less gives the warning.
        std::int64_t winFree, dataFree;
        bool warned;
        std::string drive;
        bool dataAsked;
    } cases[] = {
        {10'485'760, 10'485'760, false, "", true},
        {10'485'759, kPlenty, true, os::mountPointOf(win), false},
        {9'961'472, kPlenty, true, os::mountPointOf(win), false},
        {10'485'760, 10'485'759, true, os::mountPointOf(data), true},
        {kPlenty, 0, true, os::mountPointOf(data), true},
        {kPlenty, -1, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.winFree);
        rec->boxes.clear();
        bool dataAsked = false;
        auto freeSpace = [&](const std::string& folder) {
            // Compared as plain text, so checkEnvironment() has to hand the folder names on
            // unchanged.
            if (folder == data) dataAsked = true;
            return folder == win ? c.winFree : c.dataFree;
        };
        const std::string warning = checkEnvironment(win, data, true, freeSpace);
        EXPECT_EQ(!warning.empty(), c.warned);
        EXPECT_EQ(dataAsked, c.dataAsked);
        ASSERT_EQ(rec->boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(rec->boxes[0].text, warning);
            EXPECT_EQ(rec->boxes[0].caption, "Fehler");
            // Follows the order of the check: in the case 10,485,760 and 10,485,759 the first is
            // enough, so the warning must quote the second.
            const std::int64_t bytes = c.winFree < 10'485'760 ? c.winFree : c.dataFree;
            EXPECT_EQ(warning, diskSpaceWarning(c.drive, bytes));
        }
    }
    // 9,961,472 / 1,048,576 = 9.5, shown with a decimal comma and always two places.
    EXPECT_EQ(diskSpaceWarning("/", 9'961'472), "Auf Laufwerk / sind nur mehr 9,50 MB frei!");
    EXPECT_EQ(diskSpaceWarning("/home", 0), "Auf Laufwerk /home sind nur mehr 0,00 MB frei!");
    // Quiet check: no box.
    rec->boxes.clear();
    // The warning text is still returned for 5 bytes; the false argument holds back only the box.
    EXPECT_FALSE(checkEnvironment(win, data, false, [](const std::string&) { return 5; }).empty());
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(StartUpTest, TooLittleSpaceEndsTheStartBeforeTheSettings) {
    userIni().writeString("Misc", "Language", "D");
    state.options.freeDiskSpace = [](const std::string&) { return std::int64_t{10'485'759}; };
    bool mainWindow = false;
    state.options.runMainWindow = [&](EnhancedAppState&, const std::string&) { mainWindow = true; };
    // The switch list would add a second box. Exactly one box below shows that start() ends before
    // it gets there.
    state.options.arguments = {"/?"};
    EXPECT_FALSE(state.start());
    EXPECT_FALSE(mainWindow);
    ASSERT_EQ(rec->boxes.size(), 1u);
    // 10,485,759 bytes are 9.999999 MB, which rounds to 10,00. The text therefore names the full
    // limit although one byte is missing.
    EXPECT_NE(rec->boxes[0].text.find("sind nur mehr 10,00 MB frei!"), std::string::npos);
    EXPECT_EQ(stored(prg + "DBF/Kerbato2.INI", "General", "OpenRW"), "<none>");
    // SERVERPATH is not bound when the space check ends the start, so it must be bound after that
    // check.
    EXPECT_EQ(core::getGlobal("SERVERPATH").isNil(), true);
}

TEST_F(StartUpTest, TemporaryFolder) {
    {
        // Without TEMP the folder is TMPDIR, else /tmp; never the root.
        test::ScopedEnv unset("TEMP", std::nullopt);
        test::ScopedEnv tmpdir("TMPDIR", tmp.file("tmpdir"));
        state.initTempPath();
        EXPECT_EQ(state.cTempPath, tmp.file("tmpdir") + "/");
        // Hides the TMPDIR set above for the rest of this block. The two helpers end in reverse
        // order, the inner one first.
        test::ScopedEnv noTmpdir("TMPDIR", std::nullopt);
        state.initTempPath();
        EXPECT_EQ(state.cTempPath, "/tmp/");
    }
    // TEMP ends in a slash already, and the result must not get a second one.
    test::ScopedEnv nested("TEMP", tmp.file("temp") + "/");
    state.initTempPath();
    EXPECT_EQ(state.cTempPath, tmp.file("temp") + "/");
    EXPECT_TRUE(os::directoryExists(tmp.file("temp")));
}

TEST_F(StartUpTest, LanguageRule) {
    struct Case {
        const char* storedValue;  // nullptr: no key
        const char* locale;
        const char* language;
        const char* storedAfter;
        const char* boxText;  // nullptr: no box
    } cases[] = {
        {"I", "de_DE", "I", "I", nullptr},
        {"D", "it_IT", "D", "D", nullptr},
        {"X", "it_IT", "D", "X", nullptr},
        {nullptr, "it_IT.UTF-8", "I", "I", "Italienisch"},
        {nullptr, "de_DE", "D", "D", "Deutsch"},
        {nullptr, "fr_FR", "D", "D", "Unbekannt: Deutsch"},
        {nullptr, "it_CH", "D", "D", "Unbekannt: Deutsch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        test::ScopedEnv lc("LC_ALL", std::string(c.locale));
        rec->boxes.clear();
        fs::remove(userIniPath());
        state.initWindowsPath();
        state.initAppIni();
        if (c.storedValue) state.oAppIni->writeString("Misc", "Language", c.storedValue);
        // Returns the stored letter as it is, "X" included, and stores the detected one when the
        // key is missing. The fallback to "D" is seen only after initLanguage().
        EXPECT_EQ(state.defaultLanguage(), c.storedAfter);
        EXPECT_TRUE(rec->boxes.empty());  // shown once the language's texts are loaded
        state.showDetectedLanguage();
        if (c.boxText) {
            ASSERT_EQ(rec->boxes.size(), 1u);
            EXPECT_EQ(rec->boxes[0].caption, "Sprache");
            EXPECT_EQ(rec->boxes[0].text, c.boxText);
        } else {
            EXPECT_TRUE(rec->boxes.empty());
        }
        rec->boxes.clear();
        // The first call uses up the detected language, so a second one shows nothing.
        state.showDetectedLanguage();
        EXPECT_TRUE(rec->boxes.empty());
        state.detectedLanguage.clear();
        // By now the key is stored in every case, so the language comes from the file and no box
        // follows.
        state.initLanguage();
        EXPECT_EQ(state.cLanguage, c.language);
        EXPECT_EQ(stored(userIniPath(), "Misc", "Language"), c.storedAfter);
        EXPECT_TRUE(rec->boxes.empty());  // asked at most once
    }
    // An Italian system: the box speaks Italian, as the interface will.
    test::ScopedEnv lc("LC_ALL", std::string("it_IT"));
    tmp.put("prg/KerbatoI.txt", "1156=Italiano\n1222=Lingua\n");
    // Without the stored language initLanguage() has to detect again, this time on the Italian
    // locale.
    fs::remove(userIniPath());
    state.initAppIni();
    state.initLanguage();
    // The texts must be loaded between the detection and the box; shown earlier, the box would
    // still have its German caption.
    state.loadLanguageTexts();
    state.showDetectedLanguage();
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].caption, "Lingua");
    EXPECT_EQ(rec->boxes[0].text, "Italiano");
    state.releaseLanguageTexts();
}

TEST_F(StartUpTest, ItalianTextsOnlyWithTheModuleInTheProgramFolder) {
    state.cLanguage = "I";
    // There is no KerbatoI.txt yet, so choosing Italian alone changes nothing and resString()
    // gives back the default text passed to it.
    state.loadLanguageTexts();
    EXPECT_EQ(state.symBeschr.name(), "BESCHRD");
    EXPECT_EQ(core::resString(1102, "Deutsch"), "Deutsch");

    tmp.put("prg/KerbatoI.txt", "1102=Tedesco\n5455=Errore\n");
    // The reverse case: the file is there but the language is German, so it is not used. Only both
    // together bring the Italian texts.
    state.cLanguage = "D";
    state.loadLanguageTexts();
    EXPECT_EQ(state.symBeschr.name(), "BESCHRD");
    EXPECT_EQ(core::resString(1102, "Deutsch"), "Deutsch");

    state.cLanguage = "I";
    state.loadLanguageTexts();
    EXPECT_EQ(state.symBeschr.name(), "BESCHRI");
    EXPECT_EQ(core::resString(1102, "Deutsch"), "Tedesco");
    EXPECT_EQ(core::resString(5455, "Fehler"), "Errore");
    EXPECT_EQ(getSprachArray(false)[0].first, "Tedesco");
    state.releaseLanguageTexts();
    EXPECT_EQ(core::resString(1102, "Deutsch"), "Tedesco");  // the program's texts stay
    EXPECT_EQ(core::resString(5455, "Fehler"), "Fehler");
}

}  // namespace
}  // namespace kb::appstate
