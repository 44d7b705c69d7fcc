#pragma once
// CALENDARCONTROL, the month calendar of the date dialog: a header with the month, the year and
// two month buttons, a grid of weekday names and the days of one month, the current date in the
// caption colours. Arrows move by days, Page Up/Down by months, Home and End to the ends of the
// range. The owner hears of changes (DATECHANGED, decided once at construction) and of double
// clicks in the day area (DATESELECTED). Building one switches the program's date format to
// four-digit years.

#include <optional>

#include "platform/core/Date.h"
#include "platform/gui/CustomControl.h"

namespace kb::ui {

class CalendarControl : public gui::CustomControl {
    KB_OBJECT(CalendarControl)
  public:
    CalendarControl(gui::Window* owner, int id);
    // Runs once the control is owned: century on, the owner's DATECHANGED looked up, today as
    // the current date.
    void init();

    static core::Date minDate() { return core::Date::fromYmd(1496, 1, 1); }
    static core::Date maxDate() { return core::Date::fromYmd(2099, 12, 31); }
    static constexpr int kHeaderHeight = 25;

    // The sizes that every drawing and hit test uses, for a control of w x h pixels.
    struct Geometry {
        int gridWidth = 0, gridHeight = 0, cellWidth = 0, cellHeight = 0;
        int gridRight() const { return gridWidth; }
        int gridBottom() const { return kHeaderHeight + gridHeight; }
    };
    static Geometry geometryFor(int width, int height);
    Geometry geometry() const;
    // The column (1 Sunday .. 7 Saturday) and week row (1..6) of a date in its month.
    static int columnOf(core::Date d) { return d.dow(); }
    static int rowOf(core::Date d);
    // Weekday of the first of the date's month; the last day of the date's month.
    static int fdow(core::Date d);
    static core::Date lastDayOfMonth(core::Date d);
    static core::Date firstOfMonth(core::Date d);

    core::Date currentDate() const { return current_; }
    // Outside the range or unchanged: ignored. Then DATECHANGED when the owner had it.
    void setCurrentDate(core::Date d);
    void moveDays(int n);
    void moveMonths(int n);

    void paint(QPainter& p) override;

  protected:
    bool keyDown(gui::KeyEvent& e) override;
    bool keyUp(gui::KeyEvent& e) override;
    bool mouseButtonDown(gui::MouseEvent& e) override;
    bool mouseButtonDoubleClick(gui::MouseEvent& e) override;

  private:
    // The day cell's fill rectangle and its number's rectangle.
    QRect highlightRect(core::Date d) const;
    QRect dayTextRect(int column, int row) const;
    void press(gui::Point at);
    void notifyDateChanged();
    core::Date current_;
    core::Date firstShown_, lastShown_;
    bool dateChangedHook_ = false;
};

}  // namespace kb::ui
