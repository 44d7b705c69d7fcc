/*
 * Checks how list and tree items keep their state image, the number behind the check box, and how
 * a list item can be read out, changed and written back. The fixture builds a window with a
 * three-row list and an empty tree; the tests drive both through C++ calls and, for the list, by
 * name as well. State image 1 is the unchecked box, 2 the checked one and 0 none. The list counts
 * its items from 1, while the tree finds them by name.
 */
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/gui/DialogWindow.h"
#include "platform/gui/ItemViews.h"
#include "support/ErrorRecorder.h"

namespace kb::gui {
namespace {

using core::Value;

// Each test gets its own window, so boxes and texts changed in one test do not reach the next.
class ItemState : public ::testing::Test {
  protected:
    void SetUp() override {
        w = makeWindow<DialogWindow>(
            nullptr,
            *DialogTemplate::parse("DIALOG ITEMS 0 0 200 150\n"
                                   "CONTROL 120 LISTVIEW 5 5 190 60 WS_TABSTOP \"\" LIST\n"
                                   "CONTROL 130 TREEVIEW 5 70 190 60 WS_TABSTOP \"\" TREE\n"),
            false);
        // Plain pointers to controls of the window; w has to be held as long as they are used.
        list = w->controlAs<ListView>(120);
        tree = w->controlAs<TreeView>(130);
        list->addColumn({"NR", "Nr.", 4});
        list->addColumn({"NAME", "Name", 10});
        // Every cell has a text and a separate value, given in column order: row 1 shows "1" and
        // "Huber" but holds 10 and "H".
        list->addItem({{"1", Value(10)}, {"Huber", Value("H")}});
        list->addItem({{"2", Value(20)}, {"Mair", Value("M")}});
        list->addItem({{"3", Value(30)}, {"Pichler", Value("P")}});
    }
    // What the control shows: the item's check box, or none.
    QVariant shownBox(int item) const {
        // Items count from 1, Qt's rows from 0: item 2 is topLevelItem(1). An item without a box
        // gives an invalid QVariant, which differs from Qt::Unchecked.
        return list->view()->topLevelItem(item - 1)->data(0, Qt::CheckStateRole);
    }

    std::shared_ptr<DialogWindow> w;
    ListView* list = nullptr;
    TreeView* tree = nullptr;
};

TEST_F(ItemState, AnItemObjectChangesTheControlOnlyWhenWrittenBack) {
    list->enableCheckBoxes(true);
    std::shared_ptr<ListViewItem> item = list->getItemAttributes(2);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemIndex(), 2);
    EXPECT_EQ(item->getText("NAME"), "Mair");
    EXPECT_EQ(item->getValue("NR").asNumber(), 20);
    EXPECT_EQ(item->stateImageIndex(), 1);

    // These two calls change the item object alone. The list still answers unchecked and "Mair"
    // until setItemAttributes takes the object back.
    item->setStateImageIndex(2);
    item->setText("NAME", "Mayr");
    EXPECT_FALSE(list->checked(2));
    EXPECT_EQ(list->getText(2, "NAME"), "Mair");
    ASSERT_TRUE(list->setItemAttributes(*item));
    EXPECT_TRUE(list->checked(2));
    EXPECT_EQ(shownBox(2).toInt(), int(Qt::Checked));
    EXPECT_EQ(list->getText(2, "NAME"), "Mayr");
    EXPECT_EQ(list->getValue(2, "NR").asNumber(), 20);
    // The rows before and after the written one keep their unchecked box.
    EXPECT_EQ(list->stateImageIndex(1), 1);
    EXPECT_EQ(list->stateImageIndex(3), 1);

