#pragma once
// The program's main window as far as the start-up needs it: created with the application
// state and the caption text of the "/N" switch, it builds its caption, shows itself, and its
// closing ends the message loop.
//
// This is the least main window. The real one of the main-window subsystem replaces it: the
// dictionary test with the folder-settings dialog, the table descriptors and the table check,
// the first-run path (imports, settings dialog, LINITIAL and the own firm's edit window), the
// menus, the start panel with its quick-start buttons, the plan-counter check, the last-run
// entries of the per-user INI and the global keys of its drawing objects.

#include <functional>
#include <string>
#include <vector>

#include "data/ServerInfo.h"
#include "ui/framework/GeneralShellWindow.h"

namespace kb::app {
class EnhancedAppState;
}

namespace kb::shell {

// The version the caption shows (a fixed text, as the program's version resource gives it).
inline constexpr const char* kCaptionVersion = "2.51j";
inline constexpr const char* kAppName = "Kerbato2";

class AppShellWindow : public ui::GeneralShellWindow {
    KB_OBJECT(AppShellWindow)
  public:
    AppShellWindow(app::EnhancedAppState& app, std::string captionText);

    app::EnhancedAppState& app() const { return app_; }

    // The start caption: "Kerbato2 v2.51j", " - " and the caption text when there is one, and
    // the data folder in square brackets.
    static std::string startCaption(const std::string& captionText, const std::string& dataPath);
    // The caption as the application state gives it now: the remembered start caption (kept
    // in CCAPTION on the first call), three blanks and the own firm's name in brackets, and the
    // program type in brackets for the types "S" and "M".
    void refreshCaption();

    // Shows the window and gives it the focus.
    void show(int showState = gui::SHOW_NORMAL) override;
    // True once the window has been closed (or taken down): the message loop is over.
    bool isClosed() const { return closed_; }

    // ---- the data folder (AppShellWindowData.cpp) ----
    // Once the window is shown: when the dictionary folder holds "Tables.DBF", the table
    // descriptors are built, every table is checked against the dictionary (missing tables
    // are created, changed ones adapted; a failed check reorganises), and the plan counter
    // is repaired (data::checkNummernTabelle); a data folder without the label template gets
    // the shipped one.
    void startChecks();
    // False, after one message naming the folder and the reason, when the data folder cannot
    // be created or written; the window is closed then.
    bool checkDataFolder();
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
    // After the table check: the own firm read again, LINITIAL set on a first run (no own firm
    // and a readable table of the firms); a table of the firms that still cannot be read is
    // said in box 1654 and makes no first run.
    void decideFirstRun();

  protected:
    void postInit() override;
    void closed() override;

  private:
    app::EnhancedAppState& app_;
    std::string captionText_;
    bool closed_ = false;
    bool checked_ = false;
};

}  // namespace kb::shell
