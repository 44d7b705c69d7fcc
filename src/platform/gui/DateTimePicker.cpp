/*
 * Wraps a QDateTimeEdit as a control whose value is a date, or the shown text once time mode is
 * on. Edits come in through dateTimeChanged and go to userChanged(); setValue() writes to the
 * editor and then calls valueAssigned(). timeMode_ decides which half of the editor's date and
 * time setValue() touches.
 */
#include "platform/gui/DateTimePicker.h"

#include <QDateTimeEdit>
#include <QLocale>
#include <QTime>

#include "platform/core/Date.h"
#include "platform/core/Runtime.h"
#include "platform/gui/QtText.h"

namespace kb::gui {

KB_DEFINE_CLASS(DateTimePicker, Control)

using qtext::q;
using qtext::s;

core::Date dateFromQt(const QDate& d) {
    return d.isValid() ? core::Date::fromJulian(static_cast<int32_t>(d.toJulianDay()))
                       : core::Date();
}
QDate dateToQt(core::Date d) {
    return d.empty() ? QDate() : QDate::fromJulianDay(d.julian());
}

namespace {
// The runtime date format ("DD/MM/YYYY") in Qt's letters ("dd/MM/yyyy").
QString runtimeDateFormat() {
    QString out;
    for (char c : core::runtime().dateFormat) {
        if (c == 'D' || c == 'd')
            out += 'd';
        else if (c == 'M' || c == 'm')
            out += 'M';
        else if (c == 'Y' || c == 'y')
            out += 'y';
        else
            out += QChar(c);
    }
    return out;
}
}  // namespace

DateTimePicker::DateTimePicker(Window* owner, int id) : Control(owner, id) {
    auto* e = new QDateTimeEdit();
    e->setCalendarPopup(true);
    // Dates show as the program writes them everywhere else; the pop-up speaks German.
    e->setDisplayFormat(runtimeDateFormat());
    e->setLocale(QLocale(QLocale::German, QLocale::Germany));
    e->setMinimumDate(QDate(1900, 1, 1));
    e->setMaximumDate(QDate(2099, 12, 31));
    setWidget(e);
    // Connected last, so nothing the setup above does to the editor reaches userChanged(). The
    // editor is also the context object, so the connection ends with it.
    QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [this] { userChanged(); });
}
QDateTimeEdit* DateTimePicker::editor() const {
    return static_cast<QDateTimeEdit*>(widget());
}
core::Value DateTimePicker::value() const {
    if (timeMode_) return core::Value(textValue());
    return core::Value(dateFromQt(editor()->date()));
}
void DateTimePicker::setValue(const core::Value& v) {
    if (timeMode_) {
        // The text must fit the current display format: "14:30" fits "HH:mm". Empty text or a
        // value that is no string gives an invalid time and so shows midnight.
        QTime t = QTime::fromString(q(v.isString() ? v.asString() : std::string()),
                                    editor()->displayFormat());
        editor()->setTime(t.isValid() ? t : QTime(0, 0));
        valueAssigned();
        return;
    }
    core::Date d = v.isDate() ? v.asDate() : core::Date::today();
    // QDateTimeEdit ignores an invalid date, so an empty one would leave the previous date
    // showing; today takes its place.
    editor()->setDate(dateToQt(d.empty() ? core::Date::today() : d));
    valueAssigned();
}
std::string DateTimePicker::textValue() const {
    return s(editor()->text());
}
void DateTimePicker::setFormat(const std::string& f) {
    editor()->setDisplayFormat(q(f));
}
void DateTimePicker::setTimeMode(bool on) {
    timeMode_ = on;
    editor()->setCalendarPopup(!on);
    // Both branches replace the display format, so a format from setFormat() lasts only when set
    // after this call.
    editor()->setDisplayFormat(on ? QStringLiteral("HH:mm") : runtimeDateFormat());
}

}  // namespace kb::gui
