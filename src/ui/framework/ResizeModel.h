#pragma once
// The resize model of the window bases: one named control of a window, its sizeable control,
// grows and shrinks with the window while every other control keeps its distance to the edge
// it belongs to, and an optional row of buttons stays centred.
//
// The geometry is in the bases' coordinates: whole pixels, a control placed by its lower-left
// corner measured from the lower-left corner of the canvas with y upward; the window's outer
// size and its canvas size are told apart. The recording and the layout are pure functions
// over rectangles (recordControls, layoutControls, centreButtonRow); ResizeModel applies them
// to the controls of a window, with the re-entry guard inResize.
//
// The data window and the dialog differ in a few points (ResizeVariant): the data window
// anchors to the right edge only the controls right of the sizeable control, resizes the
// created pages of a sizeable tab control, tells a layout without a recording to the debug
// output and centres the button row after the guard is released; the dialog anchors every
// control beside the sizeable control, centres inside the guard and repaints after a pass.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Symbol.h"
#include "platform/gui/GuiTypes.h"

namespace kb::gui {
class Control;
class Window;
}  // namespace kb::gui

namespace kb::ui {

enum class ResizeVariant { DataWindow, Dialog };

// A control's geometry: origin (lower-left corner, y up) and size.
struct ControlRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ControlRect&, const ControlRect&) = default;
};

// One recorded control. vertical < 0: its y less the canvas height (it keeps its distance to
// the top edge); vertical >= 0: its y (the bottom edge). horizontal < 0: its x less the canvas
// width (the right edge); >= 0: an absolute x; none: it keeps its current x.
struct RecordedEntry {
    size_t control = 0;  // position in the list the recording was made from
    int vertical = 0;
    std::optional<int> horizontal;
    friend bool operator==(const RecordedEntry&, const RecordedEntry&) = default;
};

struct ControlRecording {
    size_t sizeable = 0;                 // position of the sizeable control in the list
    int heightDiff = 0;                  // its height less the canvas height
    int widthDiff = 0;                   // its width less the window's outer width
    int sizeableY = 0;                   // its bottom edge
    std::vector<RecordedEntry> entries;  // every other control, in list order
};

enum class RecordingFault { None, NoControls, NoSizeableName, SizeableMissing };
struct RecordingOutcome {
    RecordingFault fault = RecordingFault::None;
    ControlRecording recording;
};

// Records the controls (in window order, with their names) against the canvas size and the
// window's outer width. The sizeable control is the first of that name.
RecordingOutcome recordControls(ResizeVariant variant, const std::vector<ControlRect>& controls,
                                const std::vector<core::Symbol>& names,
                                const core::Symbol& sizeable, gui::Dimension canvas,
                                int outerWidth);

// The origin of a recorded control laid out on an area of width W and height H; currentX is
// taken when the entry has no horizontal value.
gui::Point laidOutOrigin(const RecordedEntry& entry, int currentX, gui::Dimension area);
// The sizeable control's geometry on the area: its left and bottom edges stay, its top and
// right edges follow.
ControlRect laidOutSizeable(const ControlRecording& recording, int currentX, gui::Dimension area);
// Every control of the list laid out on the area (the list as the recording was made from,
// with the controls' current geometry).
std::vector<ControlRect> layoutControls(const ControlRecording& recording,
                                        const std::vector<ControlRect>& current,
                                        gui::Dimension area);

// The centring of a button row: the names are looked up among the recorded controls (names
// and rectangles in entry order, as the layout has just placed them). The moves in row order up
// to the first name that is missing; missing is that name (empty when the row is complete).
struct RowCentring {
    std::vector<std::pair<size_t, gui::Point>> moves;  // entry position, new origin
    core::Symbol missing;
};
RowCentring centreButtonRow(const std::vector<core::Symbol>& row,
                            const std::vector<core::Symbol>& entryNames,
                            const std::vector<ControlRect>& entryRects, int width);

// A name as the messages show it: the first letter in capitals, the others in small letters.
std::string capitalisedName(const core::Symbol& name);

// The state of the model in a window and its application to the window's controls.
class ResizeModel {
  public:
    ResizeModel(gui::Window& w, ResizeVariant variant) : w_(w), variant_(variant) {}

    // Set by RESIZEDATAWINDOW / RESIZEDIALOGWINDOW (or a subclass) before the controls exist.
    bool lResizable = false;
    // Set by the window class before its controls exist.
    core::Symbol symSizeableControl;
    std::vector<core::Symbol> aCenterButtons;
    // The re-entry guard of the layout; windows with a layout of their own use it too.
    bool lInResize = false;

    bool recorded() const { return recorded_; }
    gui::Control* sizeableControl() const;
    const ControlRecording& recording() const { return recording_; }
    // The recorded controls, in entry order (null for one that is gone).
    std::vector<gui::Control*> recordedControls() const;

    // Records every control of the window; false after the message (owned by the window's
    // owner) when there is nothing to record, no name or no control of that name.
    bool record();
    // Lays the controls out on the area (the window's outer size when none).
    void resizeWindow(std::optional<gui::Dimension> area);
    // A resize event lays the window out: the model is on and the sizeable control recorded.
    bool applies() const;
    // Drops the references to the controls (CLOSE).
    void release();

  private:
    void layoutGuarded(gui::Dimension area);
    void centre(gui::Dimension area);
    void resizePages(gui::Control& tabs);
    gui::Window& w_;
    ResizeVariant variant_;
    bool recorded_ = false;
    ControlRecording recording_;
    std::vector<std::weak_ptr<gui::Control>> controls_;  // positions as in the recording
};

// RAII release of a re-entry flag, also when the guarded code leaves with an exception.
class ResizeGuard {
  public:
    explicit ResizeGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~ResizeGuard() { flag_ = false; }
    ResizeGuard(const ResizeGuard&) = delete;
    ResizeGuard& operator=(const ResizeGuard&) = delete;

  private:
    bool& flag_;
};

}  // namespace kb::ui
