#pragma once

#include <utility>

#include "platform/gui/Control.h"

namespace kb::gui {

// The vertical up-down control (class name VERTICALSPINNER): two arrow buttons that step a
// position within a range (up adds one). Each step by the user calls the owner's
// VERTICALSPIN(control) where the owner has it.
class Spinner : public Control {
    KB_OBJECT(Spinner)
  public:
    Spinner(Window* owner, int id);
    void setRange(int min, int max);
    std::pair<int, int> range() const { return {min_, max_}; }
    int position() const { return pos_; }
    // Kept within the range.
    void setPosition(int p);
    // A step by the user (+1 up, -1 down), with the owner's call.
    void spin(int step);
    core::Value value() const override { return pos_; }
    void setValue(const core::Value& v) override {
        if (v.isNumber()) setPosition(static_cast<int>(v.asNumber()));
    }

  private:
    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
};

}  // namespace kb::gui
