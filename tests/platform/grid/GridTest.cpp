// The grid over a real table: the rows of the controlling order, navigation both ways between
// grid and server, the server's notifications, in-cell edits with the edit protocol, the
// stable position, settings and the look.
#include <map>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/core/Date.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/grid/Grid.h"
#include "platform/gui/GuiTypes.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::grid {
namespace {

using core::Value;
using dbserver::DbServer;

// Appended in this sequence, so a record number is the index plus one: EMIL is record 1, ALOIS 28.
// ALOIS comes first by name but late by record, which shows whether the grid follows the order or
// the record numbers. The names are distinct, so a name identifies its row.
const char* const kNames[] = {
    "EMIL", "BERT",  "ANNA", "BRUNO",  "CARL",  "BEATE",  "DORA",  "FRANZ", "GRETE",  "HANS",
    "IDA",  "JOSEF", "KARL", "LISA",   "MAX",   "NINA",   "OTTO",  "PAUL",  "RITA",   "SEPP",
    "TONI", "UDO",   "VERA", "WALTER", "XAVER", "YVONNE", "ZENZI", "ALOIS", "BIRGIT", "CILLI"};
// Must equal the number of names above, because the setup indexes the list with it and the scroll
// bar expectations are built from it.
constexpr int kCount = 30;

// The expected NAME order. Sorting by character code matches the index because the names are plain
// capitals.
std::vector<std::string> sortedNames() {
    std::vector<std::string> v(std::begin(kNames), std::end(kNames));
    std::sort(v.begin(), v.end());
    return v;
}

// Field texts arrive padded to the field length; the expected names are not.
std::string trimmed(const QString& s) {
    return s.trimmed().toStdString();
}

// Runs the posted events (queued calls post further ones).
void settle() {
    // Three rounds are enough for the chains used here, such as an editor's queued commit followed
    // by the queued reading of rows. A longer chain would need more rounds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// Key and mouse events sent as the keyboard and the mouse would.
void keyClick(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The events go straight to the widget, so the window system need not have given it the focus.
    // The release is sent too because the owner has a separate hook for it.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &release);
}

// The point is in the widget's own coordinates, and callers pass the view's viewport, where item
// views take their mouse events. The release names the left button as its cause but reports no
// button as still held.
void mouseClick(QWidget* w, QPoint at) {
    QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Records every owner event; answers can be scripted.
struct RecordingOwner : GridOwner {
    // The modes are kept in the sequence of the calls, so the tests can compare the whole edit
    // protocol and not just its result.
    std::vector<int> modes;
    std::vector<QString> texts;
    bool refuseAccept = false;
    bool commitItself = false;
    int selects = 0;
    std::vector<int> keysDown;
    // Returning true lets the edit go on. Before the value is accepted, false throws it away, and
    // the put with its later mode is then not reached.
    bool cellEdit(GridEditEvent& ev) override {
        modes.push_back(ev.editMode);
        if (ev.editMode == kEditBeforeAccept) {
            texts.push_back(ev.textValue);
            return !refuseAccept;
        }
        // Here the value is already in the record buffer. The owner locks, commits and unlocks by
        // itself, and then sets the flag in the event, which is how the grid learns that the
        // commit has been done.
        if (ev.editMode == kEditAfterPut && commitItself) {
            auto& s = *ev.grid->server();
            EXPECT_TRUE(s.lockCurrentRecord());
            EXPECT_TRUE(s.commit());
            s.unlock();
            ev.editFlags |= kEditFlagCommitted;
        }
        return true;
    }
    void cellSelect(const GridCellEvent&) override { ++selects; }
    std::vector<ScrollType> scrolls;
    // When set, the hook answers true, which tells the grid that the owner has dealt with the
    // scroll and nothing should move.
    bool consumeScroll = false;
    bool verticalScroll(Grid&, ScrollType type, int) override {
        scrolls.push_back(type);
        return consumeScroll;
    }
    std::vector<uint32_t> doubleClicks;
    void cellDoubleClick(const GridCellEvent& ev) override { doubleClicks.push_back(ev.recNo); }
    // False leaves the key to the grid, so recording it does not disturb the navigation.
    bool keyDown(Grid&, int vk, Qt::KeyboardModifiers) override {
        keysDown.push_back(vk);
        return false;
    }
    std::vector<int> keysUp;
    bool keyUp(Grid&, int vk, Qt::KeyboardModifiers) override {
        keysUp.push_back(vk);
        return false;
    }
};

// Section and key are joined by a slash into one map key. Whole numbers are stored as text, so a
// test can read or plant a width as a plain string. A missing entry answers the caller's default.
struct MapStore : GridSettingsStore {
    std::map<std::string, std::string> values;
    int getInt(const std::string& s, const std::string& k, int def) override {
        auto it = values.find(s + "/" + k);
        return it == values.end() ? def : std::atoi(it->second.c_str());
    }
    void writeInt(const std::string& s, const std::string& k, int v) override {
        values[s + "/" + k] = std::to_string(v);
    }
    std::string getString(const std::string& s, const std::string& k,
                          const std::string& def) override {
        auto it = values.find(s + "/" + k);
        return it == values.end() ? def : it->second;
    }
    void writeString(const std::string& s, const std::string& k, const std::string& v) override {
        values[s + "/" + k] = v;
    }
};

class GridTest : public ::testing::Test {
  protected:
    // Builds the table and its order in exclusive use, then opens it shared and shows an empty
    // grid. Each test binds the server itself, because some want other columns or a changed owner.
    void SetUp() override {
        path = tmp.file("PEOPLE.DBF");
        Value structure = Value::array(
            {Value::array({"NAME", "C", 20, 0}), Value::array({"NUM", "N", 6, 0}),
             Value::array({"ACTIVE", "L", 1, 0}), Value::array({"NOTES", "M", 10, 0})});
        ASSERT_TRUE(DbServer::create(path, structure));
        {
            DbServer builder(path, false);
            ASSERT_TRUE(builder.used());
            for (int i = 0; i < kCount; ++i) {
                ASSERT_TRUE(builder.append());
                builder.fieldPut(Value("NAME"), Value(kNames[i]));
                builder.fieldPut(Value("NUM"), Value(i + 1));
                // True for records 1, 4, 7 and so on. ALOIS, record 28 with i = 27, is active;
                // BIRGIT, with i = 28, is not.
                builder.fieldPut(Value("ACTIVE"), Value(i % 3 == 0));
                // Every fourth record, counted from the first, gets a memo of two lines. BIRGIT
                // has one because 28 is divisible by 4, while her neighbour ALOIS has none, which
                // the row height test relies on.
                builder.fieldPut(
                    Value("NOTES"),
                    Value(i % 4 == 0 ? "Erste Zeile\r\nzweite Zeile des Vermerks" : ""));
                ASSERT_TRUE(builder.commit());
            }
            // The tag is made after the records exist, so its index covers all thirty from the
            // start.
            rdd::OrderSpec spec;
            spec.tag = "NAME";
            spec.keyExpr = "NAME";
            ASSERT_TRUE(builder.table()->createOrder(spec));
        }
        // The builder is gone by now, so the shared open does not meet its exclusive use.
        server = std::make_shared<DbServer>(path);
        ASSERT_TRUE(server->used());
        ASSERT_TRUE(server->setOrder(Value("NAME")));
        server->goTop();
        grid = std::make_unique<Grid>(nullptr, &owner);
        // The size is chosen so that fewer than thirty rows fit. Without that, paging and the
        // viewport limits could not be seen.
        grid->resize(420, 220);
        grid->show();
        settle();
    }
    // The grid goes first, while its server is still there for it to sign off from. The owner is
    // declared before the grid and so outlives it as well.
    void TearDown() override {
        grid.reset();
        server.reset();
    }
    // Rows and columns of cellText() count from 1. Column 1 must be NAME for the result to mean
    // anything.
    std::vector<std::string> shownNames() const {
        std::vector<std::string> v;
        for (int r = 1; r <= grid->rowCount(); ++r) v.push_back(trimmed(grid->cellText(r, 1)));
        return v;
    }
    std::string currentName() const { return trimmed(grid->cellText(grid->currentRow(), 1)); }
    std::string serverName() const {
        return server->fieldGet(Value("NAME"))
            .asString()
            .substr(0, server->fieldGet(Value("NAME")).asString().find(' '));
    }

    kb::test::TempDir tmp;
    std::string path;
    std::shared_ptr<DbServer> server;
    RecordingOwner owner;
    std::unique_ptr<Grid> grid;
};

TEST_F(GridTest, ShowsOnlyTheViewportOfTheControllingOrder) {
    EXPECT_FALSE(grid->use(nullptr));
    ASSERT_TRUE(grid->use(server));
    settle();  // the header took its height: the rows that fit are read again
    EXPECT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->getColumn(core::Symbol("NOTES"))->width(), 300);
    // The page size depends on font and style, so it is read from the grid, and the bounds after
    // it make sure that the table is larger than one page.
    const int page = grid->pageSize();
    ASSERT_GT(page, 2);
    ASSERT_LT(page, kCount);
    EXPECT_EQ(grid->rowCount(), page);  // never more than fit
    auto names = sortedNames();
    std::vector<std::string> top(names.begin(), names.begin() + page);
    EXPECT_EQ(shownNames(), top);
    EXPECT_EQ(grid->currentRow(), 1);
    // The scroll bar is placed from the key position and the key count.
    EXPECT_EQ(grid->verticalBar()->maximum(), kCount - 1);
    // The bar counts from 0 while key positions count from 1: the first of thirty keys stands at 0
    // and the last at 29.
    EXPECT_EQ(grid->verticalBar()->value(), 0);

    // An empty column list gives no columns; a list gives its fields.
    Grid other;
    ASSERT_TRUE(other.use(server, std::vector<Value>{}));
    EXPECT_EQ(other.columnCount(), 0);
    // A field can be named by a symbol or by text, in lower case too. Calling use() again replaces
    // the earlier empty column list.
    ASSERT_TRUE(other.use(server, std::vector<Value>{Value(core::Symbol("NUM")), Value("name")}));
    EXPECT_EQ(other.columnCount(), 2);
    EXPECT_EQ(other.getColumn(2)->fieldSym(), core::Symbol("NAME"));
}

TEST_F(GridTest, MovesTheServerAndFollowsItsMoves) {
    ASSERT_TRUE(grid->use(server));
    const int page = grid->pageSize();
    auto names = sortedNames();
    grid->skip(2);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(trimmed(QString::fromStdString(server->fieldGet(Value("NAME")).asString())),
              names[2]);
    // Moves the record by one full page, not just the view: from index 2 to index 2 + page in the
    // sorted names.
    grid->pageDown();
    EXPECT_EQ(trimmed(QString::fromStdString(server->fieldGet(Value("NAME")).asString())),
              names[2 + page]);
    EXPECT_EQ(currentName(), names[2 + page]);
    EXPECT_EQ(grid->verticalBar()->value(), 2 + page);
    grid->goBottom();
    EXPECT_EQ(currentName(), names.back());
    // The last record stands on the last screen row, so the page is filled upwards and its first
    // row shows the name at index 30 - page.
    EXPECT_EQ(grid->currentRow(), page);
    EXPECT_EQ(grid->verticalBar()->value(), kCount - 1);
    EXPECT_EQ(trimmed(grid->cellText(1, 1)), names[kCount - page]);
    // A move that cannot be made answers false and leaves both grid and server where they were.
    EXPECT_FALSE(grid->skip(1));  // already on the last record
    EXPECT_EQ(currentName(), names.back());
    grid->pageDown();
    EXPECT_EQ(currentName(), names.back());
    grid->pageUp();
    EXPECT_EQ(grid->verticalBar()->value(), kCount - 1 - page);
    // One page above the last key, the bar stands at 29 - page, and the server's own key position
    // is one more, 30 - page.
    EXPECT_EQ(server->orderInfo(3).asNumber(), kCount - page);
    // One page more than the whole division gives is sure to reach the top. With nine rows, 30 / 9
    // is 3, so four pages cover 36 keys; the surplus steps must stay on the first record.
    for (int i = 0; i <= kCount / page; ++i) grid->pageUp();
    EXPECT_EQ(currentName(), names.front());
    EXPECT_EQ(grid->verticalBar()->value(), 0);
    EXPECT_TRUE(server->bof() || server->recNo() == grid->rowRecNo(1));

    // The server moves: by a seek off the screen, then onto a row on the screen.
    // The caller still reads found() after its seek: the grid reads its rows later.
    ASSERT_TRUE(server->seek(Value("PAUL")));
    // The seek has merely queued the reading of the rows. Before the queue runs, the grid would
    // still show its old page.
    settle();
    EXPECT_EQ(currentName(), "PAUL");
    EXPECT_EQ(grid->rowRecNo(grid->currentRow()), server->recNo());
    server->skip(1);
    settle();
    EXPECT_EQ(currentName(), "RITA");
    server->goTop();
    settle();
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(currentName(), names.front());

    // Keys move like the navigation calls and reach the owner first.
    grid->view()->setFocus();
    keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(currentName(), names[1]);
    keyClick(grid->view(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(currentName(), names.back());
    // The owner gets the plain key code, so Ctrl+End arrives as the End key. Both hooks see both
    // keys, in the order typed.
    EXPECT_EQ((std::vector<int>{gui::VK_DOWN, gui::VK_END}), owner.keysDown);
    EXPECT_EQ((std::vector<int>{gui::VK_DOWN, gui::VK_END}), owner.keysUp);

    // A click on a row moves the server there.
    grid->goTop();
    QModelIndex idx = grid->view()->model()->index(3, 0);
    // Index 3 of the model, which counts from 0, is the grid's row 4. visualRect() answers in
    // viewport coordinates, so the click has to go to the viewport.
    mouseClick(grid->view()->viewport(), grid->view()->visualRect(idx).center());
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_EQ(server->recNo(), grid->rowRecNo(4));
    EXPECT_GT(owner.selects, 0);
}

TEST_F(GridTest, ScrollBarMovesTheRecordAndTellsTheOwner) {
    ASSERT_TRUE(grid->use(server));
    settle();
    const int page = grid->pageSize();
    auto names = sortedNames();
    QScrollBar* bar = grid->verticalBar();
    // Triggers the bar's action as a click on its arrow would. Setting the value directly would
    // not tell the grid which kind of scroll was meant.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(currentName(), names[1]);
    EXPECT_EQ(bar->value(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(currentName(), names[1 + page]);
    EXPECT_EQ(bar->value(), 1 + page);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(currentName(), names.back());
    EXPECT_EQ(
        (std::vector<ScrollType>{ScrollType::LineDown, ScrollType::PageDown, ScrollType::Bottom}),
        owner.scrolls);
    // The owner consumes an event: nothing moves.
    owner.consumeScroll = true;
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(currentName(), names.back());
    // The bar had already taken the new position when the owner was asked. It must be put back to
    // 29, or it would no longer agree with the record.
    EXPECT_EQ(bar->value(), kCount - 1);
    owner.consumeScroll = false;
    // The thumb dragged to a key position and let go.
    for (int target : {20, 3, 25, 0}) {
        // Pressing, placing and letting go stand for a drag with the mouse. The targets jump
        // forwards and backwards and include the very top. Position 20 is the name at index 20,
        // which the server counts as key 21.
        bar->setSliderDown(true);
        bar->setSliderPosition(target);
        bar->setSliderDown(false);
        EXPECT_EQ(currentName(), names[static_cast<size_t>(target)]) << target;
        EXPECT_EQ(server->orderInfo(3).asNumber(), target + 1);
    }
    // A double click goes to the owner with the row's record.
    QModelIndex idx = grid->view()->model()->index(1, 1);
    QPoint at = grid->view()->visualRect(idx).center();
    // Qt delivers a double click as press, release, double click, release. The plain click
    // supplies the first two, so the row is already the current one when the double click arrives.
    mouseClick(grid->view()->viewport(), at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at),
                    QPointF(grid->view()->viewport()->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->view()->viewport(), &dbl);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at),
                   QPointF(grid->view()->viewport()->mapToGlobal(at)), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(grid->view()->viewport(), &up);
    ASSERT_EQ(owner.doubleClicks.size(), 1u);
    EXPECT_EQ(owner.doubleClicks[0], grid->rowRecNo(2));
}

TEST_F(GridTest, FollowsAppendDeleteChangeFilterAndSuspension) {
    ASSERT_TRUE(grid->use(server));
    // An append through the server (at the top of the order).
    ASSERT_TRUE(server->append());
    // AAAA sorts before ALOIS, so the new row belongs at the very top, although its record is the
    // last in the table.
    server->fieldPut(Value("NAME"), Value("AAAA"));
    settle();
    ASSERT_TRUE(server->commit());
    settle();
    server->unlock();
    settle();
    EXPECT_EQ(currentName(), "AAAA");
    EXPECT_EQ(trimmed(grid->cellText(1, 1)), "AAAA");
    // Thirty-one keys now, so the highest position counted from 0 is 30.
    EXPECT_EQ(grid->verticalBar()->maximum(), kCount);
    // A change of another record through the server.
    ASSERT_TRUE(server->seek(Value("ANNA")));
    settle();
    // The table is open for shared use, so an existing record has to be locked before it is
    // written or deleted. Releasing the lock can queue another reading, which is why the queue is
    // run after every step.
    EXPECT_TRUE(server->lockCurrentRecord());
    server->fieldPut(Value("NUM"), Value(777));
    settle();
    EXPECT_TRUE(server->commit());
    settle();
    server->unlock();
    settle();
    EXPECT_EQ(trimmed(grid->cellText(grid->currentRow(), 2)), "777");
    // A delete through the server: the row goes.
    EXPECT_TRUE(server->lockCurrentRecord());
    ASSERT_TRUE(server->deleteRecord());
    settle();
    server->unlock();
    settle();
    auto shown = shownNames();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "ANNA"), 0);
    // ANNA stood third, behind AAAA and ALOIS. The rows above her must not change when hers goes.
    EXPECT_EQ(shown[0], "AAAA");
    EXPECT_EQ(shown[1], "ALOIS");
    // The grid's own delete stands on the next record.
    grid->goTop();
    ASSERT_TRUE(grid->deleteRecord());
    EXPECT_EQ(currentName(), "ALOIS");
    EXPECT_EQ(trimmed(QString::fromStdString(server->fieldGet(Value("NAME")).asString())), "ALOIS");

    // A filter (the whole table changed).
    server->setFilter(Value(), "NUM > 25");
    settle();
    // NUM above 25 leaves records 26 to 30, shown by name and not by number. The record AAAA is
    // out too, having been deleted.
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"ALOIS", "BIRGIT", "CILLI", "YVONNE", "ZENZI"}));
    server->clearFilter();
    settle();

