/*
 * Registers the owner windows of the control tests with the methods callable by name, and holds
 * the hooks that record which control they were given.
 */
#include "ControlsTestSupport.h"

namespace kb::ui::test {

KB_DEFINE_CLASS(HookOwner, gui::DataWindow, KB_METHOD_AS(HookOwner, "PRINT", print),
                KB_METHOD(HookOwner, cancelButton),
                KB_METHOD_AS(HookOwner, "CHECKFOCUSDISABLED", checkFocus),
                KB_METHOD(HookOwner, sleInit), KB_METHOD(HookOwner, cursorPosition))
KB_DEFINE_CLASS(CancelOwner, gui::DataWindow, KB_METHOD(CancelOwner, cancel))
KB_DEFINE_CLASS(BareOwner, gui::DataWindow)

namespace {
std::string nameOf(const core::Value& c) {
    // A value without an object, or with one that is no control, becomes "?", so each call still
    // leaves an entry.
    auto ctl = c.isObject() ? std::dynamic_pointer_cast<gui::Control>(c.asObject()) : nullptr;
    return ctl ? ctl->nameSym().name() : std::string("?");
}
}  // namespace

void HookOwner::checkFocus(const core::Value& c) {
    checkFocusDisabled.push_back(nameOf(c));
}
void HookOwner::sleInit(const core::Value& c) {
    sleInits.push_back(c.isObject() ? dynamic_cast<gui::Control*>(c.asObject().get()) : nullptr);
}

}  // namespace kb::ui::test
