/*
 * Feeds made-up key and focus events to widgets and saves their pictures for the GUI tests. The
 * events go through QApplication::sendEvent, so the widget has handled them before a helper
 * returns, and a test can check the effect on its next line even when the widget does not have the
 * focus.
 */
#include "GuiTestSupport.h"

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPixmap>

#include "platform/gui/Events.h"

namespace kb::gui::test {

void keyDown(QWidget* w, int vk, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, qtKeyFromVk(vk), mods, text);
    QApplication::sendEvent(w, &e);
}

void keyUp(QWidget* w, int vk, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyRelease, qtKeyFromVk(vk), mods);
    QApplication::sendEvent(w, &e);
}

void pressKey(QWidget* w, int vk, Qt::KeyboardModifiers mods, const QString& text) {
    keyDown(w, vk, mods, text);
    keyUp(w, vk, mods);
}

void typeText(QWidget* w, const QString& text) {
    // The upper-case code serves as the Qt key: "a" is sent as key 0x41 (Qt::Key_A) with the text
    // "a". No Shift is reported for capitals.
    for (QChar c : text) {
        int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void loseFocus(QWidget* w) {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

std::string saveScreenshot(QWidget* w, const std::string& name) {
    const std::string path = std::string(KB_TEST_BIN_DIR) + "/" + name + ".png";
    // An earlier run's picture must never pass for this one.
    std::error_code ignored;
    // A file that does not exist is no error here.
    std::filesystem::remove(path, ignored);
    const QPixmap shot = w->grab();
    if (shot.isNull() || !shot.save(QString::fromStdString(path))) {
        ADD_FAILURE() << "the screenshot " << path << " could not be saved";
        return {};
    }
    return path;
}

std::string dialogFolder() {
    return std::string(KB_SOURCE_DIR) + "/tests/platform/gui/dialogs";
}

}  // namespace kb::gui::test
