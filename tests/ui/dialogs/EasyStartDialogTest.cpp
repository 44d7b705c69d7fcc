/*
 * Checks the grid arithmetic of the start-button window and the dialog built on it. The layout
 * test calls easyStartLayout() directly with made-up entries, a button size and a to-do flag, and
 * compares placeholders, columns, rows and rectangles without opening a window. The dialog tests
 * create real windows, and StartOwner takes the main window's place, recording which commands
 * arrive under their registered names. Button ids count up from 101 and the to-do list takes the
 * next free one, so the expected ids depend on the number of entries.
 */
#include <QPushButton>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ScreenUnits.h"
#include "support/RecordingServices.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/dialogs/EasyStartDialog.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;

// Entry i pairs caption "Bi" with command Ci, so a test can tell from a command which entry ended
// up at a position. With n = 0 the list is empty.
std::vector<EasyStartEntry> entries(int n) {
    std::vector<EasyStartEntry> e;
    for (int i = 1; i <= n; ++i)
        e.push_back({"B" + std::to_string(i), Symbol("C" + std::to_string(i))});
    return e;
}

// The positions (1-based) of the placeholders after the layout.
std::vector<int> placeholders(const EasyStartLayout& l) {
    std::vector<int> p;
    for (size_t i = 0; i < l.entries.size(); ++i)
        if (l.entries[i].command == Symbol(kPlaceboCommand)) p.push_back(static_cast<int>(i) + 1);
    return p;
}

