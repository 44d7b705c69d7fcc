/*
 * Shows a templated dialog modally or modelessly and keeps its result for the caller. show() calls
 * create() before it touches the toolkit dialog. A modal show() then blocks in runModal() with
 * running_ set, while endDialog() or the dialog's own finished signal puts the outcome in result_.
 * A modeless show() returns at once, and endDialog() just hides the dialog.
 */
#include "platform/gui/DialogWindow.h"

#include <QDialog>

#include "platform/gui/ChoicePlacement.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWidget.h"
#include "platform/gui/ModalHook.h"

namespace kb::gui {

KB_DEFINE_CLASS(DialogWindow, Window)

using detail::DialogWidget;

DialogWindow::DialogWindow(Window* owner, const core::Symbol& templateName, bool modal)
    : Window(owner), modal_(modal) {
    useTemplate(templateName);
    setEscKeyClose(true);
}

DialogWindow::DialogWindow(Window* owner, const DialogTemplate& t, bool modal)
    : Window(owner), modal_(modal) {
    setTemplate(t);
    setEscKeyClose(true);
}

QDialog* DialogWindow::dialog() const {
    return static_cast<QDialog*>(widget());
}

void DialogWindow::createWidgets() {
    QWidget* parent = owner() && owner()->widget() ? owner()->widget()->window() : nullptr;
    auto* d = new DialogWidget(parent);
    d->setModal(modal_);
    if (dialogTemplate() && (dialogTemplate()->style & WS_THICKFRAME) == 0)
        d->setSizeGripEnabled(false);
    // With d as context the connection ends with the dialog. Outside a modal run the signal is
    // ignored, so it cannot overwrite a stored result.
    QObject::connect(d, &QDialog::finished, d, [this](int r) {
        if (!running_) return;
        result_ = r;
    });
    setFrame(d, d);
    if (dialogTemplate()) {
        QRect r = dluToPixels(dialogTemplate()->x, dialogTemplate()->y, 0, 0);
        if (parent) d->move(parent->geometry().topLeft() + r.topLeft());
        if ((dialogTemplate()->style & WS_THICKFRAME) == 0) d->setFixedSize(d->size());
    }
}

void DialogWindow::buildControls() {
    Window::buildControls();
    groupRadioButtons(*this);
}

void DialogWindow::show(int showState) {
    create();
    if (!dialog()) return;
    if (showState == SHOW_CENTERED || (dialogTemplate() && (dialogTemplate()->style & DS_CENTER)))
        center();
    if (modal_) ChoiceAnchor::place(*dialog());
    if (!modal_) {
        Window::show(showState == SHOW_CENTERED ? SHOW_NORMAL : showState);
        return;
    }
    // Clears the result of an earlier run; below, 0 also means that nothing was set. If
    // endDialog(2) ran and the hook returns 1, the result stays 2.
    result_ = 0;
    running_ = true;
    focusOnShow(beginShow());
    int r = runModal(*dialog(), this, className().name());
    running_ = false;
    // A hook that ended the dialog through endDialog() has set the result already.
    if (r != 0 && result_ == 0) result_ = r;
    dialog()->hide();
}

void DialogWindow::endDialog(int result) {
    result_ = result;
    if (!dialog()) return;
    bool wasRunning = running_;
    if (wasRunning)
        dialog()->done(result);
    else
        dialog()->hide();
    // Slots run from done() may have changed result_; the value given here wins.
    result_ = result;
    closed();
}

}  // namespace kb::gui
