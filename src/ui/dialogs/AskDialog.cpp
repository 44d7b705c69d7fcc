/*
 * Asks a question with two answer buttons and a cancel button, and adds a variant that shows a
 * message and can end by itself. The constructors only store the values; completeCreation()
 * applies them to the controls. An answer is kept in nChoice, while the dialog result separates
 * answered (1) from cancelled (2). DisplayDialog counts down with a one-second timer and writes
 * the remaining seconds on the cancel control.
 */
#include "ui/dialogs/AskDialog.h"

#include <QPushButton>
#include <QTimer>

#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS_NAMED(AskDialogForm, "_ASKDIALOG", GeneralDialogWindow)
KB_DEFINE_CLASS(AskDialog, AskDialogForm,
                KB_METHOD_FN(AskDialog, "SHOW",
                             [](AskDialog& d, core::Args args) { return showByName(d, args); }),
                KB_METHOD_AS(AskDialog, "ASKTEXT", setAskText),
                KB_METHOD_AS(AskDialog, "BUTTON1TEXT", setButton1Text),
                KB_METHOD_AS(AskDialog, "BUTTON2TEXT", setButton2Text),
                KB_METHOD_AS(AskDialog, "DEFAULT", setDefault), KB_METHOD(AskDialog, hideButton2),
                KB_METHOD(AskDialog, button1), KB_METHOD(AskDialog, button2),
                KB_METHOD(AskDialog, cancelButton), KB_METHOD(AskDialog, okButton),
                KB_METHOD(AskDialog, choice))
KB_DEFINE_CLASS(DisplayDialog, AskDialog, KB_METHOD_AS(DisplayDialog, "WAITTIME", setWaitTime),
                KB_METHOD(DisplayDialog, timer))

namespace {
// The caller's wording as it stands, past the standard buttons' label rule.
void setButtonCaption(gui::Control* c, const std::string& text) {
    // The qualified call switches off virtual dispatch, so an override in a derived button class
    // does not get to change the text. A null control fails the cast and is then skipped by the
    // second test.
    if (auto* pb = dynamic_cast<gui::PushButton*>(c))
        pb->gui::PushButton::setCaption(text);
    else if (c)
        c->setCaption(text);
}

// Missing, not a string, or blanks only.
bool emptyText(const Value& v) {
    // Only the blank character counts as empty: "   " is empty, a tab or line break is text.
    return !v.isString() || v.asString().find_first_not_of(' ') == std::string::npos;
}
}  // namespace

AskDialogForm::AskDialogForm(gui::Window* owner)
    : GeneralDialogWindow(owner, dialogForm("_ASKDIALOG"), true) {}

void AskDialogForm::postInit() {
    GeneralDialogWindow::postInit();
    setCaption("");
    escKeyClose(Value(true));
}

AskDialog::AskDialog(gui::Window* owner, const Value& question, const Value& text1,
                     const Value& text2, const Value& title)
    : AskDialogForm(owner), question_(question), text1_(text1), text2_(text2), title_(title) {}

AskDialog::AskDialog(core::Args args)
    : AskDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2),
                core::argAt(args, 3), core::argAt(args, 4)) {}

void AskDialog::completeCreation() {
    AskDialogForm::completeCreation();
    setAskText(question_);
    setButton1Text(text1_);
    // Without a second text the button stays visible, but blank and disabled; it is hidden only if
    // the first text is empty too.
    if (emptyText(text2_)) {
        if (gui::Control* b = button2Control()) {
            setButtonCaption(b, "");
            b->disable();
        }
    } else {
        setButton2Text(text2_);
    }
    if (title_.isString()) setCaption(title_.asString());
    if (emptyText(text1_) && emptyText(text2_)) {
        gui::Control* c = cancelControl();
        gui::Control* b2 = button2Control();
        // With no answer texts the cancel control becomes the one visible button, moved to the
        // place of button 2. Only its caption and position change here, not what a press does.
        if (c && b2) {
            setButtonCaption(c, "OK");
            c->setOrigin(b2->origin());
        }
        if (gui::Control* b1 = button1Control()) b1->hide();
        if (b2) b2->hide();
    }
}

void AskDialog::setAskText(const Value& text) {
    if (gui::Control* c = askTextControl(); c && text.isString()) c->setCaption(text.asString());
}

