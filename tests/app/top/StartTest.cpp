#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/BufferServer.h"
#include "data/DataFolderLock.h"
#include "data/DictDbServer.h"

#include "app/QErrorDialog.h"
#include "app/Start.h"
#include "appstate/ErrorLog.h"
#include "appstate/ErrorSys.h"
#include "files/IniFileSpec.h"
#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/core/Runtime.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/grid/Grid.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/StatusBar.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Folders.h"
#include "platform/rdd/DbfTable.h"
#include "platform/rdd/Locks.h"
#include "shell/AppShellWindow.h"
#include "shell/ImpExp.h"
#include "support/TempDir.h"
#include "support/gui/ModalGuard.h"
#include "support/gui/TextFit.h"

namespace kb::app {

using namespace appstate;
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    return test::slurp(path);
}

std::string stored(const std::string& file, const std::string& section, const std::string& key) {
    return files::IniFileSpec(file).getString(section, key, std::string("<none>"));
}

// The program folder, configuration folder and TEMP inside a temporary folder; modal windows
// go to answer(), which fails on any it does not expect; a watchdog ends a loop that hangs.
class StartTest : public ::testing::Test {
  protected:
    StartTest() {
        fs::create_directories(prg);
        hooks.programFolder = prg;
        errorLogSettings().folder = prg;
        previousHook_ = gui::setModalHook([this](gui::ModalRequest& r) {
            if (quietFirstRun) {
                if (std::optional<int> reply = firstRunReply(r)) return *reply;
            }
            modals.push_back(r.kind + ":" + r.caption);
            return answer ? answer(r) : unexpected(r);
        });
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the message loop did not end";
            QApplication::exit(99);
        });
        watchdog_.setSingleShot(true);
        watchdog_.start(15000);
    }
    ~StartTest() override {
        watchdog_.stop();
        gui::setModalHook(previousHook_);
        setErrorDialogHook({});
        setShutdown(false);
        errorLogSettings() = savedLog_;
        core::stringTable().setProgramModule(core::germanModule());
        core::stringTable().setLibraryModule(core::germanModule());
        core::runtime() = savedRuntime_;
        core::axitGlobal();
    }

    static int unexpected(gui::ModalRequest& r) { return test::failUnexpectedModal(r); }
    // What a start over the shipped dictionary without an own firm shows besides what a test
    // looks at: the boxes of the tables created and of the reorganisations, and the settings
    // dialog, ended with 1 as its Abbrechen ends it.
    static std::optional<int> firstRunReply(const gui::ModalRequest& r) {
        if (r.kind == "SETUPDIALOG") return 1;
        if (r.kind == "MESSAGEBOX" && (r.text.rfind("Datenbank erfolgreich angelegt:", 0) == 0 ||
                                       r.text == "Die Reorganisation der Daten ist beendet!"))
            return static_cast<int>(core::kReplyOk);
        return std::nullopt;
    }
    // Answers the language question of a first start.
    static int languageBox(gui::ModalRequest& r) {
        if (r.kind == "MESSAGEBOX" && r.caption == "Sprache") return core::kReplyOk;
        return unexpected(r);
    }

    int run(std::vector<std::string> args = {}) {
        args.insert(args.begin(), prg + "Kerbato2");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return start(static_cast<int>(args.size()), argv.data(), hooks);
    }

    // The program folder gets the dictionary and the label template of the build.
    void installDictionary() const {
        const std::string bin = std::string(KB_TEST_BIN_DIR) + "/../bin/";
        for (const char* f : {"TABLES.DBF", "TABLES.CDX", "FIELDSPC.DBF", "FIELDSPC.CDX",
                              "INDEXT.DBF", "INDEXT.CDX", "Etikette.VOR"}) {
            ASSERT_TRUE(fs::exists(bin + f)) << f;
            fs::copy_file(bin + f, prg + f);
        }
    }
    // As installDictionary, with the language preset.
    void installShippedFiles() const {
        installDictionary();
        presetLanguage();
    }
    // A run whose first start the test does not look at.
    void quietStart() {
        installShippedFiles();
        quietFirstRun = true;
    }
    // Every message box is answered with OK and its text kept, the settings dialog of a first
    // run with 1 and the folder settings with Abbrechen (2), each kept as its class name; any
    // other modal window fails.
    void answerEveryBox(std::vector<std::string>& texts) {
        answer = [&texts](gui::ModalRequest& r) {
            if (r.kind == "SETUPDIALOG" || r.kind == "PATHSETUPDIALOG") {
                texts.push_back(r.kind);
                return r.kind == "SETUPDIALOG" ? 1 : 2;
            }
            if (r.kind != "MESSAGEBOX") return unexpected(r);
            texts.push_back(r.text);
            return static_cast<int>(core::kReplyOk);
        };
    }

    std::string userIni() const { return tmp.file("config") + "/Kerbato2/Kerbato2.INI"; }
    void presetLanguage() const {
        fs::create_directories(tmp.file("config") + "/Kerbato2");
        test::spit(userIni(), "[Misc]\r\nLanguage=D\r\n");
    }

    test::TempDir tmp;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", tmp.file("config")};
    test::ScopedEnv temp{"TEMP", tmp.file("temp")};
    std::string prg = tmp.file("prg") + "/";
    StartHooks hooks;
    bool quietFirstRun = false;
    std::function<int(gui::ModalRequest&)> answer;
    std::vector<std::string> modals;

  private:
    ErrorLogSettings savedLog_ = errorLogSettings();
    core::RuntimeSettings savedRuntime_ = core::runtime();
    gui::ModalHook previousHook_;
    QTimer watchdog_;
};