// The rows show two ways to deal with an unfilled grid. A single button left over in the last row
// spans it: 7 without to-dos in 3 columns ends with a width of 3 * 150 + 4 = 454. Otherwise
// placeholders fill the gap: 18 without to-dos get them at 18 and 19, which makes 20 cells, 4
// columns by 5 rows.
TEST(EasyStartLayout, EveryRowOfThePlaceholderAndColumnTables) {
    const int W = 150, H = 60;
    struct Case {
        int n;
        bool todo;
        // Positions count from 1 in the finished grid, so they include the shift caused by earlier
        // placeholders.
        std::vector<int> placeholders;
        int columns, rows;
        // Width of the last button once the placeholders are in. Spanning c columns also takes in
        // the 2-pixel gaps between them, so 4 columns give 4 * 150 + 6 = 606.
        int lastWidth;
    };
    const Case cases[] = {
        {0, false, {}, 1, 0, 0},
        {1, false, {}, 1, 1, 2 * W + 2},
        {2, false, {}, 1, 2, 2 * W + 2},
        {1, true, {}, 1, 1, 2 * W + 2},  // left open: one column, the button doubled
        {2, true, {}, 2, 1, W},
        {3, true, {}, 3, 1, W},
        {3, false, {}, 2, 2, 2 * W + 2},
        {6, false, {}, 2, 3, W},
        {4, true, {}, 3, 2, 3 * W + 4},
        {6, true, {}, 3, 2, W},
        {7, false, {}, 3, 3, 3 * W + 4},
        {7, true, {7}, 4, 2, W},
        {8, false, {5}, 3, 3, W},
        {8, true, {}, 4, 2, W},
        {9, true, {}, 4, 3, 4 * W + 6},
        {10, true, {10, 11}, 4, 3, W},
        {10, false, {}, 3, 4, 3 * W + 4},
        {11, false, {8}, 3, 4, W},
        {11, true, {8}, 4, 3, W},
        {14, true, {14, 15}, 4, 4, W},
        {15, true, {15}, 4, 4, W},
        {14, false, {8}, 3, 5, W},
        {16, false, {}, 3, 6, 3 * W + 4},
        {17, false, {}, 4, 5, 4 * W + 6},
        {18, false, {18, 19}, 4, 5, W},
        {19, true, {19}, 4, 5, W},
        {25, false, {19}, 4, 5, W},
    };
    for (const Case& c : cases) {
        const EasyStartLayout l = easyStartLayout(entries(c.n), c.todo, W, H);
        const std::string what = std::to_string(c.n) + (c.todo ? " with to-dos" : "");
        EXPECT_EQ(placeholders(l), c.placeholders) << what;
        EXPECT_EQ(l.columns, c.columns) << what;
        EXPECT_EQ(l.rows, c.rows) << what;
        // The to-do area is three button heights (180) and is added below the rows.
        const int L = c.todo ? 3 * H : 0;
        // The window never gets narrower than two columns: a single column still gives 152 * 2 + 2
        // = 306, which is why its button is doubled to 302.
        EXPECT_EQ(l.window.width, (W + 2) * std::max(c.columns, 2) + 2) << what;
        EXPECT_EQ(l.window.height, (H + 2) * c.rows + 2 + L) << what;
        // Placeholders get a rectangle as well, so the two lists must match in length and share
        // their index.
        ASSERT_EQ(l.buttons.size(), l.entries.size()) << what;
        // The row with n = 0 has no buttons, and back() must not be called on an empty vector.
        if (!l.buttons.empty()) {
            EXPECT_EQ(l.buttons.back().width, c.lastWidth) << what;
        }
        for (size_t k = 1; k <= l.buttons.size(); ++k) {
            const auto& b = l.buttons[k - 1];
            // The integer division rounds up: button 4 in 3 columns gives (4 + 2) / 3 = 2, and the
            // next line gives column 3 % 3 + 1 = 1.
            const int row = static_cast<int>((k + c.columns - 1) / c.columns);
            const int column = static_cast<int>((k - 1) % c.columns) + 1;
            EXPECT_EQ(b.left, 2 + (column - 1) * (W + 2)) << what << " button " << k;
            EXPECT_EQ(b.top, 2 + (row - 1) * (H + 2)) << what << " button " << k;
            EXPECT_EQ(b.height, H);
            // The last button was compared with lastWidth above. Two entries are left out because
            // without to-dos both of them are doubled, not just the last.
            if (k < l.buttons.size() && c.n != 2) {
                EXPECT_EQ(b.width, W) << what << " button " << k;
            }
        }
        if (c.todo) {
            // For three entries with to-dos the list starts at 62, right below the one row, and is
            // 458 - 2 = 456 wide and 180 high.
            EXPECT_EQ(l.todo, (EasyStartLayout::Rect{2, (H + 2) * c.rows, l.window.width - 2, L}));
        }
    }
    // The examples: six without to-dos is 306 x 188; two buttons both 2W + 2; the 19th of 25
    // moves behind its placeholder.
    EXPECT_EQ(easyStartLayout(entries(6), false, W, H).window, (gui::Dimension{306, 188}));
    EXPECT_EQ(easyStartLayout(entries(2), false, W, H).buttons[0].width, 2 * W + 2);
    const EasyStartLayout many = easyStartLayout(entries(25), false, W, H);
    // Only the first 19 of the 25 entries are kept; with one placeholder they fill 4 columns by 5
    // rows.
    ASSERT_EQ(many.entries.size(), 20u);
    EXPECT_EQ(many.entries[19].command, Symbol("C19"));
    const EasyStartLayout eight = easyStartLayout(entries(8), false, W, H);
    EXPECT_EQ(eight.entries[5].command, Symbol("C5")) << "the entries from there on move back";
}

