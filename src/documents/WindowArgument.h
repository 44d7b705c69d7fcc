#pragma once
// The window among the arguments of a class created by name: the window object, else null.

#include "platform/gui/Window.h"

namespace kb::documents {

inline gui::Window* windowArgument(const core::Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

}  // namespace kb::documents