    // Suspended (nested): nothing is read until the last resume.
    grid->goTop();
    // Suspensions are counted. The first reset leaves one open, and the grid keeps its old row;
    // the second reads the rows at once, without the queue having to run.
    grid->suspendNotification();
    grid->suspendNotification();
    server->goBottom();
    settle();
    EXPECT_EQ(currentName(), "ALOIS");
    grid->resetNotification();
    EXPECT_EQ(currentName(), "ALOIS");
    grid->resetNotification();
    EXPECT_EQ(currentName(), "ZENZI");
}

// Starts the editor on the current row's cell, types the text and presses Enter.
void editCell(Grid& grid, int column, const QString& text) {
    // The grid counts rows and columns from 1, the model from 0. The cell is looked up again for
    // the current row at each call, because an edit may have moved the record.
    QModelIndex idx = grid.view()->model()->index(grid.currentRow() - 1, column - 1);
    grid.view()->setCurrentIndex(idx);
    grid.view()->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(grid.view()->indexWidget(idx));
    // A failed assertion in a helper leaves just the helper, and the calling test goes on. Its
    // later expectations then fail as well.
    ASSERT_NE(editor, nullptr);
    // setText() replaces the content in one go and is not held up by the editor's input rules.
    // What happens to single keys is tested separately with real key events.
    editor->setText(text);
    keyClick(editor, Qt::Key_Return);
    // The editor commits through a queued call, and the grid then reads its rows.
    settle();
}

