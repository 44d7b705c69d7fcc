/*
 * Holds one shared set of state brushes and picks from it, with two rules for which state wins
 * when several apply.
 */
#include "platform/gui/StateBrushes.h"

namespace kb::gui {

const ControlStateBrushes& controlStateBrushes() {
    // Aggregate initialisation goes by position, so the brushes must stay in the struct's field
    // order.
    static const ControlStateBrushes brushes{Brush(Color(255, 255, 255)), Brush(Color(255, 255, 0)),
                                             Brush(Color(255, 0, 0)), Brush::disabled()};
    return brushes;
}

const Brush& stateBrush(ControlState state) {
    const ControlStateBrushes& b = controlStateBrushes();
    switch (state) {
        case ControlState::Focused:
            return b.focused;
        case ControlState::Invalid:
            return b.invalid;
        case ControlState::Disabled:
            return b.disabled;
        case ControlState::Normal:
            break;
    }
    return b.normal;
}

ControlState focusFirstState(bool focus, bool valid, bool disabled) {
    if (focus) return ControlState::Focused;
    if (disabled) return ControlState::Disabled;
    return valid ? ControlState::Normal : ControlState::Invalid;
}

ControlState disabledFirstState(bool focus, bool valid, bool disabled) {
    if (disabled) return ControlState::Disabled;
    // Disabled is ruled out here, so false skips that test; a focused, disabled control gives
    // Disabled here but Focused from focusFirstState().
    return focusFirstState(focus, valid, false);
}

}  // namespace kb::gui