TEST_F(StartTest, FirstAndSecondStartRunTheMainWindowUntilItCloses) {
    installDictionary();
    quietFirstRun = true;
    answer = languageBox;
    std::string caption, dataPathSeen, dictionarySeen;
    bool visible = false, ranInLoop = false, registered = false, panelShown = false;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        caption = w.caption();
        visible = w.widget() && w.widget()->isVisible();
        registered = &appState() == &w.app() && appState().oShell.get() == &w;
        dataPathSeen = appState().cDataPath;
        dictionarySeen = data::dictionaryFolder();
        w.post([&] {
            ranInLoop = true;
            static bool saved = false;
            if (!saved) {
                saved = true;
                // The start panel is a window of its own above the frame: the picture puts it
                // where it stands.
                QPixmap picture = w.widget()->grab();
                gui::Window* panel = w.startPanel();
                panelShown = panel && panel->widget() && panel->widget()->isVisible();
                if (panelShown) {
                    QPainter painter(&picture);
                    const QPoint at = w.widget()->mapFromGlobal(panel->widget()->pos());
                    painter.drawPixmap(at, panel->widget()->grab());
                }
                const std::string path = std::string(KB_TEST_BIN_DIR) + "/AppShellWindow.png";
                EXPECT_TRUE(picture.save(QString::fromStdString(path)));
            }
            EXPECT_TRUE(w.close());
        });
    };

    EXPECT_EQ(run({"/NBau_Nord"}), 0);
    EXPECT_TRUE(visible && ranInLoop && registered && panelShown);
    const std::string data = prg + "DBF/";
    EXPECT_EQ(dataPathSeen, data);
    EXPECT_EQ(dictionarySeen, prg);  // the dictionary folder reached the data layer
    EXPECT_EQ(caption, "Kerbato2 v2.51j - Bau Nord [" + data + "]");
    EXPECT_EQ(modals, std::vector<std::string>{"MESSAGEBOX:Sprache"});

    // What the first start leaves: the per-user INI, the data folder with its INI, the
    // print-text INI in the program folder.
    EXPECT_EQ(stored(userIni(), "Misc", "Language"), "D");
    EXPECT_EQ(stored(userIni(), "Directory", "Dictionary"), prg);
    EXPECT_EQ(stored(userIni(), "Directory", "Database"), data);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(stored(data + "Kerbato2.INI", "General", "MitPosArbEditDialog"), "1");
    EXPECT_EQ(stored(prg + "KerbatoT.ini", "POSt", "T15D"), "Seite");
    EXPECT_FALSE(fs::exists(prg + kErrorLogName));

    // The shutdown: registry cleared, the application state back to the built-in one, the
    // error handler silenced.
    EXPECT_TRUE(core::getGlobal("PRGPATH").isNil());
    EXPECT_TRUE(appState().cDataPath.empty());
    EXPECT_TRUE(isShutdown());
    setShutdown(false);

    // Every start records itself in [Misc].
    EXPECT_EQ(stored(userIni(), "Misc", "LastRunVersion"), "2.01j");
    EXPECT_EQ(stored(userIni(), "Misc", "LastRunDate"), core::Date::today().toText());
    EXPECT_TRUE(std::regex_match(stored(userIni(), "Misc", "LastRunTime"),
                                 std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")));

    // A second start finds everything in place: no question, nothing changed but the time.
    auto withoutRunTime = [](std::string text) {
        return std::regex_replace(text, std::regex("LastRunTime=[^\r\n]*"), "");
    };
    const std::string user = withoutRunTime(readFile(userIni()));
    const std::string sys = readFile(data + "Kerbato2.INI");
    const std::string texts = readFile(prg + "KerbatoT.ini");
    modals.clear();
    ranInLoop = false;
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ranInLoop);
    EXPECT_TRUE(modals.empty());
    EXPECT_EQ(caption, "Kerbato2 v2.51j [" + data + "]");
    EXPECT_EQ(withoutRunTime(readFile(userIni())), user);
    EXPECT_EQ(readFile(data + "Kerbato2.INI"), sys);
    EXPECT_EQ(readFile(prg + "KerbatoT.ini"), texts);
}

