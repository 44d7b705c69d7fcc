#pragma once
// ENHANCEDRB, the radio button of the forms: the owner window's key bindings on the key
// release, Enter (without Ctrl) moves on, PrintScreen asks the owner to print; the arrows keep
// the platform's meaning. DISABLE only sets the disabled style bit, after moving a focus on.

#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

class EnhancedRB : public SpecialControl<EnhancedRB, gui::RadioButton> {
    KB_OBJECT(EnhancedRB)
  public:
    EnhancedRB(gui::Window* owner, int id);
    void disable() override;

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
};

}  // namespace kb::ui
