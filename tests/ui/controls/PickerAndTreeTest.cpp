/*
 * Checks a date picker, a time picker and a tree view that share the PICKTREE form, both through
 * their C++ methods and through send() with the message names. The Pickers fixture shows a new
 * form for each test, so formats, bindings and expanded items don't carry over. Key tests run the
 * event queue before they ask for the current control. Small helpers fill the tree and turn its
 * state into name lists that can be compared.
 */
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/gui/StateBrushes.h"
#include "ui/controls/EnhDateTimePicker.h"
#include "ui/controls/EnhancedTreeView.h"

namespace kb::ui {
namespace {

using core::Symbol;

class PickOwner : public gui::DataWindow {
    KB_OBJECT(PickOwner)
  public:
    explicit PickOwner(const gui::DialogTemplate& t)
        : gui::DataWindow(nullptr, t, nullptr, Placement::ModelessDialog) {}
    int focusLv = 0;
    void focusListView() { ++focusLv; }
};
// The tree's Tab reaches the owner by the message name __FOCUSLV, which differs from the method's
// C++ name. Without this entry the counter would stay at 0.
KB_DEFINE_CLASS(PickOwner, gui::DataWindow, KB_METHOD_AS(PickOwner, "__FOCUSLV", focusListView))

class Pickers : public ::testing::Test {
  protected:
    void SetUp() override {
        w = test::showForm<PickOwner>("PICKTREE");
        picker = w->controlAs<EnhDateTimePicker>(102);
        time = w->controlAs<EnhTimePicker>(103);
        tree = w->controlAs<EnhancedTreeView>(105);
        ASSERT_TRUE(picker && time && tree);
    }
    std::shared_ptr<PickOwner> w;
    EnhDateTimePicker* picker = nullptr;
    EnhTimePicker* time = nullptr;
    EnhancedTreeView* tree = nullptr;
};

// The colon is not counted in the length but the dots are: "HH:mm" gives 4, "dd.MM.yyyy" gives 10.
// At length 4 the text "14:35:20" becomes "1435", while "14:35" comes back with its colon. A date
// passes through whatever its text says.
TEST(PickerRules, FormatLengthAndTheTimeValue) {
    EXPECT_EQ(formatLength("HH:mm"), 4);
    EXPECT_EQ(formatLength("dd.MM.yyyy"), 10);
    EXPECT_EQ(formatLength(""), 0);
    struct Case {
        core::Value value;
        std::string text;
        core::Value expected;
    };
    const Case cases[] = {
        {core::Value("14:35:20"), "14:35:20", core::Value("1435")},
        {core::Value("14:35"), "14:35", core::Value("14:35")},
        {core::Value(core::Date::fromYmd(2026, 1, 2)), "02/01/2026",
         core::Value(core::Date::fromYmd(2026, 1, 2))},
    };
    for (const Case& c : cases) {
        core::Value v = timePickerValue(c.value, c.text, 4);
        EXPECT_EQ(v.toText(), c.expected.toText()) << c.text;
        // The type is compared as well, because toText() alone can't tell a date from a text that
        // reads the same.
        EXPECT_EQ(v.type(), c.expected.type()) << c.text;
    }
}

TEST_F(Pickers, FormatsAndTheTimePickersValue) {
    EXPECT_EQ(time->format(), "HH:mm");
    EXPECT_EQ(time->formatLength(), 4);
    time->setValue(core::Value("14:35"));
    EXPECT_EQ(time->value().asString(), "14:35");
    EXPECT_EQ(time->send("FORMAT").asString(), "HH:mm");

    EXPECT_EQ(picker->format(), "") << "none until one is assigned";
    // With a text argument FORMAT stores it and answers the new format; without an argument, as
    // for the time picker above, it only reads.
    EXPECT_EQ(picker->send("FORMAT", {core::Value("dd.MM.yyyy")}).asString(), "dd.MM.yyyy");
    EXPECT_EQ(picker->formatLength(), 10);
    picker->setValue(core::Value(core::Date::fromYmd(2026, 12, 21)));
    EXPECT_EQ(picker->textValue(), "21.12.2026");
    picker->send("FORMAT", {core::Value(5)});  // not a text: not stored
    EXPECT_EQ(picker->format(), "dd.MM.yyyy");
    EXPECT_EQ(picker->value().asDate(), core::Date::fromYmd(2026, 12, 21));
}

TEST_F(Pickers, FocusColoursEnterAndDisable) {
    test::focus(picker);
    EXPECT_EQ(test::background(picker), gui::controlStateBrushes().focused.color().qcolor());
    test::focus(time);
    EXPECT_EQ(test::background(picker), gui::controlStateBrushes().normal.color().qcolor());
    EXPECT_EQ(test::background(time), gui::controlStateBrushes().focused.color().qcolor());

    // Tried before the plain Enter, so the focus is still on the time picker when the real move is
    // checked.
    gui::test::pressKey(time->widget(), gui::VK_RETURN, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w->currentControl(), time) << "Ctrl+Enter stays";
    gui::test::pressKey(time->widget(), gui::VK_RETURN);
    QApplication::processEvents();
    EXPECT_EQ(w->currentControl(), w->control(104));

    // The picker needs the focus here, otherwise disable() would have none to pass on.
    test::focus(picker);
    picker->disable();
    QApplication::processEvents();
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_NE(w->currentControl(), picker) << "the focus moved on first";
}

// One release runs one block: while the picker has its own binding, the window's for the same key
// stays silent, even though Ctrl is down.
TEST_F(Pickers, OwnBindingBeforeTheOwnersUnderAnyModifier) {
    std::vector<std::string> ran;
    w->setKey(gui::VK_F12, [&](gui::Control*) { ran.push_back("window"); });
    picker->setKey(gui::VK_F12, gui::KeyBinding{{}, [&](gui::Control* c) {
                                                    EXPECT_EQ(c, picker);
                                                    ran.push_back("own");
                                                }});
    gui::test::keyUp(picker->widget(), gui::VK_F12, Qt::ControlModifier);
    EXPECT_EQ(ran, std::vector<std::string>{"own"});
    // An empty binding removes the picker's own, and the next release falls through to the window.
    picker->setKey(gui::VK_F12, gui::KeyBinding{});
    gui::test::keyUp(picker->widget(), gui::VK_F12);
    EXPECT_EQ(ran, (std::vector<std::string>{"own", "window"}));
}

// R { A { A1 { A11 } }, B { B1 } }, R2 { C }
void fillTree(EnhancedTreeView* t) {
    // The first argument names the parent; an empty one makes a root item. Parents are added
    // before their children.
    t->addItem({}, "R", "R");
    t->addItem("R", "A", "A");
    t->addItem("A", "A1", "A1");
    t->addItem("A1", "A11", "A11");
    t->addItem("R", "B", "B");
    t->addItem("B", "B1", "B1");
    t->addItem({}, "R2", "R2");
    t->addItem("R2", "C", "C");
}

// Walks the items from the top down, each parent before its children, and the expected lists rely
// on that order. The flag is read from the item itself, so an item under a collapsed parent is
// listed too, and so is a leaf such as B1 that was told to expand.
std::vector<std::string> expanded(EnhancedTreeView* t) {
    std::vector<std::string> r;
    for (QTreeWidgetItem* it : t->view()->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
        if (it->isExpanded()) r.push_back(it->text(0).toStdString());
    return r;
}

std::vector<std::string> names(const std::vector<Symbol>& items) {
    std::vector<std::string> r;
    for (const auto& s : items) r.push_back(s.name());
    return r;
}

TEST_F(Pickers, TreeCheckedChildrenDepthFirst) {
    fillTree(tree);
    // Without the check-box style there is no state to set, so the call answers FALSE instead of
    // switching the boxes on.
    EXPECT_FALSE(tree->setChecked("A1")) << "no check boxes yet";
    EXPECT_FALSE(tree->isChecked("A1"));
    tree->send("CHECKBOXES", {core::Value(true)});
    tree->setCheckBoxes(true);
    EXPECT_EQ(tree->style() & gui::TVS_CHECKBOXES, gui::TVS_CHECKBOXES);
    EXPECT_TRUE(tree->send("SETCHECKED", {core::Value(Symbol("A1"))}).asLogical());
    EXPECT_TRUE(tree->setChecked("B"));
    EXPECT_TRUE(tree->setChecked("A11", true));
    EXPECT_TRUE(tree->isChecked("A1"));
    EXPECT_FALSE(tree->isChecked("A"));
    EXPECT_FALSE(tree->isChecked("NOSUCH"));
    EXPECT_FALSE(tree->setChecked("NOSUCH"));
    // The checked search goes through the whole subtree and doesn't stop at an unchecked item: A
    // is unchecked, yet A1 and A11 below it are found. getChildItems() gives only the direct
    // children.
    EXPECT_EQ(names(tree->getCheckedChildItems("R")), (std::vector<std::string>{"A1", "A11", "B"}));
    EXPECT_EQ(names(tree->getChildItems("R")), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(tree->send("GETCHECKEDCHILDITEMS", {core::Value(Symbol("R"))}).isArray());
    // An item without a box is not checked.
    tree->setStateImageIndex("B", 0);
    EXPECT_FALSE(tree->isChecked("B"));
    // Answers TRUE although the item has no box: the item exists, and it is unchecked before and
    // after.
    EXPECT_TRUE(tree->setChecked("B", false));
    EXPECT_FALSE(tree->isChecked("B"));

    tree->send("CHECKBOXES", {core::Value(false)});
    EXPECT_FALSE(tree->hasStyle(gui::TVS_CHECKBOXES));
    EXPECT_FALSE(tree->isChecked("A1")) << "the boxes went with the style";
    EXPECT_FALSE(tree->setChecked("A1"));
    // FALSE because the state images already went when the style was switched off.
    EXPECT_FALSE(tree->removeStateImageList());
    tree->setCheckBoxes(false);  // off twice changes nothing
    EXPECT_FALSE(tree->hasStyle(gui::TVS_CHECKBOXES));
}

TEST_F(Pickers, TreeExpandLevels) {
    tree->expandLevel(3);  // an empty tree: nothing
    EXPECT_TRUE(expanded(tree).empty());
    fillTree(tree);
    tree->expandLevel();
    // Without arguments one level is expanded, starting at the first root; the second root R2 is
    // not touched.
    EXPECT_EQ(expanded(tree), std::vector<std::string>{"R"});
    tree->send("EXPANDLEVEL", {core::Value(3)});
    // The root, its children and their children; R2 stays.
    EXPECT_EQ(expanded(tree), (std::vector<std::string>{"R", "A", "A1", "B", "B1"}));
    // Collapsed one by one so that the earlier expansion can't show up in the next lists.
    for (const char* s : {"R", "A", "A1", "B", "B1"}) tree->expand(s, false);
    tree->expandLevel(1, "A");
    EXPECT_TRUE(expanded(tree).empty()) << "a given item is not expanded itself";
    // The given item counts as the first level but is left as it is, so level 2 from A expands
    // just its child A1.
    tree->expandLevel(2, "A");
    EXPECT_EQ(expanded(tree), std::vector<std::string>{"A1"});
}

TEST_F(Pickers, TreeTabGoesToTheOwnerAndBindingsFollowTheRelease) {
    fillTree(tree);
    test::focus(tree);
    gui::test::pressKey(tree->widget(), gui::VK_TAB, Qt::NoModifier, "\t");
    QApplication::processEvents();
    EXPECT_EQ(w->focusLv, 1);
    EXPECT_EQ(w->currentControl(), tree) << "the Tab was consumed";
    std::vector<gui::Control*> ran;
    tree->setKey(gui::VK_F3, gui::KeyBinding{{}, [&](gui::Control* c) { ran.push_back(c); }});
    w->setKey(gui::VK_F4, [&](gui::Control* c) { ran.push_back(c); });
    gui::test::keyUp(tree->widget(), gui::VK_F3, Qt::AltModifier);
    gui::test::keyUp(tree->widget(), gui::VK_F4);
    // Both blocks get the tree as their argument, the window's too, so an owner's block can tell
    // where the key was released.
    EXPECT_EQ(ran, (std::vector<gui::Control*>{tree, tree}));
}

TEST_F(Pickers, ScreenshotOfPickersAndTree) {
    fillTree(tree);
    tree->setCheckBoxes(true);
    tree->setChecked("A1");
    tree->setChecked("B");
    tree->expandLevel(3);
    picker->setValue(core::Value(core::Date::fromYmd(2026, 12, 21)));
    time->setValue(core::Value("07:30"));
    // The focus goes to the time picker last, so the picture shows one control in the focus
    // colour. The saved file is only read back as an image; its pixels are not compared.
    test::focus(time);
    std::string path = gui::test::saveScreenshot(w->widget(), "controls_pickers_tree");
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

}  // namespace
}  // namespace kb::ui
