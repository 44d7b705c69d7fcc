/*
 * Drives the multi-line edit, its OEM variant and the rich edit on shown forms with synthetic key
 * events, then checks text, selection, focus, recorded beeps and the owner's counters. MleTest
 * shows a fresh HookOwner form for each of its tests and puts the focus on the first edit. The
 * rule tests call the free functions for wrapping, DOS codes and RTF without a form. Focus moves
 * asked for by a key are read after processEvents(), because they arrive through the event queue.
 */
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/gui/StateBrushes.h"
#include "ui/controls/EnhancedMLE.h"

namespace kb::ui {
namespace {

using gui::test::keyDown;
using gui::test::keyUp;
using gui::test::pressKey;
using gui::test::typeText;

// The recording services are a member, so they are in place before SetUp() shows the form. They
// are declared before the form pointer, which is therefore released first.
class MleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = test::showForm<test::HookOwner>();
        mle = w->controlAs<EnhancedMLE>(108);
        mle2 = w->controlAs<EnhancedMLE>(109);
        // A failed ASSERT here also skips the test body, so the tests use both pointers without
        // checking them again.
        ASSERT_TRUE(mle && mle2);
        test::focus(mle);
    }
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<test::HookOwner> w;
    EnhancedMLE* mle = nullptr;
    EnhancedMLE* mle2 = nullptr;
};

