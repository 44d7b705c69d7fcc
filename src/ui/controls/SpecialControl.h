#pragma once
// The rules every control of the library shares: the key binding lookup (the control's own
// table, then its owner window's), moving the focus to the next or previous control (posted:
// after the pending events; sent: at once), PrintScreen as a request to the owner to print,
// owner hooks (methods of the owner window called by name, only when the owner has them), the
// beeps and trace texts, the Esc close chain, and the style word operations.
//
// The colour rule and the four shared brushes are the GUI layer's (Control::setColor,
// platform/gui/StateBrushes.h).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/gui/Control.h"

namespace kb::ui {

// The beeps the controls give (the system's sound numbers).
inline constexpr int kBeepAsterisk = 0x40;  // a refused character
inline constexpr int kBeepWarning = 0x30;   // a control turns invalid
inline constexpr int kBeepSimple = -1;      // the simple beep

// TRUE while a Ctrl key, or an Alt key, is down (the keyboard's state now; the controls read
// the modifiers of their key events instead).
bool isControlKeyPressed();
bool isAltKeyPressed();

// Calls the owner's method of that name when the owner has it; true when it was called.
bool ownerHook(gui::Control& c, const core::Symbol& hook,
               std::initializer_list<core::Value> args = {});
// The control as a value (NIL when no shared pointer owns it).
core::Value selfValue(gui::Control& c);

// Which tables a lookup searches.
enum class KeyLookup { OwnAndOwner, OwnerOnly };
// Looks the key up and runs the first binding with the control as argument; true on a hit.
bool runBinding(gui::Control& c, int vk, KeyLookup lookup = KeyLookup::OwnAndOwner);
// True when the key is bound in the control's or the owner's table.
bool hasBinding(const gui::Control& c, int vk);

// The key release of the buttons: the owner's bindings only, then PrintScreen; true when the
// key was taken.
bool ownerKeyUp(gui::Control& c, int vk);
// The key release of the controls with their own table: own then owner's bindings, then
// PrintScreen; true when the key was taken.
bool controlKeyUp(gui::Control& c, int vk);

// Down and Up as moves to the next and previous control (posted); true for those two keys.
bool arrowNavigation(gui::Control& c, int vk);

// Moves the focus on from the control's owner (Enter, Down, a disabled control).
void nextControl(gui::Control& c, bool posted);
void previousControl(gui::Control& c, bool posted);

// PrintScreen that no binding took: the owner's PRINT.
void printScreen(gui::Control& c);

// The VALID assign: a non-logical is ignored; a change recolours at once (the focus state as
// given, not disabled), and turning invalid gives the warning beep. Answers the stored flag.
bool assignValid(gui::Control& c, bool& stored, const core::Value& v, bool focus);

// Evaluates a block with the control as its argument; NIL when it is no block.
core::Value evalWithControl(const core::Value& block, gui::Control& c);

void beep(int sound);
void trace(std::string_view text);

// Esc: the trace text followed by the control's name, then the owner's answer to Esc (its
// CANCELBUTTON, else its CANCEL, else its endWindow(), unless the window answers otherwise).
void escCloseChain(gui::Control& c, std::string_view traceText);

// The style word operations of the controls: a bit test is (style & mask) != 0, removing
// clears the bits (style & ~mask), and the operations answer success.
bool addStyle(gui::Control& c, uint32_t bits);
bool removeStyle(gui::Control& c, uint32_t bits);

}  // namespace kb::ui

namespace kb::ui {

// Constructs a control of the library and completes it (the classes with an init() step run
// their owner hooks there, once the control is owned).
template <class T>
std::shared_ptr<T> makeControl(gui::Window* owner, int id) {
    auto c = std::make_shared<T>(owner, id);
    if constexpr (requires { c->init(); }) c->init();
    return c;
}

}  // namespace kb::ui

namespace kb::ui {

// What the library's classes add to a control kind of the GUI layer: the has-focus flag (TRUE
// after SETFOCUS or a focus gain, FALSE after a focus loss), ENABLEDISABLE (Derived supplies
// enable() and disable()) and the style word operations.
template <class Derived, class Base>
class SpecialControl : public Base {
  public:
    using Base::Base;
    uint32_t windowStyles() const { return this->style(); }
    bool addStyle(uint32_t bits) { return ui::addStyle(*this, bits); }
    bool removeStyle(uint32_t bits) { return ui::removeStyle(*this, bits); }
    void setFocus() override {
        Base::setFocus();
        hasFocus_ = true;
    }
    bool focusFlag() const { return hasFocus_; }
    // Enables for TRUE or a non-logical, disables for FALSE.
    void enableDisable(const core::Value& on) {
        auto& self = static_cast<Derived&>(*this);
        if (on.isLogical() && !on.asLogical())
            self.disable();
        else
            self.enable();
    }

  protected:
    void focusChange(gui::FocusEvent& e) override {
        Base::focusChange(e);
        hasFocus_ = e.gotFocus;
    }
    // Moves the focus on (sent) when the control has it: before it is disabled.
    void leaveBeforeDisable() {
        if (hasFocus_) nextControl(*this, false);
    }
    bool hasFocus_ = false;
};

}  // namespace kb::ui
