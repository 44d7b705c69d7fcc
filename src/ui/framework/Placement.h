#pragma once
// Placement of windows and the screen metrics: centring a window in its owner (or on the
// screen), filling the owner's canvas, moving a window to the top of its owner's canvas, and
// the screen's size, work area and task-bar height.
//
// Positions are the bases' ORIGIN: the lower-left corner measured from the lower-left corner of
// the owner's canvas (of the screen for a window without owner), y upward. The GUI layer keeps
// a top-level window's origin against the screen; windowToOwnerCanvas converts, so a dialog
// owned by a window is placed on its owner's canvas as well.
//
// The arithmetic is in pure functions (the tables of cases test them); the window functions
// read the sizes and apply the results.

#include <optional>

#include "platform/core/Value.h"
#include "platform/gui/GuiTypes.h"
#include "ui/framework/WindowConventions.h"

namespace kb::gui {
class Window;
}

namespace kb::ui {

// The data window's centring: the halved differences, whatever their sign.
gui::Point centredOrigin(gui::Dimension area, gui::Dimension window);
// The dialog's centring: only when the area is larger in both directions; each halved value
// truncated toward zero.
std::optional<gui::Point> dialogCentredOrigin(gui::Dimension area, gui::Dimension dialog);
// The size that fills an owner's canvas: 2 pixels less each way (and less the owner's child
// offset in width), at least the minimum size.
gui::Dimension ownerCanvasFill(gui::Dimension ownerCanvas, int alignChildX, gui::Dimension minimum);
// The origin that puts a window of that height at the top of an area of that height.
gui::Point topOfArea(int areaHeight, int windowHeight, int x);
// The screen height less the work area's height: 0 with the task bar at a side or hidden.
int trayHeight(int screenHeight, const FrameRect& workArea);

// GETSCREENX, GETSCREENY: the screen's width and height.
int getScreenX();
int getScreenY();
// GETSCREENAREA: the desktop work area (the screen without the task bar), y downward as the
// system gives it: left, top, right, bottom.
FrameRect getScreenArea();
// GETTRAYHEIGHT.
int getTrayHeight();

// A DIMENSION as it travels by name: an array {width, height} or an object answering WIDTH
// and HEIGHT; none otherwise.
std::optional<gui::Dimension> dimensionOf(const core::Value& v);
core::Value dimensionValue(gui::Dimension d);

// The owner's child offset (ALIGNCHILDX of a shell window), 0 when the owner has none.
int alignChildX(gui::Window* owner);
// Sets the window's origin given against its owner's canvas (the screen without owner).
void setOriginOnOwnerCanvas(gui::Window& w, gui::Point p);
// The same against the canvas of another window than the owner (a frame further up).
void setOriginOnCanvasOf(gui::Window& w, gui::Window* canvasOwner, gui::Point p);
// ADJUSTWINDOWTOP: the window at the top of its owner's canvas (of the screen without owner),
// at the owner's child offset; its size unchanged.
gui::Window& adjustWindowTop(gui::Window& w);
// CENTER of the data window: in the owner's size (a smaller owner is shown in its normal state
// first), else on the screen; always positions.
void centerDataWindow(gui::Window& w);
// CENTER of the dialog: in the area given, else the owner's size (a smaller owner is shown
// first, unless showOwner is false: then nothing moves), else the screen; only when it fits.
void centerDialog(gui::Window& d, bool showOwner, std::optional<gui::Dimension> area);
// FILLOWNERCANVAS of the dialog: the owner's canvas less 2 each way, then ADJUSTWINDOWTOP.
void fillOwnerCanvasDialog(gui::Window& d);
// SETNONRESIZE: a logical switches the non-sizing border and no maximise box (TRUE) or the
// sizing border and the maximise box (FALSE); anything else changes nothing.
void setNonResize(gui::Window& w, const core::Value& fixed);

}  // namespace kb::ui
