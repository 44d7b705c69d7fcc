#pragma once
// The text by which a window shows a field, for the questions its record buffer asks (the
// conflict question names the fields so): the window's fixed text "SC_" + field, else the fixed
// text that stands before the field's control; without the accelerator mark and a closing colon.

#include <string>

#include "platform/core/Symbol.h"

namespace kb::gui {
class Window;
}

namespace kb::ui {

// Empty when the window shows the field nowhere.
std::string fieldLabelIn(const gui::Window& window, const core::Symbol& field);

}  // namespace kb::ui
