/*
 * Small helpers through which the print dialogs reach their controls. Those that look a control up
 * or are handed a pointer do nothing when it is null, so a template may lack a control without its
 * dialog failing.
 */
#include "printing/PrinterDialogSupport.h"

#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"

namespace kb::printing {

void setControlText(gui::Window& w, int controlId, int stringId, const char* german) {
    if (gui::Control* c = w.control(controlId)) c->setCaption(core::resString(stringId, german));
}

void setControlDescription(gui::Window& w, int controlId, int stringId, const char* german) {
    if (gui::Control* c = w.control(controlId)) {
        // The label is read, changed and set back whole, which keeps its other parts.
        gui::HyperLabel h = c->hyperLabel();
        h.description = core::resString(stringId, german);
        c->setHyperLabel(h);
    }
}

gui::Window* windowArg(const core::Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

void selectComboValue(gui::ComboBox& combo, const core::Value& v) {
    // Item 0 clears the selection first, so that a value no item has does not leave the earlier
    // choice standing.
    combo.setCurrentItemNo(0);
    combo.setValue(v);
}

core::Value showModal(gui::DialogWindow& d, const core::Value& state, int defaultState) {
    d.show(state.isNumber() ? static_cast<int>(state.asNumber()) : defaultState);
    return core::Value(d.result());
}

void showControl(gui::Control* c, bool on) {
    if (!c) return;
    if (on)
        c->show();
    else
        c->hide();
}

void enableControl(gui::Control* c, bool on) {
    if (!c) return;
    if (on)
        c->enable();
    else
        c->disable();
}

}  // namespace kb::printing
