/*
 * Wraps a progress bar as a control whose general value is its position; an assigned number loses
 * its fraction, so 49.9 sets 49.
 */
#pragma once

#include "platform/gui/Control.h"

namespace kb::gui {

class ProgressBar : public Control {
    KB_OBJECT(ProgressBar)
  public:
    ProgressBar(Window* owner, int id);
    void setRange(int min, int max);
    int position() const;
    void setPosition(int p);
    core::Value value() const override { return position(); }
    void setValue(const core::Value& v) override { setPosition(static_cast<int>(v.asNumber())); }
};

}  // namespace kb::gui
