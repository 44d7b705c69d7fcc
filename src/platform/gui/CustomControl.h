#pragma once
// A control that paints itself (a calendar, a colour field): override paint() and the event
// handlers; repaint() asks for a new painting, repaintNow() paints at once. With wantAllKeys
// the control gets Tab and Enter as well instead of the focus moving on.

#include <QPainter>

#include "platform/gui/Control.h"

namespace kb::gui {

class CustomControl : public Control {
    KB_OBJECT(CustomControl)
  public:
    CustomControl(Window* owner, int id);
    // Paints the control; the painter covers its client area (top-left origin).
    virtual void paint(QPainter& painter);
    void repaint();
    // Only a part: a rectangle of the client area.
    void repaint(const QRect& part);
    void repaintNow();
    void setWantAllKeys(bool on) { wantAllKeys_ = on; }
    bool wantAllKeys() const { return wantAllKeys_; }
    // A point of the client area in the platform's coordinates (y up from the bottom).
    Point toPlatform(Point client) const;

  private:
    bool wantAllKeys_ = false;
};

}  // namespace kb::gui
