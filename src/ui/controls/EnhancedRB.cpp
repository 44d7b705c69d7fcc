#include "ui/controls/EnhancedRB.h"

namespace kb::ui {

KB_DEFINE_CLASS(EnhancedRB, gui::RadioButton, KB_METHOD(EnhancedRB, disable),
                KB_METHOD_FN(EnhancedRB, "ENABLEDISABLE",
                             [](EnhancedRB& c, const core::Value& on) { c.enableDisable(on); }))

EnhancedRB::EnhancedRB(gui::Window* owner, int id) : SpecialControl(owner, id) {}

void EnhancedRB::disable() {
    leaveBeforeDisable();
    // Only the style bit: the radio button keeps its place in the platform's group.
    setStyle(gui::WS_DISABLED, true);
}

bool EnhancedRB::keyDown(gui::KeyEvent& e) {
    if (e.vk == gui::VK_RETURN && !e.modifiers.control) nextControl(*this, true);
    return false;
}

bool EnhancedRB::keyUp(gui::KeyEvent& e) {
    return ownerKeyUp(*this, e.vk);
}

}  // namespace kb::ui