TEST_F(StartTest, AnErrorInsideTheLoopReachesTheDefaultHandler) {
    quietStart();
    const int reportedBefore = reportedErrorCount();
    core::Value answered;
    int dialogs = 0;
    answer = [&](gui::ModalRequest& r) {
        auto* d = dynamic_cast<QErrorDialog*>(r.window);
        if (!d) return unexpected(r);
        ++dialogs;
        EXPECT_NE(d->errorMessageControl()->caption().find("POS.DBF"), std::string::npos);
        d->controlAs<gui::PushButton>(QErrorDialogForm::kIgnoreButton)->click();
        return 0;
    };
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        w.post([&] {
            // The window system's activation of the shown main window arrives as an event.
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), w.widget());
            core::Error e;
            e.genCode = core::kGenOpen;
            e.osCode = 2;
            e.canDefault = true;
            e.fileName = "POS.DBF";
            e.description = "Datei nicht gefunden";
            answered = core::raiseError(e);
            w.close();
        });
    };

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(answered.isLogical() && !answered.asLogical());
    EXPECT_EQ(reportedErrorCount(), reportedBefore + 1);
    EXPECT_NE(readFile(prg + kErrorLogName).find("POS.DBF"), std::string::npos);
}

TEST_F(StartTest, AMainWindowClosedDuringItsSetUpEndsTheStartWithoutALoop) {
    quietStart();
    bool posted = false;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        w.post([&] { posted = true; });
        w.close();
        EXPECT_TRUE(w.isClosed());
    };
    EXPECT_EQ(run(), 0);
    // The loop never ran; the pending event ran in the shutdown's single pass.
    EXPECT_TRUE(posted);
}

TEST_F(StartTest, AnErrorWhileTheApplicationGoesIsIgnoredSilently) {
    quietStart();
    const int reportedBefore = reportedErrorCount();
    core::Value answered(true);
    bool raised = false;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        QObject::connect(w.widget(), &QObject::destroyed, [&] {
            core::Error e;
            e.genCode = core::kGenClose;
            e.canDefault = true;
            e.fileName = "POS.DBF";
            raised = true;
            answered = core::raiseError(e);
        });
        w.close();
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(answered.isNil());
    EXPECT_TRUE(modals.empty());
    EXPECT_EQ(reportedErrorCount(), reportedBefore);
    EXPECT_FALSE(fs::exists(prg + kErrorLogName));
}

// A class of another kind registered under a name the program uses: the start names it in
// one message and ends before anything else.
TEST_F(StartTest, TwoClassesUnderOneNameEndTheStartWithAMessageNamingThem) {
    core::ClassRegistry::instance().add(core::Symbol("CHOICEDIALOG"),
                                        [](core::Args) -> core::ObjectPtr { return nullptr; });
    std::vector<std::string> texts;
    answerEveryBox(texts);
    bool shown = false;
    hooks.mainWindowShown = [&](AppShellWindow&) { shown = true; };
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(shown);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("CHOICEDIALOG"), std::string::npos) << texts[0];
}

TEST_F(StartTest, TooLittleDiskSpaceEndsTheStartBeforeTheMainWindow) {
    presetLanguage();
    hooks.connectLayers = [](StartUpOptions& o) {
        o.freeDiskSpace = [](const std::string&) { return std::int64_t{9} * 1048576; };
    };
    bool shown = false;
    hooks.mainWindowShown = [&](AppShellWindow&) { shown = true; };
    answer = [](gui::ModalRequest& r) {
        return r.kind == "MESSAGEBOX" ? core::kReplyOk : unexpected(r);
    };
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(shown);
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_NE(modals[0].find("MESSAGEBOX"), std::string::npos);
    EXPECT_TRUE(appState().cDataPath.empty());
}

