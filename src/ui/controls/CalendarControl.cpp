/*
 * Draws a month calendar and lets the user pick a day by keyboard or mouse. Key and mouse handlers
 * work out a target date and pass it to setCurrentDate, which checks the range, stores it in
 * current_, asks for repainting and tells the owner. Painting and hit testing share one geometry:
 * a header strip, then a grid of seven columns whose row 0 holds the weekday names and whose rows
 * 1 to 6 hold the weeks. paint also records the month it drew in firstShown_ and lastShown_, which
 * setCurrentDate uses to choose between repainting two cells and repainting everything.
 */
#include "ui/controls/CalendarControl.h"

#include <QPolygon>

#include "platform/gui/DrawObjects.h"
#include "ui/controls/DateFunction.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

namespace {
const core::Symbol kDateChanged("DATECHANGED");
const core::Symbol kDateSelected("DATESELECTED");
const QColor kGrey(128, 128, 128);

// The day number as the grid writes it: two characters, right-aligned.
QString dayText(int day) {
    return QString::number(day).rightJustified(2, QLatin1Char(' '));
}
}  // namespace

KB_DEFINE_CLASS(CalendarControl, gui::CustomControl,
                KB_METHOD_FN(CalendarControl, "CURRENTDATE",
                             [](CalendarControl& c, const core::Value& v) {
                                 if (v.isDate()) c.setCurrentDate(v.asDate());
                                 return core::Value(c.currentDate());
                             }),
                KB_METHOD(CalendarControl, moveDays), KB_METHOD(CalendarControl, moveMonths),
                KB_METHOD_FN(CalendarControl, "FDOW",
                             [](CalendarControl&, core::Date d) { return fdow(d); }),
                KB_METHOD_FN(CalendarControl, "LASTDAYOFMONTH", [](CalendarControl&, core::Date d) {
                    return core::Value(lastDayOfMonth(d));
                }))

CalendarControl::CalendarControl(gui::Window* owner, int id) : gui::CustomControl(owner, id) {
    setWantAllKeys(true);
}

void CalendarControl::init() {
    setCenturyOn();
    // The owner is asked once, and before the first date is set, because setCurrentDate already
    // notifies through this flag.
    dateChangedHook_ = owner() && owner()->respondsTo(kDateChanged);
    setCurrentDate(core::Date::today());
}

// Integer division rounds the grid down so that all columns are equally wide: a width of 200 gives
// a grid of 196 and cells of 28, and the rest stays unused at the right. A control lower than the
// header gets a grid height of 0, which press must check before it divides.
CalendarControl::Geometry CalendarControl::geometryFor(int width, int height) {
    Geometry g;
    g.gridWidth = width / 7 * 7;
    g.gridHeight = std::max(0, height - kHeaderHeight) / 6 * 6;
    g.cellWidth = g.gridWidth / 7;
    g.cellHeight = g.gridHeight / 7;
    return g;
}

CalendarControl::Geometry CalendarControl::geometry() const {
    return geometryFor(widget()->width(), widget()->height());
}

core::Date CalendarControl::firstOfMonth(core::Date d) {
    return core::Date::fromYmd(d.year(), d.month(), 1);
}

// The weekday of the month's first day, counted from Sunday = 1, which is also the grid column of
// that day.
int CalendarControl::fdow(core::Date d) {
    return firstOfMonth(d).dow();
}

core::Date CalendarControl::lastDayOfMonth(core::Date d) {
    return core::Date::fromYmd(d.year(), d.month(), core::daysInMonth(d.year(), d.month()));
}

// The grid row of a date, from 1. In a month that begins on a Saturday (fdow 7) the 1st gives (1 +
// 7 - 2) / 7 + 1 = 1, the 2nd gives 7 / 7 + 1 = 2 and a 31st gives 36 / 7 + 1 = 6, the last row.
int CalendarControl::rowOf(core::Date d) {
    return (d.day() + fdow(d) - 2) / 7 + 1;
}

void CalendarControl::notifyDateChanged() {
    if (dateChangedHook_) ownerHook(*this, kDateChanged, {core::Value(current_)});
}

void CalendarControl::setCurrentDate(core::Date d) {
    // An empty, out-of-range or unchanged date is dropped without repainting or notifying, so
    // callers may pass a computed date unchecked.
    if (d.empty() || d < minDate() || d > maxDate() || d == current_) return;
    if (!firstShown_.empty() && d >= firstShown_ && d <= lastShown_ && !current_.empty()) {
        // The same month: only the old and the new cell are painted again.
        repaint(highlightRect(current_));
        current_ = d;
        repaint(highlightRect(current_));
    } else {
        current_ = d;
        repaint();
    }
    notifyDateChanged();
}

