#pragma once
// What the general dialogs share: their templates from the program's embedded resources, and
// the registration of every dialog class by name.

#include <initializer_list>

#include "platform/core/Value.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Window.h"

namespace kb::ui {

// The embedded template of that name (the resources are registered on first need); an empty
// template of that name when the build has none, so that a dialog still opens.
const gui::DialogTemplate& dialogForm(const char* name);

// The window an argument holds, or null.
gui::Window* windowArg(const core::Value& v);

// A control's hyper label from the string table: its name, its caption (string captionId, also
// shown on the control) and its tool tip (string tipId, the description); an id of 0 leaves that
// part empty and the control's own caption as it is. Missing controls are skipped.
struct FormLabel {
    int id;
    const char* name;
    int captionId;
    const char* caption;
    int tipId = 0;
    const char* tip = "";
};
void applyFormLabels(gui::Window& form, std::initializer_list<FormLabel> labels);

// SHOW by name, for callers that hold the dialog as an object: the show state given (a number),
// else the normal one; answers the dialog's result.
core::Value showByName(gui::Window& dialog, core::Args args);

// Registers WAITBOX, ASKDIALOG, DISPLAYDIALOG, INPUTDIALOG, SELECTDATE, SAVEDIRDIALOG,
// DYNDIALOG, DYNDRUCKDIALOG, PATHSETUPDIALOG, EASYSTARTDIALOG, TEXTEDITDIALOG, ABOUTBOX, INFOWIN
// and the four INFOWINTAB... pages for creation by name; start-up calls it once. From then on the
// wait box of the services (core::services().openWaitBox) is WAITBOX.
void registerDialogClasses();

}  // namespace kb::ui
