#include "platform/grid/GridControl.h"

#include <QTableView>

namespace kb::grid {

KB_DEFINE_CLASS_NAMED(GridControl, "BBROWSER", gui::Control)

GridControl::GridControl(gui::Window* owner, int id) : gui::Control(owner, id) {
    auto* g = new Grid();
    g->setControlled(true);
    // The window's focus rules see the grid as one control: it takes the focus (its view, the
    // focus proxy, gets it) and has a place in the tab order.
    g->setFocusPolicy(Qt::StrongFocus);
    setWidget(g);
}

Grid* GridControl::grid() const {
    return static_cast<Grid*>(widget());
}

bool GridControl::use(std::shared_ptr<dbserver::BindableServer> server,
                      std::optional<std::vector<core::Value>> columns) {
    Grid* g = grid();
    auto table = std::dynamic_pointer_cast<dbserver::DbServer>(server);
    return g && table && g->use(std::move(table), std::move(columns));
}

bool GridControl::keyDown(gui::KeyEvent& e) {
    Grid* g = grid();
    return g && g->keyDown(e);
}

bool GridControl::keyUp(gui::KeyEvent& e) {
    Grid* g = grid();
    return g && g->keyUp(e);
}

void GridControl::applyStyle() {
    gui::Control::applyStyle();
    if (Grid* g = grid()) g->view()->setFocusPolicy(g->focusPolicy());
}

}  // namespace kb::grid
