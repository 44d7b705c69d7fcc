#include "platform/gui/WaitBox.h"

#include <QApplication>

#include "platform/gui/Controls.h"

namespace kb::gui {

KB_DEFINE_CLASS(WaitBoxWindow, DialogWindow, KB_METHOD(WaitBoxWindow, cancelButton))

namespace {
const DialogTemplate& waitTemplate() {
    static const DialogTemplate t = *DialogTemplate::parse(
        "DIALOG _KBWAITBOX 6 17 264 63\n"
        "CAPTION \"Bitte warten...\"\n"
        "STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU\n"
        "FONT 8 \"MS Sans Serif\"\n"
        "CONTROL 100 FIXEDTEXT 8 7 248 25 SS_CENTER \"\" WAITBOXTEXT\n"
        "CONTROL 101 PUSHBUTTON 99 38 64 14 WS_TABSTOP|BS_DEFPUSHBUTTON \"Abbrechen\" "
        "CANCELBUTTON\n");
    return t;
}
}  // namespace

WaitBoxWindow::WaitBoxWindow(Window* owner) : DialogWindow(owner, waitTemplate(), false) {
    setEscKeyClose(false);
}

void WaitBoxWindow::setText(const std::string& text) {
    if (Control* c = control(100)) c->setCaption(text);
    QApplication::processEvents();
}

std::string WaitBoxWindow::text() const {
    Control* c = control(100);
    return c ? c->caption() : std::string();
}

void WaitBoxWindow::enableCancel(bool on) {
    if (Control* c = control(101)) on ? c->enable() : c->disable();
}

void WaitBoxWindow::cancelButton() {
    canceled_ = true;
    enableCancel(false);
}

GuiWaitBox::GuiWaitBox(Window* owner, std::string_view caption, std::string_view text)
    : window_(makeWindow<WaitBoxWindow>(owner)) {
    if (!caption.empty()) window_->setCaption(std::string(caption));
    window_->show(SHOW_CENTERED);
    window_->setText(std::string(text));
}

GuiWaitBox::~GuiWaitBox() {
    close();
}

void GuiWaitBox::setText(std::string_view text) {
    if (window_) window_->setText(std::string(text));
}

void GuiWaitBox::setCaption(std::string_view caption) {
    if (window_) window_->setCaption(std::string(caption));
}

bool GuiWaitBox::canceled() const {
    return window_ && window_->canceled();
}

void GuiWaitBox::close() {
    if (!window_) return;
    window_->endDialog(2);
    window_.reset();
}

}  // namespace kb::gui