// A number or a date typed into its cell: letters are refused as they are typed, so what the
// cell shows is what the field gets; a text cell takes the nearest letter of one CP1252 lacks.
TEST(GridTypedCells, CellsTakeOnlyWhatTheirFieldHoldsAsItIsTyped) {
    kb::test::TempDir tmp;
    const std::string path = tmp.file("ROWS.DBF");
    ASSERT_TRUE(DbServer::create(
        path, Value::array({Value::array({"STAFF", "N", 4, 0}), Value::array({"START", "D", 8, 0}),
                            Value::array({"NAME", "C", 20, 0})})));
    {
        // One blank record is enough. Every cell starts empty, so what is read back later must
        // have come from the typing.
        DbServer builder(path, false);
        ASSERT_TRUE(builder.append());
        ASSERT_TRUE(builder.commit());
    }
    auto server = std::make_shared<DbServer>(path);
    ASSERT_TRUE(server->used());
    server->goTop();
    RecordingOwner owner;
    Grid grid(nullptr, &owner);
    grid.resize(420, 220);
    grid.show();
    settle();
    ASSERT_TRUE(grid.use(server));
    grid.setEditable(true);
    // Types the keys one by one, so that the editor's input rules see each of them, and answers
    // what the editor showed before Enter. The text must be taken before Enter because the editor
    // may be gone once the queue has run.
    auto typeInto = [&](int column, const QString& keys) -> QString {
        QModelIndex idx = grid.view()->model()->index(0, column - 1);
        grid.view()->setCurrentIndex(idx);
        grid.view()->edit(idx);
        auto* editor = qobject_cast<QLineEdit*>(grid.view()->indexWidget(idx));
        // An assertion cannot be used here, as it would return nothing from a lambda that must
        // return a text. The failure is noted and an empty text returned instead.
        if (!editor) {
            ADD_FAILURE() << "no editor in column " << column;
            return {};
        }
        // With everything selected, the first accepted key replaces the old content instead of
        // adding to it.
        editor->selectAll();
        for (QChar c : keys) {  // as typed: printable keys carry their code and their text
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
        const QString shown = editor->text();
        keyClick(editor, Qt::Key_Return);
        settle();
        return shown;
    };
    EXPECT_EQ(typeInto(1, "4x2"), "42");
    EXPECT_EQ(server->fieldGet(Value("STAFF")).asNumber(), 42);
    // The expected text comes from the date itself, so the test holds for whatever date format the
    // runtime uses. The letters before it must leave no trace.
    const QString date = QString::fromStdString(core::Date::fromYmd(2026, 3, 2).toText());
    EXPECT_EQ(typeInto(2, "abc" + date), date);
    EXPECT_EQ(server->fieldGet(Value("START")).asDate(), core::Date::fromYmd(2026, 3, 2));
    // CP1252 has á, which stays. It lacks ř and Ł, which become r and L, and it has nothing near
    // the last character, which is dropped.
    EXPECT_EQ(typeInto(3, "Dvořák Łukasz日"), "Dvorák Lukasz");
    EXPECT_EQ(core::rTrim(server->fieldGet(Value("NAME")).asString()), "Dvorák Lukasz");
}

TEST_F(GridTest, InCellEditWritesAndKeepsItsPosition) {
    ASSERT_TRUE(grid->use(server));
    grid->setEditable(true);
    grid->skip(2);  // BEATE on the third row
    ASSERT_EQ(currentName(), "BEATE");
    // The record number is the one fixed point of this test: the edit changes both the name and
    // the place in the order.
    const uint32_t rec = server->recNo();
    // An indexed field changes: the record moves elsewhere in the order, the grid stays on it
    // and on its screen row.
    editCell(*grid, 1, "MAXI");
    // The protocol of a successful edit: the owner is asked before the editor is made and before
    // the value is taken, and is told after the put.
    EXPECT_EQ((std::vector<int>{kEditBeforeCreate, kEditBeforeAccept, kEditAfterPut}), owner.modes);
    ASSERT_EQ(owner.texts.size(), 1u);
    EXPECT_EQ(owner.texts[0], "MAXI");
    EXPECT_EQ(server->recNo(), rec);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(currentName(), "MAXI");
    // MAXI now sorts between MAX and NINA. The neighbours show that the rows around it were read
    // anew, while the record kept screen row 3.
    EXPECT_EQ(trimmed(grid->cellText(2, 1)), "MAX");
    EXPECT_EQ(trimmed(grid->cellText(4, 1)), "NINA");
    {
        // A second server on the same file sees what was committed, not just what stands in the
        // first one's buffer. The blank after MAXI proves that nothing of a longer text is left
        // behind.
        DbServer check(path);
        check.goTo(rec);
        EXPECT_EQ(check.fieldGet(Value("NAME")).asString().substr(0, 5), "MAXI ");
    }

    // The owner refuses the typed value: nothing is written.
    owner.modes.clear();
    owner.refuseAccept = true;
    editCell(*grid, 2, "42");
    // The after-put mode is missing because the refusal ended the edit before anything was
    // written.
    EXPECT_EQ((std::vector<int>{kEditBeforeCreate, kEditBeforeAccept}), owner.modes);
    EXPECT_NE(server->fieldGet(Value("NUM")).asNumber(), 42);

    // The owner commits itself in mode 7.
    owner.refuseAccept = false;
    // The grid must accept that the owner has already committed and unlocked. The value has to be
    // in the record either way.
    owner.commitItself = true;
    editCell(*grid, 2, "43");
    EXPECT_EQ(server->fieldGet(Value("NUM")).asNumber(), 43);

    // Without an owner the edit is still written; a check box toggles with the space key.
    grid->setOwner(nullptr);
    grid->setViewLogicAsCheckBox(true);
    editCell(*grid, 2, "44");
    // Read before the toggle, so the test does not depend on the value the record happens to have.
    const bool wasActive = server->fieldGet(Value("ACTIVE")).asLogical();
    grid->setCurrentColumn(3);
    grid->view()->setFocus();
    keyClick(grid->view(), Qt::Key_Space);
    // Opened after the edits, so it reads what they left in the table and not an earlier state.
    DbServer check(path);
    check.goTo(rec);
    EXPECT_EQ(check.fieldGet(Value("NUM")).asNumber(), 44);
    EXPECT_EQ(check.fieldGet(Value("ACTIVE")).asLogical(), !wasActive);
    // A click in the middle of the check box toggles it back.
    settle();
    QModelIndex box = grid->view()->model()->index(grid->currentRow() - 1, 2);
    // The box is drawn in the middle of the cell, so the centre of the cell's rectangle hits it.
    mouseClick(grid->view()->viewport(), grid->view()->visualRect(box).center());
    // A fresh server again, because the earlier one may still hold the record as it read it before
    // the click.
    DbServer again(path);
    again.goTo(rec);
    EXPECT_EQ(again.fieldGet(Value("ACTIVE")).asLogical(), wasActive);
}

TEST_F(GridTest, MemoAndNumberEditsKeepTheirForm) {
    grid->setOwner(nullptr);
    ASSERT_TRUE(grid->use(server));
    grid->setEditable(true);
    const uint32_t rec = server->recNo();
    QModelIndex memo = grid->view()->model()->index(0, 3);
    grid->view()->setCurrentIndex(memo);
    grid->view()->edit(memo);
    auto* editor = qobject_cast<QPlainTextEdit*>(grid->view()->indexWidget(memo));
    ASSERT_NE(editor, nullptr);
    // The editor works with plain line feeds. The field must get CR LF, and the cell shows line
    // feeds again, so the text is converted on both ways.
    editor->setPlainText("erste\nzweite");
    // Enter would just start a new line in this editor. commitData is a protected slot of the
    // view, so it is called by its name through the meta-object.
    ASSERT_TRUE(QMetaObject::invokeMethod(grid->view(), "commitData", Q_ARG(QWidget*, editor)));
    settle();
    // The point is read as a grouping mark, not as a decimal one, so the field gets 1234 and not
    // 1.234.
    editCell(*grid, 2, "1.234");  // the thousands separator of the runtime
    DbServer check(path);
    check.goTo(rec);
    EXPECT_EQ(check.fieldGet(Value("NOTES")).asString(), "erste\r\nzweite");  // memos keep CR LF
    EXPECT_EQ(check.fieldGet(Value("NUM")).asNumber(), 1234);
    EXPECT_EQ(grid->cellText(1, 4), "erste\nzweite");
}

// The owner may put its own widget into the event before the editor is made, and the grid uses
// that in place of its standard one. A refusal at the same moment means no editor at all.
TEST_F(GridTest, OwnerCreatesTheEditorOrRefusesIt) {
    struct ComboOwner : GridOwner {
        int opened = 0;
        bool refuse = false;
        struct Combo : GridComboEdit {
            // The counter belongs to the owner and is reached by pointer, because the combo is
            // handed over to the grid and the test reads the count from the owner.
            explicit Combo(int* counter) : counter_(counter) {}
            void onChoiceOpen() override {
                ++*counter_;
                // The list may be filled on opening just as well. The test for emptiness keeps the
                // entries from being added twice when they are already there.
                if (count() == 0) addItems({"EINS", "ZWEI"});
            }
            int* counter_;
        };
        bool cellEdit(GridEditEvent& ev) override {
            if (ev.editMode != kEditBeforeCreate) return true;
            if (refuse) return false;
            auto* combo = new Combo(&opened);
            combo->addItems({"EINS", "ZWEI"});
            // From here on the grid has the widget; the search in the viewport below finds it
            // there.
            ev.control = combo;
            return true;
        }
    } combo;
    grid->setOwner(&combo);
    ASSERT_TRUE(grid->use(server));
    grid->setEditable(true);
    QModelIndex idx = grid->view()->model()->index(0, 0);
    grid->view()->edit(idx);
    auto* editor = grid->view()->viewport()->findChild<GridComboEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->showPopup();
    // Opening the list runs the hook once. A second run would show in the count.
    EXPECT_EQ(combo.opened, 1);
    editor->hidePopup();
    // Index 1 is the second entry, ZWEI. Enter then commits it like a typed text.
    editor->setCurrentIndex(1);
    keyClick(editor, Qt::Key_Return);
    // The editor commits through a queued call, and the grid then reads its rows.
    settle();
    EXPECT_EQ(trimmed(QString::fromStdString(server->fieldGet(Value("NAME")).asString())), "ZWEI");

    combo.refuse = true;
    grid->view()->edit(grid->view()->model()->index(0, 1));
    // No standard line editor may step in for the one that was refused.
    EXPECT_EQ(grid->view()->viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(GridTest, SavesAndRestoresWidthsAndOrder) {
    ASSERT_TRUE(grid->use(server));
    // Widths that differ from the defaults, so the saved values can be recognised.
    grid->getColumn(1)->setWidth(111);
    grid->getColumn(2)->setWidth(55);
    MapStore store;
    grid->saveSettings(store, "PEOPLELIST");
    EXPECT_EQ(store.values["PEOPLELIST/NAME"], "111");
    EXPECT_EQ(store.values["PEOPLELIST/NUM"], "55");
    EXPECT_EQ(store.values.count("PEOPLELIST/NOTES"), 0u);  // the last column fills the rest
    EXPECT_EQ(store.values["PEOPLELIST/ColumnOrder"], "NAME;NUM;ACTIVE;NOTES");

    // The planted list names a column that does not exist and leaves out two that do. GONE is
    // passed over, and ACTIVE and NOTES follow behind the listed ones.
    store.values["PEOPLELIST/ColumnOrder"] = "NUM;GONE;NAME";
    store.values["PEOPLELIST/NAME"] = "3";  // too narrow: not taken
    Grid restored;
    restored.resize(420, 220);
    ASSERT_TRUE(restored.use(server));
    // Gives NAME a known width before restoring. The stored 3 is rejected, so this 80 must
    // survive, while NUM takes its stored 55.
    restored.getColumn(1)->setWidth(80);
    restored.restoreSettings(store, "PEOPLELIST");
    EXPECT_EQ(restored.getColumn(1)->caption(), "NUM");
    EXPECT_EQ(restored.getColumn(2)->caption(), "NAME");
    EXPECT_EQ(restored.getColumn(3)->caption(), "ACTIVE");
    EXPECT_EQ(restored.getColumn(1)->width(), 55);
    EXPECT_EQ(restored.getColumn(2)->width(), 80);
    // The view must have taken over both the new sequence and the widths; the column objects alone
    // would not show it.
    EXPECT_EQ(restored.view()->columnWidth(0), 55);
    EXPECT_EQ(trimmed(restored.cellText(1, 2)), "ALOIS");
}

TEST_F(GridTest, ColumnsOfEveryKindAndColourConditions) {
    ASSERT_TRUE(grid->use(server, std::vector<Value>{}));
    // A column computed by a function that gets the server, positioned on the row's record.
    // Nothing is stored in the table for it.
    auto expr = std::make_shared<GridColumn>(
        [](DbServer& s) { return Value(s.fieldGet(Value("NUM")).asNumber() * 2); });
    expr->setCaption("DOUBLE");
    // The colours apply where the function answers true. ALOIS has NUM 28, above 20, so the cell
    // turns yellow.
    expr->addColorCondition({[](DbServer& s) { return s.fieldGet(Value("NUM")).asNumber() > 20; },
                             {Qt::red, Qt::yellow, 0}});
    // Adding makes the column known to the grid but does not show it, so the count stays 0 until
    // it is opened.
    grid->addColumn(expr);
    EXPECT_EQ(grid->columnCount(), 0);
    grid->openColumn(expr);
    // Does both steps in one call, adding and opening, and so brings the count to 2. The value is
    // asked from the server by name, not read from a field, and for that reason the column cannot
    // be edited.
    auto access = grid->addSimpleColumn(Value(core::Symbol("RECCOUNT")), "COUNT",
                                        ColumnKind::Access, 60, kAlignCenter);
    EXPECT_FALSE(access->editable());
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(trimmed(grid->cellText(1, 1)), "56");  // ALOIS is record 28
    EXPECT_EQ(trimmed(grid->cellText(1, 2)), "30");
    auto bg = grid->view()->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>();
    EXPECT_EQ(bg.color(), QColor(Qt::yellow));
    EXPECT_GT(grid->calculateWidth(1), 10);
    // A code block column gets the server.
    struct RecNoBlock : core::CodeBlock {
        // The server arrives as the first argument and is asked by name for its record number.
        // Without arguments the block answers NIL instead of reading past the end.
        Value eval(core::Args args) const override {
            return args.empty() ? Value() : args[0].asObject()->send("RECNO");
        }
    };
    auto block = std::make_shared<GridColumn>(core::BlockPtr(std::make_shared<RecNoBlock>()));
    grid->openColumn(block);
    EXPECT_EQ(trimmed(grid->cellText(1, 3)), "28");
    EXPECT_EQ(grid->getColumn(3)->kind(), ColumnKind::Expression);
}

TEST_F(GridTest, PaperBackgroundCheckBoxesAndMemosLookRight) {
    // The setting is global and is taken over when a grid is constructed. It is set for just this
    // one grid and cleared right after, so grids made later keep the usual look.
    setBrowserPaperBackground(QColor(255, 255, 128));
    Grid g;
    setBrowserPaperBackground(std::nullopt);
    g.resize(560, 300);
    g.show();
    // Seven records: the grid has an empty area below them.
    server->setFilter(Value(), "NUM > 23");
    server->goTop();
    ASSERT_TRUE(g.use(server, std::vector<Value>{Value("NAME"), Value("ACTIVE"), Value("NOTES")}));
    g.setViewLogicAsCheckBox(true);
    // Word break and variable height have to work together: without both, a memo of two lines
    // would stay in a row of normal height.
    g.setWordBreakInMemo(true);
    g.setRowHeightVariable(true);
    g.setGridInEmptyArea(true);
    g.getColumn(3)->setWidth(160);
    g.autoWidthColumn(1);
    g.refresh();
    settle();
    // Two backgrounds alternate by row, and the paper colour is the second of them. It therefore
    // shows on the model's row 1 and not on row 0.
    ASSERT_EQ(g.rowBackgrounds().size(), 2u);
    EXPECT_EQ(g.view()->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 255, 128));
    EXPECT_EQ(g.view()->model()->index(0, 1).data(Qt::CheckStateRole).toInt(),
              Qt::Checked);  // ALOIS
    EXPECT_EQ(g.view()->model()->index(1, 1).data(Qt::CheckStateRole).toInt(),
              Qt::Unchecked);  // BIRGIT
    // Records 24 to 30 pass the filter. All seven must fit with room to spare, or there would be
    // no empty area to look at.
    ASSERT_EQ(g.rowCount(), 7);
    // BIRGIT has a two-line memo: its row is higher than a plain one.
    ASSERT_EQ(trimmed(g.cellText(2, 1)), "BIRGIT");
    EXPECT_GT(g.view()->rowHeight(1), g.view()->rowHeight(0));
    QImage image = g.grab().toImage();
    // A grid line below the last row.
    const int lastBottom =
        g.view()->rowViewportPosition(g.rowCount() - 1) + g.view()->rowHeight(g.rowCount() - 1);
    // The point is moved from viewport to grid coordinates because the picture shows the whole
    // grid, header included. It lies on the bottom pixel of the first empty row, one default row
    // height below the last record.
    const QPoint probe = g.view()->viewport()->mapTo(
        &g, QPoint(5, lastBottom + g.view()->verticalHeader()->defaultSectionSize() - 1));
    // Keeps the probe inside the picture; a pixel outside it has no valid colour.
    ASSERT_LT(probe.y(), image.height());
    // The line must differ from the plain area three pixels above it. Comparing the two avoids
    // fixing a colour that depends on the style.
    EXPECT_NE(image.pixelColor(probe), image.pixelColor(probe + QPoint(0, -3)));
    std::string file = std::string(KB_TEST_BIN_DIR) + "/grid_look.png";
    EXPECT_TRUE(image.save(QString::fromStdString(file)));
}

}  // namespace
}  // namespace kb::grid

