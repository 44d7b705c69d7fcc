#pragma once

#include <string>

#include "platform/gui/Control.h"

class QDateTimeEdit;
class QDate;

namespace kb::gui {

class DateTimePicker : public Control {
    KB_OBJECT(DateTimePicker)
  public:
    DateTimePicker(Window* owner, int id);
    core::Value value() const override;
    void setValue(const core::Value& v) override;
    std::string textValue() const override;
    // The display format in Qt's letters ("dd/MM/yyyy"); the runtime date format by default.
    virtual void setFormat(const std::string& f);
    // Time mode: hours and minutes ("HH:mm") without a calendar; the value is the shown text,
    // and a text value sets the time.
    void setTimeMode(bool on);
    bool timeMode() const { return timeMode_; }
    QDateTimeEdit* editor() const;

  private:
    bool timeMode_ = false;
};

// core::Date <-> QDate.
core::Date dateFromQt(const QDate& d);
QDate dateToQt(core::Date d);

}  // namespace kb::gui
