#pragma once
// The program's data grid on a window: the layer's grid control with the program's look and
// key handling.
//
// - Its own key table is asked when a key is released, before the owner window's table; the
//   first binding of a key wins (bindings are only appended), modifiers are not examined, and
//   the action gets the grid control. A key a binding consumed reaches neither the grid's
//   navigation nor the window.
// - Key presses and releases go on to the owner window's BROWSERKEYDOWN / BROWSERKEYUP
//   (called by name, with the virtual-key number, the key's text and whether Alt was held)
//   when it has them.
// - The grid font from the global BROWSERFONT (a Font object), paper rows unless the owner
//   window's PAPERBACKGROUND answers false.
// - Column widths per caption in an INI section (every column but the last). A column at least
//   four fifths of the grid wide is not written; restoring keeps the column fitting the grid.
//   Unlike Grid::saveSettings no column order is stored.
//
// The layer's grid already places its scroll bar by key position (ORDERINFO 3 and 26), which is
// what a list on a large table needs; no row mode has to be switched for it.

#include <memory>
#include <optional>
#include <string>

#include "files/IniFileSpec.h"
#include "platform/grid/GridControl.h"

namespace kb::browse {

class QbBrowser : public grid::GridControl {
    KB_OBJECT(QbBrowser)
  public:
    // paperBackground: nullopt asks the owner window's PAPERBACKGROUND (true without one).
    QbBrowser(gui::Window* owner, int id, std::optional<bool> paperBackground = std::nullopt);

    // Appends a binding; an earlier binding of the same key stays in force (setKey replaces it).
    QbBrowser& appendKey(int vk, std::function<void(QbBrowser&)> action);

    // Binds only an open table server; false otherwise. A record buffer takes the column
    // captions as the fallback labels of its questions (FIELDLABEL).
    bool use(std::shared_ptr<dbserver::BindableServer> server,
             std::optional<std::vector<core::Value>> columns = std::nullopt) override;

    // Reads the rows again; a deleted current record makes the server step back one record
    // first, so the list does not stand on a record that is gone.
    void refresh();
    // For a record-deleted notification (6): a deleted current record is left (SKIP 0) and the
    // rows are read again; any other notification goes to the grid.
    bool xNotify(int notification, const core::Value& description = {});

    grid::GridColumnPtr addSimpleColumn(const core::Value& field, const std::string& caption,
                                        grid::ColumnKind kind = grid::ColumnKind::Field,
                                        int width = 0, int alignment = grid::kAlignDefault);
    // Every column gets the width of its contents.
    void autoSize();
    // FIELDLABEL: the caption of the column that shows the field, its lines joined by a blank;
    // empty when no column shows it.
    std::string fieldLabel(const core::Symbol& field) const;

    void saveSettings(files::IniFileSpec& ini, const std::string& section) const;
    void restoreSettings(files::IniFileSpec& ini, const std::string& section);

    // The layer's scroll bar moves the current record by lines and pages already (it skips
    // the server), so the switch is only kept for the callers that ask for it.
    bool mouseLikeKeyScroll() const { return mouseLikeKeyScroll_; }
    bool setMouseLikeKeyScroll(const core::Value& on);

    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;

  private:
    gui::KeyTable ownKeys_;
    bool mouseLikeKeyScroll_ = false;
};

// Registers QBBROWSER with the control factory (forms place the grid by that class name).
void registerBrowseControls();

}  // namespace kb::browse
