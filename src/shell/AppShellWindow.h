#pragma once
// The program's main window: created with the application state and the caption text of the
// "/N" switch, it builds its caption and status bar, shows itself and then runs the second half
// of the start (startChecks): the folder settings and the end when the dictionary is missing,
// the table descriptors and the table check, the first run (firm categories, the settings, the
// whole delivery, LINITIAL) or the import of a new delivery, drops, the plan counter, the
// last-run entries of [Misc] and the start panel. Its closing ends the message loop.

#include <QRect>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/ServerInfo.h"
#include "ui/dialogs/EasyStartDialog.h"
#include "ui/framework/GeneralShellWindow.h"

class QIcon;

namespace kb::appstate {
class EnhancedAppState;
}

namespace kb::shell {

// The version the caption shows (a fixed text, as the program's version resource gives it).
inline constexpr const char* kCaptionVersion = "2.51j";
inline constexpr const char* kAppName = "Kerbato2";
// The version [Misc] "LastRunVersion" records (a fixed text, not the caption's).
inline constexpr const char* kLastRunVersion = "2.01j";

// The tables a data folder must hold for the folder settings of a start without dictionary.
const std::vector<std::string>& startRequiredFiles();
// The program's 48-pixel icon.
QIcon appIcon();
// The outer rectangle of a window moved and, where it is larger, shrunk into the work area.
QRect frameInWorkArea(const QRect& outer, const QRect& area);

// A list-window command: the command is the list window's class name, opened with the main
// window as owner, no source and the table's server (shared, read-write).
struct ListCommand {
    const char* command;
    const char* table;
};
const std::vector<ListCommand>& listCommands();

// The criteria of a selection: the firm category (looked up in FIRMKAT, shown by BESCHRI in
// Italian, else BESCHRD), the SYSTEM mark, the type of a text of VERSCH or INFORM.
enum class SelectionCriterion { FirmKat, System, VerschTyp, InformTyp };
// A selection command: DATASELECTIONDIALOG over the table with the caption and the criteria.
// The heading the list starts with is the table's list name from the string table (the one
// the menu "Ansicht" shows), so that it reads in the program's language.
struct SelectionCommand {
    const char* command;
    const char* table;
    int captionId;
    const char* caption;
    std::vector<SelectionCriterion> criteria;
    int headingId;
    const char* heading;
};
const std::vector<SelectionCommand>& selectionCommands();
// The ADDKRITERIUM arguments of a criterion (field, caption, lookup, value field, display
// field; the trailing ones not given are left out).
std::vector<core::Value> selectionCriterionArguments(SelectionCriterion c, bool italian);

// The installation settings of the help items, in the data folder's INI [General]:
// "UpdatesAddress", "RemoteSupportAddress" (the Italian one "RemoteSupportAddressI"), empty
// by default (nothing opens), and "RemoteSupportProgram" (default "fvw_k.exe", a file of the
// program folder; a name with a folder is not taken).
std::string updatesAddress();
std::string remoteSupportAddress(bool italian);
std::string remoteSupportProgram();
// The text of "WhatsNew.TXT" (any case) in the program folder; empty when it is missing or
// cannot be read as a text file (a link, a FIFO, longer than kTextFileMax).
std::string whatsNewText(const std::string& programFolder);
// Update packages: "Kerbato2.pdu" in the documents folder by default, protected with the
// data folder's INI [General] "PackagePassword" (default "QMV"; never logged). An entry is
// taken only as the DBF or FPT file of an exchanged table (any case).
inline constexpr const char* kPackageName = "Kerbato2.pdu";
inline constexpr const char* kPackagePassword = "QMV";
std::string packagePassword();
bool isPackageEntry(const std::string& name);
// For tests: runs between the export and the packing of EXPORTDATEIERSTELLEN, when anyone who
// can write the shared "Export/" may put files there. Empty: nothing runs.
void setExportPackingHook(std::function<void()> hook);

// The import password of the import lock: the data folder's INI [General] "ImportPassword"
// (default "danKIRO"), compared exactly; never logged or shown.
inline constexpr const char* kImportPassword = "danKIRO";
std::string importPassword();

// The tables the folder settings of SETUPPROGRAMPATH want in a data folder.
const std::vector<std::string>& programPathRequiredFiles();

class AppShellWindow : public ui::GeneralShellWindow {
    KB_OBJECT(AppShellWindow)
  public:
    AppShellWindow(appstate::EnhancedAppState& app, std::string captionText);

    appstate::EnhancedAppState& app() const { return app_; }

    // The start caption: "Kerbato2 v2.51j", " - " and the caption text when there is one, and
    // the data folder in square brackets.
    static std::string startCaption(const std::string& captionText, const std::string& dataPath);
    // The caption as the application state gives it now: the remembered start caption (kept
    // in CCAPTION on the first call), three blanks and the own firm's name in brackets, and the
    // program type in brackets for the types "S" and "M".
    void refreshCaption();

