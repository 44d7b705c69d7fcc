/*
 * Drives push buttons, check boxes, radio buttons, combo boxes and list boxes on a live form with
 * made-up keys and focus changes. Most tests share a fixture that shows a fresh form, fetch
 * controls by number and read the outcome from the control, the owner's counters or the focus.
 * Where a key should move the focus on, the event loop runs before the focus is read. The caption
 * rule and the type-ahead matcher are called directly, without a form.
 */
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/gui/StateBrushes.h"
#include "ui/controls/EnhancedCB.h"
#include "ui/controls/EnhancedCombo.h"
#include "ui/controls/EnhancedLB.h"
#include "ui/controls/EnhancedPB.h"
#include "ui/controls/EnhancedRB.h"
#include "ui/controls/EnhancedSLE.h"

namespace kb::ui {
namespace {

constexpr int kVkF6 = 117;

using gui::test::keyDown;
using gui::test::keyUp;
using gui::test::pressKey;

class FormTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so styles, bindings and counters set on
    // this form do not carry over to the next test.
    void SetUp() override { w = test::showForm<test::HookOwner>(); }
    // The pointer is not owning and is valid only while the form lives. The tests cast it
    // statically, so the form's template must keep each number on the same kind of control.
    gui::Control* ctl(int id) const { return w->control(id); }
    // Declared before the form, so it is in place before SetUp shows anything and is destroyed
    // after the fixture lets go of the form.
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<test::HookOwner> w;
};

TEST(ButtonLabels, OkAndCancelReplaceTheirStandardCaptions) {
    struct Case {
        const char* kind;
        const char* caption;
        bool replaced;
    } cases[] = {
        {"OKBUTTON", "OK", true},
        {"OKBUTTON", "&ok", true},
        {"OKBUTTON", "o&K", true},
        {"OKBUTTON", "", true},
        {"OKBUTTON", "   ", true},
        {"OKBUTTON", "Speichern", false},
        {"CANCELBUTTON", "Abbrechen", true},
        {"CANCELBUTTON", "&Abbrechen", true},
        {"CANCELBUTTON", "OK", false},
        {"OKBUTTON", "Abbrechen", false},
    };
    // Case, an ampersand anywhere and blank captions make no difference to the match: "o&K" and "
    // " both count as the standard OK caption. Each kind knows only its own caption, so "OK" on a
    // cancel button is kept.
    for (const Case& c : cases) {
        // The description "eigene" is there to be lost: a replaced label must carry the standard
        // description, not the given one.
        gui::HyperLabel given{"PBX", c.caption, "eigene", ""};
        auto label = standardButtonLabel(c.kind, given);
        EXPECT_EQ(label.has_value(), c.replaced) << c.kind << " " << c.caption;
        // No value means the given label stays as it is, so there is nothing more to compare.
        if (!label) continue;
        EXPECT_EQ(label->name, core::Symbol(c.kind));
        if (std::string(c.kind) == "OKBUTTON") {
            EXPECT_EQ(label->caption, "&OK");
            EXPECT_EQ(label->description,
                      "Speichert die Änderungen und schließt das Fenster (F12)");
        } else {
            EXPECT_EQ(label->caption, "A&bbrechen");
            EXPECT_EQ(label->description, "Verwirft die Änderungen und schließt das Fenster (ESC)");
        }
    }
}

TEST_F(FormTest, TemplateButtonsGetTheStandardLabels) {
    auto* ok = ctl(1);
    auto* cancel = ctl(2);
    EXPECT_TRUE(ok->isInstanceOf("OKBUTTON"));
    EXPECT_TRUE(ok->isInstanceOf("ENHANCEDPB"));
    EXPECT_EQ(ok->nameSym(), core::Symbol("OKBUTTON"));
    EXPECT_EQ(ok->caption(), "&OK");
    EXPECT_EQ(cancel->nameSym(), core::Symbol("CANCELBUTTON"));
    EXPECT_EQ(cancel->caption(), "A&bbrechen");
    auto* pb = ctl(103);
    EXPECT_EQ(pb->nameSym(), core::Symbol("PB"));
    EXPECT_EQ(pb->caption(), "Knopf");
    // A label set later with a caption of its own replaces both the name and the caption of a
    // standard button.
    ok->setHyperLabel(gui::HyperLabel{"UEBERNEHMEN", "Übernehmen", "", ""});
    EXPECT_EQ(ok->nameSym(), core::Symbol("UEBERNEHMEN"));
    EXPECT_EQ(ok->caption(), "Übernehmen");
}

TEST_F(FormTest, APushButtonIsTheDefaultButtonWhileItHasTheFocus) {
    // The default button follows the focus: none on 102, the push button on 103, none again on
    // 104. The Qt button's own default flag has to change along with the owner's record.
    test::focus(ctl(102));
    EXPECT_EQ(w->defaultButton(), nullptr);
    test::focus(ctl(103));
    EXPECT_EQ(w->defaultButton(), ctl(103));
    EXPECT_TRUE(static_cast<gui::PushButton*>(ctl(103))->button()->isDefault());
    test::focus(ctl(104));
    EXPECT_EQ(w->defaultButton(), nullptr);
    EXPECT_FALSE(static_cast<gui::PushButton*>(ctl(103))->button()->isDefault());
    auto* pb = static_cast<EnhancedPB*>(ctl(103));
    // The focus is still on 104 here, so setDefault must work without it.
    pb->setDefault();
    EXPECT_EQ(w->defaultButton(), pb);
    pb->setStyleDefault();
    EXPECT_FALSE(pb->hasStyle(gui::BS_DEFPUSHBUTTON));
    EXPECT_TRUE(pb->isEnabled());
}

TEST_F(FormTest, ButtonsRunTheOwnersBindingOnceWithTheButton) {
    std::vector<std::string> ran;
    w->setKey(gui::VK_F12,
              gui::KeyBinding{{}, [&](gui::Control* c) { ran.push_back(c->nameSym().name()); }});
    // One press per control and an exact comparison of the list: a binding run twice, or run with
    // the wrong control, would show as an extra or different name.
    for (int id : {103, 104, 105}) {
        test::focus(ctl(id));
        pressKey(ctl(id)->widget(), gui::VK_F12);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"PB", "CB", "RB"}));
    // The Print Screen key needs no binding; it ends in the owner's print counter.
    pressKey(ctl(104)->widget(), gui::VK_SNAPSHOT);
    EXPECT_EQ(w->prints, 1);
}

