// The date functions as tables, the date range dialog and the print dialog with a date range
// offscreen: defaults, OK and cancel, the rows used or hidden, each button's checks, the INI
// section written and restored, and both button layouts.

#include "printing/VonBisDatumDialog.h"

#include <QComboBox>

#include "GuiTestSupport.h"
#include "PrinterDialogFixture.h"
#include "browse/CbLookupSle.h"
#include "platform/core/Runtime.h"
#include "platform/os/Profile.h"
#include "printing/PrinterChoiceDialog.h"
#include "printing/PrinterDialogSupport.h"
#include "ui/controls/DateFunction.h"
#include "ui/controls/LookupControl.h"

namespace kb::printing {
namespace {

using core::Date;
using core::Value;
using test::shown;

const char* const kLaser = "Laser,cups,Laser:";
const char* const kEtik = "Etiketten,cups,Etiketten:";

TEST(DateFunctions, DatePictureAndFirstOfMonth) {
    // The date format belongs to the runtime all tests share. It is put back after the loop, which
    // an EXPECT that fails does not leave early.
    const std::string saved = core::runtime().dateFormat;
    const std::pair<const char*, const char*> formats[] = {{"DD/MM/YYYY", "99/99/9999"},
                                                           {"mm/dd/yy", "99/99/99"},
                                                           {"YYYY-MM-DD", "9999-99-99"},
                                                           {"DD.MM.YY", "99.99.99"}};
    // Each letter of the format becomes a 9, in either case, and the separators stay where they
    // are.
    for (const auto& [format, picture] : formats) {
        core::runtime().dateFormat = format;
        EXPECT_EQ(ui::getDatePicture(), picture) << format;
    }
    core::runtime().dateFormat = saved;

    // The first of a month gives itself, a leap day gives 1 February, and an empty date stays
    // empty instead of becoming a real day.
    const std::pair<Date, Date> days[] = {{Date::fromYmd(2026, 12, 31), Date::fromYmd(2026, 12, 1)},
                                          {Date::fromYmd(2024, 2, 29), Date::fromYmd(2024, 2, 1)},
                                          {Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 1)},
                                          {Date(), Date()}};
    for (const auto& [day, first] : days) EXPECT_EQ(ui::bom(day), first);
}

// The dialogs are created with open(), configured through send() or direct calls, and then worked
// inside run(). What they leave behind is read with stored() from the section Bericht of the
// fixture's INI file.
class DateRange : public kb::test::PrinterDialogFixture {
  protected:
    // A date that is left out goes in as nil, and the dialog then applies its own default. D has
    // to match the class registered under the name, or the cast gives null.
    template <class D>
    std::shared_ptr<D> open(const char* name, const Value& von = {}, const Value& bis = {}) {
        const Value args[] = {Value(), von, bis};
        return std::dynamic_pointer_cast<D>(
            core::ClassRegistry::instance().create(name, core::Args(args, 3)));
    }
    // A control without a date gives an empty Date, so callers can test empty() without looking at
    // the value's type.
    static Date dateIn(const gui::Window& d, int id) {
        const Value v = d.control(id)->value();
        return v.isDate() ? v.asDate() : Date();
    }
    static void setDate(const gui::Window& d, int id, Date day) {
        d.control(id)->setValue(Value(day));
    }
    std::string stored(const char* key) {
        return os::getProfileString(ini->fullPath(), "Bericht", key, "<none>");
    }
    const Date may1 = Date::fromYmd(2026, 5, 1);
    const Date may31 = Date::fromYmd(2026, 5, 31);
};

using Range = VonBisDatumDialog;
using Druck = VonBisDatumDruckDialog;

TEST_F(DateRange, TheRangeDialogStartsOnThisMonthAndTakesItsValuesAtOk) {
    auto d = open<Range>("VONBISDATUMDIALOG");
    ASSERT_TRUE(d);
    EXPECT_EQ(dateIn(*d, Range::kVonDatum), ui::bom(Date::today()));
    EXPECT_EQ(dateIn(*d, Range::kBisDatum), Date::today());
    auto* von = d->controlAs<gui::SingleLineEdit>(Range::kVonDatum);
    EXPECT_EQ(von->picture(), ui::getDatePicture());
    const int result = run(*d, [&] {
        EXPECT_FALSE(d->control(Range::kOption)->isVisible());
        // The option row is hidden until it is given a text.
        d->send("OPTIONTEXT", {Value("mit Summen")});
        EXPECT_TRUE(d->control(Range::kOption)->isVisible());
        d->send("VONDATUMTEXT", {Value("ab")});
        // Control 100 is the label in front of the from date.
        EXPECT_EQ(d->control(100)->caption(), "ab");
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "von-bis-datum-dialog").empty());
        setDate(*d, Range::kVonDatum, may31);  // a to date before the from date is taken
        setDate(*d, Range::kBisDatum, may1);
        d->send("OPTION", {Value(true)});
        // F12 acts as OK, so the result below is 1.
        gui::test::pressKey(d->widget(), gui::VK_F12);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->vonDatum(), may31);
    EXPECT_EQ(d->bisDatum(), may1);
    // Sent without an argument, the same name reads the value that it sets with one.
    EXPECT_TRUE(d->send("OPTION").asLogical());
}

