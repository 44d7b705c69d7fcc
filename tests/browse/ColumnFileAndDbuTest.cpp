// A list's columns from the field list and from the table's column file (".BRW"), and the
// generic table browser: its driver choice, caption, editing and a write refused by a lock.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>

#include <gtest/gtest.h>

#include "BrowseTestSupport.h"
#include "GuiTestSupport.h"
#include "browse/DbuBrowser.h"
#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/ScreenUnits.h"
#include "platform/gui/ShellWindow.h"
#include "resources/Resources.h"
#include "support/ChildProcesses.h"
#include "support/DbaseIII.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/ModalGuard.h"
#include "ui/controls/ControlsRegistration.h"

namespace kb::browse {
namespace {

using core::Symbol;
using core::Value;

using test::runPostedEvents;

// Starts the editor on the current row's cell, types the text and presses Enter.
void editCell(grid::Grid& grid, int column, const QString& text) {
    // The grid counts rows and columns from 1, the model from 0: row 1, column 2 is index (0, 1).
    QModelIndex idx = grid.view()->model()->index(grid.currentRow() - 1, column - 1);
    grid.view()->setCurrentIndex(idx);
    grid.view()->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(grid.view()->indexWidget(idx));
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    // Runs what the key press posted, and what that posts in turn, before the caller looks at the
    // cell.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Each test has its own folder and its own record of message boxes. Tables come from table(),
// lists from list(), and the lists are closed in TearDown while the folder still exists.
class ColumnFileTest : public ::testing::Test {
  protected:
    // DbuTest inherits this and has no version of its own, so its suite registers the same
    // classes.
    static void SetUpTestSuite() { test::registerListClasses(); }
    // POS.DBF (or another name) with three records.
    std::shared_ptr<dbserver::DbServer> table(const std::string& name) {
        // The name is kept as given, since its case and extension decide whether a column file is
        // found. The checks are EXPECTs because ASSERT cannot be used in a function that returns a
        // value.
        const std::string path = tmp.file(name);
        EXPECT_TRUE(dbserver::DbServer::create(
            path, Value::array({Value::array({"NR", "N", 5, 0}), Value::array({"NAME", "C", 20, 0}),
                                Value::array({"LIEFNAME", "C", 20, 0}),
                                Value::array({"NETTO", "N", 10, 2})})));
        auto s = std::make_shared<dbserver::DbServer>(path, true);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(s->append());
            s->fieldPut(Value("NR"), Value(i));
            s->fieldPut(Value("NAME"), Value("Name " + std::to_string(i)));
            s->fieldPut(Value("LIEFNAME"), Value("Lief " + std::to_string(i)));
            s->fieldPut(Value("NETTO"), Value(i * 10.5));
            EXPECT_TRUE(s->commit());
        }
        // After the appends the server stands on record 3; callers count on record 1, for instance
        // for the values read through GridColumnBlock.
        s->goTop();
        return s;
    }
    std::shared_ptr<StdBrowser> list(std::shared_ptr<dbserver::DbServer> s) {
        auto b = gui::makeWindow<StdBrowser>(nullptr, s);
        // The empty vector attaches the server without columns, so a column seen later was made by
        // the setup under test.
        b->browser()->use(s, std::vector<Value>{});
        lists.push_back(b);
        return b;
    }
    void TearDown() override {
        for (auto& l : lists) l->close();
    }
    // Row and column count from 1. Character fields come padded to their length, hence the
    // trimming.
    static std::string cell(StdBrowser& b, int row, int col) {
        return b.browser()->grid()->cellText(row, col).trimmed().toStdString();
    }

    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    // Declared last and so destroyed first, before the folder that holds the tables.
    std::vector<std::shared_ptr<StdBrowser>> lists;
};

// A leading R, L or C of a caption is taken as the alignment and cut off, whatever the word:
// "RBetrag" becomes a right-aligned "Betrag", but "Lieferant" also loses its L and shows as
// "ieferant". "Name" begins with none of them and stays whole, with the default alignment.
TEST_F(ColumnFileTest, ColumnFileLinesAlignmentsAndTheFinalColumn) {
    auto s = table("POS.DBF");
    tmp.put("POS.BRW",
            "RBetrag=Server:NETTO\r\nName=Server:NAME\r\n; a comment\r\nLieferant=Server:LIEFNAME"
            "\r\n=Server:NR\r\nCNummer=NR * 2\r\n");
    auto b = list(s);
    ASSERT_TRUE(b->setupFromFile());
    runPostedEvents();
    const auto& cols = b->fileColumns();
    // Six lines less the comment give five columns, the one without a caption included; the sixth
    // is added at the end, with the expression Space(0) and a width of 1.
    ASSERT_EQ(cols.size(), 6u);
    const char* captions[] = {"Betrag", "Name", "ieferant", "", "Nummer", ""};
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].caption, captions[i]) << i;
    }
    EXPECT_EQ(cols.back().expression, "Space(0)");
    grid::Grid& g = *b->browser()->grid();
    ASSERT_EQ(g.columnCount(), 6);
    EXPECT_EQ(g.getColumn(1)->dataView().alignment, grid::kAlignRight);
    EXPECT_EQ(g.getColumn(2)->dataView().alignment, grid::kAlignDefault);
    EXPECT_EQ(g.getColumn(3)->dataView().alignment, grid::kAlignLeft);
    EXPECT_EQ(g.getColumn(5)->dataView().alignment, grid::kAlignCenter);
    EXPECT_EQ(g.getColumn(6)->width(), 1);
    g.refresh();
    EXPECT_EQ(cell(*b, 1, 2), "Name 1");
    EXPECT_EQ(cell(*b, 2, 3), "Lief 2");
    // A column may be an expression over the fields: NR is 3 in the third record, so NR * 2 shows
    // 6.
    EXPECT_EQ(cell(*b, 3, 5), "6");
    EXPECT_TRUE(rec->boxes.empty());
}

