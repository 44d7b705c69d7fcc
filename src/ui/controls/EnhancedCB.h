#pragma once
// ENHANCEDCB, the check box of the forms: the owner window's key bindings on the key release,
// Down and Up released move to the next and previous control, Enter (without Ctrl) moves on,
// PrintScreen asks the owner to print. Disabling a focused check box moves the focus on first.

#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

class EnhancedCB : public SpecialControl<EnhancedCB, gui::CheckBox> {
    KB_OBJECT(EnhancedCB)
  public:
    EnhancedCB(gui::Window* owner, int id);
    void disable() override;

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
};

}  // namespace kb::ui
