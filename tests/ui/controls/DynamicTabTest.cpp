/*
 * Tests a tab control whose pages are windows built only when they are needed. A tab is added with
 * the symbol of a page class and waits in the pending list; asking for it by position, selecting
 * it or clicking it creates the window, tells the owner and moves the entry to the created list.
 * The fixture registers the page classes before it shows the form, because pages are made by class
 * name. Positions in both lists must follow each insert and delete, and the disabled tabs are kept
 * by symbol.
 */
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "MouseSupport.h"
#include "platform/gui/Menu.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::ui {
namespace {

using core::Symbol;

// Gives null when there are no arguments or when the first one is not a window, so a page made
// without an owner still gets a defined owner pointer.
gui::Window* ownerArg(core::Args a) {
    return a.empty() ? nullptr : dynamic_cast<gui::Window*>(a[0].asObject().get());
}

// The page classes, made by name with {owner, 0}; the caption becomes the tab's tip.
class TestPage : public gui::DataWindow {
    KB_OBJECT(TestPage)
  public:
    TestPage(core::Args a, const std::string& caption)
        : gui::DataWindow(ownerArg(a), pageTemplate(caption), nullptr, Placement::Page) {}
    // Static because it runs while the arguments of the base constructor are built, before the
    // page object exists. The page classes share one template and differ only in the caption,
    // which the tests later read back as the tab's tip.
    static gui::DialogTemplate pageTemplate(const std::string& caption) {
        gui::DialogTemplate t = test::loadTemplate("TABPAGE");
        t.caption = caption;
        return t;
    }
    bool focusFlag = false;
};
KB_DEFINE_CLASS(TestPage, gui::DataWindow,
                KB_METHOD_FN(TestPage, "HASFOCUS", [](TestPage& p, const core::Value& v) {
                    // One method serves as reader and writer: a logical argument sets the flag,
                    // anything else leaves it alone, and the current flag is returned either way.
                    if (v.isLogical()) p.focusFlag = v.asLogical();
                    return p.focusFlag;
                }))

#define KB_TEST_PAGE(Cls, Caption)                           \
    class Cls : public TestPage {                            \
        KB_OBJECT(Cls)                                       \
      public:                                                \
        explicit Cls(core::Args a) : TestPage(a, Caption) {} \
    };                                                       \
    KB_DEFINE_CLASS(Cls, TestPage)
KB_TEST_PAGE(PageA, "Erste Seite")
KB_TEST_PAGE(PageB, "Zweite Seite")
KB_TEST_PAGE(PageC, "Dritte Seite")
KB_TEST_PAGE(PageD, "Vierte Seite")

class TabOwner : public gui::DataWindow {
    KB_OBJECT(TabOwner)
  public:
    explicit TabOwner(const gui::DialogTemplate& t)
        : gui::DataWindow(nullptr, t, nullptr, Placement::ModelessDialog) {}
    std::vector<gui::Window*> created;
    // Keeps the pages in the order in which they were announced, so a test can see both that the
    // owner was told and that it was told once per page.
    void tabDynamicCreate(const core::ObjectPtr& page) {
        created.push_back(dynamic_cast<gui::Window*>(page.get()));
    }
};
KB_DEFINE_CLASS(TabOwner, gui::DataWindow, KB_METHOD(TabOwner, tabDynamicCreate))

class DynamicTabs : public ::testing::Test {
  protected:
    void SetUp() override {
        gui::registerWindowClass<PageA>();
        gui::registerWindowClass<PageB>();
        gui::registerWindowClass<PageC>();
        gui::registerWindowClass<PageD>();
        w = test::showForm<TabOwner>("TABFORM");
        tabs = w->controlAs<DynamicTabControl>(101);
        ASSERT_NE(tabs, nullptr);
    }
    // Leaves three tabs at positions 0, 1 and 2. A failed ASSERT in here ends only this helper,
    // not the test that called it.
    void appendABC() {
        for (const char* s : {"PAGEA", "PAGEB", "PAGEC"})
            ASSERT_TRUE(tabs->appendDynamicTab(Symbol(s), std::string("Karte ") + s));
        QApplication::processEvents();
    }
    // Turns the entries into plain pairs that can be compared and printed. The order is that of
    // the pending list itself, which need not be the order of the tabs.
    std::vector<std::pair<std::string, int>> pending() const {
        std::vector<std::pair<std::string, int>> r;
        for (const auto& e : tabs->pendingPages()) r.emplace_back(e.symbol.name(), e.position);
        return r;
    }
    // A left press on the tab at the position, as the user gives it.
    void click(int position) {
        // tabRect answers in the coordinates of the tab bar, so the press has to go to the bar and
        // not to the tab widget around it.
        QTabBar* bar = tabs->tabs()->tabBar();
        test::click(bar, bar->tabRect(position).center());
    }
    std::shared_ptr<TabOwner> w;
    DynamicTabControl* tabs = nullptr;
};

// Asking by symbol only looks a page up, while asking by number builds it. The test makes B by
// number, then C and A by selection, and follows each entry from the pending to the created list.
TEST_F(DynamicTabs, PagesAreMadeOnFirstNeedOnlyAndThenFoundBySymbol) {
    appendABC();
    EXPECT_TRUE(tabs->getCreatedPages().empty()) << "no page right after the tabs are added";
    EXPECT_FALSE(tabs->isCreated("PAGEB"));
    EXPECT_EQ(tabs->getPage(core::Value(Symbol("PAGEB"))), nullptr) << "a symbol never creates";
    EXPECT_TRUE(w->created.empty());

    // The menu must be at the owner before the page is made, since the check below expects the new
    // page to have it already.
    auto menu = std::make_shared<gui::Menu>();
    w->setMenu(menu);
    gui::Window* b = tabs->getPage(core::Value(1));
    ASSERT_NE(dynamic_cast<PageB*>(b), nullptr) << "a number creates the pending page";
    EXPECT_EQ(b->owner(), w.get());
    EXPECT_EQ(b->menu(), menu.get()) << "the page gets the owner's menu";
    EXPECT_EQ(w->created, std::vector<gui::Window*>{b}) << "TABDYNAMICCREATE with the page";
    EXPECT_EQ(tabs->getPage(core::Value(Symbol("PAGEB"))), b);
    EXPECT_TRUE(tabs->isCreated("PAGEB"));
    EXPECT_EQ(tabs->getPage(core::Value(1)), b) << "made once";
    EXPECT_EQ(tabs->tabs()->tabToolTip(1), QStringLiteral("Zweite Seite"));
    // Making B takes only its own entry out; A and C keep positions 0 and 2.
    EXPECT_EQ(pending(), (std::vector<std::pair<std::string, int>>{{"PAGEA", 0}, {"PAGEC", 2}}));

    // Selecting makes the next page; the created list keeps the order of creation.
    tabs->selectTabAndFocus(core::Value(Symbol("PAGEC")));
    tabs->send("SELECTTAB", {core::Value(Symbol("PAGEA"))});
    auto made = tabs->getCreatedPages();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].symbol, Symbol("PAGEB"));
    EXPECT_EQ(made[0].position, 1);
    EXPECT_EQ(made[0].page, b);
    EXPECT_EQ(made[1].symbol, Symbol("PAGEC"));
    EXPECT_EQ(made[2].symbol, Symbol("PAGEA"));
    // The third page made stands at position 0: the index in this list is the order of creation,
    // the position is the place among the tabs.
    EXPECT_EQ(made[2].position, 0);
    EXPECT_TRUE(tabs->pendingPages().empty());
    EXPECT_EQ(tabs->currentPage(), made[2].page);
    EXPECT_EQ(w->created.size(), 3u);

    // The lookups by name.
    EXPECT_EQ(tabs->send("__QGETINDEXFROMSYMBOL", {core::Value(Symbol("PAGEC"))}).asNumber(), 2);
    EXPECT_EQ(tabs->send("__QGETSYMBOLFROMINDEX", {core::Value(1)}).asSymbol(), Symbol("PAGEB"));
    // An unknown symbol gives -1, because 0 is a real position.
    EXPECT_EQ(tabs->send("__QGETINDEXFROMSYMBOL", {core::Value(Symbol("NONE"))}).asNumber(), -1);
    core::Value list = tabs->send("GETCREATEDPAGES");
    ASSERT_TRUE(list.isArray());
    EXPECT_EQ(list.asArray()->size(), 3u);
}