TEST_F(FormTest, CheckBoxAndRadioButtonKeys) {
    // Enter moves on from both, Ctrl+Enter from neither.
    for (int id : {104, 105}) {
        // The check relies on consecutive numbers being neighbours in the focus order: Enter goes
        // from 104 to 105 and from 105 to 106.
        test::focus(ctl(id));
        pressKey(ctl(id)->widget(), gui::VK_RETURN, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(ctl(id)->hasFocus()) << id;
        pressKey(ctl(id)->widget(), gui::VK_RETURN);
        QApplication::processEvents();
        EXPECT_TRUE(ctl(id + 1)->hasFocus()) << id;
    }
    // Down released: the check box moves on; the radio button does nothing of its own.
    test::focus(ctl(104));
    keyUp(ctl(104)->widget(), gui::VK_DOWN);
    QApplication::processEvents();
    EXPECT_TRUE(ctl(105)->hasFocus());
    keyUp(ctl(105)->widget(), gui::VK_DOWN);
    QApplication::processEvents();
    EXPECT_TRUE(ctl(105)->hasFocus());
    keyUp(ctl(105)->widget(), gui::VK_UP);
    QApplication::processEvents();
    EXPECT_TRUE(ctl(105)->hasFocus());
}

TEST_F(FormTest, DisablingFocusedButtonsMovesTheFocusFirst) {
    auto* cb = static_cast<EnhancedCB*>(ctl(104));
    auto* rb = static_cast<EnhancedRB*>(ctl(105));
    test::focus(rb);
    rb->disable();
    // Read without running the event loop, so the focus must already have moved when disable
    // returns.
    EXPECT_TRUE(ctl(106)->hasFocus());
    EXPECT_TRUE(rb->hasStyle(gui::WS_DISABLED));
    test::focus(cb);
    cb->enableDisable(core::Value(false));
    EXPECT_FALSE(cb->isEnabled());
    EXPECT_FALSE(cb->hasFocus());
}

TEST_F(FormTest, StyleWordTestsClearAndBit31AreSound) {
    auto* pb = static_cast<EnhancedPB*>(ctl(103));
    EXPECT_TRUE(pb->addStyle(gui::WS_POPUP));
    EXPECT_TRUE(pb->hasStyle(gui::WS_POPUP));  // the highest bit reads as set
    EXPECT_TRUE(pb->addStyle(0x40));           // success although bit 31 was set before
    EXPECT_TRUE(pb->hasStyle(0x40));
    auto* lb = static_cast<EnhancedLB*>(ctl(107));
    lb->addStyle(0x10);
    // Toggling instead of clearing would turn 0x10 into 0x20 here, since 0x10 xor 0x30 is 0x20.
    EXPECT_TRUE(lb->removeStyle(0x30));  // one of two bits set: clears it, sets nothing
    EXPECT_FALSE(lb->hasStyle(0x30));
    // The whole style word is compared, so a change to bits outside the mask would be noticed too.
    uint32_t before = lb->windowStyles();
    EXPECT_TRUE(lb->removeStyle(0x30));  // none set: no change
    EXPECT_EQ(lb->windowStyles(), before);
    EXPECT_TRUE(pb->removeStyle(gui::WS_POPUP));
    EXPECT_FALSE(pb->hasStyle(gui::WS_POPUP));
}

TEST_F(FormTest, ComboMovesOnWithEnterEvenUnderCtrlAndFiresBindingsWithAnyModifier) {
    auto* combo = static_cast<EnhancedCombo*>(ctl(106));
    int f5 = 0, own = 0, owner = 0, enter = 0;
    combo->setKey(gui::VK_F5, gui::KeyBinding{{}, [&](gui::Control*) { ++f5; }});
    combo->setKey(kVkF6, gui::KeyBinding{{}, [&](gui::Control*) { ++own; }});
    // Both the combo and its owner bind this key. The combo's binding wins and the owner's must
    // not run as well.
    w->setKey(kVkF6, gui::KeyBinding{{}, [&](gui::Control*) { ++owner; }});
    combo->setKey(gui::VK_RETURN, gui::KeyBinding{{}, [&](gui::Control*) { ++enter; }});
    test::focus(combo);
    keyUp(combo->widget(), gui::VK_F5, Qt::ControlModifier);
    keyUp(combo->widget(), kVkF6);
    EXPECT_EQ(f5, 1);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(owner, 0);
    // Enter is taken for moving on before the combo's bindings are looked at, so the counter stays
    // 0. Check box, radio button and list box differ: there Ctrl+Enter keeps the focus.
    keyUp(combo->widget(), gui::VK_RETURN, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(enter, 0);
    EXPECT_TRUE(ctl(107)->hasFocus());
}

TEST_F(FormTest, ComboAndListColoursTestFocusFirst) {
    auto* combo = static_cast<EnhancedCombo*>(ctl(106));
    const auto& b = gui::controlStateBrushes();
    test::focus(combo);
    EXPECT_EQ(test::background(combo), b.focused.color().qcolor());
    combo->setColor(true, true, true);  // focus before disabled
    EXPECT_EQ(test::background(combo), b.focused.color().qcolor());
    // Marking the value invalid beeps at once, but the invalid colour shows only after the focus
    // has left, because the focus colour comes first.
    combo->setValid(core::Value(false));
    EXPECT_EQ(rec->beepKinds, std::vector<int>{kBeepWarning});
    test::focus(ctl(102));
    EXPECT_EQ(test::background(combo), b.invalid.color().qcolor());
    auto* lb = static_cast<EnhancedLB*>(ctl(107));
    lb->disable();
    EXPECT_EQ(test::background(lb), b.disabled.color().qcolor());
    lb->enable();
    EXPECT_EQ(test::background(lb), b.normal.color().qcolor());
}

TEST(TypeAheadRules, TheSequenceOfTheEdgeCases) {
    const std::vector<QString> items{"Abbau", "Abbruch", "Bagger"};
    // Returns the item number counted from 1, with 0 for no match, which is the contract the
    // matcher expects of its search function.
    auto find = [&](const QString& prefix) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].startsWith(prefix, Qt::CaseInsensitive)) return static_cast<int>(i + 1);
        return 0;
    };
    TypeAhead t;
    // The text grows to "a", "ab" and "abb", which all find Abbau (1); "abbr" finds Abbruch (2). A
    // miss returns 0 but keeps the letter, so the text becomes "abbrx" and one backspace (8) is
    // enough to find item 2 again.
    EXPECT_EQ(t.type('a', find), 1);
    EXPECT_EQ(t.type('b', find), 1);
    EXPECT_EQ(t.type('b', find), 1);
    EXPECT_EQ(t.type('r', find), 2);
    EXPECT_EQ(t.type('x', find), 0);
    EXPECT_EQ(t.text(), "abbrx");
    EXPECT_EQ(t.type(8, find), 2);
    EXPECT_EQ(t.text(), "abbr");
    t.reset();
    EXPECT_EQ(t.type('b', find), 3);
    EXPECT_EQ(t.type(8, find), 1);  // one character: the first item, no search
    EXPECT_EQ(t.text(), "");
    EXPECT_EQ(t.type(8, find), 1);
}

