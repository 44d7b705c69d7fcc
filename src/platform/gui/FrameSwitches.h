#pragma once
// The border kind and the maximise box of a window's frame, as the platform switches them:
// border 1 is the sizing border (the user can drag the frame), 2 the fixed border (the user
// cannot; the program still sets the size). The maximise box is the title bar's button.

#include "platform/gui/Window.h"

namespace kb::gui {

inline constexpr int BORDER_SIZING = 1;
inline constexpr int BORDER_FIXED = 2;

// ENABLEBORDER: 1 or 2; other kinds change nothing.
void enableBorder(Window& w, int kind);
// The border kind in force (1 unless switched to 2).
int borderKind(const Window& w);
// ENABLEMAXBOX: the title bar's maximise button on or off.
void enableMaxBox(Window& w, bool on);
bool maxBoxEnabled(const Window& w);

}  // namespace kb::gui