TEST_F(DynamicTabs, TheUsersClickMakesThePageAndTheFirstSelectionToo) {
    appendABC();
    click(2);
    EXPECT_TRUE(tabs->isCreated("PAGEC"));
    EXPECT_FALSE(tabs->isCreated("PAGEA"));
    // The first tab was selected when it was added, without its page: selecting it makes it.
    click(0);
    EXPECT_TRUE(tabs->isCreated("PAGEA"));
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEA"));
}

TEST_F(DynamicTabs, CaptionsAndTexts) {
    // An empty caption is replaced by the class name on appending, but refused when an existing
    // text is to be changed.
    ASSERT_TRUE(tabs->appendDynamicTab("PAGEA", ""));
    EXPECT_EQ(tabs->getTabText("PAGEA"), "PAGEA") << "the class name in place of no caption";
    std::string longText(200, 'x');
    EXPECT_TRUE(tabs->changeTabText("PAGEA", longText));
    // Text is cut to 127 characters, so of the 200 given 73 are lost, and the call still reports
    // success.
    EXPECT_EQ(tabs->getTabText("PAGEA"), std::string(127, 'x'));
    EXPECT_FALSE(tabs->changeTabText("PAGEA", ""));
    EXPECT_FALSE(tabs->changeTabText("NONE", "Text"));
    EXPECT_EQ(tabs->getTabText("NONE"), "");
    EXPECT_FALSE(tabs->send("AUTOSIZE", {core::Value(true)}).asLogical());
    EXPECT_EQ(tabs->send("TOOLTIPTEXT").asString(), ".");
    EXPECT_GT(tabs->maxPageSize().height, 0);
    // The room for a page is lower than the whole control. By name both sizes come as an array of
    // width, then height.
    EXPECT_LT(tabs->maxPageSize().height, tabs->maxSize().height);
    core::Value size = tabs->send("MAXPAGESIZE");
    ASSERT_TRUE(size.isArray());
    EXPECT_EQ((*size.asArray())[1].asNumber(), tabs->maxPageSize().height);
    EXPECT_EQ((*tabs->send("MAXSIZE").asArray())[0].asNumber(), tabs->maxSize().width);
}

