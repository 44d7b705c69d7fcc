// The print dialog offscreen on a WIN.INI fixture with a fixed queue list: the copies row and
// its checks, the printer assigns, the options and the choice row, Drucken and Anzeigen with
// PRINT and VIEW after every ending and the default printer saved only by Drucken.

#include "printing/PrinterChoiceDialog.h"

#include <gtest/gtest.h>
#include <QComboBox>

#include "GuiTestSupport.h"
#include "PrinterDialogFixture.h"
#include "browse/CbLookupSle.h"
#include "printing/PrinterDialogSupport.h"

namespace kb::printing {
namespace {

using core::Symbol;
using core::Value;

using test::shown;
using Dlg = PrinterChoiceDialog;

// Each test creates the dialog by class name, configures it with send(), acts on it inside the
// step given to run() and then reads the result, the printer and the PRINT and VIEW flags. The
// result is 0 while the dialog is open, 1 after Drucken or Anzeigen and 2 after a cancel. Shared
// state comes from the base fixture: the queue list, the per-user INI with the saved default, and
// the recorded beeps. The two constants are the full entries, name, driver and port, of the
// fixture's two queues; Etiketten is the queue default.
const char* const kLaser = "Laser,cups,Laser:";
const char* const kEtik = "Etiketten,cups,Etiketten:";

class PrintDialog : public test::PrinterDialogFixture {
  protected:
    // Created by name as the callers do: (owner, caption, question, copies).
    std::shared_ptr<Dlg> open(const Value& copies = {}) {
        // The count handed on is 4 even when copies is nil; a nil there gives the dialog without
        // the copies row.
        const Value args[] = {Value(), Value("Druck Etiketten"), Value("Etiketten drucken?"),
                              copies};
        return std::dynamic_pointer_cast<Dlg>(
            core::ClassRegistry::instance().create("PRINTERCHOICEDIALOG", core::Args(args, 4)));
    }
    // Hides the base run(), so that SHOW gets the state 3 in these tests.
    static int run(Dlg& d, const std::function<void()>& step) {
        return PrinterDialogFixture::run(d, step, Value(3));
    }
    // Asked only from within a run() step, while the dialog is on screen.
    static bool visible(const Dlg& d, int id) { return d.control(id)->isVisible(); }
    // Writes the field directly, past the spinner, so values outside its range can be entered;
    // they are checked at the click on Drucken.
    static void copies(const Dlg& d, int n) { d.control(Dlg::kAnzahlDruck)->setValue(Value(n)); }
};

TEST_F(PrintDialog, WithoutCopiesOnlyThePrinterIsAsked) {
    auto d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption(), "Druck Etiketten");
    EXPECT_EQ(d->control(Dlg::kFrageText)->caption(), "Etiketten drucken?");
    EXPECT_EQ(d->printerCombo()->itemCount(), 2);
    EXPECT_EQ(shown(d->printerCombo()->value()), shown(Value(kEtik)));  // the default printer
    // The combo already shows the default, but drucker() stays empty until the user picks a
    // printer or a button ends the dialog.
    EXPECT_EQ(d->drucker(), "");
    // PRINT is true from the start and stays so after a cancel, so a caller has to look at the
    // result as well.
    EXPECT_TRUE(d->send("PRINT").asLogical());
    EXPECT_FALSE(d->send("VIEW").asLogical());
    const int result = run(*d, [&] {
        // The + 0 makes each entry a plain int, because a braced list in a range for needs a
        // single element type.
        for (int id : {Dlg::kAnzahlDruck + 0, Dlg::kSpinner + 0, Dlg::kScKopien + 0,
                       Dlg::kChoice + 0, Dlg::kScChoice + 0, Dlg::kOption + 0, Dlg::kOption + 3})
            EXPECT_FALSE(visible(*d, id)) << id;
        // Anzeigen stays disabled until VIEWENABLE is sent.
        EXPECT_FALSE(d->control(Dlg::kView)->isEnabled());
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "printer-choice-dialog").empty());
        selectComboValue(*d->printerCombo(), Value(kLaser));
        click(*d, Dlg::kDruck);
    });
    EXPECT_EQ(result, 1);
    // Without a copies row the number of copies is 1.
    EXPECT_EQ(d->anzahl(), 1);
    EXPECT_EQ(shown(d->send("DRUCKER")), shown(Value(kLaser)));
    EXPECT_TRUE(d->send("PRINT").asLogical());
    EXPECT_FALSE(d->send("VIEW").asLogical());
    // Drucken writes the choice to the per-user INI, and defaultPrinter() then prefers it to the
    // queue default Etiketten.
    EXPECT_EQ(ini->getString("Drucker", "Default"), kLaser);
    EXPECT_EQ(defaultPrinter(), kLaser);
}

