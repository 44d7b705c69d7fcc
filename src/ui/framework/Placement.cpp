/*
 * Computes positions and sizes for windows with small integer functions, then applies them to
 * gui::Window objects. The window functions measure the owner, or the screen when the owner is
 * null or destroyed, and hand the computed point on to setOriginOnCanvasOf. There the point is
 * converted for top-level frames, because Qt counts y downward and these origins count it upward.
 * Sizes must be settled before an origin is computed, since every vertical position depends on the
 * window's height.
 */
#include "ui/framework/Placement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/gui/Application.h"
#include "platform/gui/FrameSwitches.h"
#include "platform/gui/Window.h"

namespace kb::ui {

using core::Value;
using gui::Dimension;
using gui::Point;

Point centredOrigin(Dimension area, Dimension window) {
    return {(area.width - window.width) / 2, (area.height - window.height) / 2};
}

std::optional<Point> dialogCentredOrigin(Dimension area, Dimension dialog) {
    // Equal sizes are refused too, so both differences are positive here: 801 by 601 around 400 by
    // 300 gives (200, 150).
    if (area.width <= dialog.width || area.height <= dialog.height) return std::nullopt;
    return centredOrigin(area, dialog);
}

Dimension ownerCanvasFill(Dimension canvas, int alignChildX, Dimension minimum) {
    // With a canvas 800 wide and an offset of 50 the width is 748; a minimum of 760 would win.
    return {std::max(canvas.width - alignChildX - 2, minimum.width),
            std::max(canvas.height - 2, minimum.height)};
}

Point topOfArea(int areaHeight, int windowHeight, int x) {
    // An area of 600 and a window of 200 give y = 400. A taller window gets a negative y: its top
    // stays aligned and its bottom hangs below the area.
    return {x, areaHeight - windowHeight};
}

int trayHeight(int screenHeight, const FrameRect& workArea) {
    return screenHeight - (workArea.bottom - workArea.top);
}

int getScreenX() {
    return gui::screenSize().width;
}

int getScreenY() {
    return gui::screenSize().height;
}

FrameRect getScreenArea() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {};
    QRect a = s->availableGeometry();
    // QRect::right() and bottom() lie one pixel inside the edge, so the edges are built from width
    // and height; trayHeight relies on bottom - top being the full height.
    return {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
}

int getTrayHeight() {
    return trayHeight(getScreenY(), getScreenArea());
}

std::optional<Dimension> dimensionOf(const Value& v) {
    if (v.isArray() && v.asArray()) {
        const core::Array& a = *v.asArray();
        if (a.size() == 2 && a[0].isNumber() && a[1].isNumber())
            return Dimension{static_cast<int>(a[0].asNumber()), static_cast<int>(a[1].asNumber())};
    }
    if (v.isObject() && v.asObject() && v.asObject()->respondsTo("WIDTH") &&
        v.asObject()->respondsTo("HEIGHT")) {
        // Answering the two names does not make the answers numbers, so both are checked before
        // the cast, which drops fractions.
        Value w = v.asObject()->send("WIDTH"), h = v.asObject()->send("HEIGHT");
        if (w.isNumber() && h.isNumber())
            return Dimension{static_cast<int>(w.asNumber()), static_cast<int>(h.asNumber())};
    }
    return std::nullopt;
}

Value dimensionValue(Dimension d) {
    return Value::array({Value(d.width), Value(d.height)});
}

int alignChildX(gui::Window* owner) {
    if (!owner) return 0;
    Value v = owner->sendIfDefined("ALIGNCHILDX");
    return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

void setOriginOnOwnerCanvas(gui::Window& w, Point p) {
    setOriginOnCanvasOf(w, w.owner(), p);
}

void setOriginOnCanvasOf(gui::Window& w, gui::Window* o, Point p) {
    QWidget* f = w.widget();
    QWidget* canvas = o && !o->destroyed() ? o->surface() : nullptr;
    // A child widget, a window without a widget or a missing canvas takes the point unconverted.
    if (!f || !f->isWindow() || !canvas) {
        w.setOrigin(p);
        return;
    }
    // A top-level frame keeps its origin against the screen.
    const int h = w.size().height;
    const QPoint canvasTop = canvas->mapToGlobal(QPoint(0, 0));
    // Global y of the frame's upper edge, counted downward. Canvas top 100, canvas height 600, p.y
    // 50 and h 200 give 450; the lower edge is at 650, so on a screen 1080 high the origin's y
    // becomes 430.
    const int top = canvasTop.y() + canvas->height() - p.y - h;
    w.setOrigin({canvasTop.x() + p.x, getScreenY() - (top + h)});
}

gui::Window& adjustWindowTop(gui::Window& w) {
    gui::Window* o = w.owner();
    const bool onScreen = !o || o->destroyed();
    const int H = onScreen ? getScreenY() : o->canvasArea().extent.height;
    // alignChildX tests only for null, so a destroyed owner is kept away from it here.
    setOriginOnOwnerCanvas(w, topOfArea(H, w.size().height, onScreen ? 0 : alignChildX(o)));
    return w;
}

void centerDataWindow(gui::Window& w) {
    gui::Window* o = w.owner();
    Dimension area{getScreenX(), getScreenY()};
    if (o && !o->destroyed()) {
        area = o->size();
        const Dimension own = w.size();
        if (area.width < own.width || area.height < own.height) {
            o->show(gui::SHOW_NORMAL);
            // Showing the owner in its normal state can change its size, so it is measured again.
            area = o->size();
        }
    }
    setOriginOnOwnerCanvas(w, centredOrigin(area, w.size()));
}

void centerDialog(gui::Window& d, bool showOwner, std::optional<Dimension> given) {
    Dimension area{getScreenX(), getScreenY()};
    gui::Window* o = d.owner();
    if (given) {
        area = *given;
    } else if (o && !o->destroyed()) {
        area = o->size();
        const Dimension own = d.size();
        // An owner of exactly the dialog's size is not shown, and dialogCentredOrigin then refuses
        // it, so the dialog stays where it is.
        if (area.width < own.width || area.height < own.height) {
            if (!showOwner) return;
            o->show(gui::SHOW_NORMAL);
            area = o->size();
        }
    }
    if (auto p = dialogCentredOrigin(area, d.size())) setOriginOnOwnerCanvas(d, *p);
}

void fillOwnerCanvasDialog(gui::Window& d) {
    gui::Window* o = d.owner();
    if (o && !o->destroyed() && o->surface()) {
        const Dimension c = o->canvasArea().extent;
        // Must precede adjustWindowTop, which reads the new height: a canvas 600 high gives a
        // height of 598 and y = 2.
        d.setSize({c.width - 2, c.height - 2});
    }
    adjustWindowTop(d);
}

void setNonResize(gui::Window& w, const Value& fixed) {
    if (!fixed.isLogical()) return;
    gui::enableBorder(w, fixed.asLogical() ? gui::BORDER_FIXED : gui::BORDER_SIZING);
    gui::enableMaxBox(w, !fixed.asLogical());
}

}  // namespace kb::ui
