// The Tab key in a window with tab pages, by real key events: the window's fields, the tab bar,
// the shown page's fields first to last, the buttons; Shift+Tab back; the arrows on the tab bar
// and Ctrl+Tab switch the page. The pages are made after the window's own controls, as the
// editors make them, on their first selection.

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <ostream>

#include <gtest/gtest.h>

#include "platform/gui/Controls.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/ShellWindow.h"
#include "platform/gui/TabControl.h"

namespace kb::gui {
namespace {

const char* const kOuter =
    "DIALOG OUTER 0 0 260 200\nCAPTION \"Karten\"\n"
    "CONTROL 10 SINGLELINEEDIT 5 5 50 12 WS_TABSTOP|WS_DISABLED \"\" NUMMER\n"
    "CONTROL 11 SINGLELINEEDIT 60 5 150 12 WS_TABSTOP \"\" NAME\n"
    "CONTROL 12 TABCONTROL 5 20 250 150 WS_TABSTOP \"\" TABS\n"
    "CONTROL 13 PUSHBUTTON 5 180 60 14 WS_TABSTOP \"OK\" OKBUTTON\n"
    "CONTROL 14 PUSHBUTTON 70 180 60 14 WS_TABSTOP \"Abbrechen\" CANCELBUTTON\n";

// The first page: a disabled field and one that is no tab stop are passed over.
const char* const kFirstPage =
    "DIALOG FIRST 0 0 240 120\n"
    "CONTROL 20 SINGLELINEEDIT 5 5 100 12 WS_TABSTOP \"\" TELEFON\n"
    "CONTROL 21 SINGLELINEEDIT 5 20 100 12 WS_TABSTOP|WS_DISABLED \"\" FNAME\n"
    "CONTROL 22 SINGLELINEEDIT 5 35 100 12 0 \"\" KODEX\n"
    "CONTROL 23 PUSHBUTTON 110 35 60 12 WS_TABSTOP \"Auswählen\" SELECT\n"
    "CONTROL 24 SINGLELINEEDIT 5 50 100 12 WS_TABSTOP \"\" STR\n";

const char* const kSecondPage =
    "DIALOG SECOND 0 0 240 120\n"
    "CONTROL 30 SINGLELINEEDIT 5 5 100 12 WS_TABSTOP \"\" EMAIL\n"
    "CONTROL 31 SINGLELINEEDIT 5 20 100 12 WS_TABSTOP \"\" ORT\n";

// The window counts the presses of its OK button.
class Editor : public DataWindow {
  public:
    using DataWindow::DataWindow;
    int okPressed = 0;
    void buttonClick(Control& b) override {
        if (b.nameSym() == core::Symbol("OKBUTTON")) ++okPressed;
    }
};

struct Placing {
    const char* name;
    DataWindow::Placement placement;
    friend void PrintTo(const Placing& p, std::ostream* os) { *os << p.name; }
};

class TabOrder : public ::testing::TestWithParam<Placing> {
  protected:
    void SetUp() override {
        const DataWindow::Placement p = GetParam().placement;
        if (p == DataWindow::Placement::Child) {
            shell = makeWindow<ShellWindow>();
            shell->show();
        }
        w = makeWindow<Editor>(shell.get(), *DialogTemplate::parse(kOuter), nullptr, p);
        tabs = w->controlAs<TabControl>(12);
        ASSERT_NE(tabs, nullptr);
        for (const auto& [tab, text] : {std::pair{"ERSTE", kFirstPage}, {"ZWEITE", kSecondPage}}) {
            const char* form = text;
            tabs->appendTab(tab, tab, [form](Window* owner) {
                return std::make_shared<DataWindow>(owner, *DialogTemplate::parse(form), nullptr,
                                                    DataWindow::Placement::Page);
            });
        }
        w->show();
        QWidget* top = (shell ? shell->widget() : w->widget())->window();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        field("NAME")->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        if (w) w->destroy();
        if (shell) shell->destroy();
        QApplication::processEvents();
    }
    Control* field(const char* name) const {
        if (Control* c = w->control(core::Symbol(name))) return c;
        for (const auto& page : tabs->createdPages())
            if (Control* c = page.page->control(core::Symbol(name))) return c;
        return nullptr;
    }
    // The name of the control with the focus ("TABS" on the tab bar).
    static std::string focus() {
        const Control* c = Control::of(QApplication::focusWidget());
        return c ? c->nameSym().name() : "(none)";
    }
    static void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr) << "no focus";
        QTest::keyClick(f, k, m);
        QApplication::processEvents();
    }
    // The controls that one Tab (or Shift+Tab) after another reaches.
    std::vector<std::string> walk(int steps, bool back = false) {
        std::vector<std::string> r;
        for (int i = 0; i < steps; ++i) {
            press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            r.push_back(focus());
        }
        return r;
    }
    std::shared_ptr<ShellWindow> shell;
    std::shared_ptr<Editor> w;
    TabControl* tabs = nullptr;
};

