#pragma once
// What the general dialogs share: their templates from the program's embedded resources, and
// the registration of every dialog class by name.

#include "platform/core/Value.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Window.h"

namespace kb::ui {

// The embedded template of that name (the resources are registered on first need); an empty
// template of that name when the build has none, so that a dialog still opens.
const gui::DialogTemplate& dialogForm(const char* name);

// The window an argument holds, or null.
gui::Window* windowArg(const core::Value& v);

// SHOW by name, for callers that hold the dialog as an object: the show state given (a number),
// else the normal one; answers the dialog's result.
core::Value showByName(gui::Window& dialog, core::Args args);

// Registers WAITBOX, ASKDIALOG, DISPLAYDIALOG, INPUTDIALOG, SELECTDATE, SAVEDIRDIALOG,
// DYNDIALOG and DYNDRUCKDIALOG for creation by name; start-up calls it once. From then on the
// wait box of the services (core::services().openWaitBox) is WAITBOX.
void registerDialogClasses();

}  // namespace kb::ui
