/*
 * Wraps a scroll bar as a control whose general value is its position; an assigned number loses
 * its fraction before it reaches setPosition().
 */
#pragma once

#include "platform/gui/Control.h"

namespace kb::gui {

class ScrollBar : public Control {
    KB_OBJECT(ScrollBar)
  public:
    ScrollBar(Window* owner, int id);
    void setRange(int min, int max);
    int position() const;
    void setPosition(int p);
    core::Value value() const override { return position(); }
    void setValue(const core::Value& v) override { setPosition(static_cast<int>(v.asNumber())); }

  protected:
    void applyStyle() override;
};

}  // namespace kb::gui