void AskDialog::setButton1Text(const Value& text) {
    if (text.isString()) setButtonCaption(button1Control(), text.asString());
}

void AskDialog::setButton2Text(const Value& text) {
    if (text.isString()) setButtonCaption(button2Control(), text.asString());
}

void AskDialog::setDefault(const Value& n) {
    if (!n.isNumber()) return;
    // The fraction is dropped, so 2.7 selects button 2. The number is stored even if it names no
    // button: default mark and focus then stay as they were, and okButton() does nothing.
    nDefault = static_cast<int>(n.asNumber());
    gui::Control* target = nDefault == 1   ? button1Control()
                           : nDefault == 2 ? button2Control()
                           : nDefault == 3 ? cancelControl()
                                           : nullptr;
    if (!target) return;
    // The mark is cleared on the other two buttons in the same pass, so one of the three carries
    // it at most.
    for (gui::Control* b : {button1Control(), button2Control(), cancelControl()})
        if (auto* pb = dynamic_cast<gui::PushButton*>(b)) pb->button()->setDefault(b == target);
    target->setFocus();
}

void AskDialog::hideButton2() {
    gui::Control* b1 = button1Control();
    gui::Control* c = cancelControl();
    if (gui::Control* b2 = button2Control()) b2->hide();
    if (!b1 || !c) return;
    // Closes the gap by moving both remaining buttons inwards by half of button 1's width: with
    // width 80, button 1 goes from x 10 to 50 and cancel from 190 to 150, on button 1's height.
    // The shift is relative, so a second call moves them again.
    const int shift = b1->size().width / 2;
    const gui::Point p1 = b1->origin();
    b1->setOrigin({p1.x + shift, p1.y});
    c->setOrigin({c->origin().x - shift, p1.y});
}

void AskDialog::button1() {
    // Set before endDialog(), so that whoever reads the choice once the dialog has ended finds the
    // answer.
    nChoice = 1;
    endDialog(1);
}

void AskDialog::button2() {
    nChoice = 2;
    endDialog(1);
}

void AskDialog::cancelButton() {
    nChoice = 0;
    endDialog(2);
}

void AskDialog::okButton() {
    // The default 3 names "Abbrechen": F12 then cancels rather than report it as an answer.
    if (nDefault == 3)
        cancelButton();
    else if (nDefault == 1 || nDefault == 2) {
        nChoice = nDefault;
        endDialog(1);
    }
}

DisplayDialog::DisplayDialog(gui::Window* owner, const Value& message, const Value& title,
                             const Value& seconds)
    : AskDialog(owner, message, Value(""), Value(""), title), seconds_(seconds) {}

DisplayDialog::DisplayDialog(core::Args args)
    : DisplayDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2),
                    core::argAt(args, 3)) {}

// Defined here, where QTimer is a complete type, as deleting the timer requires.
DisplayDialog::~DisplayDialog() = default;

void DisplayDialog::completeCreation() {
    // Has to come first: it sets up the cancel control whose caption the countdown later
    // overwrites.
    AskDialog::completeCreation();
    if (seconds_.isNumber() && seconds_.asNumber() > 0) setWaitTime(seconds_);
}

void DisplayDialog::setWaitTime(const Value& seconds) {
    // 2.9 counts as 2. Zero, a negative number or a non-number gives 0, and the dialog then ends
    // at the first tick.
    nSeconds =
        seconds.isNumber() && seconds.asNumber() > 0 ? static_cast<int>(seconds.asNumber()) : 0;
    // The timer is created and connected once; a later call only sets a new count and restarts the
    // current second.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { timer(); });
    }
    timer_->start(1000);
}

void DisplayDialog::timer() {
    // A dialog the user has already ended keeps its own result.
    if (result() != 0) {
        if (timer_) timer_->stop();
        return;
    }
    // Starting from 3, the first tick shows 2, the second shows 1 and the third ends the dialog,
    // so it lasts three seconds. The choice is left untouched.
    if (nSeconds <= 1) {
        if (timer_) timer_->stop();
        endDialog(1);
        return;
    }
    --nSeconds;
    setButtonCaption(cancelControl(), "OK   (" + std::to_string(nSeconds) + ")");
}

}  // namespace kb::ui
