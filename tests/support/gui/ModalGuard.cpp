/*
 * Turns modal windows that a test did not announce into test failures, on two paths. A window that
 * goes through the gui hook reaches failUnexpectedModal or the handler of a ScopedModalHook; one
 * shown directly is seen by an event filter on the application. Nested scopes must end in reverse
 * order, since each puts back the hook it found.
 */
#include "support/gui/ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace kb::test {

int failUnexpectedModal(gui::ModalRequest& r) {
    ADD_FAILURE() << "unexpected modal window: " << r.kind << " \"" << r.caption << "\"";
    return 0;
}

void installFailingModalHook() {
    gui::setModalHook(failUnexpectedModal);
}

ScopedModalHook::ScopedModalHook(gui::ModalHook handler) {
    // The stored hook points at this object to count the calls, so the object must stay in place
    // until its destructor has replaced the hook.
    previous_ = gui::setModalHook([this, handler](gui::ModalRequest& r) {
        ++calls;
        return handler(r);
    });
}

ScopedModalHook::~ScopedModalHook() {
    gui::setModalHook(previous_);
}

namespace {

class ModalWindowGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // A depth above 0 means a modal window is already being handled through the hook, so its
        // Show event is no failure.
        if (event->type() != QEvent::Show || gui::modalDepth() > 0) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !widget->isWindow() || !widget->isModal()) return false;
        ADD_FAILURE() << "modal window shown outside the modal hook: "
                      << widget->metaObject()->className() << " \""
                      << widget->windowTitle().toStdString() << "\"";
        // Closed once its modal loop runs, so that the loop ends at once.
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
        // The event still reaches the widget; the filter only watches.
        return false;
    }
};

}  // namespace

void installModalWindowGuard() {
    // The filter needs an existing QApplication, which as its parent also deletes it.
    qApp->installEventFilter(new ModalWindowGuard(qApp));
}

}  // namespace kb::test
