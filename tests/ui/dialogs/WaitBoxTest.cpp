/*
 * Drives a wait box through its visible contract: its text, its cancel button, its canceled flag
 * and the number of times pending events run. Most tests open the window directly through a helper
 * and mix typed calls with messages sent by name, which must reach the same state. The last test
 * takes the route of the GUI services, where a wrapper holds the window and passes text, caption
 * and cancel state through. Boxes are ended explicitly once the checks are done.
 */
#include <QPushButton>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Controls.h"
#include "platform/gui/WaitBox.h"
#include "support/RecordingServices.h"
#include "ui/dialogs/WaitBox.h"

namespace kb::ui::test {
namespace {

using core::Value;

// Runs the class registration before each box, so the registration has to bear repetition. The two
// values become the second and third constructor arguments after a null owner.
std::shared_ptr<WaitBox> openBox(const Value& second = {}, const Value& third = {}) {
    registerDialogTestClasses();
    return gui::makeWindow<WaitBox>(nullptr, second, third);
}

TEST(WaitBox, ShowsItselfWithTheTextOfEitherFormAndTheWaitPointer) {
    struct Case {
        Value second, third;
        std::string text;
    };
    // The text is the second argument, unless that is a symbol: then the third supplies it, so
    // DEUTSCH itself does not appear. With both empty the box still opens, with an empty text.
    const Case cases[] = {{Value("Löschen"), Value(), "Löschen"},
                          {Value(core::Symbol("DEUTSCH")), Value("Löschen"), "Löschen"},
                          {Value(), Value(), ""}};
    for (const Case& c : cases) {
        auto box = openBox(c.second, c.third);
        EXPECT_EQ(box->waitBoxText(), c.text);
        EXPECT_EQ(box->caption(), "Bitte warten...");
        EXPECT_FALSE(box->isModal());
        EXPECT_FALSE(box->isHidden());
        EXPECT_EQ(box->pointer(), gui::POINTER_HOURGLASS);
        EXPECT_EQ(box->cancelControl()->caption(), "Abbrechen");
        EXPECT_FALSE(box->cancelControl()->isEnabled());
        EXPECT_FALSE(box->canceled());
        box->endDialog(1);
    }
}

TEST(WaitBox, CancelOnlyOnceEnabledAndUntilTheFlagIsCleared) {
    auto box = openBox(Value("Druck Etiketten..."));
    gui::Control* button = box->cancelControl();
    EXPECT_TRUE(box->nextStep(Value("Drucke Satz 1 - 9")));
    // Esc is sent to the cancel button's own widget while that button is disabled, and it must
    // neither cancel nor hide the box.
    gui::test::pressKey(button->widget(), gui::VK_ESCAPE);
    EXPECT_FALSE(box->canceled()) << "Esc while the box cannot be cancelled";
    EXPECT_FALSE(box->isHidden());
    box->enableCancel();
    EXPECT_TRUE(button->isEnabled());
    box->enableCancel(Value(false));
    EXPECT_FALSE(button->isEnabled());
    box->enableCancel(Value("ja"));
    EXPECT_TRUE(button->isEnabled()) << "not a logical counts as TRUE";
    static_cast<gui::PushButton*>(button)->button()->click();
    EXPECT_TRUE(box->canceled());
    EXPECT_FALSE(button->isEnabled());
    // After a cancel, nextStep still shows the new text; its false answer is what tells a working
    // loop to stop. It keeps answering false until the flag is cleared.
    EXPECT_FALSE(box->nextStep(Value("Drucke Satz 2 - 9")));
    EXPECT_EQ(box->waitBoxText(), "Drucke Satz 2 - 9");
    EXPECT_FALSE(box->nextStep(Value("Drucke Satz 3 - 9")));
    EXPECT_FALSE(button->isEnabled());
    box->send("CANCELED", {Value(3)});
    EXPECT_TRUE(box->canceled()) << "a number changes nothing";
    // Clearing the flag also enables the button again, so the next step may go on and be cancelled
    // anew.
    box->send("CANCELED", {Value(false)});
    EXPECT_FALSE(box->canceled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(box->nextStep(Value("Drucke Satz 4 - 9")));
    // The button is disabled first so that setting the flag to TRUE can be seen not to enable it.
    box->enableCancel(Value(false));
    box->send("CANCELED", {Value(true)});
    EXPECT_TRUE(box->canceled());
    EXPECT_FALSE(button->isEnabled()) << "TRUE leaves the button as it is";
    box->endDialog(2);
    EXPECT_TRUE(box->isHidden());
}

TEST(WaitBox, EveryTextChangeLetsThePendingEventsRunOnce) {
    // The recording services must be in place before the box opens, because the opening text
    // already counts as the first run of events.
    kb::test::ScopedRecordingServices services;
    auto box = openBox(Value("Filter-Aufbau"));
    auto& rec = static_cast<kb::test::RecordingServices&>(core::services());
    EXPECT_EQ(rec.processEventsCalls, 1);
    box->send("WAITBOXTEXT", {Value("1 Sätze gefunden...")});
    EXPECT_EQ(rec.processEventsCalls, 2);
    box->nextStep(Value("2 Sätze gefunden..."));
    EXPECT_EQ(rec.processEventsCalls, 3);
    EXPECT_EQ(box->send("WAITBOXTEXT").asString(), "2 Sätze gefunden...");
    box->endDialog();
}

TEST(WaitBox, IsTheBoxOfTheServices) {
    registerDialogTestClasses();
    gui::GuiServices gui;
    auto box = gui.openWaitBox(nullptr, "", "Tabellen werden geprüft");
    auto* gb = dynamic_cast<gui::GuiWaitBox*>(box.get());
    ASSERT_NE(gb, nullptr);
    auto* w = dynamic_cast<WaitBox*>(gb->window());
    ASSERT_NE(w, nullptr);
    // The box lets go of its window when it closes; the test looks at it afterwards.
    const std::shared_ptr<core::Object> keep = w->shared_from_this();
    EXPECT_EQ(w->caption(), "Bitte warten...");
    EXPECT_FALSE(w->isModal());
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(w->waitBoxText(), "Tabellen werden geprüft");
    box->setText("Tabelle 2 von 5");
    box->setCaption("Prüfung");
    EXPECT_EQ(w->waitBoxText(), "Tabelle 2 von 5");
    EXPECT_EQ(w->caption(), "Prüfung");
    gui::test::saveScreenshot(w->widget(), "dialogs_waitbox");
    EXPECT_FALSE(box->canceled());
    w->enableCancel();
    // The click reaches the window, while the result is read from the wrapper, which shows that
    // both share one cancel state.
    static_cast<gui::PushButton*>(w->cancelControl())->button()->click();
    EXPECT_TRUE(box->canceled());
    EXPECT_FALSE(w->cancelControl()->isEnabled()) << "one press is enough";
    gui::test::pressKey(w->cancelControl()->widget(), gui::VK_ESCAPE);
    EXPECT_FALSE(w->isHidden()) << "Esc does not end the box";
    box->close();
    EXPECT_TRUE(w->isHidden());
    box->close();  // twice is harmless
}

}  // namespace
}  // namespace kb::ui::test
