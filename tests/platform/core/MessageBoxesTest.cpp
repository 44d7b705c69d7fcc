/*
 * Checks the message box functions by replacing the platform services with a recorder that stores
 * each box request and plays back prepared answers. The calls turn loosely typed arguments into a
 * request with owner, caption, text, icon, buttons and beep, and turn the reply into their result.
 * Information and error boxes fall back to the active window as owner, while question boxes use
 * only the owner they are given. Answers must be queued before the call that consumes them.
 */
#include "platform/core/MessageBoxes.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "support/RecordingServices.h"

namespace kb::core {
namespace {

class Window : public Object {
    KB_OBJECT(Window)
};
KB_DEFINE_CLASS(Window, Object)

class HyperLabel : public Object {
    KB_OBJECT(HyperLabel)
  public:
    // The two methods return different texts, so a box that took the caption in place of the
    // description would be noticed.
    Value description() { return Value("Die Beschreibung"); }
    Value caption() { return Value("Titel"); }
};
KB_DEFINE_CLASS(HyperLabel, Object, KB_METHOD(HyperLabel, description),
                KB_METHOD(HyperLabel, caption))

class MessageBoxes : public ::testing::Test {
  protected:
    // A new recorder is made for each test, so the box indices start at 0 and no queued answer
    // carries over.
    test::ScopedRecordingServices rec;
    std::shared_ptr<Window> active = std::make_shared<Window>();
    std::shared_ptr<Window> given = std::make_shared<Window>();
};

TEST_F(MessageBoxes, ErrBoxConventions) {
    rec->active = active;
    EXPECT_EQ(errBox(Value(), "Datei fehlt"), kReplyOk);
    ASSERT_EQ(rec->boxes.size(), 1u);
    // A reference into the recorded list: showing another box could move the elements and leave it
    // dangling, so no further box follows in this test.
    const BoxRequest& b = rec->boxes[0];
    EXPECT_EQ(b.caption, "Fehler");
    EXPECT_EQ(b.text, "Datei fehlt");
    EXPECT_EQ(b.icon, BoxIcon::Stop);
    EXPECT_EQ(b.buttons, BoxButtons::Ok);
    EXPECT_TRUE(b.beep);
    EXPECT_EQ(b.owner, active);  // rule A: NIL owner takes the active window
}

TEST_F(MessageBoxes, OwnerRuleA) {
    rec->active = active;
    // The three ways to name an owner differ: a window is used as it is, a null object asks for no
    // owner, and only NIL falls back to the active window.
    errBox(Value(given), "a");
    errBox(Value(ObjectPtr()), "b");  // a null object is an owner given: none
    rec->active = nullptr;
    msgBox(Value(), "Info", "c");  // no window active: ownerless
    ASSERT_EQ(rec->boxes.size(), 3u);
    EXPECT_EQ(rec->boxes[0].owner, given);
    EXPECT_EQ(rec->boxes[1].owner, nullptr);
    EXPECT_EQ(rec->boxes[2].owner, nullptr);
}

TEST_F(MessageBoxes, HyperLabelShowsItsDescription) {
    auto label = std::make_shared<HyperLabel>();
    errBox(Value(), Value(label));
    msgBox(Value(), "Info", Value(label));
    EXPECT_EQ(rec->texts(), (std::vector<std::string>{"Die Beschreibung", "Die Beschreibung"}));
}

TEST_F(MessageBoxes, MsgBoxCaptionAndBeep) {
    rec->active = active;
    EXPECT_TRUE(msgBox(Value(), "Hinweis", "t").isNil());
    msgBox(Value(), Value(5), "t");                 // a caption that is no string: empty
    // Only the type of the fourth argument counts. Passing false does not switch the beep back on,
    // so a caller who wants the sound has to leave the argument out.
    msgBox(Value(), "Hinweis", "t", Value(true));   // a logical silences it...
    msgBox(Value(), "Hinweis", "t", Value(false));  // ...whatever its value
    msgBox(Value(), "Hinweis", "t", Value(1));      // a number does not
    ASSERT_EQ(rec->boxes.size(), 5u);
    EXPECT_EQ(rec->boxes[0].caption, "Hinweis");
    EXPECT_EQ(rec->boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(rec->boxes[0].owner, active);
    EXPECT_EQ(rec->boxes[1].caption, "");
    std::vector<bool> beeps;
    for (const auto& b : rec->boxes) beeps.push_back(b.beep);
    EXPECT_EQ(beeps, (std::vector<bool>{true, true, false, false, true}));
}

TEST_F(MessageBoxes, QuestionBoxes) {
    rec->active = active;  // rule B never takes it
    // Enter picks the default button, so the same key means yes in yesNoBox but no in noYesBox,
    // where the second button is the default.
    rec->answerEnter();
    EXPECT_TRUE(yesNoBox(nullptr, "Frage", "Weiter?"));
    rec->answerEnter();
    EXPECT_FALSE(noYesBox(given, "Frage", "Loeschen?"));
    rec->answer(kReplyYes);
    EXPECT_TRUE(noYesBox(nullptr, "Frage", "Loeschen?"));
    // Escape gives false whatever the default button is.
    rec->answerEscape();
    EXPECT_FALSE(yesNoBox(nullptr, "Frage", "Weiter?"));
    rec->answerEnter();
    EXPECT_TRUE(retryCancelBox(nullptr, "Gesperrt", "Nochmal?"));
    rec->answerEscape();
    EXPECT_FALSE(retryCancelBox(nullptr, "Gesperrt", "Nochmal?"));
    rec->answerEnter();
    // The last argument moves the default to the second button, Cancel, so Enter now gives false
    // where it gave true two calls earlier.
    EXPECT_FALSE(retryCancelBox(nullptr, "Gesperrt", "Nochmal?", true));
    ASSERT_EQ(rec->boxes.size(), 7u);

    const BoxRequest& yn = rec->boxes[0];
    EXPECT_EQ(yn.owner, nullptr);
    EXPECT_EQ(yn.caption, "Frage");
    EXPECT_EQ(yn.icon, BoxIcon::Question);
    EXPECT_EQ(yn.buttons, BoxButtons::YesNo);
    EXPECT_EQ(yn.defaultButton, 1);
    EXPECT_FALSE(yn.beep);
    EXPECT_EQ(rec->boxes[1].owner, given);
    EXPECT_EQ(rec->boxes[1].defaultButton, 2);
    EXPECT_FALSE(rec->boxes[1].beep);
    // Index 4 is the first retry box, after four yes/no boxes. Unlike those, it beeps.
    const BoxRequest& rc = rec->boxes[4];
    EXPECT_EQ(rc.buttons, BoxButtons::RetryCancel);
    EXPECT_EQ(rc.icon, BoxIcon::Question);
    EXPECT_EQ(rc.defaultButton, 1);
    EXPECT_TRUE(rc.beep);
    EXPECT_EQ(rec->boxes[6].defaultButton, 2);
}

class BeepRecorder : public test::RecordingServices {
  public:
    std::vector<int> sounds;
    bool beep(int sound) override {
        sounds.push_back(sound);
        // One sound is made to fail, so the test can tell that msgBeep passes the service's result
        // on instead of returning a fixed true.
        return sound != 99;
    }
};

TEST(MsgBeep, PassesTheSoundOrTheSimpleBeep) {
    auto rec = std::make_shared<BeepRecorder>();
    // Installing returns the services in use before, which must be put back at the end, or later
    // tests would go on talking to this recorder.
    auto previous = installServices(rec);
    EXPECT_TRUE(msgBeep());
    EXPECT_TRUE(msgBeep(Value(48)));
    EXPECT_TRUE(msgBeep(Value("x")));
    EXPECT_FALSE(msgBeep(Value(99)));
    installServices(previous);
    // A missing argument and one that is no number both arrive as -1, the simple beep; numbers
    // arrive unchanged.
    EXPECT_EQ(rec->sounds, (std::vector<int>{-1, 48, -1, 99}));
}

}  // namespace
}  // namespace kb::core
