/*
 * Declares a calendar control whose value is the selected date and whose text is derived from that
 * value.
 */
#pragma once

#include <string>

#include "platform/gui/Control.h"

namespace kb::gui {

class MonthCalendar : public Control {
    KB_OBJECT(MonthCalendar)
  public:
    MonthCalendar(Window* owner, int id);
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    std::string textValue() const override;
};

}  // namespace kb::gui