TEST_F(DateRange, TheDateEditsTypeOverAndKeepTheCaretWhereClicked) {
    // Returns overwrite, focusSelect and scrollMode in this order. A control that is no line edit
    // gives an empty list, so the comparison fails with a message instead of a null access.
    auto modes = [](gui::Window& d, int id) {
        auto* e = d.controlAs<gui::SingleLineEdit>(id);
        return e ? std::vector<int>{e->overwrite(), e->focusSelect(), e->scrollMode()}
                 : std::vector<int>{};
    };
    auto range = open<Range>("VONBISDATUMDIALOG");
    ASSERT_TRUE(range);
    EXPECT_EQ(modes(*range, Range::kVonDatum), (std::vector<int>{2, 2, 2}));
    // The to date of the range dialog differs from the other three edits in its scroll mode alone.
    EXPECT_EQ(modes(*range, Range::kBisDatum), (std::vector<int>{2, 2, 0}));
    auto druck = open<Druck>("VONBISDATUMDRUCKDIALOG");
    ASSERT_TRUE(druck);
    EXPECT_EQ(modes(*druck, Druck::kVonDatum), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(modes(*druck, Druck::kBisDatum), (std::vector<int>{2, 2, 2}));
}

TEST_F(DateRange, TheRangeDialogKeepsItsDatesAfterACancel) {
    auto d = open<Range>("VONBISDATUMDIALOG", Value(may1), Value(may31));
    ASSERT_TRUE(d);
    EXPECT_EQ(run(*d,
                  [&] {
                      // This changes only the controls. vonDatum() and option() take their values
                      // at OK, so after the cancel they still give what the dialog was opened
                      // with.
                      setDate(*d, Range::kVonDatum, Date::fromYmd(2020, 1, 1));
                      d->send("OPTION", {Value(true)});
                      click(*d, Range::kCancel);
                  }),
              2);
    EXPECT_EQ(d->vonDatum(), may1);
    EXPECT_EQ(d->bisDatum(), may31);
    EXPECT_FALSE(d->option());
}

TEST_F(DateRange, ThePrintDialogUnconfiguredShowsDatesAndPrinterOnly) {
    auto d = open<Druck>("VONBISDATUMDRUCKDIALOG");
    ASSERT_TRUE(d);
    // The setup of the rows is completed when the dialog runs, not when it is created. That leaves
    // the time between the two for the calls that configure it.
    EXPECT_FALSE(d->isSetUp());
    const int result = run(*d, [&] {
        EXPECT_TRUE(d->isSetUp());
        for (int id : {Druck::kScChoice + 0, Druck::kChoice + 0, Druck::kOption + 0,
                       Druck::kOption + 3, Druck::kExport + 0})
            EXPECT_FALSE(d->control(id)->isVisible()) << id;
        // A hidden lookup edit hides its button too.
        EXPECT_FALSE(d->choiceEdit()->lookupButton()->isVisible());
        // Anzeigen stays disabled until VIEWENABLE is sent.
        EXPECT_FALSE(d->control(Druck::kView)->isEnabled());
        // Unlike the range dialog, this one has no default dates: without arguments both stay
        // empty.
        EXPECT_TRUE(dateIn(*d, Druck::kVonDatum).empty());
        EXPECT_TRUE(dateIn(*d, Druck::kBisDatum).empty());
        // Nothing is configured in this test, so the printer is the standard one set up by the
        // fixture.
        EXPECT_EQ(shown(d->printerCombo()->value()), shown(Value(kEtik)));
        click(*d, Druck::kOk);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->printer(), kEtik);
    EXPECT_TRUE(d->printChosen());
    EXPECT_FALSE(d->exportData());
}

TEST_F(DateRange, OnlyAnzeigenEnforcesTheRequiredDates) {
    auto d = open<Druck>("VONBISDATUMDRUCKDIALOG", Value(may31), Value(may1));
    ASSERT_TRUE(d);
    d->send("FORCEVONDATUM", {Value(true)});
    d->send("FORCEBISDATUM", {Value(true)});
    d->send("VIEWENABLE", {Value(true)});
    const int result = run(*d, [&] {
        click(*d, Druck::kView);  // the to date lies before the from date
        // Result 0 means that the dialog has not been closed: the click was refused.
        EXPECT_EQ(d->result(), 0);
        setDate(*d, Druck::kBisDatum, Date());
        click(*d, Druck::kView);  // the to date is missing
        EXPECT_EQ(d->result(), 0);
        // Each of the two refusals has beeped once.
        EXPECT_EQ(rec->beeps, 2);
        // This restores the very range that Anzeigen refused, and Drucken then accepts it although
        // both dates are required.
        setDate(*d, Druck::kBisDatum, may1);
        click(*d, Druck::kOk);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->vonDatum(), may31);
    EXPECT_EQ(d->bisDatum(), may1);
    EXPECT_FALSE(d->view());
}

TEST_F(DateRange, DruckenNeedsAPrinterAndARequiredChoice) {
    // The stored printer is not among the queues, so the dialog starts with no printer chosen.
    ini->writeString("Drucker", "Default", "Weg,cups,Weg:");
    auto d = open<Druck>("VONBISDATUMDRUCKDIALOG");
    ASSERT_TRUE(d);
    // This call also tells the dialog where to save. Without it the buttons would have no section
    // to write the values checked at the end.
    d->send("RESTOREFROMINI", {Value(core::ObjectPtr(ini)), Value("Bericht")});
    d->send("CHOICETEXT", {Value("Baustelle")});
    // These two entries are the whole list; with FORCECHOICE the value must be one of them.
    d->send("FILLUSING", {Value::array({Value("12"), Value("14")})});
    d->send("FORCECHOICE", {Value(true)});
    d->enableExport();
    const int result = run(*d, [&] {
        EXPECT_TRUE(d->control(Druck::kChoice)->isVisible());
        click(*d, Druck::kOk);  // no printer
        EXPECT_EQ(d->result(), 0);
        selectComboValue(*d->printerCombo(), Value(kLaser));
        click(*d, Druck::kOk);  // no choice
        EXPECT_EQ(d->result(), 0);
        d->control(Druck::kChoice)->setValue(Value("99"));
        // Exportieren skips the check for a printer but not the one for the choice, so 99 is
        // refused. This is the third beep, after the missing printer and the missing choice.
        click(*d, Druck::kExport);  // not in the list
        EXPECT_EQ(d->result(), 0);
        EXPECT_EQ(rec->beeps, 3);
        d->control(Druck::kChoice)->setValue(Value("14"));
        selectComboValue(*d->printerCombo(), Value());
        click(*d, Druck::kExport);  // Exportieren needs no printer
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(d->exportData());
    // An export counts as printing too, so exportData() has to be asked to tell the two apart.
    EXPECT_TRUE(d->printChosen());
    EXPECT_FALSE(d->view());
    EXPECT_EQ(shown(d->choice()), shown(Value("14")));
    EXPECT_EQ(stored("Drucker"), "");
    EXPECT_EQ(stored("Choice"), "14");
}

TEST_F(DateRange, TheSectionIsWrittenByTheButtonsAndRestoredForRowsInUse) {
    auto d = open<Druck>("VONBISDATUMDRUCKDIALOG", Value(may1), Value(may31));
    ASSERT_TRUE(d);
    d->send("OPTIONTEXT", {Value("mit Summen")});
    // Setting the value without a text is enough to put this row in use, which is why Option3 is
    // written below and Option2 is not.
    d->send("OPTION3", {Value(true)});
    // The section is still empty, so no control changes, but it is now the place where Anzeigen
    // saves.
    d->send("RESTOREFROMINI", {Value(core::ObjectPtr(ini)), Value("Bericht")});  // nothing yet
    d->send("VIEWENABLE", {Value(true)});
    EXPECT_EQ(
        run(*d,
            [&] {
                EXPECT_FALSE(
                    gui::test::saveScreenshot(d->widget(), "von-bis-datum-druck-dialog").empty());
                click(*d, Druck::kView);
            }),
        1);
    EXPECT_TRUE(d->view());
    EXPECT_FALSE(d->printChosen());
    // Dates are stored as a day number in which 1 January 1900 is 1. The first of May 2026 is
    // 46141 days later and so is written as 46142.
    EXPECT_EQ(stored("VonDatum"),
              std::to_string(may1.julian() - Date::fromYmd(1900, 1, 1).julian() + 1));
    EXPECT_EQ(stored("BisDatum"), std::to_string(may31.iniDay()));
    EXPECT_EQ(stored("Option1"), "0");
    EXPECT_EQ(stored("Option2"), "<none>");  // rows not in use are not written
    EXPECT_EQ(stored("Option3"), "1");
    EXPECT_EQ(stored("Choice"), "<none>");
    EXPECT_EQ(stored("Drucker"), kEtik);

    // Restoring fills only rows configured before it; a missing key leaves a control alone.
    ini->writeString("Bericht", "Option2", "1");
    ini->writeString("Bericht", "Drucker", kLaser);
    // With this key gone, the to date can only come from the argument given to open() below.
    ini->deleteEntry("Bericht", "BisDatum");
    auto e = open<Druck>("VONBISDATUMDRUCKDIALOG", Value(), Value(may1));
    ASSERT_TRUE(e);
    // Option 3 gets its text before the restore and so takes the stored 1. Option 2 gets its text
    // after it and stays off, although the section holds a 1 for it as well.
    e->send("OPTION3TEXT", {Value("sortiert")});
    e->send("RESTOREFROMINI", {Value(core::ObjectPtr(ini)), Value("Bericht")});
    e->send("OPTION2TEXT", {Value("farbig")});
    e->send("OPTIONTEXT", {Value("mit Summen")});
    // Hiding and disabling may follow the restore, as they leave the values alone.
    e->bisDatumHide();
    e->vonDatumDisable();
    EXPECT_FALSE(e->control(Druck::kVonDatum)->isEnabled());
    // No from date was passed, so 1 May comes from the section. The to date below is the same day,
    // but from the argument.
    EXPECT_EQ(dateIn(*e, Druck::kVonDatum), may1);
    EXPECT_EQ(dateIn(*e, Druck::kBisDatum), may1);
    // The options follow each other from kOption on, so option n is kOption + n - 1 and this is
    // Option3.
    EXPECT_TRUE(isTrue(e->control(Druck::kOption + 2)->value()));
    EXPECT_FALSE(isTrue(e->control(Druck::kOption + 1)->value()));
    EXPECT_FALSE(isTrue(e->control(Druck::kOption)->value()));
    // The printer of the section takes precedence over the standard printer kEtik.
    EXPECT_EQ(shown(e->printerCombo()->value()), shown(Value(kLaser)));
    EXPECT_EQ(run(*e,
                  [&] {
                      auto* bis = e->controlAs<ui::LookupSLE>(Druck::kBisDatum);
                      EXPECT_FALSE(bis->isVisible());
                      // The lookup button is a control of its own and has to disappear together
                      // with its edit.
                      EXPECT_FALSE(bis->lookupButton()->isVisible());
                      EXPECT_TRUE(e->control(Druck::kVonDatum)->isVisible());
                      click(*e, Druck::kCancel);
                  }),
              2);
    EXPECT_EQ(stored("BisDatum"), "<none>");  // a cancel saves nothing
}

TEST_F(DateRange, BothButtonLayouts) {
    auto d = open<Druck>("VONBISDATUMDRUCKDIALOG");
    ASSERT_TRUE(d);
    // Gives the left edge of a control, in the coordinates the dialog places its controls by.
    auto x = [&](int id) { return d->control(id)->origin().x; };
    // The button row spans from the left edge of the printer's label to the right edge of its
    // list. The positions of Exportieren and of the row are taken now, before enableExport() moves
    // anything.
    const int left = x(Druck::kScPrinter);
    const int right = x(Druck::kDrucker) + d->control(Druck::kDrucker)->size().width;
    const int w = d->control(Druck::kOk)->size().width;
    const int exportX = x(Druck::kExport);
    const int exportY = d->control(Druck::kExport)->origin().y;
    const int rowY = d->control(Druck::kOk)->origin().y;

    EXPECT_FALSE(d->enableExport(Value(false)));
    EXPECT_EQ(x(Druck::kOk), left);
    EXPECT_EQ(x(Druck::kCancel) + d->control(Druck::kCancel)->size().width, right);
    // Three buttons leave two equal gaps. With left 0, right 100 and a width of 20, 40 remain,
    // each gap is 20 and Anzeigen starts at 40.
    EXPECT_EQ(x(Druck::kView), left + w + (right - left - 3 * w) / 2);
    // Without the export its button is not part of the row and keeps the place it had.
    EXPECT_EQ(d->control(Druck::kExport)->origin(), (gui::Point{exportX, exportY}));

    EXPECT_TRUE(d->enableExport());
    // Four buttons leave three gaps, rounded down. With the same numbers 20 remain and each gap is
    // 6, so Anzeigen starts at 26 and Exportieren at 52, now moved up or down to the height of the
    // row.
    const int gap = (right - left - 4 * w) / 3;
    EXPECT_EQ(x(Druck::kView), left + w + gap);
    EXPECT_EQ(d->control(Druck::kExport)->origin(), (gui::Point{left + 2 * (w + gap), rowY}));
    EXPECT_EQ(
        run(*d,
            [&] {
                EXPECT_TRUE(d->control(Druck::kExport)->isVisible());
                EXPECT_FALSE(
                    gui::test::saveScreenshot(d->widget(), "von-bis-datum-druck-export").empty());
                d->send("CANCELBUTTON");
            }),
        2);
}

}  // namespace
}  // namespace kb::printing
