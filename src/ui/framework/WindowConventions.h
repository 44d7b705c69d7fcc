#pragma once
// What the data window base and the dialog base share: the ordered key binding table (SETKEY),
// the standard bindings F12 (OK) and PrintScreen (print), the kinds of controls that the bases
// walk, the rule for the first focused control, the minimum frame size kept while the user
// drags an edge, tool tips from the hyper labels, list-view sorting by the clicked column and
// printing the window's image in landscape.
//
// The key table keeps its entries in the order they were bound (each key code once); every
// change is mirrored into the window's own key table, so the layer's controls run the blocks on
// key release and a binding of Esc takes Esc over from its built-in meaning.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/dbserver/BindableServer.h"
#include "platform/dbserver/FieldSpec.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"

namespace kb::ui {

// A code block around a C++ function (the action blocks the bases bind to keys).
class FunctionBlock : public core::CodeBlock {
  public:
    explicit FunctionBlock(std::function<core::Value(core::Args)> f) : f_(std::move(f)) {}
    core::Value eval(core::Args args) const override { return f_(args); }
    int paramCount() const override { return 1; }

  private:
    std::function<core::Value(core::Args)> f_;
};
core::Value makeBlock(std::function<core::Value(core::Args)> f);

// The dragged edge of a frame, as Windows numbers it.
enum SizingEdge : int {
    WMSZ_LEFT = 1,
    WMSZ_RIGHT = 2,
    WMSZ_TOP = 3,
    WMSZ_TOPLEFT = 4,
    WMSZ_TOPRIGHT = 5,
    WMSZ_BOTTOM = 6,
    WMSZ_BOTTOMLEFT = 7,
    WMSZ_BOTTOMRIGHT = 8,
};
struct FrameRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};
// The rectangle of a frame being dragged at an edge, widened and heightened to the minimum:
// a right edge grows to the right, any other to the left; a top edge grows upward, any other
// downward. For frames the program drags itself; toolkit frames keep the window's minimum
// size on their own.
FrameRect keepMinimumSize(FrameRect r, int edge, gui::Dimension minimum);

// Kinds of controls by the platform's abstract class names: EDIT (single- and multi-line edits,
// rich edits), BUTTON (push buttons, check boxes, radio buttons), BASELISTBOX (list and combo
// boxes); any other symbol is a class test.
bool isKind(const gui::Control& c, const core::Symbol& kind);
// The default kinds that GETCONTROLS collects: buttons, list and combo boxes, edits.
bool isDefaultKind(const gui::Control& c);
// A control that can take the first focus: an edit, check box, radio button, list or combo box
// whose style has WS_TABSTOP and not WS_DISABLED.
bool takesFirstFocus(const gui::Control& c);
// The controls on the canvas of a window (its surface) in window order, those of one kind or
// class, else the default kinds.
std::vector<gui::Control*> surfaceControls(const gui::Window& w, const core::Symbol& kind = {});
core::Value controlArray(const std::vector<gui::Control*>& controls);
// ENABLED: the control's style lacks WS_DISABLED.
bool controlEnabled(const gui::Control& c);

// The FieldSpec of a field of a server (its FIELDSPEC by name), null when it has none.
dbserver::FieldSpecPtr fieldSpecIn(dbserver::BindableServer& server, const core::Symbol& field);
// The check of a control's entry against its field before a save: text the field's type
// cannot hold (an impossible date, letters in a number), then the FieldSpec's own checks (a
// number too large for the field among them). A refused entry is named in the window's status
// bar and in one box, the control gets the focus, and the answer is false; failed then holds
// the FieldSpec's status when the FieldSpec refused it.
bool entryPasses(gui::Window& w, gui::Control& c, dbserver::FieldSpec& spec,
                 dbserver::HyperLabelPtr* failed = nullptr);

class WindowConventions {
  public:
    explicit WindowConventions(gui::Window& w) : w_(w) {}

    // SETKEY: without arguments the table; with a key code and no block the binding goes (the
    // table is unchanged when there was none); with a block an existing entry gets it in place,
    // else {key, block} is appended. Answers the table, an array of {key, block}.
    core::Value setKey(core::Args args);
    // Binds through the window's setKey, which notes the binding here (noteKey).
    void setKey(int vk, const core::Value& block);
    // Keeps the table in step with a binding the window takes: an empty one drops the entry, a
    // handler without a block is kept as a block that calls it with the control.
    void noteKey(int vk, const gui::KeyBinding& binding);
    core::Value keyTable() const;
    bool hasKey(int vk) const;
    // Drops every binding (a dialog's table after ENDDIALOG).
    void releaseKeys();
    // F12 to the OKBUTTON of the control's owner when the window's class has OKBUTTON;
    // PrintScreen to the PRINT of the control's owner always.
    void bindStandardKeys();

    // ESCKEYCLOSE: a logical sets the window's Esc-closes flag; answers it.
    bool escKeyClose(const core::Value& v);
    // ENABLESYSCLOSE: FALSE greys the system menu's Close, anything else enables it.
    void enableSysClose(const core::Value& v);

    // The window's minimum outer size, kept while the frame is dragged; none while it is 0 x 0.
    std::optional<gui::Dimension> minSize() const;
    // The dragged rectangle kept at the minimum size; unchanged when none is set.
    FrameRect sizing(FrameRect r, int edge) const;

    // Tool tips of the controls, once: push buttons too when pushButtons is set.
    bool balloons() const { return balloons_; }
    void enableBalloons(bool pushButtons, const std::vector<gui::Control*>& named);
    // LISTVIEWCOLUMNCLICK: a list view with an ORDERCOLUMN assign sorts by the column.
    static void listViewColumnClick(gui::Control& listView, const core::Symbol& column);
    // Prints the window's image: a device in landscape, its set-up through the modal hook, the
    // hourglass while the pending events run around the print. False when the set-up is
    // cancelled or the print fails.
    bool printImage();

  private:
    gui::Window& w_;
    std::vector<std::pair<int, core::Value>> keys_;
    bool balloons_ = false;
};

}  // namespace kb::ui
