/*
 * Tests the single-line edit: key bindings, movement by Enter and arrows, input mask, paste rule,
 * state colours, validation and mouse clicks. SleTest shows a HookOwner form for each test and
 * leaves the focus on the first of two edits; the second is the usual target of a focus move. Keys
 * and clicks are sent as events to the Qt widget, and the results are read from the edit, the
 * owner's records, the recorded beeps and message boxes, and the clipboard. The mask and paste
 * rules are also checked as free functions over tables.
 */
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/StateBrushes.h"
#include "ui/controls/EnhancedSLE.h"

namespace kb::ui {
namespace {

// The first is used as a key without any binding, the second as one that only the owner binds.
constexpr int kVkF6 = 117;
constexpr int kVkF7 = 118;

using gui::test::keyDown;
using gui::test::keyUp;
using gui::test::pressKey;
using gui::test::typeText;
using test::background;

class SleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = test::showForm<test::HookOwner>();
        sle = w->controlAs<EnhancedSLE>(101);
        sle2 = w->controlAs<EnhancedSLE>(102);
        ASSERT_TRUE(sle && sle2);
        // Many tests start from this: keys go to the first edit right away, and its background is
        // the focused brush.
        test::focus(sle);
    }
    QWidget* edit() const { return sle->widget(); }
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<test::HookOwner> w;
    EnhancedSLE* sle = nullptr;
    EnhancedSLE* sle2 = nullptr;
};

TEST_F(SleTest, TemplateMakesTheClassAndRunsTheInitHook) {
    EXPECT_TRUE(sle->isInstanceOf("ENHANCEDSLE"));
    EXPECT_TRUE(sle->isInstanceOf("SINGLELINEEDIT"));
    // The hook ran once for each edit, in the template's order, and before the form was handed to
    // the test.
    EXPECT_EQ(w->sleInits, (std::vector<gui::Control*>{sle, sle2}));
}

TEST_F(SleTest, KeyTableReplacesRemovesAndFallsBackToTheOwnerWithTheControl) {
    std::vector<std::string> ran;
    // Each block notes its tag and the control it was called with, so "owner:SLE1" proves that the
    // window's block received the edit and not the window. The tag is copied, but the list is
    // captured by reference and has to outlive the bindings.
    auto binding = [&](const char* tag) {
        return gui::KeyBinding{{}, [&ran, tag](gui::Control* c) {
                                   ran.push_back(std::string(tag) + ":" + c->nameSym().name());
                               }};
    };
    sle->setKey(gui::VK_F5, binding("first"));
    sle->setKey(gui::VK_F5, binding("second"));  // replaces
    EXPECT_EQ(sle->keyTable().size(), 1u);
    sle->setKey(kVkF6, gui::KeyBinding{});  // removing an unbound key changes nothing
    EXPECT_EQ(sle->keyTable().size(), 1u);
    w->setKey(gui::VK_F5, binding("owner"));
    w->setKey(kVkF7, binding("owner"));

    keyUp(edit(), gui::VK_F5);  // bound in both tables: only the control's, once
    keyUp(edit(), kVkF7);       // the owner's block gets the edit
    keyUp(edit(), gui::VK_F5, Qt::ControlModifier);  // never under Ctrl or Alt
    keyUp(edit(), kVkF7, Qt::AltModifier);
    // Four releases give two entries: the ones under Ctrl and Alt ran neither the edit's table nor
    // the owner's.
    EXPECT_EQ(ran, (std::vector<std::string>{"second:SLE1", "owner:SLE1"}));

    sle->setKey(gui::VK_F5, gui::KeyBinding{});  // NIL removes
    keyUp(edit(), gui::VK_F5);
    EXPECT_EQ(ran.back(), "owner:SLE1");
}

TEST_F(SleTest, PrintScreenAsksTheOwnerOnce) {
    // The release alone is sent, without a press, and is enough to reach the owner.
    keyUp(edit(), gui::VK_SNAPSHOT);
    EXPECT_EQ(w->prints, 1);
}

