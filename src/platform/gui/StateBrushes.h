#pragma once
// The four control state brushes that every control of the program shares: normal (white),
// focused (yellow), invalid (red) and disabled (the system's disabled face). They are made once,
// on first use or by the library's start-up, and live until the program ends; a control only
// assigns one of them as its background and never makes or frees one.

#include "platform/gui/DrawObjects.h"

namespace kb::gui {

enum class ControlState { Normal, Focused, Invalid, Disabled };

struct ControlStateBrushes {
    Brush normal;
    Brush focused;
    Brush invalid;
    Brush disabled;
};

// The shared brushes (made on the first call).
const ControlStateBrushes& controlStateBrushes();
const Brush& stateBrush(ControlState state);

// The two orders of the colour rule. Focus first: focused, else disabled, else normal when
// valid, else invalid. Disabled first: disabled, else focused, else normal when valid, else
// invalid.
ControlState focusFirstState(bool focus, bool valid, bool disabled);
ControlState disabledFirstState(bool focus, bool valid, bool disabled);

}  // namespace kb::gui