namespace kb::grid {
namespace {

// An empty table: no rows, moves do nothing, the first append shows up; a closed server leaves
// an empty grid.
TEST(GridEmptyTest, EmptyTableThenAppendThenClose) {
    kb::test::TempDir tmp;
    std::string path = tmp.file("EMPTY.DBF");
    ASSERT_TRUE(DbServer::create(path, Value::array({Value::array({"NAME", "C", 10, 0})})));
    auto server = std::make_shared<DbServer>(path);
    ASSERT_TRUE(server->used());
    Grid grid;
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(grid.use(server));
    EXPECT_EQ(grid.rowCount(), 0);
    // Row 0 stands for no current row, as real rows count from 1.
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_FALSE(grid.skip(1));
    // These moves have nowhere to go. The grid must come through them and still follow the append
    // that comes next.
    grid.pageDown();
    grid.goBottom();
    grid.goTop();
    EXPECT_FALSE(grid.deleteRecord());
    ASSERT_TRUE(server->append());
    server->fieldPut(Value("NAME"), Value("EINS"));
    ASSERT_TRUE(server->commit());
    // The append left the new record locked, so it is released once the commit is through.
    server->unlock();
    settle();
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(trimmed(grid.cellText(1, 1)), "EINS");
    server->close();
    settle();
    EXPECT_EQ(grid.rowCount(), 0);
    // The grid lets go of a closed server by itself. Later calls then find none and answer false
    // instead of reaching into a closed table.
    EXPECT_EQ(grid.server(), nullptr);
    EXPECT_FALSE(grid.skip(1));
}

}  // namespace
}  // namespace kb::grid