TEST_P(TabOrder, TabGoesThroughTheFieldsTheTabBarTheShownPageAndTheButtonsAndShiftTabBack) {
    EXPECT_EQ(walk(7), (std::vector<std::string>{"TABS", "TELEFON", "SELECT", "STR", "OKBUTTON",
                                                 "CANCELBUTTON", "NAME"}));
    EXPECT_EQ(walk(7, true), (std::vector<std::string>{"CANCELBUTTON", "OKBUTTON", "STR", "SELECT",
                                                       "TELEFON", "TABS", "NAME"}));
}

TEST_P(TabOrder, TheTypingAfterTwoTabsGoesIntoThePagesFirstFieldAndPressesNoButton) {
    QTest::keyClicks(QApplication::focusWidget(), "Sub Zwei");
    press(Qt::Key_Tab);
    // On the tab bar the keys that are no page keys go nowhere.
    QTest::keyClicks(QApplication::focusWidget(), "12");
    press(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "Hans Meier");
    EXPECT_EQ(field("NAME")->textValue(), "Sub Zwei");
    EXPECT_EQ(field("TELEFON")->textValue(), "Hans Meier");
    EXPECT_EQ(tabs->selectedTab(), core::Symbol("ERSTE"));
    EXPECT_EQ(w->okPressed, 0);
}

TEST_P(TabOrder, TheArrowsOnTheTabBarAndCtrlTabFromAnywhereSwitchThePage) {
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), "TABS");
    press(Qt::Key_Right);
    EXPECT_EQ(tabs->selectedTab(), core::Symbol("ZWEITE"));
    EXPECT_EQ(focus(), "TABS");
    // The page made just now is reached from the tab bar, and its last field leads on to OK.
    EXPECT_EQ(walk(3), (std::vector<std::string>{"EMAIL", "ORT", "OKBUTTON"}));
    EXPECT_EQ(walk(3, true), (std::vector<std::string>{"ORT", "EMAIL", "TABS"}));
    press(Qt::Key_Left);
    EXPECT_EQ(tabs->selectedTab(), core::Symbol("ERSTE"));
    EXPECT_EQ(walk(1), std::vector<std::string>{"TELEFON"});

    // Ctrl+Tab from a field of the window, of a page or from a button: the next page, the
    // focus where it last was on that page; Ctrl+Shift+Tab the page before, round the ends.
    struct Step {
        const char* from;
        bool forward;
        const char* tab;
        const char* focus;
    };
    for (const Step& s :
         {Step{"NAME", true, "ZWEITE", "EMAIL"}, Step{"ORT", true, "ERSTE", "TELEFON"},
          Step{"OKBUTTON", false, "ZWEITE", "ORT"}, Step{"EMAIL", false, "ERSTE", "TELEFON"}}) {
        SCOPED_TRACE(s.from);
        field(s.from)->setFocus();
        QApplication::processEvents();
        if (s.forward)
            press(Qt::Key_Tab, Qt::ControlModifier);
        else
            press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tabs->selectedTab(), core::Symbol(s.tab));
        EXPECT_EQ(focus(), s.focus);
    }
}

INSTANTIATE_TEST_SUITE_P(Placings, TabOrder,
                         ::testing::Values(Placing{"Dialog", DataWindow::Placement::ModelessDialog},
                                           Placing{"MdiChild", DataWindow::Placement::Child}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kb::gui