TEST_F(PrintDialog, TheCopiesAreCheckedUnlessToldOtherwise) {
    auto d = open(Value(3));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->spinner()->range(), std::make_pair(1, 10));
    EXPECT_EQ(d->spinner()->position(), 3);
    const int result = run(*d, [&] {
        for (int id : {Dlg::kAnzahlDruck, Dlg::kSpinner, Dlg::kScKopien})
            EXPECT_TRUE(visible(*d, id)) << id;
        EXPECT_EQ(shown(d->control(Dlg::kAnzahlDruck)->value()), shown(Value(3)));
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "printer-choice-copies").empty());
        d->spinner()->spin(1);  // the spinner writes the field
        EXPECT_EQ(shown(d->control(Dlg::kAnzahlDruck)->value()), shown(Value(4)));
        // Both values lie just outside 1 to 10. Each click is refused with one beep and leaves the
        // dialog open, which the second pass depends on.
        for (int n : {11, 0}) {
            copies(*d, n);
            click(*d, Dlg::kDruck);
            EXPECT_EQ(d->result(), 0) << n;  // still open
        }
        EXPECT_EQ(rec->beepKinds, (std::vector<int>{-1, -1}));
        d->send("CHECKCOPIES", {Value(false)});
        EXPECT_EQ(d->spinner()->range(), std::make_pair(1, 200));
        d->send("CHECKCOPIES", {Value(true)});
        EXPECT_EQ(d->spinner()->range(), std::make_pair(1, 200));  // the range stays wide
        // Switched off once more before the click, as 150 is far above the checked limit of 10.
        d->send("CHECKCOPIES", {Value(false)});
        copies(*d, 150);
        click(*d, Dlg::kDruck);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->anzahl(), 150);
}

// An assignment works before the dialog is shown. A rejected value answers an empty string and not
// nil, which shown() keeps apart as "C:" and "NIL". The entry must match in all its parts, so a
// different port is refused, while surrounding blanks are trimmed. DRUCKER and PRINTER reach the
// same value.
TEST_F(PrintDialog, OnlyAnInstalledEntryCanBeAssigned) {
    auto d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(shown(d->send("DRUCKER", {Value("Laser")})), shown(Value("")));  // a bare name
    EXPECT_EQ(shown(d->send("PRINTER", {Value("Laser,cups,Andere:")})), shown(Value("")));
    EXPECT_EQ(shown(d->send("PRINTER", {Value(42)})), shown(Value("")));
    EXPECT_EQ(shown(d->send("DRUCKER", {Value("  Laser,cups,Laser: ")})), shown(Value(kLaser)));
    EXPECT_EQ(shown(d->printerCombo()->value()), shown(Value(kLaser)));
    EXPECT_EQ(shown(d->send("PRINTER")), shown(Value(kLaser)));
}

TEST_F(PrintDialog, AnzeigenAndAbbrechenSaveNoDefault) {
    // The saved default differs from the printer picked below, so an unwanted save would show up
    // as Etiketten.
    ini->writeString("Drucker", "Default", kLaser);
    auto d = open(Value(2));
    ASSERT_TRUE(d);
    d->send("VIEWENABLE", {Value(true)});
    EXPECT_EQ(run(*d,
                  [&] {
                      selectComboValue(*d->printerCombo(), Value(kEtik));
                      // 40 would be too many for Drucken with its limit of 10.
                      copies(*d, 40);  // Anzeigen does not check
                      click(*d, Dlg::kView);
                  }),
              1);
    EXPECT_FALSE(d->send("PRINT").asLogical());
    EXPECT_TRUE(d->send("VIEW").asLogical());
    EXPECT_EQ(d->anzahl(), 40);
    EXPECT_EQ(d->drucker(), kEtik);
    EXPECT_EQ(ini->getString("Drucker", "Default"), kLaser);

    auto c = open();
    ASSERT_TRUE(c);
    EXPECT_EQ(run(*c, [&] { click(*c, Dlg::kCancel); }), 2);
    // The flags are the same as before the dialog ran; only the result 2 tells of the cancel.
    EXPECT_TRUE(c->send("PRINT").asLogical());
    EXPECT_FALSE(c->send("VIEW").asLogical());

    auto e = open();
    ASSERT_TRUE(e);
    EXPECT_EQ(run(*e, [&] { e->send("CANCELBUTTON"); }), 2);  // as Esc does
    EXPECT_EQ(ini->getString("Drucker", "Default"), kLaser);
}

