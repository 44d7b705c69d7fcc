// The printer setup dialog offscreen on a WIN.INI fixture with a fixed queue list: the rows and
// the browse and edit states, Ändern and the double click, the writes of the final OK and
// nothing after Abbrechen.

#include "printing/PrinterSetupDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QMouseEvent>
#include <QTreeWidget>

#include "GuiTestSupport.h"
#include "PrinterDialogFixture.h"
#include "platform/os/Profile.h"
#include "printing/PrinterDialogSupport.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::printing {
namespace {

using core::Symbol;
using core::Value;

using test::shown;
using Dlg = PrinterSetupDialog;

// These strings serve both as the WIN.INI section of a queue and as the value of Default in
// [Drucker], so win(kLaser, ...) reads the entries that belong to the row showing kLaser.
const char* const kLaser = "Laser,cups,Laser:";
const char* const kEtik = "Etiketten,cups,Etiketten:";
const char* const kMatrix = "Matrix,cups,Matrix:";

// Every test writes its profile entries before open(), because the rows are read while the dialog
// is created and not when it runs. The writes of the dialog are then checked through win() and
// ini, not through its controls.
class PrinterSetup : public test::PrinterDialogFixture {
  protected:
    void SetUp() override {
        PrinterDialogFixture::SetUp();
        // The order of the queues fixes the row numbers the tests use: Laser is row 1, Etiketten
        // row 2 and Matrix row 3. The second member is the system's standard printer, which
        // applies when [Drucker] names none.
        queues = {{"Laser", "Etiketten", "Matrix"}, "Laser"};
        // A small script takes the place of lpoptions, so the paper bins do not depend on the
        // machine the test runs on. Its one line offers three bins, with the star marking the
        // default, and these become the three entries of the kSchacht list.
        const std::string stub = (dir.path() / "lpoptions").string();
        test::spit(stub, "#!/bin/sh\necho 'InputSlot/Source: *Oben Unten Manuell'\n");
        ::chmod(stub.c_str(), 0755);
        // The script has to exist and be executable before a dialog asks for the bins, so this
        // comes last.
        setLpoptionsProgram(stub);
    }
    // The dialog is created by its registered name, as the program does with its classes. An
    // object of another type turns into null in the cast, which is why each test asserts the
    // result before using it.
    std::shared_ptr<Dlg> open() {
        return std::dynamic_pointer_cast<Dlg>(
            core::ClassRegistry::instance().create("PRINTERSETUPDIALOG2", {}));
    }
    static QTreeWidget* view(const Dlg& d) { return d.listView()->view(); }
    // Rows count from 1 here, while d.rows() and selectItemAt() count from 0.
    static std::string text(const Dlg& d, int row, const char* column) {
        return d.listView()->getText(row, Symbol(column));
    }
    static bool enabled(const Dlg& d, int id) { return d.control(id)->isEnabled(); }
    // Qt item views take mouse events on their viewport, so the events go there and the position
    // is in viewport coordinates. The row counts from 1 and the model from 0: row 3 is index 2. A
    // double click is the full sequence of press, release, double click and release, as Qt
    // delivers it.
    static void mouse(QTreeWidget* v, int row, bool twice) {
        QWidget* w = v->viewport();
        const QPoint at = v->visualRect(v->model()->index(row - 1, 0)).center();
        auto send = [&](QEvent::Type type) {
            // The last but one argument is the set of buttons still held after the event, so it is
            // empty for a release, although the left button caused it.
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        if (twice) {
            send(QEvent::MouseButtonDblClick);
            send(QEvent::MouseButtonRelease);
        }
        // Work that the click has queued is done before the test looks at the dialog.
        QApplication::processEvents();
    }
    static void setEdit(const Dlg& d, int id, int n) { d.control(id)->setValue(Value(n)); }
    std::string win(const char* section, const char* key) {
        return os::getWinProfileString(section, key, "<none>");
    }
};

TEST_F(PrinterSetup, OpensInTheBrowseStateOnTheStandardPrinter) {
    EXPECT_TRUE(os::writeWinProfileString(kEtik, "PrinterType", "escp"));
    EXPECT_TRUE(os::writeWinProfileString(kEtik, "PageLen", "66"));
    EXPECT_TRUE(os::writeWinProfileString(kMatrix, "PrinterType", "Windows GDI"));
    // This entry wins over the system's standard printer Laser, so row 2 is selected below and not
    // row 1.
    ini->writeString("Drucker", "Default", kEtik);
    auto d = open();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->rows().size(), 3u);
    EXPECT_EQ(text(*d, 1, "DRUCKER"), kLaser);
    EXPECT_EQ(text(*d, 1, "TYP"), "GDI");  // no type reads as GDI
    EXPECT_EQ(text(*d, 1, "ZEILEN"), "");  // 0 lines show nothing
    EXPECT_EQ(text(*d, 2, "TYP"), "ESCP");
    EXPECT_EQ(text(*d, 2, "ZEILEN"), "66");
    EXPECT_EQ(text(*d, 3, "TYP"), "WINDOWS GDI");
    // The column shows the queue's string but its value is the row number, so getText() and
    // getValue() differ for the same cell.
    EXPECT_EQ(shown(d->listView()->getValue(3, Symbol("DRUCKER"))), shown(Value(3)));
    EXPECT_EQ(d->listView()->selectedItem(), 2);
    EXPECT_EQ(shown(d->control(Dlg::kStandardDrucker)->value()), shown(Value(kEtik)));
    EXPECT_FALSE(d->editing());
    for (int id : {Dlg::kDruckerTyp, Dlg::kZeilenSeite, Dlg::kZeilenSeiteQuer, Dlg::kSchacht})
        EXPECT_FALSE(enabled(*d, id)) << id;
    for (int id : {Dlg::kDrucker, Dlg::kModify, Dlg::kStandardDrucker, Dlg::kOk, Dlg::kCancel})
        EXPECT_TRUE(enabled(*d, id)) << id;
    // The selection shows the row's values in the details.
    EXPECT_EQ(d->currentRow(), 2);
    EXPECT_EQ(shown(d->control(Dlg::kDruckerTyp)->value()), shown(Value("ESCP")));
    EXPECT_EQ(shown(d->control(Dlg::kZeilenSeite)->value()), shown(Value(66)));
    // A type that is none of the six shows none.
    d->listView()->selectItemAt(2);
    // selectItemAt(2) counts from 0 and so selects row 3, whose WINDOWS GDI has no entry in the
    // type list.
    EXPECT_TRUE(d->control(Dlg::kDruckerTyp)->value().isNil());

