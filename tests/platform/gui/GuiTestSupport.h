#pragma once
// Test helpers: key events by virtual-key number and screenshots into the build folder; the
// modal hooks come from support/gui/ModalGuard.h.

#include <functional>
#include <string>

#include <QWidget>

#include "platform/gui/ModalHook.h"
#include "support/gui/ModalGuard.h"

namespace kb::gui::test {

using kb::test::ScopedModalHook;

// Sends a key press and release (virtual-key number) to a widget, as the keyboard would.
void pressKey(QWidget* w, int vk, Qt::KeyboardModifiers mods = Qt::NoModifier,
              const QString& text = {});
void keyDown(QWidget* w, int vk, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString& text = {});
void keyUp(QWidget* w, int vk, Qt::KeyboardModifiers mods = Qt::NoModifier);
void typeText(QWidget* w, const QString& text);
// Sends a focus-out event (the control loses the focus).
void loseFocus(QWidget* w);
// Saves the widget's image as build-folder/tests/<name>.png; the path. A save that fails is a
// failure of the running test and answers "" (no picture of an earlier run is left at the path).
std::string saveScreenshot(QWidget* w, const std::string& name);
// The folder with the test program's dialog templates.
std::string dialogFolder();

}  // namespace kb::gui::test
