/*
 * Gives the toolkit's combo box a validity flag that takes part in its colouring. Enabling,
 * disabling and focus changes each finish with setColor, which receives the focus state, valid_
 * and whether the control is disabled. Key releases go to the shared control handler unless the
 * key is Enter.
 */
#include "ui/controls/EnhancedCombo.h"

namespace kb::ui {

KB_DEFINE_CLASS(EnhancedCombo, gui::ComboBox,
                KB_METHOD_FN(EnhancedCombo, "VALID",
                             [](EnhancedCombo& c, const core::Value& v) {
                                 // A nil argument reads the flag without touching it; either way
                                 // the answer is the flag after the call.
                                 if (!v.isNil()) c.setValid(v);
                                 return c.valid();
                             }),
                KB_METHOD_FN(EnhancedCombo, "SETKEY",
                             [](EnhancedCombo& c, int vk, const core::Value& block) {
                                 c.setKey(vk, gui::KeyBinding{block, {}});
                             }),
                KB_METHOD(EnhancedCombo, enable), KB_METHOD(EnhancedCombo, disable),
                KB_METHOD(EnhancedCombo, windowStyles),
                KB_METHOD_FN(EnhancedCombo, "ENABLEDISABLE",
                             [](EnhancedCombo& c, const core::Value& on) { c.enableDisable(on); }))

EnhancedCombo::EnhancedCombo(gui::Window* owner, int id) : SpecialControl(owner, id) {}

bool EnhancedCombo::setValid(const core::Value& v) {
    return assignValid(*this, valid_, v, hasFocus_);
}

void EnhancedCombo::enable() {
    gui::ComboBox::enable();
    setColor(false, valid_, false);
}

void EnhancedCombo::disable() {
    leaveBeforeDisable();
    // The style bit is set directly instead of through the toolkit's disable(), after the focus
    // has been given up.
    setStyle(gui::WS_DISABLED, true);
    setColor(false, valid_, true);
}

bool EnhancedCombo::keyUp(gui::KeyEvent& e) {
    if (e.vk == gui::VK_RETURN) {
        nextControl(*this, true);
        return true;
    }
    return controlKeyUp(*this, e.vk);
}

void EnhancedCombo::focusChange(gui::FocusEvent& e) {
    SpecialControl::focusChange(e);
    setColor(hasFocus_, valid_, false);
}

}  // namespace kb::ui
