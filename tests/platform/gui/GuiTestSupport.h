#pragma once
// Test helpers: a modal hook that fails unexpected modal windows, a scoped hook that answers
// the expected ones, key events by virtual-key number, and screenshots into the build folder.

#include <functional>
#include <string>

#include <QWidget>

#include "platform/gui/ModalHook.h"

namespace kb::gui::test {

// The default of the test program: every modal window fails the test and is answered with 0.
void installFailingModalHook();

// Replaces the hook for a scope; the handler answers each modal window.
class ScopedModalHook {
public:
    explicit ScopedModalHook(ModalHook handler);
    ~ScopedModalHook();
    int calls = 0;

private:
    ModalHook previous_;
};

// Sends a key press and release (virtual-key number) to a widget, as the keyboard would.
void pressKey(QWidget* w, int vk, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
void keyDown(QWidget* w, int vk, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
void keyUp(QWidget* w, int vk, Qt::KeyboardModifiers mods = Qt::NoModifier);
void typeText(QWidget* w, const QString& text);
// Sends a focus-out event (the control loses the focus).
void loseFocus(QWidget* w);
// Saves the widget's image as build-folder/tests/<name>.png; the path.
std::string saveScreenshot(QWidget* w, const std::string& name);
// The folder with the test program's dialog templates.
std::string dialogFolder();

}  // namespace kb::gui::test
