// The enhanced list view: style bits, sorting, finds, selection and check boxes, columns, the
// widths in an INI file, the clipboard text and the keys handed to the owner.

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "LookupTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/gui/Application.h"
#include "support/TempDir.h"

namespace kb::ui {
namespace {

using core::Symbol;
using core::Value;

// Reads one column from top to bottom in the present row order, which is how the tests see the
// result of a sort. Items count from 1, so the last one is itemCount itself.
std::vector<std::string> column(EnhListView* l, const char* name) {
    std::vector<std::string> r;
    for (int i = 1; i <= l->itemCount(); ++i) r.push_back(l->getText(i, Symbol(name)));
    return r;
}

// Starts from an empty list each time, but adds the columns only when there are none, so that it
// can be called repeatedly in one test without doubling them. Text and value of a cell are the
// same string, which lets finds by text and by value use the same rows.
void fill(EnhListView* l, const std::vector<std::pair<std::string, std::string>>& rows) {
    l->deleteAll();
    if (l->columnCount() == 0) {
        l->addCol("A", "A");
        l->addCol("B", "B");
    }
    for (const auto& [a, b] : rows) l->addItem({{a, Value(a)}, {b, Value(b)}});
}

// Turns items into their numbers, counted from 1, so that a selection can be compared with a plain
// list.
std::vector<int> itemNumbers(const std::vector<std::shared_ptr<gui::ListViewItem>>& items) {
    std::vector<int> r;
    for (const auto& i : items) r.push_back(i->itemIndex());
    return r;
}

// The order of the members matters: the recording services are in place before the form is built
// and go only after it. The list pointer is taken from the form and is good only as long as the
// form lives.
class ListViewTest : public ::testing::Test {
  protected:
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<test::LookupForm> form = test::showLookupForm();
    EnhListView* list = form->list();
};

TEST_F(ListViewTest, StyleBitsActOnTheView) {
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->checkXlvStyles(kLvsFullRowSelect));
    EXPECT_EQ(list->send("FULLROWSELECT").asLogical(), true);
    list->send("GRIDLINES", {Value(true)});
    // Switching one style off must leave the others as they are, so the full row selection is
    // checked again afterwards.
    list->send("GRIDLINES", {Value(false)});
    EXPECT_TRUE(list->checkXlvStyles(kLvsFullRowSelect));
    EXPECT_FALSE(list->checkXlvStyles(kLvsGridLines));
    // setXlvStyles replaces the whole set and returns the one before it. Only the grid lines are
    // left, so the view goes back to selecting single cells until the full row style is set again
    // below.
    EXPECT_EQ(list->setXlvStyles(kLvsGridLines), kLvsFullRowSelect);
    EXPECT_TRUE(list->checkXlvStyles(0x5));
    EXPECT_FALSE(list->checkXlvStyles(kLvsCheckBoxes));
    EXPECT_EQ(list->view()->selectionBehavior(), QAbstractItemView::SelectItems);
    list->setXlvStyle(kLvsCheckBoxes, true);
    list->setXlvStyle(kLvsColumnMove, true);
    list->setXlvStyle(kLvsFullRowSelect, true);
    EXPECT_TRUE(list->checkBoxes());
    EXPECT_TRUE(list->view()->header()->sectionsMovable());
    EXPECT_EQ(list->view()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(initCcx("ENHLISTVIEW"), kIccListViewClasses);
    EXPECT_EQ(initCcx("DATETIMEPICKER"), kIccDateClasses);
    // A class name that is not known gives 0, that is, no flag at all.
    EXPECT_EQ(initCcx("OTHER"), 0u);
}

TEST_F(ListViewTest, SortingByHeaderClicks) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"b", "2"}, {"Äpfel", "4"}, {"a", "1"}, {"B", "3"}};
    struct Case {
        bool enable;
        std::vector<const char*> clicks;
        const char* sortedColumn;
        std::vector<std::string> expected;
        bool descend;
    };
    // Each click turns the direction flag round, even on another column. From FALSE, one click on
    // A gives TRUE and a second gives FALSE; A followed by B also ends at FALSE. Despite its name,
    // TRUE is the rising order: the flag FALSE puts "4" before "1" in the last case. With sorting
    // off, neither rows, flag nor order column change.
    const std::vector<Case> cases = {
        {false, {"A"}, "A", {"b", "Äpfel", "a", "B"}, false},
        // The program's collation: "Ä" next to "A", upper case before lower case.
        {true, {"A"}, "A", {"Äpfel", "B", "a", "b"}, true},
        {true, {"A", "A"}, "A", {"b", "a", "B", "Äpfel"}, false},
        {true, {"A", "B"}, "B", {"4", "3", "2", "1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clicks.size()) + c.clicks.back());
        fill(list, rows);
        // The flag is reset for each case, since a click only turns it round and would otherwise
        // start from what the last case left.
        list->setOrderDescend(false);
        // No value at all switches sorting on, while an empty symbol switches it off.
        list->enableSort(c.enable ? Value() : Value(Symbol()));
        for (const char* col : c.clicks)
            form->columnClick(std::static_pointer_cast<gui::Control>(list->shared_from_this()),
                              Symbol(col));
        EXPECT_EQ(column(list, c.sortedColumn), c.expected);
        EXPECT_EQ(list->orderDescend(), c.descend);
        EXPECT_EQ(list->orderColumn(), c.enable ? Symbol(c.clicks.back()) : Symbol());
    }
    // A real header click reaches the owner's LISTVIEWCOLUMNCLICK.
    fill(list, rows);
    list->setOrderDescend(false);
    list->enableSort();
    // Columns count from 1, so this is B. The click turns the flag from FALSE to TRUE and the
    // numbers come out rising.
    list->columnClick(2);
    EXPECT_EQ(column(list, "B"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(form->pointer(), gui::POINTER_ARROW);
    // Equal texts compare as 0 in both directions.
    EXPECT_EQ(listViewTextCompare("x", "x", false), 0);
    EXPECT_EQ(listViewTextCompare("x", "x", true), 0);
    // The sign depends on the flag: with FALSE "a" comes after "b", with TRUE before it.
    EXPECT_EQ(listViewTextCompare("a", "b", false), 1);
    EXPECT_EQ(listViewTextCompare("a", "b", true), -1);
}

TEST(ListViewOwnerSort, OwnerComparatorSwitchesSortingOnAndIsNegated) {
    kb::test::ScopedRecordingServices rec;
    auto form = test::showLookupForm<test::SortForm>();
    EnhListView* list = form->list();
    // Nobody called enableSort here; an owner that brings its own comparator is enough.
    EXPECT_TRUE(list->sortEnabled());
    fill(list, {{"x", "1"}, {"y", "2"}});
    auto a = list->getItemAttributes(1);
    auto b = list->getItemAttributes(2);
    list->setOrderColumn("B");
    EXPECT_TRUE(list->orderDescend());
    // The text comparison would answer 1 or -1, so the 5 shows that the owner's result is used.
    // Its sign turns with the direction flag: -5 for TRUE and 5 for FALSE on the same two items.
    EXPECT_EQ(list->listViewSort(a, b), -5);
    list->setOrderDescend(false);
    EXPECT_EQ(list->listViewSort(a, b), 5);
    ASSERT_FALSE(form->columns.empty());
    EXPECT_EQ(form->columns.back(), Symbol("B"));
}

// Find wants the exact text, with case and trailing blanks: "abc" meets neither "ABC" nor "abc ".
// Search takes the start of the text, ignores case and gives the first hit, so "ab" finds item 1
// and "aBe" item 3. An empty search text fits the first item, and an empty list gives no item in
// either case.
TEST_F(ListViewTest, FindsAndSearches) {
    EXPECT_FALSE(list->findItemByText("abc", "A"));
    EXPECT_FALSE(list->searchItemByText("ab", "A"));
    fill(list, {{"ABC", "1"}, {"abc ", "2"}, {"Abend", "3"}});
    EXPECT_FALSE(list->findItemByText("abc", "A"));
    EXPECT_EQ(list->findItemByText("abc ", "A")->itemIndex(), 2);
    EXPECT_EQ(list->searchItemByText("ab", "A")->itemIndex(), 1);
    EXPECT_EQ(list->searchItemByText("aBe", "A")->itemIndex(), 3);
    EXPECT_EQ(list->searchItemByText("", "A")->itemIndex(), 1);
    EXPECT_FALSE(list->searchItemByText("x", "A"));
    EXPECT_EQ(list->findItemIndexByValue(Value("3"), "B"), 3);
    // Item numbers start at 1, which leaves 0 free for "not found".
    EXPECT_EQ(list->findItemIndexByValue(Value("9"), "B"), 0);
    EXPECT_EQ(list->findItemByValue(Value("2"), "B")->getText("A"), "abc ");
    EXPECT_EQ(list->getAllItems().size(), 3u);
}

TEST_F(ListViewTest, HitTestsMeetTheCellRectangles) {
    fill(list, {{"1", "x"}, {"2", "y"}});
    // The view has to be laid out before the rectangles of its cells mean anything.
    QApplication::processEvents();
    auto item = list->getItemAttributes(2);
    gui::BoundingBox box = list->getSubItemBoundingBox(*item, "B");
    EXPECT_EQ(box.extent.width, list->pixelWidth(2));
    // Heights count upwards from the lower edge, so adding 3 to the origin moves into the cell,
    // and the point {3, 3} further down lies near the bottom of the list.
    gui::Point inside{box.origin.x + 3, box.origin.y + 3};
    ASSERT_TRUE(list->getItemAtPosition(inside));
    EXPECT_EQ(list->getItemAtPosition(inside)->itemIndex(), 2);
    EXPECT_EQ(list->getColumnAtPosition(inside), 2);
    EXPECT_FALSE(list->getItemAtPosition({3, 3}));  // below the last item
    EXPECT_EQ(list->getColumnAtPosition({3, 3}), 0);
}

TEST_F(ListViewTest, SelectionAndSelectItemBounds) {
    fill(list, {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}});
    EXPECT_TRUE(list->getSelectedItems().empty());
    EXPECT_FALSE(list->firstSelected());
    // selectItem counts from 1 and changes only the item named, so the selection grows to 2 and 5.
    // firstSelected starts the walk, nextSelected goes on from there and gives nothing after the
    // last one.
    list->selectItem(2);
    list->selectItem(5);
    EXPECT_EQ(itemNumbers(list->getSelectedItems()), (std::vector<int>{2, 5}));
    EXPECT_EQ(list->firstSelected()->itemIndex(), 2);
    EXPECT_EQ(list->nextSelected()->itemIndex(), 5);
    EXPECT_FALSE(list->nextSelected());
    list->selectItem(2, false);
    list->selectItem(5, false);
    list->selectItem(1);
    list->selectItem(5);
    // selectItemAt counts from 0 and replaces the selection: 2 means the third item, and items 1
    // and 5 are dropped. It also makes that item the current one of the view.
    list->selectItemAt(2);
    EXPECT_EQ(itemNumbers(list->getSelectedItems()), (std::vector<int>{3}));
    EXPECT_EQ(list->view()->currentItem(), list->view()->topLevelItem(2));
    // The count itself names no item.
    list->selectItemAt(5);
    list->selectItemAt(-1);
    EXPECT_EQ(itemNumbers(list->getSelectedItems()), (std::vector<int>{3}));
    list->deleteAll();
    // In an empty list even 0 is out of range, and both calls do nothing.
    list->selectItemAt(3);
    list->selectItemAt(0);
    EXPECT_TRUE(list->getSelectedItems().empty());
}

TEST_F(ListViewTest, CheckItemWithAndWithoutUpdate) {
    list->setXlvStyle(kLvsCheckBoxes, true);
    fill(list, {{"1", ""}, {"2", ""}, {"3", ""}});
    auto item = list->getItemAttributes(2);
    list->checkItem(*item);
    EXPECT_EQ(itemNumbers(list->getCheckedItems()), (std::vector<int>{2}));
    // The last FALSE leaves the view alone: only the item object changes, to state image 1 for
    // unchecked, while the list still reports item 2 as checked. setItemAttributes then carries
    // the change over.
    list->checkItem(*item, false, false);
    EXPECT_EQ(item->stateImageIndex(), 1);
    EXPECT_EQ(itemNumbers(list->getCheckedItems()), (std::vector<int>{2}));
    list->setItemAttributes(*item);
    EXPECT_TRUE(list->getCheckedItems().empty());
    // By name: a non-logical counts as TRUE.
    list->send("CHECKITEM", {Value(core::ObjectPtr(list->getItemAttributes(3))), Value()});
    EXPECT_EQ(itemNumbers(list->getCheckedItems()), (std::vector<int>{3}));
}

TEST_F(ListViewTest, AddColVariants) {
    list->addCol("PLAIN", "Plain");
    // A plain list view with a column 10 wide serves as the measure, since the width in pixels
    // depends on the font. A column added without a width must come out the same.
    gui::ListView reference(form.get(), 999);
    reference.addColumn({Symbol("X"), "X", 10, Qt::AlignLeft});
    EXPECT_EQ(list->pixelWidth(1), reference.columnWidth(1));
    list->addCol("MID", "Mitte", Value(20), Value(Symbol("CENTERED")));
    EXPECT_EQ(list->view()->headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_GT(list->pixelWidth(2), list->pixelWidth(1));
    // The last argument is the place of the new column, counted from 1: NR goes to the front and
    // PLAIN becomes column 2. The header of the view counts from 0, so NR is section 0 there.
    list->addCol("NR", "Nr.", Value(20), Value(Symbol("RIGHT")), Value(1));
    EXPECT_EQ(list->columnName(1), Symbol("NR"));
    EXPECT_EQ(list->columnName(2), Symbol("PLAIN"));
    EXPECT_EQ(list->view()->headerItem()->textAlignment(0) & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(list->columns().size(), 3u);
    EXPECT_EQ(list->columns()[0].caption, "Nr.");
    list->setColumnOrder({3, 1, 2});
    Value order = list->send("COLUMNORDER");
    ASSERT_TRUE(order.isArray());
    EXPECT_EQ((*order.asArray())[0].asNumber(), 3);
    // A column that does not exist has the width 0.
    EXPECT_EQ(list->pixelWidth(9), 0);
}

TEST_F(ListViewTest, ColumnWidthsInTheIniFile) {
    kb::test::TempDir dir;
    files::IniFileSpec ini(dir.file("Lists.ini"));
    list->addCol("NAME", "Name");
    list->addCol("FNAME", "Firma");
    list->setPixelWidth(1, 111);
    list->setPixelWidth(2, 122);
    // The key is the prefix, a dot and the column name with only its first letter in upper case,
    // so FNAME is written as DokumenteGrid.Fname. A blank prefix or none at all leaves out the dot
    // as well.
    EXPECT_TRUE(list->saveColumnWidth(ini, "Widths", Value("DokumenteGrid")));
    EXPECT_TRUE(list->saveColumnWidth(ini, "Plain", Value("  ")));
    EXPECT_TRUE(list->saveColumnWidth(ini, "Nil", Value()));
    std::string text = kb::test::slurp(dir.file("Lists.ini"));
    EXPECT_NE(text.find("[Widths]\r\nDokumenteGrid.Name=111\r\nDokumenteGrid.Fname=122\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Plain]\r\nName=111\r\nFname=122\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Nil]\r\nName=111\r\n"), std::string::npos) << text;

    // Other widths are set first, so that the restored 111 and 122 can only come from the file.
    list->setPixelWidth(1, 50);
    list->setPixelWidth(2, 60);
    auto byName = std::make_shared<files::IniFileSpec>(dir.file("Lists.ini"));
    EXPECT_TRUE(list->send("RESTORECOLUMNWIDTH", {Value(core::ObjectPtr(byName)), Value("Widths"),
                                                  Value("DokumenteGrid")})
                    .asLogical());
    EXPECT_EQ(list->pixelWidth(1), 111);
    EXPECT_EQ(list->pixelWidth(2), 122);
    // Neither "0" nor a word is a usable width: the columns keep 111 and 122, and the call still
    // answers TRUE.
    ini.writeString("Bad", "P.Name", "0");
    ini.writeString("Bad", "P.Fname", "breit");
    EXPECT_TRUE(list->restoreColumnWidth(ini, "Bad", Value("P")));
    EXPECT_EQ(list->pixelWidth(1), 111);
    EXPECT_EQ(list->pixelWidth(2), 122);
    EXPECT_EQ(columnWidthKey(Value("P"), "NAME"), "P.Name");
}

TEST_F(ListViewTest, ClipboardText) {
    list->addCol("A", "A");
    list->addCol("B", "B");
    // Without items the text is just the line of the column captions.
    list->copyToClipboard();
    EXPECT_EQ(gui::clipboardText(), "A\tB\r\n");
    list->addItem({{"1", Value()}, {"2", Value()}});
    list->addItem({{"3", Value()}, {"", Value()}});
    // Moving the columns on the screen does not change the copied text, which keeps the order in
    // which they were added. An empty cell still gets its tab, so the second row ends in a tab
    // before the line break.
    list->setColumnOrder({2, 1});
    list->send("COPYTOCLIPBOARD");
    EXPECT_EQ(gui::clipboardText(), "A\tB\r\n1\t2\r\n3\t\r\n");
}

TEST(ListViewKeys, TabEnterAndBindingsUnderCtrl) {
    kb::test::ScopedRecordingServices rec;
    auto form = test::showLookupForm<test::HookForm>();
    EnhListView* list = form->list();
    fill(list, {{"1", ""}, {"2", ""}});
    // Counted from 0, this is the second item, the one that Enter must hand to the owner as number
    // 2 further down.
    list->selectItemAt(1);
    test::focus(list);
    gui::test::pressKey(list->view(), gui::VK_TAB, Qt::NoModifier, "\t");
    // The owner's hook takes the Tab, so it is counted once and the focus stays in the list.
    EXPECT_EQ(form->focusTv, 1);
    EXPECT_EQ(form->currentControl(), list);
    gui::test::pressKey(list->view(), gui::VK_RETURN, Qt::NoModifier, "\r");
    ASSERT_EQ(form->editItems.size(), 1u);
    EXPECT_EQ(form->editItems[0].first, Symbol("LIST"));
    auto item = std::dynamic_pointer_cast<gui::ListViewItem>(form->editItems[0].second.asObject());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemIndex(), 2);
    int fired = 0;
    // The binding is set for F5 without naming a modifier, and the press with Ctrl below must
    // still fire it.
    list->setKey(gui::VK_F5, gui::KeyBinding{{}, [&](gui::Control*) { ++fired; }});
    gui::test::pressKey(list->view(), gui::VK_F5, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);

    // Without the hook the Tab is the view's own.
    auto plain = test::showLookupForm();
    test::focus(plain->list());
    gui::test::pressKey(plain->list()->view(), gui::VK_TAB, Qt::NoModifier, "\t");
    EXPECT_EQ(plain->focusTv, 0);
}

}  // namespace
}  // namespace kb::ui