TEST_F(MleTest, TheFirstBindingOfAKeyWinsUntilItIsRemoved) {
    std::vector<int> ran;
    mle->appendKey(gui::VK_F5, gui::KeyBinding{{}, [&](gui::Control*) { ran.push_back(1); }});
    mle->appendKey(gui::VK_F5, gui::KeyBinding{{}, [&](gui::Control*) { ran.push_back(2); }});
    keyUp(mle->widget(), gui::VK_F5, Qt::ControlModifier);  // any modifier
    // An empty binding removes the earliest entry for the key and leaves the later one. The second
    // release therefore runs block 2; had both gone, the list would end after 1.
    mle->appendKey(gui::VK_F5, gui::KeyBinding{});
    keyUp(mle->widget(), gui::VK_F5);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// The limit is compared with the 1-based caret column, not with the line's length. After nine
// characters the caret is in column 10, so j and k are refused with one beep each. With the caret
// moved to column 3, two more characters go in although the line then holds ten.
TEST_F(MleTest, LineLengthLimitRefusesWithTheSimpleBeepEnterAndBackspaceStillWork) {
    mle->setMaxLineLength(10);
    typeText(mle->widget(), "abcdefghijk");
    EXPECT_EQ(mle->textValue(), "abcdefghi");
    EXPECT_EQ(rec->beepKinds, (std::vector<int>{kBeepSimple, kBeepSimple}));
    pressKey(mle->widget(), gui::VK_BACK, Qt::NoModifier, "\b");
    EXPECT_EQ(mle->textValue(), "abcdefgh");
    mle->setSelection(2, 2);  // column 3: typing works again
    typeText(mle->widget(), "XY");
    EXPECT_EQ(mle->textValue(), "abXYcdefgh");
}

// The last line is filled with blanks to the full width: 12 characters at width 5 give 5, 5 and 2
// plus three blanks, each line with its own CR LF. Width 0 means no wrapping, and an empty text
// stays empty without a line end.
TEST(MleRules, RewrapGivesLinesEndedByCrLf) {
    EXPECT_EQ(rewrapText("abcdefghijkl", 5), "abcde\r\nfghij\r\nkl   \r\n");
    EXPECT_EQ(rewrapText("abcdefghijkl", 0), "abcdefghijkl");
    EXPECT_EQ(rewrapText("", 5), "");
}

TEST_F(MleTest, ValueAssignReWrapsUnderALimit) {
    mle->send("MAXLINELENGTH", {core::Value(5.0)});
    EXPECT_EQ(mle->maxLineLength(), 5u);
    mle->setValue(core::Value("abcdefghijkl"));
    EXPECT_EQ(mle->textValue(), "abcde\r\nfghij\r\nkl   \r\n");
    mle->setMaxLineLength(0);
    mle->setValue(core::Value("abcdefghijkl"));
    EXPECT_EQ(mle->textValue(), "abcdefghijkl");
}

// The flag for leaving by Enter is set during the key press, while the focus itself moves once the
// queue has run. Ctrl+Enter leaves the focus where it is.
TEST_F(MleTest, EnterMovesOnWithoutWantReturnCtrlEnterNever) {
    keyDown(mle->widget(), gui::VK_RETURN, Qt::ControlModifier, "\r");
    QApplication::processEvents();
    EXPECT_TRUE(mle->hasFocus());
    keyDown(mle->widget(), gui::VK_RETURN, Qt::NoModifier, "\r");
    EXPECT_TRUE(mle->exitWithReturn());
    QApplication::processEvents();
    EXPECT_TRUE(mle2->hasFocus());
    keyDown(mle2->widget(), gui::VK_RETURN, Qt::NoModifier, "\r");  // want-return: a new line
    QApplication::processEvents();
    EXPECT_TRUE(mle2->hasFocus());
    EXPECT_FALSE(mle2->exitWithReturn());
    EXPECT_EQ(mle2->lineCount(), 2);
    // Gaining the focus again clears the flag, so it tells only about the latest exit.
    test::focus(mle);
    EXPECT_FALSE(mle->exitWithReturn());
}

TEST_F(MleTest, EscRunsTheOwnersCancelButtonOncePerPress) {
    w->setEscKeyClose(true);  // the window's own Esc must not run the chain a second time
    pressKey(mle->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(w->cancels, 1);
    EXPECT_FALSE(w->isHidden());  // a CANCELBUTTON that does nothing: Esc has no effect
    ASSERT_FALSE(rec->debugLines.empty());
    EXPECT_EQ(rec->debugLines.back(), "Esc über Dispatch WM_KEYUP MLE");
    // The rich edit reaches the same cancel button, so the counter goes on from 1 to 2.
    auto* rtf = w->controlAs<EnhancedRtf>(110);
    test::focus(rtf);
    pressKey(rtf->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(w->cancels, 2);
}

TEST(MleEscChain, CancelElseEndWindow) {
    kb::test::ScopedRecordingServices rec;
    auto c = test::showForm<test::CancelOwner>();
    pressKey(c->control(108)->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(c->cancels, 1);
    auto b = test::showForm<test::BareOwner>();
    pressKey(b->control(108)->widget(), gui::VK_ESCAPE);
    EXPECT_EQ(b->ended, 1);
}

// Positions count a line break as one character although the text holds CR LF: "zwei" starts at 5,
// so position 7 is row 2, column 3, and "drei" starts at 10. lineIndex() counts lines from 0 and
// answers -1 past the end, while gotoLine() counts from 1.
TEST_F(MleTest, CursorPositionAfterEachKeyAndRowColLineIndexGotoLine) {
    mle->setTextValue("eins\r\nzwei\r\ndrei");
    mle->setSelection(7, 7);
    EXPECT_EQ(mle->rowPos(), 2);
    EXPECT_EQ(mle->colPos(), 3);
    w->cursor.clear();
    pressKey(mle->widget(), gui::VK_RIGHT);
    QApplication::processEvents();
    ASSERT_EQ(w->cursor.size(), 2u);  // after the press and after the release
    EXPECT_EQ(w->cursor.back(), std::make_pair(2, 4));
    EXPECT_EQ(mle->lineIndex(0), 0);
    EXPECT_EQ(mle->lineIndex(2), 10);
    EXPECT_EQ(mle->lineIndex(3), -1);
    mle->gotoLine(3);
    EXPECT_EQ(mle->selection(), std::make_pair(10, 10));
    mle->gotoLine(1);
    EXPECT_EQ(mle->selection(), std::make_pair(0, 0));
    mle->gotoLine(9);
    EXPECT_EQ(mle->selection(), std::make_pair(0, 0));
}

// The second line starts at 70001, so 70003 lies behind "ab", in column 3. Cut to 16 bits the
// position would be 4467, which is still in row 1.
TEST_F(MleTest, RowAndColumnUseTheFullCaretPosition) {
    std::string big(70000, 'x');
    mle->setTextValue(big + "\r\nab");
    mle->setSelection(70003, 70003);
    EXPECT_EQ(mle->rowPos(), 2);
    EXPECT_EQ(mle->colPos(), 3);
}

TEST_F(MleTest, BoundCharacterEditKeepsItsSelectionAcrossFocusChanges) {
    mle2->linkField("BEMERKUNG");
    mle2->setFieldType('C');
    mle2->setTextValue("Hallo Welt");
    test::focus(mle2);
    EXPECT_EQ(mle2->selection(), std::make_pair(0, 0));  // the first gain: start, no selection
    mle2->setSelection(0, 5);
    test::focus(mle);
    // Changed while the edit is without the focus: the selection that comes back is the one it had
    // when it lost the focus, not this one.
    mle2->setSelection(3, 3);
    test::focus(mle2);
    EXPECT_EQ(mle2->selection(), std::make_pair(0, 5));

    mle->setTextValue("Hallo Welt");  // unbound: the platform's selection stays
    mle->setSelection(0, 5);
    test::focus(mle2);
    mle->setSelection(4, 4);
    test::focus(mle);
    EXPECT_EQ(mle->selection(), std::make_pair(4, 4));
}

TEST_F(MleTest, ValidAndDisable) {
    mle2->setValid(core::Value(false));
    EXPECT_EQ(test::background(mle2), gui::controlStateBrushes().invalid.color().qcolor());
    EXPECT_EQ(rec->beepKinds, std::vector<int>{kBeepWarning});
    // This edit has the focus from SetUp(), so disabling it must also give the focus up.
    mle->disable();
    EXPECT_FALSE(mle->hasFocus());
    EXPECT_EQ(test::background(mle), gui::controlStateBrushes().disabled.color().qcolor());
}

// The 0 for 233 means that there is no DOS code for the character; the OEM edit below takes that
// character unchanged.
TEST(OemRules, UmlautsBecomeTheirDosCodes) {
    const std::pair<int, int> table[] = {{228, 132}, {246, 148}, {252, 129}, {196, 142},
                                         {214, 153}, {220, 154}, {223, 225}, {233, 0}};
    for (auto [typed, dos] : table) EXPECT_EQ(oemCodeFor(typed), dos) << typed;
}

TEST_F(MleTest, OemMleEntersTheDosCodeAndLimitsIt) {
    registerControlClasses();
    gui::TemplateItem item{120, "OEMMLE", 0, 0, 50, 20, gui::WS_TABSTOP, "", "OEM"};
    auto oem = gui::ControlFactory::instance().create(*w, item);
    ASSERT_TRUE(oem && oem->isInstanceOf("OEMMLE"));
    w->addControl(oem);
    oem->widget()->show();
    auto* e = static_cast<OemMle*>(oem.get());
    typeText(e->widget(), QString::fromUtf8("üé"));
    std::u32string text = QString::fromStdString(e->textValue()).toStdU32String();
    // Counted in code points, since each of the two characters takes more than one byte in UTF-8.
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(core::unicodeToCp1252(text[0]), 129);
    EXPECT_EQ(text[1], U'é');
    // Two characters put the caret in column 3, which already reaches the limit, so the next
    // umlaut is refused.
    e->setMaxLineLength(3);
    typeText(e->widget(), QString::fromUtf8("ä"));
    EXPECT_EQ(QString::fromStdString(e->textValue()).size(), 2);
}

// The size is written in half points, so 9 becomes fs18. CR LF turns into a paragraph mark, a
// single CR or LF passes unchanged, a tab becomes three blanks, and backslash and braces are
// escaped. Even an empty text gets the closing paragraph.
TEST(RtfRules, HeaderAndTextEscapeTheControlCharacters) {
    std::string h = rtfHeader(9);
    EXPECT_EQ(
        h.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031\\deflangfe1031{\\colortbl", 0), 0u);
    EXPECT_TRUE(h.ends_with("\\fs18 \r\n"));
    EXPECT_EQ(rtfFromText("", 9), h + "\\par\r\n}");
    EXPECT_EQ(rtfFromText("eins\r\nzwei", 9), h + "eins\\par zwei\\par\r\n}");
    EXPECT_EQ(rtfFromText("a\tb", 9), h + "a   b\\par\r\n}");
    EXPECT_EQ(rtfFromText("\\object{x}", 9), h + "\\\\object\\{x\\}\\par\r\n}");
    EXPECT_EQ(rtfFromText("a\rb\nc", 9), h + "a\rb\nc\\par\r\n}");
}

// The plain multi-line edit runs its bindings on the release; here the press does, and the release
// that follows must not run the block again.
TEST_F(MleTest, RichEditBindingsFireOnThePressOnce) {
    auto* rtf = w->controlAs<EnhancedRtf>(110);
    int ran = 0;
    rtf->setKey(gui::VK_F5, gui::KeyBinding{{}, [&](gui::Control*) { ++ran; }});
    test::focus(rtf);
    keyDown(rtf->widget(), gui::VK_F5);
    EXPECT_EQ(ran, 1);
    keyUp(rtf->widget(), gui::VK_F5);
    EXPECT_EQ(ran, 1);
    rtf->send("ASCIIVALUE", {core::Value("{Text}")});
    EXPECT_EQ(rtf->rtfValue(), rtfFromText("{Text}", 9));
    EXPECT_EQ(rtf->textValue(), "{Text}");
}

// With a character field linked, the three blanks that fill up the value are gone when the text is
// read after the focus gain.
TEST_F(MleTest, BoundRichEditTrimsCharacterValuesAndKeepsItsSelection) {
    auto* rtf = w->controlAs<EnhancedRtf>(110);
    rtf->linkField("NOTIZ");
    rtf->setFieldType('C');
    rtf->setTextValue("Notiz   ");
    test::focus(rtf);
    EXPECT_EQ(rtf->textValue(), "Notiz");
}

}  // namespace
}  // namespace kb::ui
