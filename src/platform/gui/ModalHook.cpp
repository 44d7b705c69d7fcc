#include "platform/gui/ModalHook.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

namespace kb::gui {

namespace {
ModalHook& hook() {
    static ModalHook h;
    return h;
}
int& depth() {
    static int d = 0;
    return d;
}
}  // namespace

ModalHook setModalHook(ModalHook h) {
    ModalHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

int runModal(QDialog& dialog, core::Object* window, std::string_view kind) {
    ModalRequest request{
        &dialog, window, std::string(kind), dialog.windowTitle().toStdString(), {}};
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) request.text = box->text().toStdString();
    struct Depth {
        Depth() { ++depth(); }
        ~Depth() { --depth(); }
    } guard;
    // When the modal window goes, the window that was in front before it comes back with the
    // control that had the focus: neither another MDI child nor nothing at all gets the keys.
    const FocusReturn back;
    if (hook()) {
        ModalHook h = hook();  // a hook may replace itself while it runs
        return h(request);
    }
    return dialog.exec();
}

FocusReturn::FocusReturn()
    : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {
    for (QWidget* w = focus_; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            sub_ = sub;
            break;
        }
}

FocusReturn::~FocusReturn() {
    if (!window_ || !window_->isVisible() || QApplication::activeModalWidget()) return;
    if (sub_ && sub_->isVisible())
        if (QMdiArea* area = sub_->mdiArea(); area && area->activeSubWindow() != sub_)
            area->setActiveSubWindow(sub_);
    window_->activateWindow();
    if (focus_ && focus_->isVisible() && focus_->isEnabled() && focus_->window() == window_)
        focus_->setFocus(Qt::OtherFocusReason);
}

int modalDepth() {
    return depth();
}

}  // namespace kb::gui
