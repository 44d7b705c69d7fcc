/*
 * Shows the progress of a long operation and carries the user's wish to cancel back to it. The
 * operation calls nextStep with each new text; setWaitBoxText then runs the pending events, during
 * which cancelButton or escape may set lCanceled, and nextStep returns the outcome. Cancelling
 * only sets the flag: the box stays open and the operation itself has to stop.
 */
#include "ui/dialogs/WaitBox.h"

#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS_NAMED(WaitBoxForm, "_WAITBOX", GeneralDialogWindow)
KB_DEFINE_CLASS(WaitBox, WaitBoxForm, KB_METHOD(WaitBox, cancelButton),
                KB_METHOD(WaitBox, nextStep), KB_METHOD(WaitBox, enableCancel),
                KB_METHOD_FN(WaitBox, "WAITBOXTEXT",
                             [](WaitBox& w, core::Args args) -> Value {
                                 if (args.empty()) return Value(w.waitBoxText());
                                 w.setWaitBoxText(args[0]);
                                 return args[0];
                             }),
                KB_METHOD_FN(WaitBox, "CANCELED",
                             [](WaitBox& w, core::Args args) {
                                 return args.empty() ? w.canceled() : w.setCanceled(args[0]);
                             }),
                KB_METHOD_FN(WaitBox, "CAPTION", [](WaitBox& w, core::Args args) -> Value {
                    if (!args.empty() && args[0].isString()) w.setCaption(args[0].asString());
                    return Value(w.caption());
                }))

WaitBoxForm::WaitBoxForm(gui::Window* owner)
    : GeneralDialogWindow(owner, dialogForm("_WAITBOX"), false) {}

void WaitBoxForm::postInit() {
    GeneralDialogWindow::postInit();
    setCaption(core::resString(5466, "Bitte warten..."));
}

// The third argument is used unless it is NIL or an empty string while the second is a string:
// ("Laden") and ("Laden", "") both give "Laden", whereas ("X", "Laden") takes the third.
WaitBox::WaitBox(gui::Window* owner, const Value& second, const Value& third) : WaitBoxForm(owner) {
    // The two-argument form: the second argument is the text.
    text_ = second.isString() && (third.isNil() || (third.isString() && third.asString().empty()))
                ? second
                : third;
}

WaitBox::WaitBox(core::Args args)
    : WaitBox(windowArg(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2)) {}

void WaitBox::completeCreation() {
    WaitBoxForm::completeCreation();
    show(gui::SHOW_CENTERED);
    if (gui::Control* b = cancelControl()) b->setCaption(core::resString(5465, "Abbrechen"));
    if (text_.isString())
        if (gui::Control* t = textControl()) t->setCaption(text_.asString());
    // Button caption and text are set by now, so the first painting already shows them before the
    // caller starts its work.
    core::services().processEvents();
    setPointer(gui::POINTER_HOURGLASS);
    // Cleared last, so the operation starts uncancelled whatever the events above brought.
    lCanceled = false;
}

std::string WaitBox::waitBoxText() const {
    gui::Control* t = textControl();
    return t ? t->caption() : std::string();
}

// The events run even if the text is no string, so a caller can pass NIL just to keep the box
// responsive.
void WaitBox::setWaitBoxText(const Value& text) {
    if (text.isString())
        if (gui::Control* t = textControl()) t->setCaption(text.asString());
    core::services().processEvents();
}

bool WaitBox::nextStep(const Value& text) {
    setWaitBoxText(text);
    // Read after the events have run, so a click handled in this very step already counts.
    return !lCanceled;
}

void WaitBox::enableCancel(const Value& on) {
    gui::Control* b = cancelControl();
    if (!b) return;
    if (on.isLogical() && !on.asLogical())
        b->disable();
    else
        b->enable();
}

// Setting TRUE changes the flag alone and leaves the button as it is. The return value is the flag
// after the call.
bool WaitBox::setCanceled(const Value& v) {
    if (!v.isLogical()) return lCanceled;
    lCanceled = v.asLogical();
    if (!lCanceled) enableCancel(Value(true));
    return lCanceled;
}

void WaitBox::escape() {
    // Going through cancelButton gives the key the same effect as a click, including that a second
    // press does nothing.
    if (gui::Control* b = cancelControl(); b && b->isEnabled()) cancelButton();
}

void WaitBox::cancelButton() {
    lCanceled = true;
    enableCancel(Value(false));
}

}  // namespace kb::ui
