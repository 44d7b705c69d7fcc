/*
 * Exercises the date picker from its start date to the value it leaves behind. A picker is built
 * either on the text of an edit in an owner window or directly on a date; the test then moves the
 * calendar, clicks buttons or sends keys while the dialog runs. Result 1 means the date was taken,
 * and written back to the edit if there is one; 2 means cancelled, with the start date kept. Each
 * action passed to runDialog finishes by ending the dialog.
 */
#include <QPushButton>

#include <gtest/gtest.h>

#include "../controls/MouseSupport.h"
#include "DialogsTestSupport.h"
#include "platform/gui/Controls.h"
#include "ui/controls/CalendarControl.h"
#include "ui/dialogs/SelectDate.h"

namespace kb::ui::test {
namespace {

using core::Date;
using core::Value;

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d);
}

// The window of a date edit that opens the picker.
struct DateOwner {
    DateOwner() {
        registerDialogTestClasses();
        window = gui::makeWindow<gui::DialogWindow>(
            nullptr,
            *gui::DialogTemplate::parse("DIALOG DATEOWNER 0 0 100 40\n"
                                        "CONTROL 100 SINGLELINEEDIT 5 5 60 12 WS_TABSTOP \"\" "
                                        "DATUM\n"),
            false);
        // A plain pointer that does not keep the control alive, so the DateOwner has to outlive
        // each use of it.
        edit = window->control(100);
    }
    // shared_from_this() needs a control that a shared_ptr already owns, which is why the edit is
    // taken from a built window and not created on its own.
    Value editValue() const { return Value(edit->shared_from_this()); }
    std::shared_ptr<gui::DialogWindow> window;
    gui::Control* edit = nullptr;
};

// The start date goes in as the third value. With no edit given, the outcome can only be read from
// dateValue().
std::shared_ptr<SelectDate> pickerOn(Date start) {
    registerDialogTestClasses();
    return gui::makeWindow<SelectDate>(nullptr, Value(), Value(), Value(start));
}

// The cast is unchecked, so pass push buttons only. Qt's click() does nothing on a disabled
// button, so a test also fails if the button is not enabled.
void click(gui::Control* c) {
    static_cast<gui::PushButton*>(c)->button()->click();
}

gui::Control* button(const SelectDate& d, const char* name) {
    return d.control(core::Symbol(name));
}

// The blanks around the date in the edit must not disturb the parsing; the picker's own field
// shows the date without them.
TEST(SelectDate, StartsOnTheDateOfTheEditAndWritesTheChosenDayBack) {
    DateOwner owner;
    owner.edit->setTextValue(" 15/03/2011 ");
    auto d = gui::makeWindow<SelectDate>(owner.window.get(), owner.editValue());
    EXPECT_EQ(d->caption(), "Kalender zur Datumsauswahl");
    EXPECT_EQ(d->calendar()->currentDate(), ymd(2011, 3, 15));
    EXPECT_EQ(d->dateField()->textValue(), "15/03/2011");
    EXPECT_EQ(d->dateValue(), ymd(2011, 3, 15));
    EXPECT_EQ(d->calendar()->widget()->toolTip().toStdString(),
              "Hier kann man mit der Maus ein Datum auswählen");
    EXPECT_EQ(button(*d, "APPLYBUTTON")->widget()->toolTip().toStdString(),
              "Übernimmt das ausgewählte Datum in die Ausgangsmaske");
    const int result = runDialog(*d, [&] {
        gui::test::saveScreenshot(d->widget(), "dialogs_selectdate");
        d->calendar()->setCurrentDate(ymd(2011, 3, 19));
        EXPECT_EQ(d->dateField()->textValue(), "19/03/2011") << "the edit follows the calendar";
        // A double click on the 20th.
        const Date day = ymd(2011, 3, 20);
        // Columns count from 1, hence the - 1, while rows count from 0 below the header. The extra
        // 5 pixels put the click inside the cell and not on its border.
        const CalendarControl::Geometry g = d->calendar()->geometry();
        test::click(
            d->calendar()->widget(),
            QPoint((CalendarControl::columnOf(day) - 1) * g.cellWidth + 5,
                   CalendarControl::kHeaderHeight + CalendarControl::rowOf(day) * g.cellHeight + 5),
            true);
    });
    // The double click both selects the day and ends the dialog as the apply button would: the
    // 20th is written back, not the 19th set before.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(owner.edit->textValue(), "20/03/2011");
    EXPECT_EQ(d->dateValue(), ymd(2011, 3, 20));
    EXPECT_EQ(d->callingControl(), nullptr) << "forgotten at the end";
}

