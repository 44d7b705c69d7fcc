/*
 * Checks how a control picks its key bindings and its state colour, and that a hook runs ahead of
 * every paste. The key table and the two colour rules are called directly with plain values. The
 * paste and base control tests build a small dialog from template text, then act on the control
 * and read the text or palette back. The brushes are one shared set, and the paste test also
 * writes to the application's clipboard.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/KeyTable.h"
#include "platform/gui/StateBrushes.h"

namespace kb::gui {
namespace {

constexpr int kVkF6 = 117;
constexpr int kVkF7 = 118;

TEST(KeyTable, SetReplacesAppendKeepsOrderAndTheFirstWins) {
    std::vector<int> ran;
    auto b = [&](int n) { return KeyBinding{{}, [&ran, n](Control*) { ran.push_back(n); }}; };
    KeyTable t;
    t.set(VK_F5, b(1));
    t.set(kVkF6, b(2));
    t.set(VK_F5, b(3));  // replaces in place
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.pairs()[0].first, VK_F5);
    runKeyBinding(t.find(VK_F5), nullptr);
    t.append(kVkF6, b(4));  // the first pair of F6 stays in force
    runKeyBinding(t.find(kVkF6), nullptr);
    // An empty binding unbinds. The table held F5, F6 with 2 and F6 with 4; dropping the first F6
    // pair brings 4 into force and the size back to 2.
    t.append(kVkF6, KeyBinding{});  // removes the first pair
    runKeyBinding(t.find(kVkF6), nullptr);
    t.set(kVkF7, KeyBinding{});  // removing an unbound key changes nothing
    EXPECT_EQ(t.size(), 2u);
    EXPECT_FALSE(runKeyBinding(t.find(kVkF7), nullptr));
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 4}));
}

TEST(StateBrushes, BothOrdersOfTheColourRule) {
    using S = ControlState;
    // The rows fix the ranking. Invalid shows only without focus and without the disabled flag, so
    // both rules agree except when a control is focused and disabled at once, as in the fourth
    // row.
    struct Case {
        bool focus, valid, disabled;
        S focusFirst, disabledFirst;
    } cases[] = {
        {false, true, false, S::Normal, S::Normal},
        {false, false, false, S::Invalid, S::Invalid},
        {true, false, false, S::Focused, S::Focused},
        {true, true, true, S::Focused, S::Disabled},
        {false, false, true, S::Disabled, S::Disabled},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(focusFirstState(c.focus, c.valid, c.disabled), c.focusFirst);
        EXPECT_EQ(disabledFirstState(c.focus, c.valid, c.disabled), c.disabledFirst);
    }
    // Made once and shared.
    EXPECT_EQ(&controlStateBrushes(), &controlStateBrushes());
    EXPECT_EQ(stateBrush(S::Focused).color().rgb(), Color(255, 255, 0).rgb());
    EXPECT_EQ(stateBrush(S::Invalid).color().rgb(), Color(255, 0, 0).rgb());
    EXPECT_EQ(stateBrush(S::Normal).color().rgb(), Color(255, 255, 255).rgb());
}

class HookedEdit : public SingleLineEdit {
  public:
    using SingleLineEdit::SingleLineEdit;
    int hooks = 0;

  protected:
    void beforePaste() override {
        ++hooks;
        // Replacing the clipboard here proves the order: "neu" can only arrive in the edit if the
        // hook ran before the clipboard was read, otherwise the test would see "alt".
        setClipboardText("neu");
    }
};

TEST(PasteHook, EveryPastePassesTheHookFirst) {
    auto w = makeWindow<DialogWindow>(
        nullptr,
        *DialogTemplate::parse("DIALOG P 0 0 100 30\nCONTROL 101 SINGLELINEEDIT 5 5 80 12 "
                               "WS_TABSTOP \"\" E\n"),
        false);
    auto e = std::make_shared<HookedEdit>(w.get(), 102);
    w->addControl(e);
    w->show();
    e->setFocus();
    QApplication::processEvents();
    setClipboardText("alt");
    test::pressKey(e->widget(), 'V', Qt::ControlModifier);
    EXPECT_EQ(e->textValue(), "neu");
    test::pressKey(e->widget(), VK_INSERT, Qt::ShiftModifier);
    EXPECT_EQ(e->textValue(), "neuneu");
    std::unique_ptr<QMenu> menu(e->createContextMenu());
    QAction* paste = nullptr;
    // The paste action is found by its object name, so the test does not depend on the menu's
    // wording or order.
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste")) paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    EXPECT_EQ(e->hooks, 3);
    EXPECT_EQ(e->textValue(), "neuneuneu");
}

TEST(ControlSetColor, FocusFirstOnTheBaseControl) {
    auto w = makeWindow<DialogWindow>(
        nullptr,
        *DialogTemplate::parse("DIALOG P 0 0 100 30\nCONTROL 101 CHECKBOX 5 5 80 12 0 \"x\" C\n"),
        false);
    Control* c = w->control(101);
    // The arguments are focus, valid and disabled. With focus and disabled both set the focused
    // brush must win; the second call drops the focus and the disabled brush outranks the invalid
    // state.
    c->setColor(true, false, true);
    EXPECT_EQ(c->widget()->palette().brush(QPalette::Base).color(),
              controlStateBrushes().focused.color().qcolor());
    c->setColor(false, false, true);
    EXPECT_EQ(c->widget()->palette().brush(QPalette::Base).color(),
              controlStateBrushes().disabled.color().qcolor());
}

}  // namespace
}  // namespace kb::gui