    // The function passed to run() works the dialog while it is open, and run() returns the
    // dialog's result: 2 after Abbrechen, 1 after OK.
    EXPECT_EQ(run(*d,
                  [&] {
                      EXPECT_FALSE(
                          gui::test::saveScreenshot(d->widget(), "printer-setup-dialog").empty());
                      click(*d, Dlg::kCancel);
                  }),
              2);
    EXPECT_EQ(win(kLaser, "PrinterType"), "<none>");  // Abbrechen writes nothing
    EXPECT_EQ(ini->getString("Drucker", "Default"), kEtik);
}

TEST_F(PrinterSetup, AendernEditsARowAndOkWritesEveryRow) {
    EXPECT_TRUE(os::writeWinProfileString(kMatrix, "PaperSource", "7"));
    EXPECT_TRUE(os::writeWinProfileString(kMatrix, "PrinterType", "pcl"));
    auto d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->listView()->selectedItem(), 1);  // the standard printer from [windows]
    const int result = run(*d, [&] {
        // A single click only moves the current row and its details; editing starts with kModify.
        mouse(view(*d), 3, false);
        EXPECT_EQ(d->currentRow(), 3);
        click(*d, Dlg::kModify);
        EXPECT_TRUE(d->editing());
        for (int id : {Dlg::kDruckerTyp, Dlg::kZeilenSeite, Dlg::kZeilenSeiteQuer})
            EXPECT_TRUE(enabled(*d, id)) << id;
        // The bin list stays disabled for this PCL row even though it is filled, and the queue
        // list is locked so that the row cannot change during the edit.
        for (int id : {Dlg::kSchacht, Dlg::kModify, Dlg::kDrucker})
            EXPECT_FALSE(enabled(*d, id)) << id;
        auto* bins = d->controlAs<gui::ComboBox>(Dlg::kSchacht);
        EXPECT_EQ(bins->itemCount(), 3);
        EXPECT_TRUE(bins->value().isNil());  // bin 7 is not among the driver's
        EXPECT_EQ(shown(d->control(Dlg::kDruckerTyp)->value()), shown(Value("PCL")));
        click(*d, Dlg::kModify);  // nothing in the edit state
        EXPECT_TRUE(d->editing());

        selectComboValue(*d->controlAs<gui::ComboBox>(Dlg::kDruckerTyp), Value("VPE"));
        setEdit(*d, Dlg::kZeilenSeite, 72);
        setEdit(*d, Dlg::kZeilenSeiteQuer, 48);
        click(*d, Dlg::kOk);  // takes the values into the row, stays open
        EXPECT_FALSE(d->editing());
        EXPECT_EQ(text(*d, 3, "TYP"), "VPE");
        EXPECT_EQ(text(*d, 3, "ZEILEN"), "72");
        EXPECT_EQ(d->listView()->selectedItem(), 1);  // back on the standard printer
        // The first OK changes only the row in memory. The profile stays as it was until the OK of
        // the browse state.
        EXPECT_EQ(win(kMatrix, "PageLen"), "<none>");

        // A double click opens the row; the bin chosen there is kept.
        mouse(view(*d), 2, true);
        EXPECT_TRUE(d->editing());
        EXPECT_EQ(d->currentRow(), 2);
        selectComboValue(*d->controlAs<gui::ComboBox>(Dlg::kSchacht), Value(2));
        click(*d, Dlg::kOk);
        // The list of standard printers is enabled only while browsing, so the edit has to be
        // closed by the OK above first.
        selectComboValue(*d->controlAs<gui::ComboBox>(Dlg::kStandardDrucker), Value(kMatrix));
        click(*d, Dlg::kOk);
    });
    EXPECT_EQ(result, 1);
    // Laser was never edited, yet the final OK writes its type and both line counts with the
    // defaults the row was read with.
    EXPECT_EQ(win(kLaser, "PrinterType"), "GDI");
    EXPECT_EQ(win(kLaser, "PageLen"), "0");
    EXPECT_EQ(win(kLaser, "PageLenLandscape"), "0");
    EXPECT_EQ(win(kLaser, "PaperSource"), "<none>");  // only a bin other than 0
    EXPECT_EQ(win(kEtik, "PaperSource"), "2");
    EXPECT_EQ(win(kMatrix, "PrinterType"), "VPE");
    EXPECT_EQ(win(kMatrix, "PageLen"), "72");
    EXPECT_EQ(win(kMatrix, "PageLenLandscape"), "48");
    EXPECT_EQ(win(kMatrix, "PaperSource"), "7");  // the row's bin was no number: kept
    EXPECT_EQ(ini->getString("Drucker", "Default"), kMatrix);
    // The rows are emptied when the dialog ends, so from here on the results can be read only from
    // the profile.
    EXPECT_TRUE(d->rows().empty());
}