TEST_F(FormTest, ListTypeAheadSelectsNotifiesAndResets) {
    auto* lb = static_cast<EnhancedLB*>(ctl(107));
    for (const char* s : {"Abbau", "Abbruch", "Bagger"}) lb->addItem(s);
    test::focus(lb);
    QWidget* l = lb->widget();
    // Cleared after filling and focusing the list, so that only notices caused by typing are
    // counted.
    w->selectionChanges = 0;
    gui::test::typeText(l, "abbr");
    EXPECT_EQ(lb->currentItemNo(), 2);
    // The first three letters all land on item 1 and still notify each time, so "abbr" gives 4
    // notices and not 2.
    EXPECT_EQ(w->selectionChanges, 4);  // each find, as a click would
    gui::test::typeText(l, "x");
    EXPECT_EQ(lb->currentItemNo(), 2);
    EXPECT_EQ(w->selectionChanges, 4);
    // Shortening "abbrx" to "abbr" searches again and selects item 2 again, which makes the fifth
    // notice.
    pressKey(l, gui::VK_BACK, Qt::NoModifier, "\b");
    EXPECT_EQ(lb->typeAhead().text(), "abbr");
    EXPECT_EQ(w->selectionChanges, 5);
    pressKey(l, gui::VK_END);  // End keeps the text
    EXPECT_EQ(lb->typeAhead().text(), "abbr");
    pressKey(l, gui::VK_UP);
    EXPECT_EQ(lb->typeAhead().text(), "");
    // Finds Bagger only because Up cleared the text; otherwise the search would be for "abbrb" and
    // miss.
    gui::test::typeText(l, "b");
    EXPECT_EQ(lb->currentItemNo(), 3);
    test::focus(ctl(102));
    EXPECT_EQ(lb->typeAhead().text(), "");
    EXPECT_GT(lb->itemHeight(), 0);

    // Backspace on an empty list still tells the owner.
    lb->deleteAll();
    test::focus(lb);
    w->selectionChanges = 0;
    pressKey(l, gui::VK_BACK, Qt::NoModifier, "\b");
    EXPECT_EQ(w->selectionChanges, 1);
}

TEST_F(FormTest, ListEnterMovesOnOnlyWithoutCtrlAndBindingsFire) {
    auto* lb = static_cast<EnhancedLB*>(ctl(107));
    int enter = 0;
    lb->setKey(gui::VK_RETURN, gui::KeyBinding{{}, [&](gui::Control*) { ++enter; }});
    test::focus(lb);
    // The binding runs with and without Ctrl, and only plain Enter also moves on. In the combo box
    // an Enter binding does not run at all.
    pressKey(lb->widget(), gui::VK_RETURN, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(lb->hasFocus());
    EXPECT_EQ(enter, 1);
    pressKey(lb->widget(), gui::VK_RETURN);
    QApplication::processEvents();
    EXPECT_TRUE(ctl(108)->hasFocus());
    EXPECT_EQ(enter, 2);
}

}  // namespace
}  // namespace kb::ui