    // A tick by the user is the item's state image.
    list->view()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // The tick above went to Qt's row 2, which is item 3. An item object fetched afterwards
    // reports it, so the state is read from the control and not from an earlier copy.
    EXPECT_EQ(list->getItemAttributes(3)->stateImageIndex(), 2);
    EXPECT_TRUE(list->getItemAttributes(3)->checked());
}

TEST_F(ItemState, WritingBackTouchesOnlyWhatTheItemNames) {
    list->enableCheckBoxes(true);
    list->setChecked(1, true);
    // An item object built from nothing names no texts, and its state image is 0; writing it back
    // must leave those parts of the row alone.
    ListViewItem partial;
    partial.setItemIndex(1);
    partial.setValue("NAME", Value("X"));
    ASSERT_TRUE(list->setItemAttributes(partial));
    EXPECT_EQ(list->getText(1, "NAME"), "Huber");  // no text given: kept
    // Text and value of a cell are written independently: NAME still shows "Huber" while its value
    // goes from "H" to "X".
    EXPECT_EQ(list->getValue(1, "NAME").asString(), "X");
    EXPECT_EQ(list->getText(1, "NR"), "1");
    EXPECT_TRUE(list->checked(1));  // state image 0 in the object: kept

    // The list has items 1 to 3, so 0 and 4 lie just outside at both ends. Writing is refused and
    // reading gives a null pointer.
    for (int n : {0, 4, -1}) {
        partial.setItemIndex(n);
        EXPECT_FALSE(list->setItemAttributes(partial)) << n;
        EXPECT_EQ(list->getItemAttributes(n), nullptr) << n;
    }
}

TEST_F(ItemState, CheckBoxesOnAndOffAndIndexesWithoutThem) {
    // Without check boxes an index is kept, but nothing shows.
    list->setStateImageIndex(1, 2);
    EXPECT_EQ(list->stateImageIndex(1), 2);
    EXPECT_FALSE(shownBox(1).isValid());

    list->enableCheckBoxes(true);
    // Turning the boxes on starts every item at 1, even item 1, whose index was 2 a moment ago.
    // The tree differs: it keeps such an index.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(list->stateImageIndex(n), 1) << n;
        EXPECT_EQ(shownBox(n).toInt(), int(Qt::Unchecked)) << n;
    }
    // An index other than the two boxes shows none.
    list->setStateImageIndex(3, 0);
    EXPECT_FALSE(shownBox(3).isValid());
    EXPECT_EQ(list->stateImageIndex(3), 0);

    // New items get the unchecked box unless they bring their own state.
    ListViewItem ticked;
    ticked.setText("NAME", "Gruber");
    ticked.setChecked(true);
    EXPECT_EQ(ticked.stateImageIndex(), 2);
    // addItem answers the number of the new item, which the index-based calls below take.
    int n = list->addItem(ticked);
    EXPECT_TRUE(list->checked(n));
    EXPECT_EQ(list->stateImageIndex(list->addItem(ListViewItem())), 1);

    list->enableCheckBoxes(false);
    // Turning the boxes off clears the index too: the ticked item falls from 2 to 0.
    EXPECT_EQ(list->stateImageIndex(n), 0);
    EXPECT_FALSE(shownBox(n).isValid());
}

TEST_F(ItemState, ByName) {
    list->enableCheckBoxes(true);
    EXPECT_EQ(list->send("ITEMCOUNT").asNumber(), 3);
    Value item = list->send("GETITEMATTRIBUTES", {Value(3)});
    ASSERT_TRUE(item.isObject());
    // The reference is good as long as item holds the object.
    core::Object& o = *item.asObject();
    EXPECT_EQ(o.send("ITEMINDEX").asNumber(), 3);
    EXPECT_EQ(o.send("GETTEXT", {Value(core::Symbol("NAME"))}).asString(), "Pichler");
    EXPECT_EQ(o.send("STATEIMAGEINDEX").asNumber(), 1);
    // With an argument the method sets the index and answers the new one. This changes the item
    // object; the list follows at SETITEMATTRIBUTES.
    EXPECT_EQ(o.send("STATEIMAGEINDEX", {Value(2)}).asNumber(), 2);
    EXPECT_TRUE(o.send("CHECKED").asLogical());
    EXPECT_TRUE(list->send("SETITEMATTRIBUTES", {item}).asLogical());
    EXPECT_TRUE(list->checked(3));
    // CHECKED with an argument answers the new state, here false, and moves the index from 2 back
    // to 1.
    EXPECT_FALSE(o.send("CHECKED", {Value(false)}).asLogical());
    EXPECT_EQ(o.send("STATEIMAGEINDEX").asNumber(), 1);

    // By name, an item number out of range and a missing argument both answer NIL.
    EXPECT_TRUE(list->send("GETITEMATTRIBUTES", {Value(9)}).isNil());
    EXPECT_TRUE(list->send("GETITEMATTRIBUTES").isNil());
    kb::test::ErrorRecorder errors;
    EXPECT_FALSE(list->send("SETITEMATTRIBUTES", {Value("no item")}).asLogical());
    EXPECT_TRUE(errors.has(core::kGenArg));  // a text is no item: the argument error
}

