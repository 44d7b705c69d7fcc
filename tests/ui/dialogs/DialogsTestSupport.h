#pragma once
// What the dialogs' tests share: the classes registered once (the layer's, the controls', the
// dialogs'), and a dialog run through the modal hook with a step that answers it.

#include <functional>
#include <memory>
#include <string>

#include <QApplication>

#include "GuiTestSupport.h"
#include "platform/gui/DialogWindow.h"
#include "ui/controls/EnhancedSLE.h"

namespace kb::ui::test {

// CHOICEDIALOG as the input dialog uses it: created with (owner, items, position, multi), it
// keeps them; the test sets the answer (SELECTED) and ends it.
class ChoiceDialogStandIn : public gui::DialogWindow {
    KB_OBJECT(ChoiceDialogStandIn)
  public:
    explicit ChoiceDialogStandIn(core::Args args);
    core::Array items;
    core::Value position;
    int selected = 0;
    // The one made last, kept after the input dialog lets it go.
    static inline std::shared_ptr<ChoiceDialogStandIn> last;
};

// Registers the classes; the stand-ins only where the libraries have no class of that name.
void registerDialogTestClasses();

// Shows the modal dialog; the step runs inside the modal hook with the shown dialog and
// answers nothing itself (the dialog ends through its own methods). Answers the result.
int runDialog(gui::DialogWindow& d, const std::function<void()>& step);

}  // namespace kb::ui::test
