#pragma once
// What the choice dialogs share: the filter text asked through the input dialog, the geometry
// a dialog had when it ended, and the copy of a caller's array.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/gui/Events.h"
#include "platform/gui/Window.h"
#include "ui/framework/GeneralDialogWindow.h"
#include "ui/framework/ResizeModel.h"

namespace kb::gui {
class DialogWindow;
}

namespace kb::browse {

// "Filter-Ausdruck" through INPUTDIALOG (created by name; owner the dialog, the initial text,
// the picture "@! " and 40 "X"), shown centred. The entered text after OK; nothing after any
// other end, or when no input dialog is registered.
std::optional<std::string> askFilterText(gui::Window& owner, const std::string& initial);

// X, Y, WIDTH and HEIGHT of a choice dialog: its origin and outer size when it ended.
struct EndGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    void record(const gui::Window& w);
};

// SHOW, RESULT and CAPTION as the callers send them by name: SHOW with a show state (the
// normal one when none) answers the dialog result; CAPTION with a text sets the caption and
// answers it.
core::Value showByName(gui::DialogWindow& dialog, const core::Value& state);
core::Value captionByName(gui::Window& w, core::Args args);
// SIZE by name: an array {width, height} or a dimension object sets the outer size and lays
// the dialog out (setDialogSize); answers the size.
template <class Dialog>
core::Value sizeByName(Dialog& d, core::Args args);

// The array with every nested array copied too.
core::Array deepCopy(const core::Array& a);

}  // namespace kb::browse

namespace kb::gui {
class Control;
}

namespace kb::browse {

// The layout of both choice dialogs on a canvas of the size given: the lists fill it but the
// button column on the right, 5 pixels from the left, top and bottom edges and from the
// column; the buttons keep the size of the first and lie 5 pixels from the right edge, the
// first 5 pixels below the top edge and each next one 5 pixels below the one before.
void layoutListsAndButtonColumn(const std::vector<gui::Control*>& lists,
                                const std::vector<gui::Control*>& buttons, gui::Dimension canvas);
// The resize events that lay a choice dialog out: not the first one, which comes with the first
// show for the template's size, and only once the first button has a size.
bool layoutFollowsResize(const gui::ResizeEvent& e, const gui::Control* firstButton);

std::optional<gui::Dimension> dimensionArg(core::Args args);
core::Value dimensionAnswer(gui::Dimension d);

template <class Dialog>
core::Value sizeByName(Dialog& d, core::Args args) {
    if (auto dim = dimensionArg(args)) d.setDialogSize(*dim);
    return dimensionAnswer(d.size());
}

}  // namespace kb::browse

namespace kb::browse {

// What every choice dialog adds to its form: the end geometry recorded at every end
// (ENDDIALOG, and Abbrechen or Esc through CANCELBUTTON), SIZE followed by a layout pass, and
// the layout under the window base's guard on every resize after the first show. The dialog
// gives its layout (layOut) and the control that must have a size before a resize lays out.
template <class Form>
class ChoiceWindow : public Form {
  public:
    using Form::Form;

    int x() const { return end_.x; }
    int y() const { return end_.y; }
    int width() const { return end_.width; }
    int height() const { return end_.height; }
    void endDialog(int result) override {
        end_.record(*this);
        Form::endDialog(result);
    }
    void cancelButton() override { endDialog(2); }
    void setDialogSize(gui::Dimension d) {
        this->setSize(d);
        resizeWindow(this->canvasArea().extent);
    }
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override {
        bool& guard = this->resizeModel().lInResize;
        if (guard || !this->widget()) return;
        ui::ResizeGuard release(guard);
        layOut(area ? *area : this->canvasArea().extent);
    }

  protected:
    virtual void layOut(gui::Dimension canvas) = 0;
    virtual gui::Control* layoutControl() const = 0;
    void resized(gui::ResizeEvent& e) override {
        Form::resized(e);
        if (layoutFollowsResize(e, layoutControl())) resizeWindow(e.newSize);
    }

  private:
    EndGeometry end_;
};

}  // namespace kb::browse
