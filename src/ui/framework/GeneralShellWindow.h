#pragma once
// The frame window of the program (class GENERALSHELLWINDOW) on the GUI layer's ShellWindow:
// the list of its open child windows, the start panel shown while none is open, change notices
// passed from one child to the others, its size and place in section [Window] of the per-user
// INI file, the orderly end of the program (the exit question, the session end), the print
// engine's open previews, and the maintenance commands its menus call by name: the backup and
// restore of the data folder, the table check, the table import, printer settings, window
// arrangement and the default REORG that the main window replaces (ShellMaintenance.cpp).
//
// Children register themselves (ADDCHILDWINDOW when their owner is a GENERALSHELLWINDOW) and
// unregister when they close (DELETECHILDWINDOW); the shell holds them only by reference. Its
// close asks each child once (its CANCELBUTTON, else ENDWINDOW); a child that stays open
// aborts the close with nothing written, so a child that keeps itself open cannot hold the
// close in a loop.
//
// Geometry: [Window] "Width", "Height", "x-Position" (left edge from the screen's left) and
// "y-Position" (lower edge from the screen's lower edge) in pixels, read at creation through
// shellGeometry, written at close through closeGeometryWrites.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/ServerInfo.h"
#include "platform/gui/ShellWindow.h"
#include "ui/framework/WindowConventions.h"

namespace kb::files {
class IniFileSpec;
}

namespace kb::ui {

// Stored [Window] values (a missing key reads as 0).
struct StoredShellGeometry {
    int width = 0, height = 0, x = 0, y = 0;
};
struct ShellGeometry {
    gui::Dimension size;
    gui::Point origin;  // lower-left corner from the screen's lower-left corner, y up
    int top = 0;        // the upper edge from the screen's top: screen height - y - height
};
// The shell's size and place from the stored values, the screen's height and the desktop work
// area (y down): a width below 500 or wider than the work area becomes the work area's width,
// a height below 350 or above it the work area's height; an x beyond the work area's width
// centres horizontally, a negative y centres vertically within the work area (above the task
// bar).
ShellGeometry shellGeometry(const StoredShellGeometry& stored, int screenHeight,
                            const FrameRect& workArea);
// The [Window] keys that a close writes, in order: "x-Position" (at least 0) only while the
// origin's x is left of the screen's right edge, "y-Position" likewise below its top, "Height"
// only above 400, "Width" only above 600.
std::vector<std::pair<std::string, int>> closeGeometryWrites(gui::Point origin, gui::Dimension size,
                                                             gui::Dimension screen);

// "CHECK.LST" of the dictionary folder, the record of the dictionary files that a quick table
// check would compare: the date (YYYYMMDD), time (hh:mm:ss) and size of "TABLES.DBF" and of
// "INDEXT.DBF", one per line. The directory facts of one dictionary file; none when it does not
// exist.
struct DictFileFacts {
    std::string date, time;
    long long size = 0;
};
// True (check in full) unless the text was read (text given) and yields more than six pieces
// none of which differs from an existing file's facts; six pieces or fewer, or a missing file,
// count as no difference.
bool checkListAsksFullCheck(const std::optional<std::string>& text,
                            const std::optional<DictFileFacts>& tables,
                            const std::optional<DictFileFacts>& indext);
// The same read from the dictionary folder.
bool checkListAsksFullCheck(const std::string& dictFolder);

// The backup's include list: the error log (a full path, "" for none); the data folder's
// "*.INI", "*.VOR", "*.BRW", "*.ACL"; unless settings only, per table name its ".DBF" and its
// ".FPT" when dataFiles (the names in the data folder) hold it, or without table names every
// "*.DBF" and "*.FPT"; and the extra entry. Each entry in double quotes, one blank between; an
// extra that begins with a double quote as it is.
std::string backupIncludeList(const std::string& dataFolder,
                              const std::vector<std::string>& dataFiles,
                              const std::string& errorLog, const std::vector<std::string>& tables,
                              bool settingsOnly, const std::string& extra);
// The error log a backup takes: "RTERROR.LOG" (any case) of the data folder, else of the
// program folder; "" when neither has one.
std::string backupErrorLog(const std::string& dataFolder, const std::string& programFolder);
// The restore's extract list: "*.DBF *.FPT *.DBT" in all-files mode, else per table name its
// quoted ".DBF" and ".FPT" (the memo named whether or not the table has one).
std::string restoreExtractList(const std::vector<std::string>& tables, bool allFiles);
// Every doubled separator of a path reduced to one.
std::string collapseSeparators(std::string path);
// The table a source file name proposes: its name after the last separator, before the first
// dot.
std::string proposedTableName(const std::string& sourceFile);

class GeneralShellWindow : public gui::ShellWindow {
    KB_OBJECT(GeneralShellWindow)
  public:
    explicit GeneralShellWindow(gui::Window* owner = nullptr);
    ~GeneralShellWindow() override;