TEST_F(SleTest, EnterMovesOnAndRecordsItCtrlEnterStays) {
    keyDown(edit(), gui::VK_RETURN, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(sle->hasFocus());
    EXPECT_FALSE(sle->exitWithReturn());

    keyDown(edit(), gui::VK_RETURN);
    EXPECT_TRUE(sle->exitWithReturn());
    EXPECT_TRUE(sle->hasFocus());  // posted: after the pending events
    QApplication::processEvents();
    EXPECT_TRUE(sle2->hasFocus());
    // The flag outlasts the focus loss, so code that runs afterwards can still ask how the edit
    // was left. The next focus gain clears it.
    EXPECT_TRUE(sle->exitWithReturn());
    test::focus(sle);
    EXPECT_FALSE(sle->exitWithReturn());
}

TEST_F(SleTest, DownAndUpMoveUnlessSwitchedOff) {
    pressKey(edit(), gui::VK_DOWN);
    QApplication::processEvents();
    EXPECT_TRUE(sle2->hasFocus());
    pressKey(sle2->widget(), gui::VK_UP);
    QApplication::processEvents();
    EXPECT_TRUE(sle->hasFocus());

    // Setting answers the value from before the call, so the first call gives FALSE and the
    // reading call after it TRUE.
    EXPECT_FALSE(sle->disableUpDown(true));
    EXPECT_TRUE(sle->disableUpDown());  // no argument only reads
    pressKey(edit(), gui::VK_DOWN);
    QApplication::processEvents();
    EXPECT_TRUE(sle->hasFocus());
}

// In "ab  " End stops at 2, behind the b, while Shift+End selects up to 4 and takes the two blanks
// along.
TEST_F(SleTest, EndStopsAfterTheLastNonBlankShiftEndIsTheEdits) {
    sle->setTextValue("ab  ");
    sle->setSelection(0, 0);
    pressKey(edit(), gui::VK_END);
    EXPECT_EQ(sle->selection(), std::make_pair(2, 2));
    sle->setSelection(0, 0);
    pressKey(edit(), gui::VK_END, Qt::ShiftModifier);
    EXPECT_EQ(sle->selection(), std::make_pair(0, 4));
}

// Code 8, the backspace, passes under the digit mask, but 22, the code of Ctrl+V, is refused like
// a letter. With unique on, a character that is already in the text is refused. An empty or blank
// mask accepts everything, and then unique has no effect either: the second A passes.
TEST(SleRules, MaskAndUniqueTable) {
    struct Case {
        const char* mask;
        bool unique;
        const char* text;
        int code;
        bool accepted;
    } cases[] = {
        {"0123456789", false, "", 'a', false}, {"0123456789", false, "", '5', true},
        {"0123456789", false, "1", 8, true},   {"0123456789", false, "", 22, false},
        {"ABC", true, "AB", 'A', false},       {"ABC", true, "AB", 'C', true},
        {"", true, "AB", 'A', true},           {"   ", false, "", 'x', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskAccepts(c.mask, c.unique, c.text, c.code), c.accepted)
            << c.mask << " " << c.code;
}

TEST_F(SleTest, TypingUnderAMaskBeepsAndDropsBackspaceAndCtrlVToo) {
    sle->send("MASK", {core::Value("0123456789")});
    sle->setMask(core::Value(5.0));  // not a text: ignored
    typeText(edit(), "1a2");
    EXPECT_EQ(sle->textValue(), "12");
    EXPECT_EQ(rec->beepKinds, std::vector<int>{kBeepAsterisk});
    pressKey(edit(), gui::VK_BACK, Qt::NoModifier, "\b");
    EXPECT_EQ(sle->textValue(), "1");
    gui::setClipboardText("99");
    // Refused although both characters on the clipboard are in the mask: under a mask the paste
    // key itself is judged, not what it would insert. It beeps like a wrong letter.
    pressKey(edit(), 'V', Qt::ControlModifier);
    EXPECT_EQ(sle->textValue(), "1");
    EXPECT_EQ(rec->beepKinds, (std::vector<int>{kBeepAsterisk, kBeepAsterisk}));

    sle->setMask(core::Value("ABC"));
    sle->setUnique(core::Value(true));
    sle->setTextValue("AB");
    sle->setSelection(2, 2);
    // The A is already in the text and is dropped; the C is in the mask and new, so it goes in
    // behind the B.
    typeText(edit(), "AC");
    EXPECT_EQ(sle->textValue(), "ABC");
}

// The order matters: blanks go first, then the limit cuts, so " 12 34 " with limit 3 becomes
// "1234" and then "123". No value means that the clipboard stays as it is, blanks included. With
// limit 5 the trimmed "12" is short enough, so nothing is replaced.
TEST(SleRules, PasteRuleTable) {
    struct Case {
        const char* clip;
        bool kill;
        int limit;
        std::optional<std::string> replaced;
    } cases[] = {
        {" 12 34 ", true, 3, "123"},
        {" 12 ", false, 0, std::nullopt},  // trimming alone keeps the clipboard
        {" 12 ", false, 5, std::nullopt},
        {"   ", true, 3, std::nullopt},  // blanks only: nothing happens
        {" abcdef ", false, 4, "abcd"},
        {"a b", true, 0, "ab"},
        {"ab", true, 0, "ab"},  // blank removal counts as a change even without blanks
    };
    for (const Case& c : cases)
        EXPECT_EQ(pasteReplacement(c.clip, c.kill, c.limit), c.replaced) << c.clip;
}

TEST_F(SleTest, PasteAppliesTheRuleAndLeavesTheReplacedTextOnTheClipboard) {
    sle->setKillSpaces(true);
    sle->setTextLimit(3);
    gui::setClipboardText(" 12 34 ");
    pressKey(edit(), 'V', Qt::ControlModifier);
    EXPECT_EQ(sle->textValue(), "123");
    // The replacement stays on the clipboard after the paste, so a later paste elsewhere gets
    // "123" and not the text that was copied.
    EXPECT_EQ(gui::clipboardText(), "123");

    sle2->setTextValue("");
    test::focus(sle2);
    // The test gives this edit neither blank removal nor a limit, so the rule makes no replacement
    // and the outer blanks reach the edit.
    gui::setClipboardText(" 12 ");
    pressKey(sle2->widget(), gui::VK_INSERT, Qt::ShiftModifier);
    EXPECT_EQ(sle2->textValue(), " 12 ");
    EXPECT_EQ(gui::clipboardText(), " 12 ");
}

TEST_F(SleTest, ColoursDisabledFirstAndValidBeepsOnceWhenTurningInvalid) {
    const auto& b = gui::controlStateBrushes();
    EXPECT_EQ(background(sle), b.focused.color().qcolor());
    EXPECT_EQ(background(sle2), b.normal.color().qcolor());
    sle2->setValid(core::Value(false));
    // The beep belongs to the change from valid to invalid, so repeating FALSE is silent, and so
    // is the way back to TRUE. One beep is recorded for the four calls.
    sle2->setValid(core::Value(false));
    sle2->setValid(core::Value("nein"));  // not a logical: ignored
    EXPECT_FALSE(sle2->valid());
    EXPECT_EQ(background(sle2), b.invalid.color().qcolor());
    sle2->setValid(core::Value(true));
    EXPECT_EQ(rec->beepKinds, std::vector<int>{kBeepWarning});
    // Disabled first for the edit: a focused disabled edit shows the disabled brush.
    sle->setColor(true, true, true);
    EXPECT_EQ(background(sle), b.disabled.color().qcolor());
    // The three flags stand for focus, valid and disabled. Only the last one differs from the call
    // before, and the focus brush takes over.
    sle->setColor(true, true, false);
    EXPECT_EQ(background(sle), b.focused.color().qcolor());
    // By name: the edit's order for the edit, focus first for the other controls.
    sle2->disable();
    // Only the focus flag is passed. The missing disabled flag is taken from the edit's own state,
    // which outranks the focus given here.
    sle2->send("SETCOLOR", {core::Value(true)});
    EXPECT_EQ(background(sle2), b.disabled.color().qcolor());
    gui::Control* cb = w->control(104);
    cb->send("SETCOLOR", {core::Value(true), core::Value(true), core::Value(true)});
    EXPECT_EQ(background(cb), b.focused.color().qcolor());
    // Focus is NIL and disabled is left out, so the FALSE for valid decides the brush.
    cb->send("SETCOLOR", {core::Value(), core::Value(false)});
    EXPECT_EQ(background(cb), b.invalid.color().qcolor());
}

// Moving the focus once runs both blocks: the valid block of the edit that is left and the when
// block of the one that is entered. A FALSE from the valid block colours the edit like setValid()
// does, but without the warning beep.
TEST_F(SleTest, ValidBlockRunsOnFocusLossWithoutBeepWhenBlockOnGain) {
    int whens = 0;
    sle2->setWhenBlock(test::block([&](core::Args) {
        ++whens;
        return core::Value();
    }));
    sle->setValidBlock(test::block([](core::Args) { return core::Value(false); }));
    test::focus(sle2);
    EXPECT_EQ(whens, 1);
    EXPECT_FALSE(sle->valid());
    EXPECT_EQ(background(sle), gui::controlStateBrushes().invalid.color().qcolor());
    EXPECT_TRUE(rec->beepKinds.empty());
}

TEST_F(SleTest, DisableMovesTheFocusFirstThenDisablesAndCallsTheHook) {
    sle->setTextValue("abc");
    sle->setSelection(0, 3);
    sle->disable();
    EXPECT_TRUE(sle2->hasFocus());
    EXPECT_TRUE(sle->hasStyle(gui::WS_DISABLED));
    EXPECT_FALSE(sle->isEnabled());
    // The full selection set before is gone too, so the disabled edit shows no marked text.
    EXPECT_EQ(sle->selection(), std::make_pair(0, 0));
    EXPECT_EQ(background(sle), gui::controlStateBrushes().disabled.color().qcolor());
    EXPECT_EQ(w->checkFocusDisabled, std::vector<std::string>{"SLE1"});

    sle->enable();
    EXPECT_TRUE(sle->isEnabled());
    // Enabling doesn't bring the focus back, hence the normal brush and not the focused one.
    EXPECT_EQ(background(sle), gui::controlStateBrushes().normal.color().qcolor());
    // The second edit holds the focus since the first was disabled, so it has to give it up as
    // well.
    sle2->disable();
    EXPECT_FALSE(sle2->isEnabled());
    EXPECT_FALSE(sle2->hasFocus());
    sle2->enableDisable(core::Value(5.0));  // not a logical: enables
    EXPECT_TRUE(sle2->isEnabled());
}

// A text of blanks counts as empty. The message goes to the recorded boxes, and the focus moves
// from the first edit to the empty one once the queue has run. With a name filled in the check
// answers TRUE and adds no further box.
TEST_F(SleTest, CheckEmptyErrorReportsAndKeepsTheFocus) {
    sle2->setTextValue("   ");
    EXPECT_FALSE(sle2->checkEmptyError("Bitte einen Namen eingeben!"));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Bitte einen Namen eingeben!");
    QApplication::processEvents();
    EXPECT_TRUE(sle2->hasFocus());
    sle2->setTextValue("Meier");
    EXPECT_TRUE(sle2->checkEmptyError("x"));
    EXPECT_EQ(rec->boxes.size(), 1u);
}

// Sends the press and the release directly to the widget and doesn't run the event queue, so the
// selection can be read as soon as it returns. The point is in the widget's own coordinates.
void click(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TEST_F(SleTest, FirstClickSelectsAllTheNextPlacesTheCaretBeyondTheTextGoesAfterIt) {
    sle2->setTextValue("abc   ");
    test::focus(sle2);
    // Collapsed after the focus gain, so the full selection checked below must come from the
    // click.
    sle2->setSelection(1, 1);
    QWidget* e = sle2->widget();
    click(e, QPoint(8, e->height() / 2));
    EXPECT_EQ(sle2->selection(), std::make_pair(0, 6));
    click(e, QPoint(8, e->height() / 2));
    auto [start, finish] = sle2->selection();
    // Only the missing selection is checked, since the caret's exact place at this point depends
    // on the font.
    EXPECT_EQ(start, finish);
    // The point lies near the right edge, behind the text. The caret goes to 3, after the last
    // letter, and not to 6 behind the trailing blanks.
    click(e, QPoint(e->width() - 4, e->height() / 2));
    EXPECT_EQ(sle2->selection(), std::make_pair(3, 3));

    // Focus-selection mode 2: the first click places the caret as well.
    sle2->setFocusSelect(2);
    // The focus leaves and comes back so that the next click is a first click again.
    test::focus(sle);
    test::focus(sle2);
    sle2->setSelection(1, 1);
    click(e, QPoint(8, e->height() / 2));
    auto [from, to] = sle2->selection();
    EXPECT_EQ(from, to);
}

// Assigning a date changes how typing works, to overwriting at all times, but the edit's type
// stays "C".
TEST_F(SleTest, DateValueSwitchesToOverwrite) {
    sle2->setValue(core::Value(core::Date::fromYmd(2026, 12, 24)));
    EXPECT_EQ(sle2->overwrite(), gui::SingleLineEdit::kOverwriteAlways);
    EXPECT_EQ(sle2->type(), "C");
}

}  // namespace
}  // namespace kb::ui