// A data folder that cannot be created or written: one message naming the folder and the
// reason, no table is opened (so no message per table), and the start ends after the main
// window closed. The cases hold for root too: root writes into a folder without write
// permission, but not into an immutable one.
TEST_F(StartTest, ADataFolderThatCannotBeUsedGivesOneMessageTheFolderSettingsAndEnds) {
    installShippedFiles();
    struct Case {
        const char* what;
        std::string folder;
        const char* reason;
        bool fullDisk = false;
    };
    const std::string longFolder = tmp.file(std::string(10000, 'd')) + "/";
    const std::string readOnly = tmp.file("readonly") + "/";
    fs::create_directories(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const bool immutable = test::makeImmutable(readOnly, true);
    if (::geteuid() == 0 && !immutable) GTEST_SKIP() << "root can write a read-only folder here";
    std::vector<Case> cases = {
        {"a path of 10,000 characters", longFolder, "Der Name ist zu lang."},
        {"a read-only folder", readOnly, "Keine Berechtigung."},
        {"a full file system", tmp.file("full") + "/", "kein Platz mehr frei", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modals.clear();
        std::vector<std::string> texts;
        answerEveryBox(texts);
        const int reportedBefore = reportedErrorCount();
        bool shown = false;
        hooks.mainWindowShown = [&](AppShellWindow& w) {
            shown = true;
            EXPECT_TRUE(w.isClosed());
            EXPECT_TRUE(w.dbServers().empty());
        };
        int code;
        {
            std::optional<os::fault::FailNth> full;
            if (c.fullDisk)
                full.emplace(os::fault::Call::Write, 1, ENOSPC, os::fault::Mode::FromThenOn);
            code = run({"/D" + c.folder});
        }
        setShutdown(false);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(shown);
        // The folder settings follow the message, so that another folder can be chosen.
        ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
        EXPECT_EQ(texts[1], "PATHSETUPDIALOG");
        ASSERT_EQ(modals.size(), 2u);
        EXPECT_EQ(modals[0], "MESSAGEBOX:Datenordner");
        EXPECT_NE(texts[0].find(c.reason), std::string::npos) << texts[0];
        // The folder is named: whole, or a very long one by its start and its end.
        const std::string named =
            c.folder.size() > 300 ? c.folder.substr(c.folder.size() - 100) : c.folder;
        EXPECT_NE(texts[0].find(named), std::string::npos) << texts[0];
        EXPECT_LT(texts[0].size(), 1000u);
        EXPECT_EQ(reportedErrorCount(), reportedBefore);
        EXPECT_FALSE(fs::exists(prg + kErrorLogName));
    }
    test::makeImmutable(readOnly, false);
    fs::permissions(readOnly, fs::perms::owner_all);
}

// Without the dictionary the folder settings are all the start shows (with the tables a data
// folder must hold), whatever the user does there; then the program ends, no table opened.
TEST_F(StartTest, AMissingDictionaryShowsTheFolderSettingsAndEnds) {
    presetLanguage();
    for (int reply : {1, 2}) {
        SCOPED_TRACE(reply);
        modals.clear();
        answer = [&](gui::ModalRequest& r) {
            if (r.kind != "PATHSETUPDIALOG") return unexpected(r);
            return reply;
        };
        bool shown = false;
        hooks.mainWindowShown = [&](AppShellWindow& w) {
            shown = true;
            EXPECT_TRUE(w.isClosed());
            EXPECT_TRUE(w.dbServers().empty());
            EXPECT_EQ(w.startPanel(), nullptr);
        };
        EXPECT_EQ(run(), 0);
        setShutdown(false);
        EXPECT_TRUE(shown);
        ASSERT_EQ(modals.size(), 1u);
        EXPECT_EQ(modals[0].rfind("PATHSETUPDIALOG:", 0), 0u) << modals[0];
        for (const auto& entry : fs::directory_iterator(prg + "DBF")) {
            EXPECT_NE(entry.path().extension(), ".DBF") << entry.path();
            EXPECT_NE(entry.path().extension(), ".dbf") << entry.path();
        }
        EXPECT_EQ(stored(userIni(), "Misc", "LastRunVersion"), "<none>");
    }
    EXPECT_EQ(shell::startRequiredFiles(),
              (std::vector<std::string>{"POS.DBF", "POSALLG.DBF", "POSARB.DBF", "POSPERS.DBF",
                                        "POSSUB.DBF"}));
}

// A later start takes in a new delivery of "Import/" (here one the exchange wrote from the data
// folder): after a question in type S, where No keeps it for a later start, never while the data
// folder's KeinSysDBImport is on, and without a question in type E, which empties "Import/".
TEST_F(StartTest, ALaterStartTakesInANewDeliveryByTypeAndSwitch) {
    installShippedFiles();
    std::vector<std::string> texts;
    answerEveryBox(texts);
    bool exported = false;
    std::string caption;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        caption = w.caption();
        if (!exported) exported = shell::ImpExp(nullptr).exportFiles();
        w.post([&] { EXPECT_TRUE(w.close()); });
    };
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(exported);
    const std::string data = prg + "DBF/";
    const std::string delivery = prg + "Import/";
    // Still no own firm, now with a delivery: the firm categories and their reorganisation, the
    // settings, the whole delivery and its reorganisation; the delivery is consumed.
    fs::copy(prg + "Export", delivery);
    ASSERT_NE(os::findFileCaseInsensitive(delivery, "FirmKat.DBF"), "");
    texts.clear();
    EXPECT_EQ(run(), 0);
    const std::string done = "Die Reorganisation der Daten ist beendet!";
    EXPECT_EQ(texts, (std::vector<std::string>{done, "SETUPDIALOG", done}));
    EXPECT_EQ(os::findFileCaseInsensitive(delivery, "AllGef.DBF"), "");
    EXPECT_EQ(os::findFileCaseInsensitive(delivery, "FirmKat.DBF"), "");
    {
        data::BufferServer firma{core::Value(os::findFileCaseInsensitive(data, "FIRMA.DBF"))};
        ASSERT_TRUE(firma.used());
        EXPECT_TRUE(firma.append());
        firma.fieldPut(core::Value("FIRMENNR"), core::Value(1));
        firma.fieldPut(core::Value("FNAME"), core::Value("Eigene Bau"));
        EXPECT_TRUE(firma.commit());
        firma.close();
    }
    fs::remove_all(delivery);
    fs::rename(prg + "Export", prg + "Import");
    ASSERT_NE(os::findFileCaseInsensitive(delivery, "AllGef.DBF"), "");
    const std::string question = "Sollen die Daten wirklich importiert werden?";

    files::IniFileSpec(userIni()).writeString("Misc", "ProgrammTyp", "S");
    texts.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(caption, "Kerbato2 v2.51j [" + data + "]   [Eigene Bau] [S]");
    EXPECT_EQ(texts, std::vector<std::string>{question});  // answered No
    EXPECT_NE(os::findFileCaseInsensitive(delivery, "AllGef.DBF"), "");

    files::IniFileSpec(data + "Kerbato2.INI").writeString("General", "KeinSysDBImport", "1");
    texts.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(texts, std::vector<std::string>{});
    EXPECT_NE(os::findFileCaseInsensitive(delivery, "AllGef.DBF"), "");

    files::IniFileSpec(data + "Kerbato2.INI").writeString("General", "KeinSysDBImport", "0");
    files::IniFileSpec(userIni()).writeString("Misc", "ProgrammTyp", "E");
    texts.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(caption, "Kerbato2 v2.51j [" + data + "]   [Eigene Bau]");
    EXPECT_EQ(texts, std::vector<std::string>{done});
    EXPECT_EQ(os::findFileCaseInsensitive(delivery, "AllGef.DBF"), "");
}

// With the language "I" the texts come from the Italian module in the program folder, the
// boxes' buttons included, and the toolkit speaks Italian where its translations are installed;
// after the run the toolkit's own texts are back.
TEST_F(StartTest, TheItalianRunSpeaksItalianInTheBoxesAndTheToolkit) {
    fs::create_directories(tmp.file("config") + "/Kerbato2");
    test::spit(userIni(), "[Misc]\r\nLanguage=I\r\n");
    test::spit(prg + "KerbatoI.txt", "5294=Riprova\n5029=Annulla\n1751=S\xC3\xAC\n");
    installDictionary();
    quietFirstRun = true;
    std::string ignore, retry, toolkitCancel;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        retry = core::resString(5294, "Wiederholen");
        ignore = core::resString(5170, "Ignorieren");  // not in the module: the German text
        toolkitCancel = QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString();
        w.close();
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(retry, "Riprova");
    EXPECT_EQ(ignore, "Ignorieren");
    const bool installed = fs::exists(
        QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() + "/qtbase_it.qm");
    if (installed) {
        EXPECT_EQ(toolkitCancel, "Annulla");
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}

// A first start in Italian with the shipped Italian table: pictures of the settings dialog,
// the main window, a list window and the about box, to be looked at for German texts left
// and texts cut off.
TEST_F(StartTest, TheShippedItalianTableSpeaksInTheWindows) {
    fs::create_directories(tmp.file("config") + "/Kerbato2");
    test::spit(userIni(), "[Misc]\r\nLanguage=I\r\n");
    installDictionary();
    const std::string bin = std::string(KB_TEST_BIN_DIR) + "/../bin/";
    ASSERT_TRUE(fs::exists(bin + "KerbatoI.txt"));
    fs::copy_file(bin + "KerbatoI.txt", prg + "KerbatoI.txt");
    const auto picture = [](QWidget* widget, const std::string& name) {
        const std::string path = std::string(KB_TEST_BIN_DIR) + "/italian_" + name + ".png";
        EXPECT_TRUE(widget && widget->grab().save(QString::fromStdString(path))) << name;
    };
    std::vector<std::string> dialogs;
    std::string clipped;
    answer = [&](gui::ModalRequest& r) {
        if (r.kind == "MESSAGEBOX") return static_cast<int>(core::kReplyOk);
        dialogs.push_back(r.kind);
        if (r.dialog) {
            picture(r.dialog, r.kind);
            for (const std::string& c : test::clippedTexts(r.dialog))
                clipped += "\n  " + r.kind + ": " + c;
        }
        return r.kind == "SETUPDIALOG" ? 1 : 2;
    };
    std::string caption;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        w.post([&] {
            caption = core::resString(1751, "Ja");
            QPixmap shot = w.widget()->grab();
            if (gui::Window* panel = w.startPanel(); panel && panel->widget()) {
                QPainter painter(&shot);
                painter.drawPixmap(w.widget()->mapFromGlobal(panel->widget()->pos()),
                                   panel->widget()->grab());
            }
            EXPECT_TRUE(shot.save(
                QString::fromStdString(std::string(KB_TEST_BIN_DIR) + "/italian_main_window.png")));
            std::vector<QWidget*> before;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible()) before.push_back(t);
            EXPECT_TRUE(w.openListWindow(core::Symbol("FIRMABROWSER")));
            QWidget* list = w.widget();
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && std::find(before.begin(), before.end(), t) == before.end())
                    list = t;
            picture(list, "list_window");
            w.about();
            EXPECT_TRUE(w.close());
        });
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(caption, "S\xC3\xAC");
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(clipped, "");
}