TEST_F(PrinterSetup, CancelInTheEditStateOnlyReturnsToBrowsing) {
    auto d = open();
    ASSERT_TRUE(d);
    const int result = run(*d, [&] {
        click(*d, Dlg::kModify);
        setEdit(*d, Dlg::kZeilenSeite, 12);
        click(*d, Dlg::kCancel);
        EXPECT_FALSE(d->editing());
        // The typed 12 was in the control only; a row takes the values at OK, so its length is
        // still 0.
        EXPECT_EQ(d->rows()[0].settings.pageLen, 0);
        // Now that the dialog is browsing again, the same button closes it. Sending the method by
        // name has the same effect as the click.
        d->send("CANCELBUTTON");
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(win(kLaser, "PageLen"), "<none>");
}

TEST_F(PrinterSetup, OnePrinterStartsUnselectedAndAendernBeeps) {
    queues = {{"Laser"}, "Laser"};
    // Without the INI file there is no [Drucker] entry to name a standard printer.
    core::setGlobal("INIFILE", Value());
    auto d = open();
    ASSERT_TRUE(d);
    // 0 means that no row is selected, as rows count from 1.
    EXPECT_EQ(d->listView()->selectedItem(), 0);
    d->modifyButton();
    // With no current row there is nothing to edit: one beep of kind -1 is recorded and the dialog
    // stays in the browse state. Once the only row is selected, the same call starts the edit.
    EXPECT_EQ(rec->beepKinds, std::vector<int>{-1});
    EXPECT_FALSE(d->editing());
    d->listView()->selectItemAt(0);
    d->modifyButton();
    EXPECT_TRUE(d->editing());
}

TEST_F(PrinterSetup, AStandardPrinterThatIsGoneShowsNoneAndWritesEmpty) {
    ini->writeString("Drucker", "Default", "Weg,cups,Weg:");
    auto d = open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->control(Dlg::kStandardDrucker)->value().isNil());
    // With no row for the stored printer the selection falls back to the first one.
    EXPECT_EQ(d->listView()->selectedItem(), 1);
    EXPECT_EQ(run(*d, [&] { click(*d, Dlg::kOk); }), 1);
    EXPECT_EQ(ini->getString("Drucker", "Default", Value("<none>")), "");
}

}  // namespace
}  // namespace kb::printing
