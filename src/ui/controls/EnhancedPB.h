#pragma once
// ENHANCEDPB, the push button of the forms, and the standard OK and cancel buttons OKBUTTON and
// CANCELBUTTON. The owner window's key bindings work while a button has the focus (on the key
// release), Down and Up move to the next and previous control, PrintScreen asks the owner to
// print, and a push button is its surface's default button exactly while it has the focus.
// The OK and cancel buttons replace a label captioned "OK" / "Abbrechen" (any case, with or
// without "&") or left empty by the system's standard label.

#include <optional>
#include <string>
#include <utility>

#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

class EnhancedPB : public gui::PushButton {
    KB_OBJECT(EnhancedPB)
  public:
    EnhancedPB(gui::Window* owner, int id);

    void setFocus() override;
    // The default-button handshake: TRUE or nothing makes the button the default button of its
    // owner's surface, FALSE hands the role back (no default button) and drops the default
    // frame. Nothing happens once the owner is gone.
    void setDefault(std::optional<bool> on = {});
    // The button loses its default-button style.
    void setStyleDefault();
    bool addStyle(uint32_t bits) { return ui::addStyle(*this, bits); }
    bool removeStyle(uint32_t bits) { return ui::removeStyle(*this, bits); }
    uint32_t windowStyles() const { return style(); }
    void enableDisable(const core::Value& on);

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    void focusChange(gui::FocusEvent& e) override;
};

// The standard label of a button kind for the label a form gives, or nothing when the form's
// label stays: a caption that, without "&" and in upper case, is the kind's word ("OK",
// "ABBRECHEN"), or a caption of blanks only.
std::optional<gui::HyperLabel> standardButtonLabel(const core::Symbol& kind,
                                                   const gui::HyperLabel& given);

// The OK and cancel buttons: the label rule of their kind, then the label's caption on the
// button; a caption given to the button is the form's label caption.
class StandardButton : public EnhancedPB {
    KB_OBJECT(StandardButton)
  public:
    StandardButton(gui::Window* owner, int id, core::Symbol kind)
        : EnhancedPB(owner, id), kind_(std::move(kind)) {}
    void setHyperLabel(const gui::HyperLabel& h) override;
    void setCaption(const std::string& text) override;

  private:
    core::Symbol kind_;
};

class OkButton : public StandardButton {
    KB_OBJECT(OkButton)
  public:
    OkButton(gui::Window* owner, int id) : StandardButton(owner, id, "OKBUTTON") {}
};

class CancelButton : public StandardButton {
    KB_OBJECT(CancelButton)
  public:
    CancelButton(gui::Window* owner, int id) : StandardButton(owner, id, "CANCELBUTTON") {}
};

}  // namespace kb::ui