TEST_F(StartTest, ARunThatDidNotUnwindWritesTheExitDiagnostics) {
    quietStart();
    const fs::path savedCwd = fs::current_path();
    fs::current_path(tmp.path());
    core::RoutineMarker* leaked = nullptr;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        leaked = new core::RoutineMarker("LEFTOVER", 1);
        w.close();
    };
    answer = [](gui::ModalRequest& r) {
        return r.kind == "MESSAGEBOX" && r.caption == "Memory-Infos" ? core::kReplyOk
                                                                     : unexpected(r);
    };
    EXPECT_EQ(run(), 0);
    delete leaked;
    EXPECT_EQ(modals, std::vector<std::string>{"MESSAGEBOX:Memory-Infos"});
    EXPECT_TRUE(fs::exists(tmp.file(kDumpFileName)));
    fs::current_path(savedCwd);
}

// The real program, copied into a temporary program folder, on the offscreen platform: it
// sets up its folders, keeps running with its main window and reports no error.
// With the dictionary in the program folder, the first start creates every table of the data
// folder from it, builds the tags in the reorganisation and starts the plan counter at 999; a
// second start finds everything in order and shows nothing.
TEST_F(StartTest, TheFirstStartCreatesTheTablesFromTheDictionary) {
    installShippedFiles();
    std::vector<std::string> texts;
    answerEveryBox(texts);
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        EXPECT_EQ(w.dbServers().size(), appState().lMitDokumentVerwaltung ? 27u : 25u);
        EXPECT_NE(w.getServerInfo(core::Symbol("POSARB")), nullptr);
        w.post([&] { EXPECT_TRUE(w.close()); });
    };
    EXPECT_EQ(run(), 0);
    const std::string data = prg + "DBF/";
    // The files get the spelling of the table list ("POSArb.DBF").
    for (const char* t : {"POS", "POSARB", "NUMMERN", "FIRMA", "PERSONEN", "VERSCH"}) {
        EXPECT_NE(os::findFileCaseInsensitive(data, std::string(t) + ".DBF"), "") << t;
        // NUMMERN, the one-record counter table, has no tags.
        if (std::string(t) != "NUMMERN") {
            EXPECT_NE(os::findFileCaseInsensitive(data, std::string(t) + ".CDX"), "") << t;
        }
    }
    EXPECT_TRUE(fs::exists(data + "POSArb.DBF"));
    EXPECT_EQ(readFile(data + "Etikette.VOR"), readFile(prg + "Etikette.VOR"));
    // The settings handed the grids their paper colour.
    EXPECT_EQ(grid::browserPaperBackground(), std::optional<QColor>(QColor(255, 255, 128)));
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts.front().rfind("Datenbank erfolgreich angelegt:", 0), 0u) << texts.front();
    // A first run without a delivery: the firm-category import and its reorganisation, the
    // settings, the full import and its reorganisation.
    const std::string done = "Die Reorganisation der Daten ist beendet!";
    const std::vector<std::string> firstRun{done, "SETUPDIALOG", done};
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()), firstRun);
    {
        data::BufferServer counters(core::Value(data + "NUMMERN.DBF"), true, true);
        ASSERT_TRUE(counters.used());
        counters.goTop();
        EXPECT_EQ(counters.fieldGet(core::Value("BAUSTNR")).asNumber(), 999);
        counters.close();
    }

    // Still no own firm: again a first run, but the tables are in order.
    texts.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(texts, firstRun);
}

