#pragma once

#include <string>

#include "platform/gui/Control.h"

namespace kb::gui {

// Shows a bitmap file stretched into the control.
class BitmapControl : public Control {
    KB_OBJECT(BitmapControl)
  public:
    BitmapControl(Window* owner, int id);
    bool setBitmapFile(const std::string& path);
};

}  // namespace kb::gui