// addButton() returns the number of entries after the call, so an unchanged number shows that a
// form was refused.
TEST(EasyStartDialog, AddButtonForms) {
    registerDialogTestClasses();
    auto d = gui::makeWindow<EasyStartDialog>(nullptr);
    EXPECT_EQ(d->addButton(Value("Sicherheits-Pläne"), Value(Symbol("POSBROWSER"))), 1);
    // A caption alone is enough: its text in capitals becomes the command, as the expected
    // GEFAHREN below shows.
    EXPECT_EQ(d->send("ADDBUTTON", {Value("Gefahren")}).asNumber(), 2);
    EXPECT_EQ(d->addButton(Value::array({Value("Personen"), Value(Symbol("PERSONENBROWSER"))})), 3);
    EXPECT_EQ(d->addButton(Value(42)), 3) << "no known form: nothing added";
    // An array counts as an entry only with both caption and command.
    EXPECT_EQ(d->addButton(Value::array({Value("nur Text")})), 3);
    const std::vector<EasyStartEntry> expected = {{"Sicherheits-Pläne", Symbol("POSBROWSER")},
                                                  {"Gefahren", Symbol("GEFAHREN")},
                                                  {"Personen", Symbol("PERSONENBROWSER")}};
    EXPECT_EQ(d->entries(), expected);
    // Created with an array of entries and a to-do flag.
    auto e = gui::makeWindow<EasyStartDialog>(
        nullptr, Value::array({Value::array({Value("A"), Value(Symbol("AA"))})}), Value(true));
    EXPECT_EQ(e->entries().size(), 1u);
    EXPECT_TRUE(e->todosActive());
    // The call answers true although it switches the to-dos off: the result is the earlier state,
    // not the new one.
    EXPECT_TRUE(e->activateTodos(Value(false)));
    EXPECT_FALSE(e->todosActive());
    e->updateTodos(Value::array({Value("x")}));  // without a built list: nothing
    EXPECT_EQ(e->todoList(), nullptr);
}

// The main window's commands.
class StartOwner : public gui::DialogWindow {
    KB_OBJECT(StartOwner)
  public:
    StartOwner()
        : gui::DialogWindow(nullptr, *gui::DialogTemplate::parse("DIALOG OWNER 0 0 300 200\n"),
                            false) {}
    // Commands in the order of their arrival, so a test can check both which ones came and that
    // nothing else did.
    std::vector<std::string> calls;
    void posBrowser() { calls.push_back("POSBROWSER"); }
    void fileExit() { calls.push_back("FILEEXIT"); }
    std::vector<int> selected;
    void selectTodo(int n) { selected.push_back(n); }
    // A test sets this before show(); the dialog fetches it through refreshTodo().
    core::Array todos;
    Value refreshTodo() { return Value::array(todos); }
};
// The dialog finds an owner's command by the name registered here. A method left out of this list
// cannot be reached, even if the class has it.
KB_DEFINE_CLASS(StartOwner, gui::DialogWindow, KB_METHOD(StartOwner, posBrowser),
                KB_METHOD(StartOwner, fileExit), KB_METHOD(StartOwner, selectTodo),
                KB_METHOD(StartOwner, refreshTodo))

