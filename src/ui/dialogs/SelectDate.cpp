/*
 * Offers a calendar next to a date field and hands the chosen day back to a control or through
 * dDate. completeCreation takes the start date from its argument and puts it into the field, then
 * into the calendar. After that the calendar leads: gotoButton and todayButton move it,
 * dateChanged copies a date into the field, and applyButton reads the calendar, not the field. A
 * typed date reaches the calendar through gotoButton.
 */
#include "ui/dialogs/SelectDate.h"

#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "ui/controls/CalendarControl.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui {

using core::Date;
using core::Value;

KB_DEFINE_CLASS_NAMED(SelectDateForm, "_SELECTDATE", GeneralDialogWindow)
KB_DEFINE_CLASS(SelectDate, SelectDateForm,
                KB_METHOD_FN(SelectDate, "SHOW",
                             [](SelectDate& d, core::Args args) { return showByName(d, args); }),
                KB_METHOD_FN(SelectDate, "DATEVALUE", [](SelectDate& d) { return d.dateValue(); }),
                KB_METHOD(SelectDate, applyButton), KB_METHOD(SelectDate, dateSelected),
                KB_METHOD(SelectDate, cancelButton), KB_METHOD(SelectDate, dateChanged),
                KB_METHOD(SelectDate, gotoButton), KB_METHOD(SelectDate, todayButton),
                KB_METHOD(SelectDate, endDialog))

namespace {
std::shared_ptr<gui::Control> controlArg(const Value& v) {
    return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}

std::string dateText(Date d) {
    return d.empty() ? std::string() : d.toText();
}
}  // namespace

Date readDateText(const std::string& text) {
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    // For two blanks, "01.02.2024" and one blank, b is 2 and the last character is at 11, so 11 -
    // 2 + 1 = 10 characters remain. Text of blanks only has already returned an empty date.
    const std::string t = text.substr(b, text.find_last_not_of(' ') - b + 1);
    return Date::fromText(t);
}

SelectDateForm::SelectDateForm(gui::Window* owner)
    : GeneralDialogWindow(owner, dialogForm("_SelectDate"), true) {}

CalendarControl* SelectDateForm::calendar() const {
    // Null when control 106 is missing or of another class, so callers test the pointer before
    // use.
    return dynamic_cast<CalendarControl*>(control(106));
}

void SelectDateForm::postInit() {
    // The labels first: their descriptions become the tool tips.
    applyFormLabels(
        *this, {{106, "CALENDAR", 0, "", 5405, "Hier kann man mit der Maus ein Datum auswählen"},
                {100, "SC_SELECTED", 5412, "Ge&wählt"},
                {101, "DATEFIELD", 0, "", 5409, "Hier kann das Datum direkt eingegeben werden"},
                {103, "GOTOBUTTON", 5410, "&Gehe zu", 5411, "springt auf das angegebene Datum"},
                {104, "TODAYBUTTON", 5413, "&Heute", 5414, "springt auf das heutige Datum"},
                {105, "APPLYBUTTON", 5403, "&Übernehmen", 5404,
                 "Übernimmt das ausgewählte Datum in die Ausgangsmaske"},
                {102, "CANCELBUTTON", 5406, "&Abbrechen", 5407, "bricht die Datumsauswahl ab"}});
    if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(dateField())) {
        edit->setPicture("@D");
        edit->setOverwrite(2);
    }
    GeneralDialogWindow::postInit();
    setCaption(core::resString(5408, "Kalender zur Datumsauswahl"));
    escKeyClose(Value(true));
}

// The calling control may come second or fourth, and a control in second place wins. A plain start
// date is taken only from the fourth place.
SelectDate::SelectDate(gui::Window* owner, const Value& second, const Value& third,
                       const Value& fourth)
    : SelectDateForm(owner), fourth_(controlArg(second) ? second : fourth) {}

SelectDate::SelectDate(core::Args args)
    : SelectDate(windowArg(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2),
                 core::argAt(args, 3)) {}

void SelectDate::completeCreation() {
    SelectDateForm::completeCreation();
    Date start;
    if (auto c = controlArg(fourth_)) {
        caller_ = c;
        start = readDateText(c->textValue());
        // Today stands in only for a control whose text gives no date. A date value is taken as it
        // is, and with neither the start stays empty.
        if (start.empty()) start = Date::today();
    } else if (fourth_.isDate()) {
        start = fourth_.asDate();
    }
    dDate = start;
    if (gui::Control* edit = dateField()) edit->setTextValue(dateText(start));
    CalendarControl* cal = calendar();
    // The calendar is set from the field's text, not from start, so both begin with the same date
    // as the field shows it.
    if (cal && dateField()) cal->setCurrentDate(readDateText(dateField()->textValue()));
    if (cal) cal->setFocus();
    conventions().setKey(gui::VK_F12, makeBlock([this](core::Args) {
                             applyButton();
                             return Value();
                         }));
    conventions().setKey(gui::VK_ESCAPE, makeBlock([this](core::Args) {
                             cancelButton();
                             return Value();
                         }));
    // While building_ is set dateChanged returns at once, so calendar moves during the setup above
    // leave the field alone.
    building_ = false;
}

void SelectDate::applyButton() {
    const CalendarControl* cal = calendar();
    const Date d = cal ? cal->currentDate() : Date::today();
    // Must come before endDialog, which lets go of caller_. Without a calling control the date is
    // only kept in dDate.
    if (caller_) caller_->setValue(Value(d));
    dDate = d;
    endDialog(1);
}

void SelectDate::dateChanged(const Value& date) {
    if (building_) return;
    if (gui::Control* edit = dateField()) edit->setTextValue(dateText(date.asDate()));
}

void SelectDate::gotoButton() {
    CalendarControl* cal = calendar();
    gui::Control* edit = dateField();
    if (!cal || !edit) return;
    const Date d = readDateText(edit->textValue());
    // An empty field leaves the calendar where it is.
    if (!d.empty()) cal->setCurrentDate(d);
}

void SelectDate::todayButton() {
    if (CalendarControl* cal = calendar()) cal->setCurrentDate(Date::today());
}

// Once the dialog has ended caller_ is dropped, so a later applyButton would no longer write into
// the calling control.
void SelectDate::endDialog(int result) {
    GeneralDialogWindow::endDialog(result);
    caller_.reset();
}

}  // namespace kb::ui