namespace kb::grid {
namespace {

// Short texts, dates and headers show whole in columns that can hold them, and a memo's cell
// stands on the line of its row.
TEST(GridLookTest, TextsDatesAndHeadersWholeMemosOnTheRowsLine) {
    kb::test::TempDir tmp;
    const std::string path = tmp.file("PLACES.DBF");
    ASSERT_TRUE(DbServer::create(path, Value::array({Value::array({"GEMEINDE", "C", 40, 0}),
                                                     Value::array({"DATUM", "D", 8, 0}),
                                                     Value::array({"NOTES", "M", 10, 0})})));
    {
        DbServer builder(path, false);
        ASSERT_TRUE(builder.append());
        builder.fieldPut(Value("GEMEINDE"), Value("Gemeinde Bozen"));
        builder.fieldPut(Value("DATUM"), Value(core::Date::fromYmd(2026, 12, 27)));
        builder.fieldPut(Value("NOTES"), Value("Erste Zeile\r\nzweite Zeile"));
        ASSERT_TRUE(builder.commit());
    }
    auto server = std::make_shared<DbServer>(path);
    ASSERT_TRUE(server->used());
    server->goTop();
    Grid g;
    g.resize(700, 200);
    g.show();
    ASSERT_TRUE(
        g.use(server, std::vector<Value>{Value("GEMEINDE"), Value("DATUM"), Value("NOTES")}));
    // The new header is longer than any date in its column. It is set before autoSize(), so that
    // the measuring has to take the header into account and not just the cells.
    g.getColumn(2)->setCaption("Datum der Einweisung");
    g.autoSize();
    g.refresh();
    settle();
    QAbstractItemModel* m = g.view()->model();
    EXPECT_EQ(m->index(0, 0).data(Qt::DisplayRole).toString(), "Gemeinde Bozen");
    // A memo shows its first line in the cell when word break is off.
    EXPECT_EQ(m->index(0, 2).data(Qt::DisplayRole).toString(), "Erste Zeile");
    // The mask strips the horizontal part, so just the vertical placing is compared. A memo
    // centred like its neighbours stands on the same line as they do.
    EXPECT_EQ(
        m->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignVertical_Mask,
        Qt::AlignVCenter);
    QHeaderView* header = g.view()->horizontalHeader();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        // Gives the delegate the view's font and state, so that it measures a cell as the view
        // would paint it.
        QStyleOptionViewItem option;
        option.initFrom(g.view());
        option.font = g.view()->font();
        const int cellNeeds = g.view()->itemDelegate()->sizeHint(option, m->index(0, c)).width();
        // The memo column is left out of this comparison, as its text may be wider than the cell.
        // Its header is still measured with the others.
        if (c < 2) {
            EXPECT_LE(cellNeeds, g.view()->columnWidth(c));
        }
        EXPECT_LE(header->sectionSizeHint(c), g.view()->columnWidth(c));
    }
}

}  // namespace
}  // namespace kb::grid