TEST_F(ItemState, TreeItemsStateImages) {
    // An empty parent name puts the item at the top level.
    ASSERT_TRUE(tree->addItem({}, "R", "Wurzel"));
    ASSERT_TRUE(tree->addItem("R", "A", "A"));
    EXPECT_EQ(tree->stateImageIndex("A"), 0);  // no check boxes yet
    EXPECT_TRUE(tree->setStateImageIndex("A", 2));
    EXPECT_EQ(tree->stateImageIndex("A"), 2);
    EXPECT_FALSE(tree->checked("A"));  // kept, but no box shows

    tree->setStyle(TVS_CHECKBOXES);
    // R had no index and gets the unchecked box, while A keeps the 2 it was given before the style
    // was set.
    EXPECT_EQ(tree->stateImageIndex("R"), 1);
    EXPECT_TRUE(tree->checked("A"));  // the box it was given before shows now
    tree->setChecked("A", false);
    ASSERT_TRUE(tree->addItem("R", "B", "B"));
    EXPECT_EQ(tree->stateImageIndex("B"), 1);
    EXPECT_TRUE(tree->setStateImageIndex("B", 2));
    EXPECT_TRUE(tree->checked("B"));
    tree->setChecked("A", true);  // as the user's tick
    EXPECT_EQ(tree->stateImageIndex("A"), 2);

    // An unknown name is refused when setting and answers 0 when asked.
    EXPECT_FALSE(tree->setStateImageIndex("NOSUCH", 2));
    EXPECT_EQ(tree->stateImageIndex("NOSUCH"), 0);

    tree->setStyle(TVS_CHECKBOXES, false);
    // Taking the style away clears the indexes, so B, checked until now, no longer counts as
    // checked.
    for (const char* name : {"R", "A", "B"}) EXPECT_EQ(tree->stateImageIndex(name), 0) << name;
    EXPECT_FALSE(tree->checked("B"));
}

TEST_F(ItemState, TreeWalkByName) {
    EXPECT_TRUE(tree->rootItem().empty());
    // Parents stand before their children, because a child names its parent when it is added. The
    // result is R with A and B, A with A1, and S beside R.
    for (auto [parent, name] : {std::pair<const char*, const char*>{"", "R"},
                                {"", "S"},
                                {"R", "A"},
                                {"R", "B"},
                                {"A", "A1"}})
        ASSERT_TRUE(tree->addItem(core::Symbol(parent), core::Symbol(name), name));
    struct Case {
        const char* name;
        const char* firstChild;
        const char* nextSibling;
    };
    // An empty symbol means there is no such item. R leads down to A and across to S; B is the
    // last child of R, so it has no sibling after it although S follows R one level up.
    for (const Case& c : {Case{"R", "A", "S"}, Case{"S", "", ""}, Case{"A", "A1", "B"},
                          Case{"B", "", ""}, Case{"A1", "", ""}, Case{"NOSUCH", "", ""}}) {
        EXPECT_EQ(tree->firstChild(c.name), core::Symbol(c.firstChild)) << c.name;
        EXPECT_EQ(tree->nextSibling(c.name), core::Symbol(c.nextSibling)) << c.name;
    }
    EXPECT_EQ(tree->rootItem(), core::Symbol("R"));
}

}  // namespace
}  // namespace kb::gui