TEST(EasyStartDialog, TheProgramsSevenButtonsReachTheOwner) {
    kb::test::ScopedRecordingServices services;
    registerDialogTestClasses();
    // The pixel sizes expected below, 152 by 62 for each cell, hold for these base units, so they
    // are fixed for the duration of the test.
    gui::ScopedDialogBaseUnits units({8, 16});
    auto owner = gui::makeWindow<StartOwner>();
    owner->show();
    const std::vector<EasyStartEntry> program = {{"Sicherheits-Pläne", Symbol("POSBROWSER")},
                                                 {"Dokumente", Symbol("DOKUMENTBROWSER")},
                                                 {"Personen", Symbol("PERSONENBROWSER")},
                                                 {"Subunternehmen", Symbol("SUBUNTERBROWSER")},
                                                 {"Arbeitsabschnitte", Symbol("ARBABBROWSER")},
                                                 {"Gefahren", Symbol("GEFAHRBROWSER")},
                                                 {"Programmende", Symbol("FILEEXIT")}};
    auto d = openEasyStartDialog(owner.get(), program);
    QApplication::processEvents();
    ASSERT_TRUE(d->configured());
    EXPECT_TRUE(d->widget()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(d->isModal());
    // Seven buttons without to-dos make 3 columns and 3 rows, that is 458 x 188.
    EXPECT_EQ(d->size(), (gui::Dimension{3 * 152 + 2, 3 * 62 + 2}));
    auto* first = d->controlAs<gui::PushButton>(101);
    auto* last = d->controlAs<gui::PushButton>(107);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->caption(), "Sicherheits-Pläne");
    EXPECT_EQ(first->nameSym(), Symbol("POSBROWSER"));
    EXPECT_TRUE(first->widget()->font().bold());
    EXPECT_EQ(last->size().width, 3 * 150 + 4) << "the last one spans its row";
    gui::test::saveScreenshot(d->widget(), "dialogs_easystart");
    first->button()->click();
    last->button()->click();
    d->controlAs<gui::PushButton>(102)->button()->click();  // no such command: nothing
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"POSBROWSER", "FILEEXIT"}));
    gui::test::pressKey(first->widget(), gui::VK_ESCAPE);
    QApplication::processEvents();
    EXPECT_TRUE(d->widget()->isVisible()) << "Esc does nothing";
    // Entries added after the first show are not shown.
    d->addButton(Value("Später"));
    d->show();
    // 108 would be the id of the eighth button. The controls are built once, at the first show,
    // and a second show() does not rebuild them.
    EXPECT_EQ(d->control(108), nullptr);
}

// Covers the three sources of the list's content: the array given at creation, the owner's
// REFRESHTODO at each show, and updateTodos().
TEST(EasyStartDialog, TheToDoList) {
    kb::test::ScopedRecordingServices services;
    registerDialogTestClasses();
    gui::ScopedDialogBaseUnits units({8, 16});
    // The to-dos given at creation fill the list when it is built.
    auto alone = gui::makeWindow<EasyStartDialog>(nullptr, Value::array({Value("Eins")}),
                                                  Value::array({Value("x"), Value("y")}));
    alone->show();
    ASSERT_NE(alone->todoList(), nullptr);
    EXPECT_EQ(alone->todoList()->itemCount(), 2);
    // One button takes 101, so the list follows with 102; with the two buttons further down it is
    // 103.
    EXPECT_EQ(alone->todoList()->controlId(), 102);
    alone->hide();

    // With an owner that has REFRESHTODO, each show takes its list.
    auto owner = gui::makeWindow<StartOwner>();
    owner->todos = {Value("Plan prüfen"), Value("Firma anlegen")};
    auto d = gui::makeWindow<EasyStartDialog>(
        owner.get(), Value::array({Value("Eins"), Value("Zwei")}), Value::array({Value("alt")}));
    d->show();
    EnhListView* list = d->todoList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->controlId(), 103);
    ASSERT_EQ(list->itemCount(), 2);
    EXPECT_EQ(list->getText(2, Symbol("TODO")), "Firma anlegen");
    // The cell shows the text but its value is the row's position, so text and value of the same
    // cell differ.
    EXPECT_EQ(list->getValue(2, Symbol("TODO")).asNumber(), 2);
    EXPECT_EQ(list->size(), (gui::Dimension{d->size().width - 2, 3 * 60}));
    // The position of the clicked row goes to the owner's selectTodo(), which counts from 1 like
    // the list.
    d->listViewMouseButtonDoubleClick(2);
    EXPECT_EQ(owner->selected, std::vector<int>{2});
    d->updateTodos(Value::array({Value("neu")}));
    EXPECT_EQ(list->itemCount(), 1);
    owner->todos = {Value("a"), Value("b"), Value("c")};
    // Showing the window again asks the owner once more, so its three entries replace the single
    // one set by updateTodos().
    d->show();
    EXPECT_EQ(list->itemCount(), 3);
    EXPECT_EQ(list->getText(3, Symbol("TODO")), "c");
    d->hide();
}

}  // namespace
}  // namespace kb::ui::test
