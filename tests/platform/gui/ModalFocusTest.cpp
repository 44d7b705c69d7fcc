// The window behind a modal one gets the keys back when it goes: the dialog that opened a
// nested one, and the window that a modal window opened at once after another returns to.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>

#include "platform/gui/ModalHook.h"
#include "support/gui/ModalGuard.h"

namespace kb::gui {
namespace {

// Lets events run for ms, or until until() holds.
bool waitFor(const std::function<bool()>& until, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents();
        if (until && until()) return true;
        QThread::msleep(5);
    }
    return !until || until();
}
bool waitActive(QWidget* w) {
    return waitFor([w] { return QApplication::activeWindow() == w; });
}

// Shows the dialog as its modal loop would, until the window system made it active, and
// takes it away again.
int showAndClose(ModalRequest& r) {
    r.dialog->setModal(true);
    r.dialog->show();
    EXPECT_TRUE(waitActive(r.dialog)) << r.caption;
    r.dialog->hide();
    return 1;
}

TEST(ModalFocus, TheOpenerOfANestedDialogAndAWindowLeftByTwoDialogsInARowGetTheKeysBack) {
    QWidget main;
    auto* edit = new QLineEdit(&main);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(waitActive(&main));
    edit->setFocus();
    QDialog outer(&main);
    outer.setWindowTitle("Aussen");
    auto* outerEdit = new QLineEdit(&outer);
    QDialog inner(&outer);
    inner.setWindowTitle("Innen");
    QDialog next(&main);
    next.setWindowTitle("Danach");
    QWidget* activeAfterInner = nullptr;
    QWidget* focusAfterInner = nullptr;
    test::ScopedModalHook hook([&](ModalRequest& r) {
        if (r.caption != "Aussen") return showAndClose(r);
        r.dialog->setModal(true);
        r.dialog->show();
        EXPECT_TRUE(waitActive(r.dialog));
        outerEdit->setFocus();
        runModal(inner, nullptr, "DIALOGWINDOW");
        waitFor({}, 50);
        activeAfterInner = QApplication::activeWindow();
        focusAfterInner = QApplication::focusWidget();
        r.dialog->hide();
        return 1;
    });
    runModal(outer, nullptr, "DIALOGWINDOW");
    EXPECT_EQ(activeAfterInner, &outer);
    EXPECT_EQ(focusAfterInner, outerEdit);
    // The next one opens before the window system has made the main window active again.
    runModal(next, nullptr, "DIALOGWINDOW");
    waitFor({}, 50);
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(hook.calls, 3);
}

}  // namespace
}  // namespace kb::gui