    // ---- child windows ----
    void addChildWindow(const core::Value& w);
    void deleteChildWindow(const core::Value& w);
    void removeChild(const core::Value& w);
    // Closes every child, from the last to the first; true when none is registered afterwards.
    bool closeAllChildren();
    const std::vector<core::ObjectPtr>& children() const { return aChildWindows_; }
    // True while the window is registered as a child.
    bool isChild(const core::ObjectPtr& w) const;
    // RECEIVEBROADCASTMESSAGE(u1, u2, u3) on every other child that has it.
    void broadcastMessage(const core::Value& sender, const core::Value& u1 = {},
                          const core::Value& u2 = {}, const core::Value& u3 = {});

    // ---- members ----
    const std::vector<data::ServerInfoPtr>& dbServers() const { return aDbServers_; }
    // OPENSERVERS: the descriptors' table files that cannot be opened exclusively now.
    std::vector<std::string> openServers() const;
    const std::string& appName() const { return cAppName_; }
    void setAppName(const core::Value& v);
    const std::string& backupFile() const { return cBackupFile_; }
    void setBackupFile(const core::Value& v);
    const std::string& backupPath() const { return cBackupPath_; }
    void setBackupPath(const core::Value& v);
    void setAskBeforeClose(const core::Value& v);
    bool askBeforeClose() const { return lAskBeforeClose_; }
    int alignChildX() const { return nAlignChildX_; }
    void setAlignChildX(int x) { nAlignChildX_ = x; }
    bool endSession() const { return lEndSession_; }
    bool closing() const { return lClosing_; }
    gui::Window* startPanel() const { return oStartPanel_.get(); }

    // ---- print previews ----
    int addVpePreview(long handle);
    bool isVpePreviewOpen(const core::Value& u) const;
    bool previewsNone() const { return !aPreviews_.has_value(); }
    // The print engine's notice: a preview that closed leaves the list (true: consumed).
    bool vpeNotification(int code, long docHandle);

    // ---- ending ----
    // FILEEXIT: the exit question when it is switched on (never at the session end), then every
    // child closed and the shell ended; the application is told to quit.
    void fileExit();
    // The session ends (log-out, shut-down): FILEEXIT without the question; true when the shell
    // ended.
    bool queryEndSession();
    bool queryClose() override;

    // ---- commands ----
    void windowCascade() { arrangeChildren(1); }
    void windowTile() { arrangeChildren(2); }
    void windowIcon() { arrangeChildren(0); }
    void dim640x480() { dimTo(640, 480); }
    void dim800x600() { dimTo(800, 600); }
    void dim1024x768() { dimTo(1024, 768); }
    bool loadCPPlusDll();
    // The default: error box "Reorg-Methode nicht definiert!", false.
    virtual bool reorg();
    // ShellMaintenance.cpp.
    bool saveDb(core::Args args);
    bool restoreDb(core::Args args);
    // After a restore that replaced the tables (and its reorganisation): what the window shows
    // of the data (its caption) follows the restored tables. The base's does nothing.
    virtual void dataRestored() {}
    virtual bool checkDbf();
    void importTabelle(core::Args args);
    void executeScript(core::Args args);
    core::Value deleteVpeSettings();
    int cleanOldRuntimeFiles();

    // The start panel's centring of EXPOSE, MOVE and SHOW.
    void show(int showState = gui::SHOW_NORMAL) override;
    void expose() override;
    void moved() override;
    void activated() override;

  protected:
    void createWidgets() override;
    void closed() override;
    void destroy() override;
    // For the subclass: the start panel and the table descriptors.
    void setStartPanel(std::shared_ptr<gui::Window> panel) { oStartPanel_ = std::move(panel); }
    std::vector<data::ServerInfoPtr>& mutableDbServers() { return aDbServers_; }

  private:
    void applyStoredGeometry();
    void centerStartPanel(bool inShellSize);
    bool panelWanted() const { return oStartPanel_ && aChildWindows_.empty(); }
    void dimTo(int width, int height);
    // CLOSE's visit of the children: each one once; false (closing cleared) when one stays.
    bool closeChildrenOnce();
    // One child asked to close: its CANCELBUTTON, else ENDWINDOW.
    void askChildToClose(const core::ObjectPtr& child);
    void endStartPanel();
    void writeGeometry();
    bool saveArchive(const std::string& path, const std::string& password, const std::string& extra,
                     bool settingsOnly, bool quiet, bool allTables);
    // The file dialog of a backup (save) or a restore (open) on BACKUPFILE in BACKUPPATH.
    std::string archiveDialog(bool save, const std::string& caption);
    // False on failure; refusal then holds the reason for the user when the archive is sound
    // but refused (its AES variant cannot be read here), else stays empty.
    bool extractArchive(const std::string& archive, const std::string& destination,
                        const std::string& password, bool allFiles, std::string& refusal);
    core::ObjectPtr self() { return shared_from_this(); }

    std::vector<core::ObjectPtr> aChildWindows_;
    std::shared_ptr<gui::Window> oStartPanel_;
    bool lClosing_ = false;
    std::vector<data::ServerInfoPtr> aDbServers_;
    bool lIconic_ = false;
    std::string cAppName_ = "Kerbato";
    std::string cBackupFile_ = "DBBackup.ZIP";
    std::string cBackupPath_;
    std::optional<std::vector<long>> aPreviews_;
    bool lEndSession_ = false;
    bool lAskBeforeClose_ = false;
    int nAlignChildX_ = 0;
    bool closedDone_ = false;
};

}  // namespace kb::ui
