#pragma once
// The accelerator of a run-time menu: the layer's Accelerator holding a table built from a
// menu's key records. It is made with a resource number (a command number of the menu
// counter, which names no resource) and the table, owns the table and lets it go when it is
// destroyed. A window translates the keys once the accelerator is attached to it
// (Window::setAccelerator).

#include <memory>

#include "platform/gui/Menu.h"
#include "ui/framework/DynMenuAcceleratorKeys.h"

namespace kb::ui {

class DynMenuAccelerator : public gui::Accelerator {
    KB_OBJECT(DynMenuAccelerator)
  public:
    DynMenuAccelerator(int resourceId, AcceleratorTable table);

    int resourceId() const { return resourceId_; }
    // ATTACH: a table given becomes the accelerator's; answers the accelerator's table.
    const AcceleratorTable& attach(AcceleratorTable table);
    // The table handle: null when the accelerator has no table.
    const AcceleratorTable& table() const { return table_; }
    void destroy() override;

  private:
    int resourceId_ = 0;
    AcceleratorTable table_;
};

}  // namespace kb::ui
