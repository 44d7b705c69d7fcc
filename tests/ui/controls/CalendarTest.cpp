/*
 * Checks the calendar control's cell arithmetic, its keys and mouse presses, and the month and
 * weekday names read from the string table. The fixture shows a form whose owner records each date
 * notice, so a test acts on the control and then compares its date with what the owner was told.
 * The control is given a fixed size first, because the click points are computed from the cell
 * size that results. Tests that change global settings put the old value back at the end.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "MouseSupport.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringTable.h"
#include "ui/controls/CalendarControl.h"
#include "ui/controls/DateFunction.h"

namespace kb::ui {
namespace {

using core::Date;

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d);
}

class CalendarOwner : public gui::DataWindow {
    KB_OBJECT(CalendarOwner)
  public:
    explicit CalendarOwner(const gui::DialogTemplate& t)
        : gui::DataWindow(nullptr, t, nullptr, Placement::ModelessDialog) {}
    // Kept in order of arrival, so tests can check both the number of notices and the last date.
    std::vector<Date> changed;
    int selected = 0;
    void dateChanged(Date d) { changed.push_back(d); }
    void dateSelected() { ++selected; }
};
KB_DEFINE_CLASS(CalendarOwner, gui::DataWindow, KB_METHOD(CalendarOwner, dateChanged),
                KB_METHOD(CalendarOwner, dateSelected))

class Calendar : public ::testing::Test {
  protected:
    void SetUp() override {
        w = test::showForm<CalendarOwner>("CALFORM");
        cal = w->controlAs<CalendarControl>(101);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // pointer unchecked. The form owns the control.
        ASSERT_NE(cal, nullptr);
        // This size gives cells of 29 by 17, the numbers that cell() has built in. Change both
        // together.
        cal->setSize({203, 150});
        QApplication::processEvents();
    }
    // The point inside the grid cell of a column (1 Sunday) and week row (1..6).
    static QPoint cell(int column, int row) {
        // Row 0 is the line of weekday names, so the week row is multiplied without subtracting 1.
        // The added 5 moves the point off the cell's edge: cell(6, 3) is 150 across and 56 below
        // the header.
        return QPoint((column - 1) * 29 + 5, CalendarControl::kHeaderHeight + row * 17 + 5);
    }
    std::shared_ptr<CalendarOwner> w;
    CalendarControl* cal = nullptr;
};

TEST(CalendarGeometry, CellsFollowTheSize) {
    struct Case {
        int w, h, cellWidth, gridRight, gridHeight, cellHeight, gridBottom;
    };
    // Seven columns share the width, rounded down: 200 / 7 gives 28, so the grid ends at 196 and 4
    // stay unused. The height is shared by seven lines, the weekday names and six weeks: 120 / 7
    // gives 17 and 72 / 7 gives 10.
    for (Case c : {Case{203, 150, 29, 203, 120, 17, 145}, Case{200, 150, 28, 196, 120, 17, 145},
                   Case{140, 100, 20, 140, 72, 10, 97}}) {
        auto g = CalendarControl::geometryFor(c.w, c.h);
        EXPECT_EQ(g.cellWidth, c.cellWidth) << c.w;
        EXPECT_EQ(g.gridRight(), c.gridRight) << c.w;
        EXPECT_EQ(g.gridHeight, c.gridHeight) << c.w;
        EXPECT_EQ(g.cellHeight, c.cellHeight) << c.w;
        EXPECT_EQ(g.gridBottom(), c.gridBottom) << c.w;
    }
    // A month that starts on a Sunday: day 1 in column 1, row 1; a 31-day month that starts
    // on a Saturday uses all six rows.
    EXPECT_EQ(CalendarControl::columnOf(ymd(2026, 2, 1)), 1);
    EXPECT_EQ(CalendarControl::rowOf(ymd(2026, 2, 1)), 1);
    EXPECT_EQ(CalendarControl::columnOf(ymd(2026, 8, 1)), 7);
    // The 1st is in column 7, so six cells before it are empty; the 31st is then the 37th cell,
    // which falls in row 6.
    EXPECT_EQ(CalendarControl::rowOf(ymd(2026, 8, 31)), 6);
    EXPECT_EQ(CalendarControl::lastDayOfMonth(ymd(2024, 2, 10)), ymd(2024, 2, 29));
    // Gives the weekday of the month's first day, not of the date passed: the 20th is a Thursday
    // (5), but the 1st is a Saturday (7).
    EXPECT_EQ(CalendarControl::fdow(ymd(2026, 8, 20)), 7);
}

TEST_F(Calendar, ConstructionNotifiesTodayOnceAndTurnsTheCenturyOn) {
    // SetUp has already resized the control, so this also shows that resizing sends no notice.
    ASSERT_EQ(w->changed.size(), 1u);
    EXPECT_EQ(w->changed[0], Date::today());
    EXPECT_EQ(cal->currentDate(), Date::today());

    // The date format is global to the process, so it is saved here and put back below for the
    // tests that follow.
    std::string saved = core::runtime().dateFormat;
    core::runtime().dateFormat = "DD/MM/YY";
    auto again = test::showForm<CalendarOwner>("CALFORM");
    EXPECT_EQ(core::runtime().dateFormat, "DD/MM/YYYY");
    core::runtime().dateFormat = saved;
}

TEST_F(Calendar, KeysMoveByDaysAndMonthsWithinTheRange) {
    struct Case {
        Date from;
        int vk;
        Date to;
    };
    // Month steps shorten the day to fit the target month, as from 31 January to 28 or 29
    // February. Steps that would leave the range 1496 to 2099 are dropped whole: Page Down on 15
    // December 2099 stays on the 15th and does not go to the 31st.
    const Case cases[] = {
        {ymd(2026, 8, 14), gui::VK_RIGHT, ymd(2026, 8, 15)},
        {ymd(2026, 8, 14), gui::VK_LEFT, ymd(2026, 8, 13)},
        {ymd(2026, 8, 14), gui::VK_UP, ymd(2026, 8, 7)},
        {ymd(2026, 8, 31), gui::VK_DOWN, ymd(2026, 9, 7)},
        {ymd(2025, 1, 31), gui::VK_NEXT, ymd(2025, 2, 28)},
        {ymd(2024, 1, 31), gui::VK_NEXT, ymd(2024, 2, 29)},
        {ymd(2025, 3, 31), gui::VK_PRIOR, ymd(2025, 2, 28)},
        {ymd(2024, 3, 31), gui::VK_PRIOR, ymd(2024, 2, 29)},
        {ymd(2026, 1, 15), gui::VK_PRIOR, ymd(2025, 12, 15)},
        {ymd(2026, 12, 15), gui::VK_NEXT, ymd(2027, 1, 15)},
        {ymd(2026, 8, 14), gui::VK_HOME, ymd(1496, 1, 1)},
        {ymd(2026, 8, 14), gui::VK_END, ymd(2099, 12, 31)},
        {ymd(2099, 12, 31), gui::VK_RIGHT, ymd(2099, 12, 31)},
        {ymd(2099, 12, 15), gui::VK_NEXT, ymd(2099, 12, 15)},
        {ymd(1496, 1, 1), gui::VK_LEFT, ymd(1496, 1, 1)},
        {ymd(1496, 1, 20), gui::VK_PRIOR, ymd(1496, 1, 20)},
        {ymd(2026, 8, 14), gui::VK_F2, ymd(2026, 8, 14)},
    };
    for (const Case& c : cases) {
        cal->setCurrentDate(c.from);
        gui::test::pressKey(cal->widget(), c.vk);
        EXPECT_EQ(cal->currentDate(), c.to) << c.from.dtos() << " key " << c.vk;
    }
    // Outside the range and unchanged dates are ignored without a notice.
    w->changed.clear();
    cal->setCurrentDate(ymd(2100, 1, 1));
    cal->setCurrentDate(ymd(1495, 12, 31));
    cal->setCurrentDate(cal->currentDate());
    EXPECT_TRUE(w->changed.empty());
    // Setting the date by name takes the same path as the direct call and sends exactly one
    // notice.
    cal->send("CURRENTDATE", {core::Value(ymd(2030, 5, 2))});
    EXPECT_EQ(w->changed, std::vector<Date>{ymd(2030, 5, 2)}) << "beyond 2029 since the mend";
}

TEST_F(Calendar, PressesPickDaysAndAlwaysTellTheOwner) {
    cal->setCurrentDate(ymd(2026, 8, 14));  // August 2026 starts on a Saturday
    QApplication::processEvents();
    struct Case {
        QPoint at;
        Date current;
        size_t notices;  // DATECHANGED calls of the press
    };
    // Each press ends with one notice, and a press that changes the date sends another before it,
    // hence 2 or 1. The cases build on each other: each starts from the date the one before left,
    // so their order matters.
    const Case cases[] = {
        {cell(7, 1), ymd(2026, 8, 1), 2},        // a day: changed, then the press
        {cell(1, 1), ymd(2026, 8, 1), 1},        // before the first of the month
        {cell(2, 6), ymd(2026, 8, 31), 2},       // the last day, in row 6
        {cell(3, 6), ymd(2026, 8, 31), 1},       // after the last day
        {QPoint(50, 30), ymd(2026, 8, 31), 1},   // the weekday names
        {QPoint(60, 10), ymd(2026, 8, 31), 1},   // the header between the buttons
        {QPoint(10, 10), ymd(2026, 7, 31), 2},   // the left month button
        {QPoint(190, 10), ymd(2026, 8, 31), 2},  // the right month button
    };
    for (const Case& c : cases) {
        w->changed.clear();
        test::click(cal->widget(), c.at);
        EXPECT_EQ(cal->currentDate(), c.current) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(w->changed.size(), c.notices) << c.at.x() << "," << c.at.y();
        // Calling back() on an empty vector is undefined, and the size check above does not stop
        // the test.
        if (!w->changed.empty()) {
            EXPECT_EQ(w->changed.back(), c.current);
        }
    }
    EXPECT_TRUE(cal->hasFocus());
}

TEST_F(Calendar, DoubleClicksBelowTheHeaderSelect) {
    cal->setCurrentDate(ymd(2026, 8, 14));
    QApplication::processEvents();
    // Column 4 is Wednesday, and the third week row of August 2026 holds the 12th.
    test::click(cal->widget(), cell(4, 3), true);
    EXPECT_EQ(cal->currentDate(), ymd(2026, 8, 12));
    EXPECT_EQ(w->selected, 1);
    test::click(cal->widget(), cell(1, 1), true);  // an empty cell selects the date it has
    EXPECT_EQ(w->selected, 2);
    test::click(cal->widget(), QPoint(190, 10), true);  // the header: months, no selection
    EXPECT_EQ(w->selected, 2);
    EXPECT_EQ(cal->currentDate().month(), 10) << "each press of the double click moved on";
}

TEST_F(Calendar, KeyReleasesRunTheOwnersBindings) {
    std::vector<gui::Control*> seen;
    // The release alone must run the binding, and the binding receives the calendar, not the owner
    // window.
    w->setKey(gui::VK_F2, [&](gui::Control* c) { seen.push_back(c); });
    gui::test::keyUp(cal->widget(), gui::VK_F2);
    EXPECT_EQ(seen, std::vector<gui::Control*>{cal});
}

TEST(DateFunction, NamesFromTheTextModule) {
    EXPECT_EQ(n2cMonth(3), "März");
    // Months outside 1 to 12 and an empty date give an empty name instead of an error.
    EXPECT_EQ(n2cMonth(13), "");
    EXPECT_EQ(n2cMonth(0), "");
    EXPECT_EQ(langCDow(ymd(1996, 10, 20)), "Sonntag");
    EXPECT_EQ(langCDow(Date()), "");
    // The string table is shared by the whole process, so the module in use is kept and set again
    // below.
    auto saved = core::stringTable().libraryModule();
    core::stringTable().setLibraryModule(
        core::StringModule::parse("5526=Gennaio\n5529=Marzo\n5211=Lunedì\n"));
    EXPECT_EQ(n2cMonth(1), "Gennaio");
    EXPECT_EQ(n2cMonth(3), "Marzo");
    EXPECT_EQ(n2cMonth(2), "Februar") << "a missing id falls back to the German text";
    EXPECT_EQ(langCDow(ymd(1996, 10, 21)), "Lunedì");
    core::stringTable().setLibraryModule(saved);
    // Shows that names are looked up on each call and not kept from the module used before.
    EXPECT_EQ(n2cMonth(1), "Januar");
}

TEST_F(Calendar, ScreenshotOfAFixedMonth) {
    cal->setCurrentDate(ymd(2026, 8, 14));
    // Lets the pending repaint run, so the picture shows the new date.
    QApplication::processEvents();
    std::string path = gui::test::saveScreenshot(cal->widget(), "controls_calendar");
    QImage shot(QString::fromStdString(path));
    // Stops here if the picture was not written or cannot be read, since there would be no pixel
    // to compare.
    ASSERT_FALSE(shot.isNull());
    // The current date's cell in the highlight colour.
    QPoint inCell = cell(6, 3) + QPoint(-2, -2);  // the 14th: Friday, third row
    EXPECT_EQ(shot.pixelColor(inCell),
              cal->widget()->palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace
}  // namespace kb::ui