// The first argument of insertDynamicTab counts from 1, while the stored positions count from 0. A
// and C stand at 0 and 1; B inserted at 2 goes between them and moves C to 2; D inserted at 1 goes
// to the front and moves A, B and C to 1, 2 and 3. The pending list keeps the order in which the
// entries were added.
TEST_F(DynamicTabs, InsertsAndDeletesShiftThePendingPositions) {
    ASSERT_TRUE(tabs->appendDynamicTab("PAGEA", "A"));
    ASSERT_TRUE(tabs->appendDynamicTab("PAGEC", "C"));
    ASSERT_TRUE(tabs->insertDynamicTab(2, "PAGEB", "B", 0));
    ASSERT_TRUE(tabs->insertDynamicTab(1, "PAGED", "", 0));
    EXPECT_EQ(pending(), (std::vector<std::pair<std::string, int>>{
                             {"PAGEA", 1}, {"PAGEC", 3}, {"PAGEB", 2}, {"PAGED", 0}}));
    EXPECT_EQ(tabs->getTabText("PAGED"), "") << "an inserted tab has no default caption";
    // With four tabs, place 9 is out of range and nothing is inserted.
    EXPECT_FALSE(tabs->insertDynamicTab(9, "PAGEX", "X", 0));

    ASSERT_NE(tabs->getPage(core::Value(1)), nullptr);  // A is made
    EXPECT_TRUE(tabs->deleteTab("PAGED"));              // in front of every other tab
    EXPECT_FALSE(tabs->deleteTab("PAGED"));
    // Deleting D at position 0 moves the pending B and C down to 1 and 2, and the created A from 1
    // to 0. Both lists have to be shifted, or a later request by number would build the wrong
    // page.
    EXPECT_EQ(pending(), (std::vector<std::pair<std::string, int>>{{"PAGEC", 2}, {"PAGEB", 1}}));
    EXPECT_EQ(tabs->getCreatedPages()[0].position, 0);
    // The pending tabs behind the deleted one still build their own pages.
    tabs->selectTabAndFocus(core::Value(Symbol("PAGEC")));
    EXPECT_NE(dynamic_cast<PageC*>(tabs->currentPage()), nullptr);
    EXPECT_NE(dynamic_cast<PageB*>(tabs->getPage(core::Value(1))), nullptr);
    EXPECT_EQ(tabs->tabCount(), 3);

    // Disabled first so that the delete has an entry to clear; a leftover symbol would disable a
    // later tab of the same name.
    tabs->disableTab("PAGEB");
    EXPECT_TRUE(tabs->deleteTab("PAGEB"));
    EXPECT_TRUE(tabs->disabledTabs().empty()) << "a deleted tab leaves the disabled list";
    EXPECT_TRUE(tabs->deleteAllTabs());
    EXPECT_EQ(tabs->tabCount(), 0);
    EXPECT_TRUE(tabs->pendingPages().empty());
    EXPECT_TRUE(tabs->getCreatedPages().empty());
}

