#pragma once
// Mouse presses and double clicks as the user gives them, for the offscreen tests.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace kb::ui::test {

// Sends the press (or double click) and the release of the left button at the point.
inline void click(QWidget* w, QPoint at, bool doubleClick = false) {
    auto send = [&](QEvent::Type type) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    if (doubleClick) {
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        send(QEvent::MouseButtonDblClick);
    } else {
        send(QEvent::MouseButtonPress);
    }
    send(QEvent::MouseButtonRelease);
    QApplication::processEvents();
}

}  // namespace kb::ui::test