    // Shows the window and gives it the focus.
    void show(int showState = gui::SHOW_NORMAL) override;
    // Brings the outer frame, title bar and borders included, into the screen's work area.
    void fitIntoWorkArea();
    // True once the window has been closed (or taken down): the message loop is over.
    bool isClosed() const { return closed_; }

    // ---- the start (AppShellStart.cpp) ----
    // Once the window is shown: without "Tables.DBF" in the dictionary folder the folder
    // settings and the end. Otherwise the table descriptors and the table check, then the first
    // run (the firm categories, SETUP(TRUE), on TRUE the whole delivery; LINITIAL) or the
    // caption and a new delivery ("Import/AllGef.DBF", unless LKEINSYSDBIMPORT; asked in type
    // S), drops accepted, the plan counter, the label template, [Misc] LastRun*, BALLOONS and
    // the start panel.
    void startChecks();
    // The start panel's buttons for the switches of the application state.
    std::vector<ui::EasyStartEntry> startPanelEntries() const;
    // [Misc] LastRunVersion, LastRunDate (program date format), LastRunTime (hh:mm:ss).
    void writeLastRun();
    // False, after one message naming the folder and the reason, when the data folder cannot
    // be created or written; the folder settings follow and the window is closed then.
    bool checkDataFolder();

    // ---- commands (AppShellCommands.cpp) ----
    // SETUP: the settings dialog (SETUPDIALOG with the first-run flag), modal; TRUE exactly when
    // it ended with 1.
    bool setup(const core::Value& first = {});
    // DATENIMPORT: the question unless lAsk is FALSE (declined: FALSE), the import of
    // "Import/" under a wait box (only the firm categories with lOnlyFirmKat TRUE), after a
    // successful one the reorganisation, the closing box when asked (a failed import's is
    // "Der Import wurde abgebrochen!"); TRUE.
    bool datenImport(const core::Value& onlyFirmKat = {}, const core::Value& ask = {});
    // The import of DATENIMPORT without the question and the closing box: true when every file
    // came in.
    bool importSystemData(bool onlyFirmKat);
    // ---- the system-data exchange (AppShellExchange.cpp) ----
    // DATENEXPORT: the question unless lAsk is FALSE, the export into "Export/" under the
    // hourglass, the closing box when asked; the export's answer (FALSE when declined).
    bool datenExport(const core::Value& ask = {});
    // EXPORTDATEIERSTELLEN: the save dialog, the export, the package; TRUE when it was written.
    bool exportDateiErstellen();
    // DATENUPDATE: the open dialog, the package's entry names checked, the package unpacked,
    // then DATENIMPORT(FALSE, FALSE) and the closing box. A package with an entry that is no
    // table file of the exchange is refused before anything is unpacked (box 1864 naming the
    // first such entry); one that does not unpack: box 1302; one that would unpack to more than
    // kMaxPackageUnpacked, or whose encryption cannot be read here, says so in its box; each
    // empties "Import/" and answers FALSE. A failed import ends with "Der Import wurde
    // abgebrochen!", "Import/" emptied, FALSE.
    bool datenUpdate();
    // The export of DATENEXPORT; written, when given, receives the files it wrote.
    bool exportSystemData(bool withQuestion, std::vector<std::string>* written);

    // ---- imports from other data folders (AppShellImports.cpp) ----
    // The import lock: PASSWORTDIALOG, modal and centred; true when it ended with 1.
    bool importLock();
    // The import folder: the one passed in (a non-empty text), else the folder dialog with the
    // caption, starting at the per-user INI [Importieren] key (startFolder without a key).
    // A separator is appended. The data folder, however named (letter case, links), is refused
    // with box 1276; a folder without every needed file and one of oneOf (found whatever their
    // case) with box 1272. Then the key receives the folder with its separator. The folder as
    // the file system names it, "" when the choice was cancelled or refused.
    std::string chooseImportFolder(const core::Value& folder, const char* iniKey,
                                   const std::vector<std::string>& needed,
                                   const std::vector<std::string>& oneOf,
                                   const std::string& dialogCaption,
                                   const std::string& startFolder = {});
    // BAUSTELLENIMPORTIEREN: the lock (not in type "S", not with BaustellenImportZulassen),
    // the folder ("BaustellenImportierenPath"), the choice of one plan (in type "E" with the
    // switch only system plans, plans of no firm and of the own firm), the copy and the
    // closing box; NIL, FALSE when it stopped at the folder or the choice.
    core::Value baustellenImportieren(const core::Value& folder = {});
    // BAUSTELLENIMPORTIERENSICHERUNG: the plan tables of a backup archive, unpacked into a
    // fresh private work folder (removed afterwards), imported by BAUSTELLENIMPORTIEREN.
    core::Value baustellenImportierenSicherung();
    // The catalogue family (lock unless type "S", folder, multiple choice, copy, closing box):
    // ARBABIMPORT, ALLGEFIMPORT, GEFAHRIMPORT, PSAIMPORTIEREN; and ARBABIMPORTSICHERUNG.
    core::Value catalogueImport(const std::string& table, const core::Value& folder);
    core::Value arbAbImport(const core::Value& folder = {});
    core::Value allGefImport();
    core::Value gefahrImport();
    core::Value psaImportieren(const core::Value& folder = {});
    core::Value arbAbImportSicherung();
    // AUFTRAGNEHMERIMPORTIEREN: nothing in type "E"; lock unless "S", folder, one firm, its
    // copy with its persons, closing box.
    core::Value auftragnehmerImportieren();
    // DATENKERBATO1IMPORTIEREN: the question (No preselected), the folder dialog at the first
    // version's data folder ("Kerbato.INI" [Directory] Database of the configuration folder),
    // the copy under a wait box and the count in the closing box; FALSE when it stopped.
    core::Value datenKerbato1Importieren();
    // ---- plan deletion (AppShellPlans.cpp) ----
    // DELETEPOS: VONBISPOSDIALOG, the plans of the range deleted under a wait box, the count
    // and the advice to reorganise; FALSE when the dialog was not confirmed.
    core::Value deletePos();