TEST(SelectDate, AnEmptyEditStartsOnTodayNothingGivenOnAnEmptyDate) {
    DateOwner owner;
    // Here the edit is passed as the third value instead of the first, and it is accepted there as
    // well.
    auto d = gui::makeWindow<SelectDate>(owner.window.get(), Value(), Value(), owner.editValue());
    EXPECT_EQ(d->calendar()->currentDate(), Date::today());
    EXPECT_EQ(d->dateField()->textValue(), Date::today().toText());

    d = gui::makeWindow<SelectDate>(nullptr);
    EXPECT_EQ(d->dateField()->textValue(), "");
    EXPECT_EQ(d->calendar()->currentDate(), Date::today());
    EXPECT_EQ(runDialog(*d, [&] { click(button(*d, "CANCELBUTTON")); }), 2);
    // The calendar has to stand on some day and shows today, but that day must not leak into the
    // result when the user cancels.
    EXPECT_TRUE(d->dateValue().empty());
}

TEST(SelectDate, TheDateEditsCallByName) {
    DateOwner owner;
    owner.edit->setTextValue("15/03/2011");
    const Value args[] = {Value(owner.window), owner.editValue()};
    auto d = std::dynamic_pointer_cast<SelectDate>(
        core::ClassRegistry::instance().create("SELECTDATE", core::Args(args, 2)));
    ASSERT_NE(d, nullptr);
    // The hook replaces the modal loop, so it has to end the dialog itself, by applyButton(), and
    // return the result that SHOW then reports.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest&) {
        d->calendar()->moveDays(1);
        d->applyButton();
        return d->result();
    });
    EXPECT_EQ(d->send("SHOW").asNumber(), 1);
    EXPECT_EQ(owner.edit->textValue(), "16/03/2011");
}

TEST(SelectDate, AbbrechenAfterMovingLeavesTheEditAndTheStartDate) {
    DateOwner owner;
    owner.edit->setTextValue("15/03/2011");
    auto d = gui::makeWindow<SelectDate>(owner.window.get(), owner.editValue());
    EXPECT_EQ(runDialog(*d,
                        [&] {
                            d->calendar()->moveDays(3);
                            click(button(*d, "CANCELBUTTON"));
                        }),
              2);
    EXPECT_EQ(owner.edit->textValue(), "15/03/2011");
    EXPECT_EQ(d->dateValue(), ymd(2011, 3, 15));
}

TEST(SelectDate, GehezuOnADateAndOnTextThatIsNone) {
    auto d = pickerOn(ymd(2011, 3, 15));
    runDialog(*d, [&] {
        d->dateField()->setTextValue("20/04/2012");
        click(button(*d, "GOTOBUTTON"));
        EXPECT_EQ(d->calendar()->currentDate(), ymd(2012, 4, 20));
        d->dateField()->setTextValue("abc");
        // Text that is no date must leave the calendar on the last valid day, 20/04/2012, instead
        // of jumping to today or to an empty date.
        click(button(*d, "GOTOBUTTON"));
        EXPECT_EQ(d->calendar()->currentDate(), ymd(2012, 4, 20)) << "stays where it is";
        click(button(*d, "TODAYBUTTON"));
        EXPECT_EQ(d->calendar()->currentDate(), Date::today());
        EXPECT_EQ(d->dateField()->textValue(), Date::today().toText());
        click(button(*d, "CANCELBUTTON"));
    });
}

TEST(SelectDate, F12AppliesAndEscCancelsFromTheCalendar) {
    for (int vk : {gui::VK_F12, gui::VK_ESCAPE}) {
        auto d = pickerOn(ymd(2011, 3, 15));
        const int result = runDialog(*d, [&] {
            d->calendar()->moveDays(1);
            // The key goes to the calendar widget and not to the dialog, so both keys must work
            // while the calendar has the focus. From the 15th moved by one day, F12 yields the
            // 16th and Esc the 15th.
            gui::test::pressKey(d->calendar()->widget(), vk);
        });
        EXPECT_EQ(result, vk == gui::VK_F12 ? 1 : 2);
        EXPECT_EQ(d->dateValue(), vk == gui::VK_F12 ? ymd(2011, 3, 16) : ymd(2011, 3, 15));
    }
}

TEST(SelectDate, DatesAfter2029AreTakenOutsideTheRangeToday) {
    auto d = pickerOn(ymd(2035, 6, 1));
    EXPECT_EQ(d->calendar()->currentDate(), ymd(2035, 6, 1));
    EXPECT_EQ(runDialog(*d, [&] { click(button(*d, "APPLYBUTTON")); }), 1);
    EXPECT_EQ(d->dateValue(), ymd(2035, 6, 1));

    d = pickerOn(ymd(2150, 6, 1));
    EXPECT_EQ(d->dateField()->textValue(), "01/06/2150") << "the edit shows the start date";
    EXPECT_EQ(d->calendar()->currentDate(), Date::today());
    // Applying takes the day of the calendar, not the text of the field: the field still reads
    // 01/06/2150, yet the result is today.
    EXPECT_EQ(runDialog(*d, [&] { click(button(*d, "APPLYBUTTON")); }), 1);
    EXPECT_EQ(d->dateValue(), Date::today());
}

}  // namespace
}  // namespace kb::ui::test