void CalendarControl::moveDays(int n) {
    if (current_.empty()) return;
    core::Date d = current_.addDays(n);
    if (d >= minDate() && d <= maxDate()) setCurrentDate(d);
}

// Stepping over a year's end keeps the day as it is, since December and January both have 31 days.
// Within a year the day is cut to the target month's length: 31 March moved back by one becomes 28
// February, or 29 in a leap year.
void CalendarControl::moveMonths(int n) {
    if (current_.empty()) return;
    int m = current_.month() + n, y = current_.year(), t = current_.day();
    core::Date d;
    if (m < 1)
        d = core::Date::fromYmd(y - 1, 12, t);
    else if (m > 12)
        d = core::Date::fromYmd(y + 1, 1, t);
    else
        d = core::Date::fromYmd(y, m, std::min(t, core::daysInMonth(y, m)));
    setCurrentDate(d);
    repaint();
}

bool CalendarControl::keyDown(gui::KeyEvent& e) {
    switch (e.vk) {
        case gui::VK_RIGHT:
            moveDays(1);
            break;
        case gui::VK_LEFT:
            moveDays(-1);
            break;
        case gui::VK_UP:
            moveDays(-7);
            break;
        case gui::VK_DOWN:
            moveDays(7);
            break;
        case gui::VK_PRIOR:
            moveMonths(-1);
            break;
        case gui::VK_NEXT:
            moveMonths(1);
            break;
        case gui::VK_HOME:
            setCurrentDate(minDate());
            break;
        case gui::VK_END:
            setCurrentDate(maxDate());
            break;
        default:
            // Keys the calendar does not use are reported as not handled.
            return false;
    }
    return true;
}

bool CalendarControl::keyUp(gui::KeyEvent& e) {
    return e.vk != 0 && runBinding(*this, e.vk, KeyLookup::OwnerOnly);
}

void CalendarControl::press(gui::Point at) {
    setFocus();
    Geometry g = geometry();
    int x = at.x, y = at.y;
    // In the header only the 20 pixels at either end of the grid's width change the month.
    if (y <= kHeaderHeight) {
        if (x < 20)
            moveMonths(-1);
        else if (x > g.gridRight() - 20)
            moveMonths(1);
    } else if (!current_.empty() && g.cellWidth > 0 && g.cellHeight > 0) {
        // Row 0 is the line of weekday names, so it selects nothing. With cells 28 wide, x = 60
        // gives 60 / 28 + 1 = column 3.
        int row = (y - kHeaderHeight) / g.cellHeight;
        int column = x / g.cellWidth + 1;
        if (row > 0 && column > 0) {
            core::Date first = firstOfMonth(current_);
            // The inverse of rowOf and columnOf. If the 1st falls on a Wednesday (fdow 4), row 1,
            // column 4 adds 0 days and gives the 1st; row 2, column 1 adds 7 - 3 = 4 days and
            // gives the 5th.
            core::Date d = first.addDays((row - 1) * 7 + (column - fdow(current_)));
            // Blank cells before the 1st or after the last day lead to dates of the neighbouring
            // months and are ignored.
            if (d >= first && d <= lastDayOfMonth(current_) && d >= minDate() && d <= maxDate())
                setCurrentDate(d);
        }
    }
    // Runs for each press, so the owner also hears of one that left the date alone; after a change
    // it follows the notification that setCurrentDate has sent.
    notifyDateChanged();
}

bool CalendarControl::mouseButtonDown(gui::MouseEvent& e) {
    press(e.position);
    return true;
}

bool CalendarControl::mouseButtonDoubleClick(gui::MouseEvent& e) {
    press(e.position);
    // Sent after press, so the owner finds the clicked day already current. A double click in the
    // header counts only as another press on the month buttons.
    if (e.position.y > kHeaderHeight) ownerHook(*this, kDateSelected);
    return true;
}

// Row 0 is the weekday line. A QRect built from two points includes both, hence the - 1; the
// further 3 pixels keep right-aligned numbers off the grid line.
QRect CalendarControl::dayTextRect(int column, int row) const {
    Geometry g = geometry();
    int left = (column - 1) * g.cellWidth;
    int top = kHeaderHeight + row * g.cellHeight + 2;
    return QRect(QPoint(left, top), QPoint(left + g.cellWidth - 3 - 1, top + g.cellHeight - 1));
}