// A refused line costs only its own column: the lines after it are still read and the setup still
// answers true. The lines here end in a bare LF, those of the test above in CR LF, and both are
// split.
TEST_F(ColumnFileTest, RefusedLinesGiveOneMessageAndNoColumn) {
    auto s = table("POS.DBF");
    tmp.put("POS.BRW",
            "Name=Server:NAME\nDatei=FERASE('POS.DBF')\nZu=Server:CLOSE\nKaputt=Server:NAME +\n"
            "Netto=Server:NETTO\n");
    auto b = list(s);
    ASSERT_TRUE(b->setupFromFile());
    // Name and Netto, plus the column added at the end.
    ASSERT_EQ(b->fileColumns().size(), 3u);
    EXPECT_EQ(b->fileColumns()[1].caption, "Netto");
    ASSERT_EQ(rec->boxes.size(), 3u);
    // The message counts lines of the file from 1, not columns, so the first refused line is
    // number 2.
    const char* lines[] = {"Zeile 2: Datei=", "Zeile 3: Zu=", "Zeile 4: Kaputt="};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(rec->boxes[i].text.find(lines[i]), std::string::npos) << rec->boxes[i].text;
        EXPECT_NE(rec->boxes[i].text.find("POS.BRW"), std::string::npos);
    }
    EXPECT_TRUE(s->used());  // nothing the file names was run
}

TEST_F(ColumnFileTest, WhereTheColumnFileIsLookedFor) {
    // A table named in lower case finds its column file; another extension, or no file: false.
    auto lower = table("pos.dbf");
    tmp.put("pos.BRW", "Name=Server:NAME");
    auto b = list(lower);
    EXPECT_TRUE(b->setupFromFile());
    EXPECT_EQ(b->fileColumns().size(), 2u);
    auto other = table("LIEF.DAT");
    // The column file is in place here, so the false can only come from the table's extension.
    tmp.put("LIEF.BRW", "Name=Server:NAME");
    auto c = list(other);
    EXPECT_FALSE(c->setupFromFile());
    auto none = table("OHNE.DBF");
    auto d = list(none);
    EXPECT_FALSE(d->setupFromFile());
    EXPECT_EQ(d->browser()->grid()->columnCount(), 0);
}

TEST_F(ColumnFileTest, SetupBrowserFromTheFieldList) {
    auto s = table("POS.DBF");
    auto all = list(s);
    all->setupBrowser(s);
    grid::Grid& g = *all->browser()->grid();
    // Without a list of names each of the four fields gets a column, in field order.
    ASSERT_EQ(g.columnCount(), 4);
    // The header follows the field type: NETTO is numeric and goes right, NAME is text and does
    // not.
    EXPECT_EQ(g.getColumn(4)->captionView().alignment, grid::kAlignRight);
    EXPECT_NE(g.getColumn(2)->captionView().alignment, grid::kAlignRight);
    auto two = list(s);
    // A name that is no field is dropped without leaving a gap, and the order given is kept: NETTO
    // is column 1 and NAME column 2.
    two->setupBrowser(s, {"NETTO", "KEINFELD", "NAME"});
    grid::Grid& h = *two->browser()->grid();
    ASSERT_EQ(h.columnCount(), 2);
    h.refresh();
    EXPECT_EQ(two->browser()->grid()->cellText(1, 2).trimmed().toStdString(), "Name 1");
    // The block takes the field's position, from 1, and an optional picture. In record 1 NETTO is
    // 1 * 10.5; "@E" writes the decimal comma, and the six places of 999.99 leave one blank in
    // front.
    EXPECT_EQ(GridColumnBlock(4, "@E 999.99").eval(*s).asString(), " 10,50");
    // Without a picture the field comes at its full length of 20, six characters and 14 blanks.
    EXPECT_EQ(GridColumnBlock(2).eval(*s).asString(), "Name 1              ");
    // A colour condition on a column that is there, and on one that is not.
    EXPECT_TRUE(two->setColumnColorCondition(1, {[](dbserver::DbServer&) { return true; }, {}}));
    EXPECT_EQ(h.getColumn(1)->colorConditions().size(), 1u);
    // The answer is true for a missing column as well, so it does not tell whether a condition was
    // stored.
    EXPECT_TRUE(two->setColumnColorCondition(9, {}));
}

