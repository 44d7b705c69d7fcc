#pragma once
// What the catalogue editor tests share: every class registered once, a fresh data folder with
// every table, a main-window stand-in that records broadcasts and passes them on, the boxes
// recorded, and helpers that open a list or an editor by name, select its pages, type into
// controls, write screenshots, read stored values back and register documents with their links.

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "files/IniFileSpec.h"
#include "platform/gui/ShellWindow.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::catalogues::test {

using data::test::Fields;

class ShellStandIn : public gui::ShellWindow {
    KB_OBJECT(ShellStandIn)
  public:
    ShellStandIn() : gui::ShellWindow(nullptr) {}
    void broadcastMessage(const core::Value& sender, const core::Value& table);
    std::vector<std::string> broadcasts;
};

// The window is on screen (an ended window is hidden and left).
inline bool isOpen(const gui::Window& w) {
    return !w.destroyed() && w.widget() && !w.widget()->isHidden();
}

// The name of the control that has the focus in the window.
inline std::string focusName(const gui::Window& w) {
    gui::Control* c = w.currentControl();
    return c ? c->nameSym().name() : std::string();
}

inline void runPostedEvents() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class CatalogueTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    uint32_t addRow(const std::string& table, const Fields& fields) {
        return data::test::addRow(folder, table, fields);
    }
    core::Value stored(const std::string& table, uint32_t rec, const std::string& field) {
        return data::test::storedValue(folder, table, rec, field);
    }
    // Live (not deleted) records of a table.
    size_t liveRows(const std::string& table);
    // A stored number (-1 when the field holds none) and a stored text, trimmed.
    double number(const std::string& table, uint32_t rec, const char* field);
    std::string text(const std::string& table, uint32_t rec, const char* field);
    // Files registered as documents, one each, of that firm and category; their paths.
    std::vector<std::string> registerDocuments(const std::string& prefix, int count, double firm,
                                               const char* category = "");
    // The links of the first rows of DOKULINK, all of that kind and owner number.
    void expectLinks(uint32_t count, const char* kind, double owner);
    // The table's server as the main window opens it (shared, read-write), on record order.
    std::shared_ptr<data::BufferServer> openServer(const std::string& table);
    // A list window by name on the server (none: the list opens its own), shown.
    std::shared_ptr<EntityBrowser> openList(const std::string& cls,
                                            std::shared_ptr<data::BufferServer> server,
                                            core::Value caller = {}, core::Value select = {},
                                            core::Value start = {});
    // An editor by name on the server, with the list (or nothing) as caller, shown.
    std::shared_ptr<EntityEdit> openEditor(const std::string& cls,
                                           std::shared_ptr<data::BufferServer> server,
                                           core::Value caller = {});
    // The newest editor the shell holds (a list opens its editors with the shell as owner).
    EntityEdit* newestEditor() const;
    // The editor's page of that class, selected (and so made).
    gui::Window* page(EntityEdit& w, const char* name);
    // A screenshot under build/ (a list at the size of a main window's canvas).
    void shoot(gui::Window& w, const std::string& name);
    // The fields of the list's columns in their order.
    static std::vector<std::string> columnFields(EntityBrowser& list);
    static void type(gui::Window& w, const char* control, const std::string& text);
    // A new record refused for its typed key or its German description: the key and BESCHRD
    // typed, OK gives the one message with the focus on that control, the window stays open,
    // nothing is broadcast and, after Cancel, the table keeps its rows.
    struct KeyCase {
        const char* key;
        const char* beschr;
        const char* message;
        const char* focus;
    };
    void expectKeyRefusals(const std::string& table, const char* keyField,
                           const std::vector<KeyCase>& cases);
    // Runs a python3 script with the data folder as its argument; its output (a failing run
    // fails the test).
    std::string runPython(const std::string& script);
    // The live rows of a table as python3-dbf reads them, one line a row: the values of the
    // Python expressions over the row r (for example "r.posnr, r.arbabnr > 0"), trimmed and
    // joined by "|". Nothing when python3-dbf is not installed.
    std::optional<std::string> readBack(const std::string& table, const std::string& values);
    // The texts of the boxes since the last call.
    std::vector<std::string> takeBoxes();

    data::test::DataFolder folder;
    data::test::AppStateGuard stateGuard;
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<files::IniFileSpec> ini;
    std::shared_ptr<ShellStandIn> shell;
    std::vector<std::shared_ptr<gui::Window>> windows;
    size_t boxesSeen = 0;
};

}  // namespace kb::catalogues::test