// The main window's reorganisation runs the data layer's (whose phases the data tests check in
// detail): a plan row without its plan goes, the machines without a number are numbered past
// the numbers in use, and the window ends with its message.
TEST_F(StartTest, TheReorganisationDropsOrphanRowsAndRepairsTheCounters) {
    installShippedFiles();
    std::vector<std::string> texts;
    answerEveryBox(texts);
    const std::string data = prg + "DBF/";
    auto add = [&](const std::string& table,
                   std::vector<std::pair<const char*, core::Value>> fields) {
        data::BufferServer t(core::Value(data + table + ".DBF"));
        ASSERT_TRUE(t.used()) << table;
        EXPECT_TRUE(t.append());
        for (auto& [name, value] : fields) t.fieldPut(core::Value(name), value);
        EXPECT_TRUE(t.commit());
        t.close();
    };
    auto column = [&](const std::string& table, const char* field) {
        data::BufferServer t(core::Value(data + table + ".DBF"), true, true);
        t.setOrder(core::Value(0));
        std::vector<double> values;
        for (t.goTop(); !t.eof(); t.skip())
            values.push_back(t.fieldGet(core::Value(field)).asNumber());
        t.close();
        return values;
    };
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        add("POS", {{"BAUSTNR", core::Value(1000)}});
        add("POSARB", {{"BAUSTNR", core::Value(1000)}, {"POSNR", core::Value(1)}});
        add("POSARB", {{"BAUSTNR", core::Value(2000)}, {"POSNR", core::Value(1)}});
        for (int nr : {10, 11, 12, 0, 0}) add("MASCHGER", {{"MASCHGERNR", core::Value(nr)}});
        {
            data::BufferServer counters(core::Value(data + "NUMMERN.DBF"));
            counters.goTop();
            EXPECT_TRUE(counters.lockCurrentRecord());
            counters.fieldPut(core::Value("MASCHGERNR"), core::Value(10));
            EXPECT_TRUE(counters.commit());
            counters.close();
        }
        texts.clear();
        w.reorg();
        w.post([&] { EXPECT_TRUE(w.close()); });
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(texts, std::vector<std::string>{"Die Reorganisation der Daten ist beendet!"});
    EXPECT_EQ(column("POSARB", "BAUSTNR"), std::vector<double>{1000});
    EXPECT_EQ(column("MASCHGER", "MASCHGERNR"), (std::vector<double>{10, 11, 12, 14, 15}));
}