// --- the generic table browser ----------------------------------------------------------------

class DbuTest : public ColumnFileTest {
  protected:
    void SetUp() override {
        shell = std::make_shared<gui::ShellWindow>(nullptr);
        shell->create();
    }
    std::shared_ptr<DbuBrowser> open(const std::string& file) {
        std::shared_ptr<DbuBrowser> b;
        // The empty driver leaves the choice to the browser. The optional answer keeps three
        // endings apart: true for an opened window, false for a table that cannot be opened, no
        // value for a cancelled file dialog.
        EXPECT_EQ(startDbuBrowser(shell.get(), file, {}, &b), std::optional<bool>(true));
        runPostedEvents();
        return b;
    }
    std::shared_ptr<gui::ShellWindow> shell;
};

TEST_F(DbuTest, DriverByTheMemoFileBesideTheTable) {
    {
        // No file given and the file dialog cancelled: nothing happens.
        kb::test::ScopedModalHook hook([](gui::ModalRequest& m) {
            EXPECT_EQ(m.kind, "OPENFILE");
            return 0;
        });
        EXPECT_EQ(startDbuBrowser(shell.get()), std::nullopt);
    }
    // The files are empty, so the driver can only be judged by which names lie in the folder.
    // "b.dbt" counts for "B.dbf" although the case differs.
    tmp.put("A.DBF", "");
    tmp.put("B.dbf", "");
    tmp.put("b.dbt", "");
    EXPECT_EQ(getRddName(tmp.file("A.DBF")), "DBFCDX");
    EXPECT_EQ(getRddName(tmp.file("B.dbf")), "DBFNTX");
    // A table that cannot be opened: the message names the file, no window.
    const std::string missing = tmp.file("FEHLT.DBF");
    EXPECT_EQ(startDbuBrowser(shell.get(), missing, "DBFCDX"), std::optional<bool>(false));
    EXPECT_NE(rec->texts().back().find("Fehler beim Öffnen von" + missing), std::string::npos);
}

TEST_F(DbuTest, TheMainWindowStartsItByName) {
    registerBrowseClasses();
    // Only the file is wanted; the server returned is dropped at once.
    table("KUNDEN.DBF");
    const Value args[] = {Value(shell->shared_from_this()), Value(tmp.file("KUNDEN.DBF"))};
    // Creating by this name yields the opened browser itself as the object, or a null pointer when
    // the table cannot be opened.
    auto made =
        core::ClassRegistry::instance().create(Symbol("STARTDBUBROWSER"), core::Args(args, 2));
    auto b = std::dynamic_pointer_cast<DbuBrowser>(made);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->dbServer()->fileName(), tmp.file("KUNDEN.DBF"));
    EXPECT_FALSE(b->isHidden());
    // A table that cannot be opened answers nothing, after its message.
    const Value missing[] = {Value(shell->shared_from_this()), Value(tmp.file("FEHLT.DBF"))};
    EXPECT_FALSE(
        core::ClassRegistry::instance().create(Symbol("STARTDBUBROWSER"), core::Args(missing, 2)));
    EXPECT_NE(rec->texts().back().find("Fehler beim Öffnen von"), std::string::npos);
}

TEST_F(DbuTest, CaptionCountsAddAndNoEditor) {
    table("KUNDEN.DBF");
    int edits = 0;
    core::ClassRegistry::instance().replace(Symbol("KUNDENEDIT"), [&](core::Args) {
        ++edits;
        return core::ObjectPtr();
    });
    auto b = open(tmp.file("KUNDEN.DBF"));
    ASSERT_TRUE(b);
    const std::string file = b->dbServer()->fileName();
    EXPECT_EQ(b->caption(), file + " [1/3]");
    EXPECT_FALSE(b->control(107)->isEnabled());
    grid::Grid& g = *b->browser()->grid();
    EXPECT_EQ(g.columnCount(), 4);
    EXPECT_TRUE(g.editable());
    EXPECT_TRUE(g.getColumn(2)->editable());
    // Model index (1, 1) is record 2, column NAME. The caption follows the current record only
    // once the posted events have run.
    g.view()->setCurrentIndex(g.view()->model()->index(1, 1));
    runPostedEvents();
    EXPECT_EQ(b->caption(), file + " [2/3]");
    // F2 and a double click do nothing.
    gui::test::pressKey(g.view(), gui::VK_F2);
    b->cellDoubleClickRecord();
    EXPECT_EQ(edits, 0);
    b->addRecord();
    g.view()->setCurrentIndex(g.view()->model()->index(0, 1));
    runPostedEvents();
    // Only the total is checked, which must have grown from 3 to 4.
    EXPECT_NE(b->caption().find("/4]"), std::string::npos);
    // No settings are kept.
    b->close();
    EXPECT_TRUE(rec->boxes.empty());
}

