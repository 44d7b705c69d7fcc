#pragma once
// The grid as a control of a window. A template line of class BBROWSER places it like any other
// control (registerGridClasses(), GridRegistration.h, adds the class to the control factory):
//
//   CONTROL 105 BBROWSER 7 40 246 100 WS_TABSTOP "" GRID
//
// Its widget is a Grid. The grid follows the window's key chain and focus rules: a key reaches
// the grid's owner hooks (GridOwner::keyDown / keyUp) and its navigation first, then on release
// the control's key table, the window's and those of a tab page's owners, all with Windows
// virtual-key numbers; the focus the window gives the control goes to the grid's view.
//
// Binding: use() takes the server the window binds, as the BindableServer it is. The grid reads
// its rows by moving the server, so it needs a table server (dbserver::DbServer); it registers
// as a client of the server and follows the same notifications as the data window on it.

#include <memory>
#include <optional>
#include <vector>

#include "platform/dbserver/BindableServer.h"
#include "platform/grid/Grid.h"
#include "platform/gui/Control.h"

namespace kb::grid {

class GridControl : public gui::Control {
    KB_OBJECT(GridControl)
  public:
    GridControl(gui::Window* owner, int id);

    // The control's widget; null once the window's widgets went.
    Grid* grid() const;
    // Binds the grid to the server (see Grid::use for the columns). False when the server is
    // missing, closed, or no table server.
    virtual bool use(std::shared_ptr<dbserver::BindableServer> server,
                     std::optional<std::vector<core::Value>> columns = std::nullopt);

    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;

  protected:
    // The style's tab stop applies to the grid's view, which takes the focus.
    void applyStyle() override;
};

}  // namespace kb::grid
