#include "ui/controls/EnhancedCB.h"

namespace kb::ui {

KB_DEFINE_CLASS(EnhancedCB, gui::CheckBox, KB_METHOD(EnhancedCB, disable),
                KB_METHOD_FN(EnhancedCB, "ENABLEDISABLE",
                             [](EnhancedCB& c, const core::Value& on) { c.enableDisable(on); }))

EnhancedCB::EnhancedCB(gui::Window* owner, int id) : SpecialControl(owner, id) {}

void EnhancedCB::disable() {
    leaveBeforeDisable();
    gui::CheckBox::disable();
}

bool EnhancedCB::keyDown(gui::KeyEvent& e) {
    if (e.vk == gui::VK_RETURN && !e.modifiers.control) nextControl(*this, true);
    // The arrows move the focus on their release; the toolkit's own move would come first.
    return e.vk == gui::VK_DOWN || e.vk == gui::VK_UP;
}

bool EnhancedCB::keyUp(gui::KeyEvent& e) {
    return arrowNavigation(*this, e.vk) || ownerKeyUp(*this, e.vk);
}

}  // namespace kb::ui