// Two pipes fix the order of the processes: the child reports with L once it holds record 1, then
// keeps the lock until R arrives. The refused edit therefore falls wholly within the lock.
TEST_F(DbuTest, ACellEditWhileAnotherProcessHoldsTheLockIsRefusedAndShown) {
    table("KUNDEN.DBF");
    auto b = open(tmp.file("KUNDEN.DBF"));
    ASSERT_TRUE(b);
    kb::test::Pipe locked, release;
    const std::string file = tmp.file("KUNDEN.DBF");
    kb::test::Child holder([&] {
        dbserver::DbServer other(file, true);
        // A child that cannot get the lock ends with 1 and never sends its L.
        if (!other.used() || !other.goTo(1) || !other.lockCurrentRecord()) return 1;
        locked.send('L');
        release.receive();
        return 0;
    });
    ASSERT_TRUE(locked.receive().has_value());
    grid::Grid& g = *b->browser()->grid();
    b->dbServer()->goTo(1);
    g.refresh();
    runPostedEvents();
    editCell(g, 2, "Neu");
    ASSERT_FALSE(rec->texts().empty());
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    runPostedEvents();
    // The refused text must not stay in the cell: after the message the grid shows the stored
    // value again.
    EXPECT_EQ(g.cellText(1, 2).trimmed().toStdString(), "Name 1");
    release.send('R');
    // Waiting for the child's end makes sure its lock is gone before the second edit.
    EXPECT_EQ(holder.wait(), 0);
    // Without the other lock the edit reaches the file at once.
    editCell(g, 2, "Neu");
    // A second server reads the table, so the value is seen as another user of the file would see
    // it.
    dbserver::DbServer check(file, true, true);
    check.goTo(1);
    EXPECT_EQ(check.fieldGet(Value("NAME")).asString().substr(0, 3), "Neu");
    // The browser must not keep the lock it took for the edit, or others would find the record
    // blocked.
    EXPECT_TRUE(b->dbServer()->rLockList().asArray()->empty());
}

// A dBase III table with its DBT opens with "DBFNTX": no orders, the memo shown and written.
TEST_F(DbuTest, ADbaseIIITableOpensWithItsMemoFileAndNoOrders) {
    kb::test::writeDbaseIIITable(tmp.path().string(), "ALT");
    auto b = open(tmp.file("ALT.DBF"));
    ASSERT_TRUE(b);
    // No driver was passed in, so this one was picked because of the DBT beside the table.
    EXPECT_EQ(b->dbServer()->driver(), "DBFNTX");
    EXPECT_TRUE(b->keyArray().empty());
    EXPECT_FALSE(b->control(104)->isEnabled());
    EXPECT_EQ(b->dbServer()->fieldGet(Value("NOTIZ")).asString(), "erste Zeile\r\nzweite");
    EXPECT_FALSE(b->dbServer()->fieldPut(Value("NOTIZ"), Value("neu")).isNil());
    // This server is opened directly, without the browser's choice, so the driver has to be named.
    // No commit stands between the write and this read: the memo has to be in the file once
    // fieldPut returns.
    dbserver::DbServer check(tmp.file("ALT.DBF"), true, true, "DBFNTX");
    EXPECT_EQ(check.fieldGet(Value("NOTIZ")).asString(), "neu");
    EXPECT_TRUE(rec->boxes.empty());
    b->close();
}

TEST_F(DbuTest, Screenshot) {
    table("KUNDEN.DBF");
    auto b = open(tmp.file("KUNDEN.DBF"));
    ASSERT_TRUE(b);
    // Frame and surface are resized separately and the events run, so that resizeWindow lays out
    // on the new canvas size.
    b->widget()->resize(740, 360);
    b->surface()->resize(720, 300);
    runPostedEvents();
    b->resizeWindow();
    runPostedEvents();
    // The list's width follows the canvas, less 10 pixels converted by adjustScreenPixel; a bare
    // 10 would only match where that conversion changes nothing.
    EXPECT_EQ(b->control(105)->widget()->width(),
              b->canvasArea().extent.width - gui::adjustScreenPixel(10));
    EXPECT_FALSE(gui::test::saveScreenshot(b->widget(), "browse-dbu-browser").empty());
    b->close();
}

}  // namespace
}  // namespace kb::browse