// Damaged files met by the start: the check finds an index that cannot be read and a table of
// the firms whose header claims a firm the file does not hold; the first start repairs both,
// one message each, before the reorganisation's end message, and takes no first run from the
// firms it could not read at first. The second start shows nothing; every record stays.
TEST_F(StartTest, TheFirstStartAfterADamageRepairsItOnce) {
    installShippedFiles();
    std::vector<std::string> texts;
    answerEveryBox(texts);
    bool initial = false;
    std::string ownFirm;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        initial = appState().lInitial;
        ownFirm = appState().cFName;
        w.post([&] { EXPECT_TRUE(w.close()); });
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(initial);  // no firm yet
    const std::string data = prg + "DBF/";
    const std::string firma = os::findFileCaseInsensitive(data, "FIRMA.DBF");
    const std::string inform = os::findFileCaseInsensitive(data, "INFORM.DBF");
    ASSERT_NE(firma, "");
    ASSERT_NE(inform, "");
    auto add = [](const std::string& file,
                  std::vector<std::pair<const char*, core::Value>> fields) {
        data::BufferServer t{core::Value(file)};
        ASSERT_TRUE(t.used()) << file;
        EXPECT_TRUE(t.append());
        for (auto& [name, value] : fields) t.fieldPut(core::Value(name), value);
        EXPECT_TRUE(t.commit());
        t.close();
    };
    // Every record as stored, field by field (memos as their text).
    auto records = [](const std::string& file) {
        std::vector<std::vector<std::string>> out;
        auto t = rdd::DbfTable::open(file, rdd::OpenMode{true, true, false});
        EXPECT_TRUE(t) << file;
        std::string raw;
        for (uint32_t r = 1; t && r <= t->recCount(); ++r) {
            t->goTo(r);
            out.emplace_back();
            for (int i = 1; i <= t->fCount(); ++i) {
                t->fieldGetRaw(i, raw);
                out.back().push_back(raw);
            }
        }
        return out;
    };
    add(firma, {{"FIRMENNR", core::Value(1)}, {"FNAME", core::Value("Eigene Bau")}});
    add(firma, {{"FIRMENNR", core::Value(2)}, {"FNAME", core::Value("Zweite Bau")}});
    for (int i = 1; i <= 4; ++i)
        add(inform, {{"TYP", core::Value("ALLG")},
                     {"PUNKT", core::Value(i)},
                     {"TEXTD", core::Value("Text " + std::to_string(i))}});
    const auto firms = records(firma);
    const auto texts4 = records(inform);
    {
        // The tag directory of the index points past the file's end; the header claims a third
        // firm.
        std::fstream index(rdd::DbfTable::indexPathFor(inform),
                           std::ios::in | std::ios::out | std::ios::binary);
        index.write("\xF0\xFF\xFF\x7F", 4);
        std::fstream header(firma, std::ios::in | std::ios::out | std::ios::binary);
        header.seekp(4);
        header.write("\x03", 1);
    }

    texts.clear();
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind("Der Index " + rdd::DbfTable::indexPathFor(inform), 0), 0u);
    EXPECT_NE(texts[0].find("beiseitegelegt"), std::string::npos);
    EXPECT_EQ(texts[1],
              "Tabelle Firma: der Dateikopf nannte 1 Sätze mehr, als die Datei "
              "enthält; die 2 vollständigen Sätze sind erhalten.");
    EXPECT_EQ(texts[2], "Die Reorganisation der Daten ist beendet!");
    EXPECT_FALSE(initial);
    EXPECT_EQ(ownFirm, "Eigene Bau");
    EXPECT_EQ(records(firma), firms);
    EXPECT_EQ(records(inform), texts4);

    texts.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(texts, std::vector<std::string>{});
    EXPECT_EQ(records(firma), firms);
    EXPECT_EQ(records(inform), texts4);
}

