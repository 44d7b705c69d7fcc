#pragma once
// INFOWIN, the modal system information of the about box: four figures read once at opening
// and four pages of lists, each made when its tab is first selected.
//
// The figures are the nearest this program has: "System-Ressourcen" the process's open file
// descriptors, "Freier Systemspeicher" the available memory of /proc/meminfo in KB ("999,999,999"
// and "K"), "Registrierte Objekte" the live objects of core::Object, "Anzahl Collections" 0
// (nothing collects garbage here).
//
// Pages: "Tabellen" the driver's open work areas, highest first; "Objekte" one row per class
// of live objects (type "Class", the class name, the number of objects in the Name column),
// never the text of a value, so a typed password cannot appear there; "DLL-Bibliotheken" the
// program file first with the build's version information, then "*.exe", "*.dll", "*.rdd" of
// the program folder (any case), files without version information with their date and time;
// "App-Variablen" the variables of the application state.
//
// SHOWGCDUMP: this program has no report of references to dynamic memory, so it writes
// nothing; the file name and line format are gcDumpFileName and gcDumpLines.

#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/gui/DataWindow.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::appstate {
class EnhancedAppState;
}

namespace kb::ui {

class EnhListView;

// One row of a page: the texts in the order of its columns.
using InfoRow = std::vector<std::string>;

std::vector<InfoRow> infoWinServerRows();
std::vector<InfoRow> infoWinObjectRows();
// The program file (a full path) first, then the folder's "*.exe", "*.dll" and "*.rdd".
std::vector<InfoRow> infoWinDllRows(const std::string& folder, const std::string& programFile);
std::vector<InfoRow> infoWinVariableRows(const appstate::EnhancedAppState& state);

// The figures as shown.
std::string infoWinFreeMemory();   // "1.234.567K"
std::string infoWinOpenHandles();  // the count of open file descriptors

// GCVARTYPE: 3 "FLOAT", 5 "ARRAY", 6 "OBJECT", 7 "STRING", else "*****".
std::string gcVarType(int type);
// "GCDump_" + MMDD + HHMM + ".txt" for the day and a time "HH:MM:SS".
std::string gcDumpFileName(core::Date day, const std::string& time);
// One entry of the reference report and the file's lines for a list of them.
struct GcDumpEntry {
    int creator = 1;
    uint64_t address = 0;
    uint64_t size = 0;
    uint64_t references = 0;
    int type = 0;
    std::string value;
};
std::vector<std::string> gcDumpLines(const std::vector<GcDumpEntry>& entries);
// SHOWGCDUMP: the report here is always empty, so no file is written.
void showGcDump(bool write);

// _INFOWIN: the form (template _INFOWIN, modal).
class InfoWinForm : public GeneralDialogWindow {
    KB_OBJECT(InfoWinForm)
  public:
    explicit InfoWinForm(gui::Window* owner);

  protected:
    void postInit() override;
};

class InfoWin : public InfoWinForm {
    KB_OBJECT(InfoWin)
  public:
    explicit InfoWin(gui::Window* owner);
    explicit InfoWin(core::Args args);
    void endDialogByName(const core::Value& result);

  protected:
    void completeCreation() override;
};

// INFOWINTAB, the base of the pages: the list view (id 123) filling the page.
class InfoWinTab : public gui::DataWindow {
    KB_OBJECT(InfoWinTab)
  public:
    explicit InfoWinTab(gui::Window* owner);
    EnhListView* listView() const;

  protected:
    struct Column {
        const char* name;
        const char* caption;
        int width;
        bool right = false;
    };
    void fill(const std::vector<Column>& columns, const std::vector<InfoRow>& rows);
    void resized(gui::ResizeEvent& e) override;
};

#define KB_INFOWIN_PAGE(Cls)              \
    class Cls : public InfoWinTab {       \
        KB_OBJECT(Cls)                    \
      public:                             \
        explicit Cls(core::Args args);    \
                                          \
      protected:                          \
        void completeCreation() override; \
    };
KB_INFOWIN_PAGE(InfoWinTabServers)
KB_INFOWIN_PAGE(InfoWinTabObjects)
KB_INFOWIN_PAGE(InfoWinTabDlls)
KB_INFOWIN_PAGE(InfoWinTabVariables)
#undef KB_INFOWIN_PAGE

// The about box's entry point: the window over the owner, shown.
void showInfoWin(gui::Window* owner);

}  // namespace kb::ui
