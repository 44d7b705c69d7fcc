/*
 * Shows a German month calendar and exchanges its selected day with the program as a date value.
 * Qt's clicked signal comes from the user's mouse only, so setValue() reports through
 * valueAssigned() and not through userChanged().
 */
#include "platform/gui/MonthCalendar.h"

#include <QCalendarWidget>
#include <QLocale>

#include "platform/core/Date.h"
#include "platform/gui/DateTimePicker.h"

namespace kb::gui {

KB_DEFINE_CLASS(MonthCalendar, Control)

MonthCalendar::MonthCalendar(Window* owner, int id) : Control(owner, id) {
    auto* c = new QCalendarWidget();
    c->setLocale(QLocale(QLocale::German, QLocale::Germany));
    // One-letter day names fit the narrow calendars of the forms.
    c->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // The user can pick days from 1 January 1900 to 31 December 2099.
    c->setMinimumDate(QDate(1900, 1, 1));
    c->setMaximumDate(QDate(2099, 12, 31));
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setWidget(c);
    QObject::connect(c, &QCalendarWidget::clicked, c, [this] { userChanged(); });
}
core::Value MonthCalendar::value() const {
    return core::Value(dateFromQt(static_cast<QCalendarWidget*>(widget())->selectedDate()));
}
// An empty date or a value of another type leaves the selected day as it was, but valueAssigned()
// still runs.
void MonthCalendar::setValue(const core::Value& v) {
    if (v.isDate() && !v.asDate().empty())
        static_cast<QCalendarWidget*>(widget())->setSelectedDate(dateToQt(v.asDate()));
    valueAssigned();
}
std::string MonthCalendar::textValue() const {
    return value().asDate().toText();
}

}  // namespace kb::gui
