/*
 * Translates between Qt key codes and Windows virtual-key codes, and turns a Qt key event into
 * this layer's KeyEvent. Letters, digits and function keys are computed as offsets within their
 * ranges, keypad operators go through a switch, and the other named keys come from one table read
 * in both directions. Both translations answer 0 for a key they do not know.
 */
#include <QGuiApplication>
#include <QKeyEvent>

#include "platform/gui/Events.h"

namespace kb::gui {

namespace {

struct KeyPair {
    int qt;
    int vk;
};

// The order matters: a search takes the first match, so VK_TAB goes back to Key_Tab rather than
// Key_Backtab, and VK_RETURN to Key_Return rather than Key_Enter.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},     {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},
};

}  // namespace

// The keypad test comes first because Qt gives keypad digits the same codes as the main row: Key_7
// is VK_NUMPAD0 + 7 with keypad set and '7' without. Keypad keys not handled there, such as Enter
// or the arrows, fall through to the table.
int vkFromQtKey(int key, bool keypad) {
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
        switch (key) {
            case Qt::Key_Asterisk:
                return VK_MULTIPLY;
            case Qt::Key_Plus:
                return VK_ADD;
            case Qt::Key_Minus:
                return VK_SUBTRACT;
            case Qt::Key_Period:
            case Qt::Key_Comma:
                return VK_DECIMAL;
            case Qt::Key_Slash:
                return VK_DIVIDE;
            default:
                break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    for (const auto& p : kKeys)
        if (p.qt == key) return p.vk;
    return 0;
}

// The keypad origin is lost on the way back: VK_NUMPAD0 + 3 and '3' both give Key_3.
int qtKeyFromVk(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_MULTIPLY:
            return Qt::Key_Asterisk;
        case VK_ADD:
            return Qt::Key_Plus;
        case VK_SUBTRACT:
            return Qt::Key_Minus;
        case VK_DECIMAL:
            return Qt::Key_Period;
        case VK_DIVIDE:
            return Qt::Key_Slash;
        default:
            break;
    }
    for (const auto& p : kKeys)
        if (p.vk == vk) return p.qt;
    return 0;
}

Modifiers modifiersFrom(int m) {
    Modifiers r;
    r.shift = (m & Qt::ShiftModifier) != 0;
    r.control = (m & Qt::ControlModifier) != 0;
    r.alt = (m & Qt::AltModifier) != 0;
    return r;
}

KeyEvent keyEventFrom(const QKeyEvent& e) {
    KeyEvent k;
    k.vk = vkFromQtKey(e.key(), (e.modifiers() & Qt::KeypadModifier) != 0);
    k.text = e.text().toStdString();
    k.modifiers = modifiersFrom(static_cast<int>(e.modifiers()));
    k.autoRepeat = e.isAutoRepeat();
    return k;
}

Modifiers currentModifiers() {
    // Asks for the keyboard's state at this moment, not the state as of the last event handled.
    return modifiersFrom(static_cast<int>(QGuiApplication::queryKeyboardModifiers()));
}

}  // namespace kb::gui