    // EDITAUFTRAGNEHMER: FIRMAEDIT on FIRMA when the table holds exactly one record.
    void editAuftragnehmer();
    // PRINTERSETUP: PRINTERSETUPDIALOG2.
    void printerSetup();
    // SETUPPROGRAMPATH: the folder settings with programPathRequiredFiles().
    void setupProgramPath();
    // DBUWINDOW: STARTDBUBROWSER with the file when it names an existing one, else without
    // (it asks); the main window.
    core::Value dbuWindow(const core::Value& file = {});
    // TEXTESYNCHRONISIEREN: nothing.
    void texteSynchronisieren() {}
    // QUALIAENDERN: QUALIDIALOG.
    void qualiAendern();
    // WHATSNEW: "WhatsNew.TXT" of the program folder in PREVIEWDIALOG; nothing when it is
    // missing or empty.
    void whatsNew();
    // KERBATOUPDATES: the updates page through the desktop browser; nothing without one.
    void kerbatoUpdates();
    // REMOTESUPPORT: the remote-support program of the program folder when it is there, else
    // IEDIALOG on the remote-support page of the language (nothing without an address).
    void remoteSupport();
    // ABOUT: HELPABOUT.
    void about();
    // DROP: at most 10 files (more: box 1444), each by its extension: ".DBF" a table utility
    // window, ".RTS" the script (EXECUTESCRIPT), anything else a new document (DOKUMENTADD on
    // DOKUMENT with DOKPFAD the name as dropped).
    void drop(const std::vector<std::string>& files) override;
    void addDocument(const std::string& file);

    // ---- list windows and selections (AppShellLists.cpp) ----
    // A command of listCommands(): its table opened and its list window shown (a second call
    // opens a second one); TRUE. A table that did not open: box 1103, FALSE; a list-window class
    // that is not registered: the table closed again, FALSE.
    bool openListWindow(const core::Symbol& command);
    // A command of selectionCommands(): the print engine loaded, the table opened, the
    // selection dialog run modally, the table closed. A table that did not open: box 1103.
    void openSelection(const core::Symbol& command);
    // (Re)builds the table descriptors, in the order of the table list; the document tables
    // only with document management.
    void initServerInfo();
    // The descriptor whose NAMESYM is the symbol; null when there is none.
    data::ServerInfoPtr getServerInfo(const core::Symbol& table) const;
    // Checks every table (each one, also after a failure) and reorganises when any check
    // failed. Always true. Replaces the shell base's CHECKDBF.
    bool checkDbf() override;
    // Copies the label template "Etikette.VOR" of the program folder into a data folder that
    // has none.
    void provideLabelTemplate();
    // Reorganises the data folder with the descriptor list (data::reorgDataFolder) under the
    // hourglass, and ends with a message: 1105 when every table was rebuilt, else 1653 with
    // the names of the tables that failed. Replaces the shell base's REORG; true when the
    // reorganisation ran through.
    bool reorg() override;
    // The own firm is read again from the restored tables, and the caption names it.
    void dataRestored() override;
    // After the table check: the own firm read again, LINITIAL set on a first run (no own firm
    // and a readable table of the firms); a table of the firms that still cannot be read is
    // said in box 1654 and makes no first run.
    void decideFirstRun();

  protected:
    void postInit() override;
    void closed() override;

  private:
    // Unpacks the members of a chosen backup archive into a fresh private work folder, runs
    // the import on it and removes the folder; NIL, FALSE without the ZIP library.
    core::Value importFromBackup(const std::string& members,
                                 const std::function<void(const std::string&)>& import);

    appstate::EnhancedAppState& app_;
    std::string captionText_;
    bool closed_ = false;
    bool checked_ = false;
};

}  // namespace kb::shell
