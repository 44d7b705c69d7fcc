#pragma once
// ENHANCEDCOMBO, the combo box of the forms: colour states (focus tested first) with a validity
// flag, its own key bindings before the owner window's (with any modifier, on the key release),
// Enter released moves to the next control (Ctrl not tested; Enter is never a binding here),
// PrintScreen asks the owner to print. Disabling a focused combo box moves the focus on first.

#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

class EnhancedCombo : public SpecialControl<EnhancedCombo, gui::ComboBox> {
    KB_OBJECT(EnhancedCombo)
  public:
    EnhancedCombo(gui::Window* owner, int id);
    bool valid() const { return valid_; }
    bool setValid(const core::Value& v);
    void enable() override;
    void disable() override;

  protected:
    bool keyUp(gui::KeyEvent& e) override;
    void focusChange(gui::FocusEvent& e) override;

  private:
    bool valid_ = true;
};

}  // namespace kb::ui
