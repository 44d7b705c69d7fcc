#pragma once
// The events that windows and controls receive. Key events carry Windows virtual-key numbers
// (key tables store them) and the modifier state at the time of the event. A handler consumes
// an event by returning true; then neither the toolkit nor the owner sees it.

#include <string>

#include "platform/gui/GuiTypes.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace kb::gui {

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

struct KeyEvent {
    int vk = 0;        // virtual-key code
    std::string text;  // the characters the key produces (UTF-8), empty for non-character keys
    Modifiers modifiers;
    bool autoRepeat = false;
};

// A character event (WM_CHAR): the code of the character, control characters included (Ctrl+V
// gives 22).
struct CharEvent {
    int code = 0;
    std::string text;
    Modifiers modifiers;
};

enum class MouseButton { None = 0, Left = 1, Right = 2, Middle = 3 };

struct MouseEvent {
    MouseButton button = MouseButton::None;
    Point position;  // in the receiver's client area, top-left origin as the toolkit gives it
    Modifiers modifiers;
    bool doubleClick = false;
};

struct WheelEvent {
    int delta = 0;  // multiples of 120 per notch, positive away from the user
    Point position;
    Modifiers modifiers;
};

struct FocusEvent {
    bool gotFocus = false;
};

struct ResizeEvent {
    Dimension oldSize;
    Dimension newSize;
};

// Windows virtual-key number of a toolkit key (0 when there is none).
int vkFromQtKey(int qtKey, bool keypad);
// The toolkit key of a virtual-key number (0 when there is none); tests build events with it.
int qtKeyFromVk(int vk);
KeyEvent keyEventFrom(const QKeyEvent& e);
Modifiers modifiersFrom(int qtModifiers);
// The modifier state of the keyboard now.
Modifiers currentModifiers();

}  // namespace kb::gui
