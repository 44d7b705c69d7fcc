#include "platform/gui/ModalHook.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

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
    const FocusReturn back(dialog.parentWidget());
    if (hook()) {
        ModalHook h = hook();  // a hook may replace itself while it runs
        return h(request);
    }
    return dialog.exec();
}

FocusReturn::FocusReturn(QWidget* behind)
    : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {
    // A window that a modal window just gave back is active only once the window system has
    // answered; a modal window opened before that comes back to its own parent's window.
    if (!window_ && behind) window_ = behind->window();
    if (!window_) return;
    // The MDI child in front, and the control in it that has (or last had) the focus.
    if (auto* area = window_->findChild<QMdiArea*>()) sub_ = area->activeSubWindow();
    if (sub_ && (!focus_ || !sub_->isAncestorOf(focus_)) && sub_->widget())
        focus_ = sub_->widget()->focusWidget();
    if (focus_ && sub_ && sub_->isAncestorOf(focus_))
        for (QWidget* w = focus_->parentWidget(); w && w != sub_; w = w->parentWidget())
            if (w->focusPolicy() != Qt::NoFocus) {
                holder_ = w;
                break;
            }
}

namespace {
bool takesFocus(const QWidget* w, const QWidget* window) {
    return w && w->isVisible() && w->isEnabled() && w->window() == window;
}

void giveBack(QWidget* window, QMdiSubWindow* sub, QWidget* focus, QWidget* holder) {
    // Another modal window still in front keeps the keys; the modal one that opened this one
    // gets them back.
    if (!window || !window->isVisible()) return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return;
    if (sub && sub->isVisible())
        if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub)
            area->setActiveSubWindow(sub);
    if (QApplication::activeWindow() != window) window->activateWindow();
    // A focus that went with its widget stays in the same child, unless it is there already.
    if (!takesFocus(focus, window)) {
        const QWidget* now = QApplication::focusWidget();
        const bool inChild = sub && now && sub->isAncestorOf(now);
        focus = sub && takesFocus(holder, window) && sub->isAncestorOf(holder) && !inChild
                    ? holder
                    : nullptr;
    }
    if (focus && QApplication::focusWidget() != focus) focus->setFocus(Qt::OtherFocusReason);
}
}  // namespace

FocusReturn::~FocusReturn() {
    giveBack(window_, sub_, focus_, holder_);
    // The window system's own activation of a window after the modal one arrives later; the
    // window that was in front keeps its place then too.
    if (!window_) return;
    QTimer::singleShot(0, window_.data(),
                       [window = window_, sub = sub_, focus = focus_, holder = holder_] {
                           giveBack(window, sub, focus, holder);
                       });
}

int modalDepth() {
    return depth();
}

}  // namespace kb::gui