TEST_F(DynamicTabs, DisabledTabsRefuseTheMouseButNotTheWindow) {
    appendABC();
    tabs->selectTabAndFocus(core::Value(Symbol("PAGEB")));
    tabs->disableTab("PAGEB");
    tabs->disableTab("PAGEB");
    EXPECT_EQ(tabs->disabledTabs().size(), 1u) << "a symbol is held once";
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEA")) << "the first enabled tab";
    click(1);
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEA")) << "a press on a disabled tab does nothing";
    QTabBar* bar = tabs->tabs()->tabBar();
    // getSymItemFromPos is given a point relative to the tab widget, so the centre of the tab is
    // mapped from the bar first. A point 100 pixels further down is off the tabs and gives the
    // empty symbol.
    QPoint pt = bar->mapTo(tabs->tabs(), bar->tabRect(1).center());
    EXPECT_EQ(tabs->getSymItemFromPos({pt.x(), pt.y()}), Symbol("PAGEB"));
    EXPECT_EQ(tabs->getSymItemFromPos({pt.x(), pt.y() + 100}), Symbol()) << "beside the tabs";
    tabs->enableTab("PAGEB");
    EXPECT_TRUE(tabs->tabEnabled("PAGEB")) << "disabled twice, enabled once";
    click(1);
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEB"));

    // With every tab disabled the selection stays.
    for (const char* s : {"PAGEB", "PAGEA", "PAGEC"})
        tabs->send("DISABLE", {core::Value(Symbol(s))});
    // B went to A, A to C (the only one left), C finds none and stays.
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEC"));
    EXPECT_TRUE(tabs->send("ISENABLED", {core::Value(Symbol())}).asLogical());
    EXPECT_FALSE(tabs->send("ISENABLED", {core::Value("PAGEA")}).asLogical()) << "no symbol";
    EXPECT_FALSE(tabs->send("ISENABLED", {core::Value(Symbol("PAGEC"))}).asLogical());
}

// Among three tabs, next from position 2 wraps to 0 and previous from 0 wraps to 2. Neither step
// skips a disabled tab, unlike disableTab, which moves the selection to an enabled one.
TEST_F(DynamicTabs, NextAndPreviousWrapAndLandOnDisabledTabs) {
    appendABC();
    tabs->disableTab("PAGEA");
    tabs->selectTabAndFocus(core::Value(Symbol("PAGEC")));
    tabs->selectNextTab();
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEA"));
    tabs->selectPreviousTab();
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEC"));
    tabs->selectPreviousTab();
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEB"));
    EXPECT_TRUE(tabs->isCreated("PAGEB"));
}

TEST_F(DynamicTabs, SelectingFocusesThePage) {
    appendABC();
    tabs->selectTabAndFocus(core::Value(Symbol("PAGEB")));
    QApplication::processEvents();
    gui::Window* b = tabs->currentPage();
    ASSERT_NE(b, nullptr);
    // This 101 is the control on the page; the form has a 101 of its own, which is the tab
    // control.
    EXPECT_TRUE(b->control(101)->hasFocus());
    tabs->selectTabAndFocus(core::Value(0));  // a position selects too
    QApplication::processEvents();
    EXPECT_EQ(tabs->selectedTab(), Symbol("PAGEA"));
    EXPECT_TRUE(tabs->currentPage()->control(101)->hasFocus());
}

TEST_F(DynamicTabs, FocusingThePageMovesTheHasFocusFlag) {
    appendABC();
    tabs->selectTabAndFocus(core::Value(Symbol("PAGEA")));
    auto* a = dynamic_cast<TestPage*>(tabs->currentPage());
    ASSERT_NE(a, nullptr);
    tabs->send("__FOCUSPAGE", {core::Value(0)});
    EXPECT_TRUE(a->focusFlag);
    tabs->selectTabAndFocus(core::Value(Symbol("PAGEB")));
    // The flag is set by hand on the page that was left, then focusPage must set it on the page
    // now current.
    a->focusFlag = true;
    tabs->focusPage();
    EXPECT_TRUE(dynamic_cast<TestPage*>(tabs->currentPage())->focusFlag);
}

TEST_F(DynamicTabs, ScreenshotWithADisabledTab) {
    appendABC();
    tabs->selectTabAndFocus(core::Value(Symbol("PAGEA")));
    tabs->disableTab("PAGEB");
    QApplication::processEvents();
    std::string path = gui::test::saveScreenshot(w->widget(), "controls_dynamic_tabs");
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    // The disabled tab is filled with the button face.
    QTabBar* bar = tabs->tabs()->tabBar();
    // The picture shows the whole window, so the point is mapped to the window. Four pixels in
    // from the corner keeps it away from the tab's edge and its caption.
    QPoint inTab = bar->mapTo(w->widget(), bar->tabRect(1).topLeft() + QPoint(4, 4));
    EXPECT_EQ(shot.pixelColor(inTab), bar->palette().color(QPalette::Button));
}

}  // namespace
}  // namespace kb::ui