TEST_F(PrintDialog, AMissingDefaultPrinterLeavesTheComboEmpty) {
    ini->writeString("Drucker", "Default", "Weg,cups,Weg:");
    auto d = open();
    ASSERT_TRUE(d);
    // The stored default is not among the queues, and the combo does not fall back to the queue
    // default.
    EXPECT_TRUE(d->printerCombo()->value().isNil());
    const int result = run(*d, [&] {
        click(*d, Dlg::kDruck);
        EXPECT_EQ(d->result(), 0);
        EXPECT_EQ(rec->beepKinds, std::vector<int>{-1});
        // A choice by the user is taken at once.
        d->printerCombo()->combo()->setCurrentIndex(0);
        // Qt emits activated only for a choice by the user, so setCurrentIndex alone would not
        // tell the dialog; the signal is emitted by hand.
        emit d->printerCombo()->combo()->activated(0);
        EXPECT_EQ(d->drucker(), kLaser);
        // With SAVEPRINTER off, Drucken still ends with 1 but leaves the stored default alone.
        d->send("SAVEPRINTER", {Value(false)});
        click(*d, Dlg::kDruck);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ini->getString("Drucker", "Default"), "Weg,cups,Weg:");  // not saved
}

TEST_F(PrintDialog, OptionsAndTheChoiceRowShowWhenConfigured) {
    core::setGlobal("INIFILE", Value());  // the dialog works without a per-user INI
    auto d = open();
    ASSERT_TRUE(d);
    d->send("CHOICETEXT", {Value("Baustelle")});
    d->send("CHOICEPICTURE", {Value("9999")});
    d->send("CHOICE", {Value("12")});
    d->send("OPTIONTEXT", {Value("mit Kopfzeile")});
    d->send("OPTION3TEXT", {Value("sortiert")});
    d->send("OPTION3", {Value(true)});
    gui::Control* first = d->control(Dlg::kOption);
    // Option n has the id kOption + n - 1, so + 2 is the third. With a second option text in use
    // the first keeps the common width.
    EXPECT_EQ(first->size().width, d->control(Dlg::kOption + 2)->size().width);
    const int result = run(*d, [&] {
        EXPECT_FALSE(visible(*d, Dlg::kChoice));  // only FILLUSING shows the choice row
        EXPECT_FALSE(visible(*d, Dlg::kScChoice));
        EXPECT_TRUE(visible(*d, Dlg::kOption));
        EXPECT_TRUE(d->control(Dlg::kOption + 2)->isEnabled());
        EXPECT_FALSE(visible(*d, Dlg::kOption + 1));
        EXPECT_EQ(d->control(Dlg::kScChoice)->caption(), "Baustelle");
        // The preset choice 12 is one of these two values, and checkLink() accepts it below.
        d->send("FILLUSING", {Value::array({Value("12"), Value("14")})});
        EXPECT_TRUE(visible(*d, Dlg::kChoice));
        EXPECT_TRUE(visible(*d, Dlg::kScChoice));
        EXPECT_TRUE(d->choiceEdit()->checkLink());
        EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "printer-choice-dialog-full").empty());
        click(*d, Dlg::kDruck);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown(d->send("CHOICE")), shown(Value("12")));
    EXPECT_FALSE(d->send("OPTION").asLogical());
    EXPECT_TRUE(d->send("OPTION3").asLogical());
    // Nothing was picked and there is no per-user INI, so this is the queue default.
    EXPECT_EQ(d->drucker(), kEtik);
}

TEST_F(PrintDialog, TheFirstOptionWidensToTheCancelButton) {
    auto d = open();
    ASSERT_TRUE(d);
    // Taken before the text is set, because only the width may change.
    const int height = d->control(Dlg::kOption)->size().height;
    d->send("OPTIONTEXT", {Value("mit Kopfzeile")});
    EXPECT_EQ(d->control(Dlg::kOption)->size(),
              (gui::Dimension{d->control(Dlg::kCancel)->origin().x, height}));
    // As soon as another option has a text, the first one goes back to the common width.
    d->send("OPTION2TEXT", {Value("farbig")});
    EXPECT_EQ(d->control(Dlg::kOption)->size().width, d->control(Dlg::kOption + 1)->size().width);
}

}  // namespace
}  // namespace kb::printing