// Stays inside the grid lines, which take two pixels each. With cells 28 wide, the lines after
// column 1 lie at x = 28 and 29, so column 1 is filled from 2 to 27 and column 2 starts at 30.
QRect CalendarControl::highlightRect(core::Date d) const {
    Geometry g = geometry();
    int c = columnOf(d), r = rowOf(d);
    QPoint topLeft((c - 1) * g.cellWidth + 2, kHeaderHeight + r * g.cellHeight + 1);
    QPoint bottomRight(c * g.cellWidth - 1, kHeaderHeight + (r + 1) * g.cellHeight - 2);
    return QRect(topLeft, bottomRight);
}

void CalendarControl::paint(QPainter& p) {
    gui::CustomControl::paint(p);
    const QPalette& pal = widget()->palette();
    Geometry g = geometry();
    const int right = g.gridRight(), bottom = g.gridBottom();
    auto line = [&](const QColor& c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        p.drawLine(x1, y1, x2, y2);
    };
    auto box3d = [&](int x1, int y1, int x2, int y2) {
        line(Qt::white, x1, y2, x1, y1);
        line(Qt::white, x1, y1, x2, y1);
        line(kGrey, x2, y1, x2, y2);
        line(kGrey, x2, y2, x1, y2);
    };
    // Outline, header box, grid box and the grid lines, lit from the top left.
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, right + 1, bottom + 1);
    box3d(0, 0, right, 24);
    box3d(0, kHeaderHeight, right, bottom);
    for (int i = 1; i <= 6; ++i) {
        int y = kHeaderHeight + i * g.cellHeight;
        line(Qt::white, 0, y, right, y);
        line(kGrey, 0, y - 1, right, y - 1);
        int x = i * g.cellWidth;
        line(kGrey, x, kHeaderHeight, x, bottom);
        line(Qt::white, x + 1, kHeaderHeight, x + 1, bottom);
    }
    // The month buttons.
    for (QRect r : {QRect(QPoint(2, 3), QPoint(20, 21)),
                    QRect(QPoint(right - 23, 3), QPoint(right - 5, 21))}) {
        p.setPen(kGrey);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::white);
        p.drawRect(r.translated(1, 1).adjusted(0, 0, -1, -1));
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(10, 13), QPoint(14, 9), QPoint(14, 17)}));
    p.drawPolygon(
        QPolygon({QPoint(right - 10, 13), QPoint(right - 14, 9), QPoint(right - 14, 17)}));
    p.setBrush(Qt::NoBrush);
    // Without a date there is no month to show, so only the frame, the grid and the arrows appear.
    if (current_.empty()) return;

    // The header: month and four-digit year.
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(
        QRect(0, 0, widget()->width(), kHeaderHeight), Qt::AlignCenter,
        QString::fromStdString(n2cMonth(current_.month()) + " " + std::to_string(current_.year())));
    // Weekday names, Sunday and Saturday in red.
    core::Date sunday = core::Date::fromYmd(1996, 10, 20);
    for (int i = 0; i < 7; ++i) {
        QString name = QString::fromStdString(langCDow(sunday.addDays(i))).left(2);
        if (!name.isEmpty()) name = name.left(1).toUpper() + name.mid(1).toLower();
        p.setPen(i == 0 || i == 6 ? QColor(255, 0, 0) : QColor(0, 0, 0));
        p.drawText(dayTextRect(i + 1, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);
    }
    // The days of the month.
    firstShown_ = firstOfMonth(current_);
    lastShown_ = lastDayOfMonth(current_);
    p.setPen(Qt::black);
    for (core::Date d = firstShown_; d <= lastShown_; d = d.addDays(1)) {
        // Left out here and drawn last, because the highlight fill would cover its number.
        if (d == current_) continue;
        p.drawText(dayTextRect(columnOf(d), rowOf(d)), Qt::AlignRight | Qt::AlignTop,
                   dayText(d.day()));
    }
    // The current date in the caption colours.
    p.fillRect(highlightRect(current_), pal.color(QPalette::Active, QPalette::Highlight));
    p.setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
    p.drawText(dayTextRect(columnOf(current_), rowOf(current_)), Qt::AlignRight | Qt::AlignTop,
               dayText(current_.day()));
}

}  // namespace kb::ui
