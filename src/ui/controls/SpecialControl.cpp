/*
 * Free functions that give controls their common key, focus, validity and style behaviour; they
 * keep no state of their own and work on the control or flag passed in. A key release runs through
 * keyUpWith(), which tries runBinding() and then falls back to printScreen(), which in turn
 * reaches the owner by ownerHook(). A control without an owner is allowed: steps that need the
 * window are skipped. ownerHook() and escCloseChain() hold a shared pointer to the window while
 * they call it.
 */
#include "ui/controls/SpecialControl.h"

#include <memory>
#include <string>

#include "platform/core/Services.h"
#include "platform/gui/KeyTable.h"

namespace kb::ui {

bool isControlKeyPressed() {
    return gui::currentModifiers().control;
}

bool isAltKeyPressed() {
    return gui::currentModifiers().alt;
}

core::Value selfValue(gui::Control& c) {
    core::ObjectPtr self = c.weak_from_this().lock();
    return self ? core::Value(self) : core::Value();
}

bool ownerHook(gui::Control& c, const core::Symbol& hook, std::initializer_list<core::Value> args) {
    gui::Window* owner = c.owner();
    if (!owner || owner->destroyed() || !owner->respondsTo(hook)) return false;
    // The hook may end the window; the owner stays alive until it returns.
    core::ObjectPtr keep = owner->weak_from_this().lock();
    owner->send(hook, args);
    return true;
}

// The owner's table is tried only when the control's own gave no hit, so a control's binding
// overrides the window's for the same key. Either way the binding gets the control, not the
// window.
bool runBinding(gui::Control& c, int vk, KeyLookup lookup) {
    if (vk == 0) return false;
    if (lookup == KeyLookup::OwnAndOwner && gui::runKeyBinding(c.key(vk), &c)) return true;
    return c.owner() && gui::runKeyBinding(c.owner()->key(vk), &c);
}

bool hasBinding(const gui::Control& c, int vk) {
    return c.key(vk) || (c.owner() && c.owner()->key(vk));
}

namespace {
// PrintScreen counts as taken even when the owner has no PRINT method, because the hook's answer
// is not passed on.
bool keyUpWith(gui::Control& c, int vk, KeyLookup lookup) {
    if (runBinding(c, vk, lookup)) return true;
    if (vk != gui::VK_SNAPSHOT) return false;
    printScreen(c);
    return true;
}
}  // namespace

bool ownerKeyUp(gui::Control& c, int vk) {
    return keyUpWith(c, vk, KeyLookup::OwnerOnly);
}

bool controlKeyUp(gui::Control& c, int vk) {
    return keyUpWith(c, vk, KeyLookup::OwnAndOwner);
}

bool arrowNavigation(gui::Control& c, int vk) {
    if (vk == gui::VK_DOWN)
        nextControl(c, true);
    else if (vk == gui::VK_UP)
        previousControl(c, true);
    else
        return false;
    return true;
}

void nextControl(gui::Control& c, bool posted) {
    if (c.owner()) c.owner()->focusNext(posted);
}

void previousControl(gui::Control& c, bool posted) {
    if (c.owner()) c.owner()->focusPrevious(posted);
}

void printScreen(gui::Control& c) {
    ownerHook(c, "PRINT");
}

core::Value evalWithControl(const core::Value& block, gui::Control& c) {
    if (!block.isBlock()) return {};
    core::Value arg = selfValue(c);
    return block.asBlock()->eval(core::Args(&arg, 1));
}

bool assignValid(gui::Control& c, bool& stored, const core::Value& v, bool focus) {
    if (!v.isLogical()) return stored;
    bool now = v.asLogical();
    // Only true to false beeps; false to true recolours silently, and an unchanged flag does
    // neither. The beep test needs the old value, so stored is overwritten last.
    if (now != stored) {
        c.setColor(focus, now, false);
        if (c.widget()) c.widget()->repaint();
        if (stored) beep(kBeepWarning);
    }
    stored = now;
    return stored;
}

void beep(int sound) {
    core::services().beep(sound);
}

void trace(std::string_view text) {
    core::services().debugOutput(text);
}

// The trace is written even when there is no owner to answer.
void escCloseChain(gui::Control& c, std::string_view traceText) {
    trace(std::string(traceText) + c.nameSym().name());
    gui::Window* owner = c.owner();
    if (!owner) return;
    if (owner->destroyed()) return;
    core::ObjectPtr keep = owner->weak_from_this().lock();
    // The window answers as it does for its own Esc: an editor with unsaved changes asks first.
    owner->escape();
}

bool addStyle(gui::Control& c, uint32_t bits) {
    c.setStyleWord(c.style() | bits);
    return true;
}

bool removeStyle(gui::Control& c, uint32_t bits) {
    if (c.hasStyle(bits)) c.setStyleWord(c.style() & ~bits);
    return true;
}

}  // namespace kb::ui