// A table of the firms that is no table at all: its open is refused as ever (the check's box),
// and the start takes no first run from it but says why.
TEST_F(StartTest, AnUnreadableTableOfTheFirmsMakesNoFirstRun) {
    installShippedFiles();
    std::vector<std::string> texts;
    answerEveryBox(texts);
    bool initial = true;
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        initial = appState().lInitial;
        w.post([&] { EXPECT_TRUE(w.close()); });
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(initial);
    const std::string firma = os::findFileCaseInsensitive(prg + "DBF/", "FIRMA.DBF");
    ASSERT_NE(firma, "");
    {
        std::fstream f(firma, std::ios::in | std::ios::out | std::ios::binary);
        f.write("\x7F", 1);
    }
    texts.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(initial);
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0], "Kann Datenbank nicht öffnen:Firma!");
    EXPECT_EQ(texts[1].rfind("Die Tabelle FIRMA kann nicht gelesen werden.", 0), 0u);
}

// The reorganisation's end box names the table that could not be rebuilt, and says nothing of
// an end that went well.
TEST_F(StartTest, TheReorganisationsEndBoxNamesTheTablesThatFailed) {
    installShippedFiles();
    std::vector<std::string> texts;
    answerEveryBox(texts);
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        // Another workstation has the table open.
        data::BufferServer holder(
            core::Value(os::findFileCaseInsensitive(prg + "DBF/", "VERSCH.DBF")), true, true);
        ASSERT_TRUE(holder.used());
        texts.clear();
        w.reorg();
        holder.close();
        w.post([&] { EXPECT_TRUE(w.close()); });
    };
    EXPECT_EQ(run(), 0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Die Reorganisation ist fehlgeschlagen für: Versch");
    for (const std::string& t : texts)
        EXPECT_EQ(t.find("Die Reorganisation der Daten ist beendet"), std::string::npos) << t;
}

TEST_F(StartTest, AReorganisationThatAnotherWorkstationKeepsOutShowsNoEndBox) {
    installShippedFiles();
    std::vector<std::string> texts;
    answerEveryBox(texts);
    const auto timeout = data::folderLockTimeout();
    data::setFolderLockTimeout(std::chrono::milliseconds(200));
    hooks.mainWindowShown = [&](AppShellWindow& w) {
        // Another workstation holds the data folder.
        const int other = ::open((prg + "DBF/" + data::kFolderLockFile).c_str(),
                                 O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(other, 0);
        ASSERT_TRUE(rdd::tryLockRange(other, 0, 1, rdd::LockKind::Write));
        texts.clear();
        w.reorg();
        ::close(other);
        w.post([&] { EXPECT_TRUE(w.close()); });
    };
    EXPECT_EQ(run(), 0);
    data::setFolderLockTimeout(timeout);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("weder geprüft noch umgestellt"), std::string::npos) << texts[0];
}

TEST_F(StartTest, TheProgramStartsAndRunsUntilItIsEnded) {
    presetLanguage();
    const std::string exe = prg + "Kerbato2";
    fs::copy_file(std::string(KB_TEST_BIN_DIR) + "/../bin/Kerbato2", exe);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(tmp.file("config")));
    env.insert("TEMP", QString::fromStdString(tmp.file("temp")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QString::fromStdString(tmp.path().string()));
    program.start(QString::fromStdString(exe), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    // The last start-up step before the main window writes the print texts.
    for (int i = 0; i < 100 && !fs::exists(prg + "DBF/Kerbato2.INI"); ++i) QThread::msleep(50);
    for (int i = 0; i < 100 && stored(prg + "KerbatoT.ini", "POSt", "T15D") != "Seite"; ++i)
        QThread::msleep(50);
    QThread::msleep(500);
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(5000);
    EXPECT_TRUE(fs::is_directory(prg + "DBF"));
    EXPECT_EQ(stored(userIni(), "Directory", "Database"), prg + "DBF/");
    EXPECT_FALSE(fs::exists(prg + kErrorLogName));
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(errors.find("rror"), std::string::npos) << errors;
}

}  // namespace
}  // namespace kb::app
