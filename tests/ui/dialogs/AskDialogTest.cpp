#include <QPushButton>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "platform/gui/Controls.h"
#include "ui/dialogs/AskDialog.h"

namespace kb::ui::test {
namespace {

using core::Value;

std::shared_ptr<AskDialog> ask(const Value& text1, const Value& text2) {
    registerDialogTestClasses();
    return gui::makeWindow<AskDialog>(nullptr, Value("Neues oder bestehendes Dokument zuweisen?"),
                                      text1, text2, Value("Dokument zuweisen"));
}

std::shared_ptr<AskDialog> documentQuestion() {
    return ask(Value("neues Dokument"), Value("bestehendes Dokument"));
}

void click(gui::Control* c) {
    static_cast<gui::PushButton*>(c)->button()->click();
}

TEST(AskDialog, TheAnswersAndTheCancel) {
    auto d = documentQuestion();
    EXPECT_EQ(d->caption(), "Dokument zuweisen");
    EXPECT_EQ(d->askTextControl()->caption(), "Neues oder bestehendes Dokument zuweisen?");
    EXPECT_EQ(d->button1Control()->caption(), "neues Dokument");
    EXPECT_EQ(d->button2Control()->caption(), "bestehendes Dokument");
    EXPECT_EQ(d->cancelControl()->caption(), "A&bbrechen");
    EXPECT_EQ(d->choice(), 0);
    EXPECT_EQ(runDialog(*d,
                        [&] {
                            gui::test::saveScreenshot(d->widget(), "dialogs_ask_two_answers");
                            click(d->button2Control());
                        }),
              1);
    EXPECT_EQ(d->choice(), 2);

    d = documentQuestion();
    EXPECT_EQ(runDialog(*d, [&] { click(d->button1Control()); }), 1);
    EXPECT_EQ(d->choice(), 1);

    d = documentQuestion();
    EXPECT_EQ(
        runDialog(*d, [&] { gui::test::pressKey(d->button1Control()->widget(), gui::VK_ESCAPE); }),
        2);
    EXPECT_EQ(d->choice(), 0);
}

TEST(AskDialog, MissingTextsLeaveTemplateCaptionsOrAnEmptyDisabledButton) {
    auto d = ask(Value(), Value("bestehendes Dokument"));
    EXPECT_EQ(d->button1Control()->caption(), "Button1") << "not a string";
    d = ask(Value("neues Dokument"), Value("   "));
    EXPECT_EQ(d->button2Control()->caption(), "");
    EXPECT_FALSE(d->button2Control()->isEnabled());
    EXPECT_EQ(d->button2Control()->origin(), documentQuestion()->button2Control()->origin())
        << "left in place";
}

TEST(AskDialog, WithoutButtonTextsOneOkInTheMiddleCancels) {
    auto d = ask(Value(""), Value());
    const gui::Point middle = d->button2Control()->origin();
    EXPECT_EQ(d->cancelControl()->caption(), "OK");
    EXPECT_EQ(d->cancelControl()->origin(), middle);
    EXPECT_EQ(runDialog(*d,
                        [&] {
                            EXPECT_FALSE(d->button1Control()->isVisible());
                            EXPECT_FALSE(d->button2Control()->isVisible());
                            EXPECT_TRUE(d->cancelControl()->isVisible());
                            gui::test::saveScreenshot(d->widget(), "dialogs_ask_no_answers");
                            click(d->cancelControl());
                        }),
              2);
    EXPECT_EQ(d->choice(), 0);
}

TEST(AskDialog, F12AnswersTheDefaultOnly) {
    struct Case {
        int defaultButton;  // 0: none set
        int result, choice;
        bool ends;
    };
    // A default 3 names "Abbrechen": F12 then cancels.
    const Case cases[] = {{0, 0, 0, false}, {1, 1, 1, true}, {2, 1, 2, true}, {3, 2, 0, true}};
    for (const Case& c : cases) {
        auto d = documentQuestion();
        if (c.defaultButton) d->send("DEFAULT", {Value(c.defaultButton)});
        d->send("DEFAULT", {Value("2")});  // not a number: ignored
        EXPECT_EQ(d->defaultButtonNumber(), c.defaultButton);
        const int result = runDialog(*d, [&] {
            gui::test::pressKey(d->askTextControl()->widget(), gui::VK_F12);
            if (!c.ends) {
                EXPECT_EQ(d->result(), 0) << "F12 without a default does nothing";
                click(d->cancelControl());
            }
        });
        EXPECT_EQ(result, c.ends ? c.result : 2) << c.defaultButton;
        EXPECT_EQ(d->choice(), c.choice) << c.defaultButton;
    }
}

TEST(AskDialog, DefaultGivesThatButtonTheFocus) {
    auto d = documentQuestion();
    runDialog(*d, [&] {
        d->setDefault(Value(2));
        QApplication::processEvents();
        EXPECT_TRUE(static_cast<gui::PushButton*>(d->button2Control())->button()->isDefault());
        click(d->cancelControl());
    });
}

TEST(AskDialog, HideButton2CentresTheOtherTwo) {
    auto d = documentQuestion();
    const gui::Point b1 = d->button1Control()->origin();
    const gui::Point cancel = d->cancelControl()->origin();
    const int half = d->button1Control()->size().width / 2;
    d->hideButton2();
    EXPECT_FALSE(d->button2Control()->isVisible());
    EXPECT_EQ(d->button1Control()->origin(), (gui::Point{b1.x + half, b1.y}));
    EXPECT_EQ(d->cancelControl()->origin(), (gui::Point{cancel.x - half, b1.y}));
}

TEST(DisplayDialog, CountsDownOnItsButtonAndClosesItself) {
    registerDialogTestClasses();
    auto d =
        gui::makeWindow<DisplayDialog>(nullptr, Value("Gespeichert"), Value("Hinweis"), Value(3));
    EXPECT_EQ(d->waitTime(), 3);
    EXPECT_EQ(d->cancelControl()->caption(), "OK");
    const int result = runDialog(*d, [&] {
        d->timer();
        EXPECT_EQ(d->cancelControl()->caption(), "OK   (2)");
        d->timer();
        EXPECT_EQ(d->cancelControl()->caption(), "OK   (1)");
        EXPECT_EQ(d->result(), 0);
        d->timer();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->choice(), 0);

    d = gui::makeWindow<DisplayDialog>(nullptr, Value("Gespeichert"), Value("Hinweis"), Value(1));
    EXPECT_EQ(runDialog(*d, [&] { d->timer(); }), 1);
    EXPECT_EQ(d->cancelControl()->caption(), "OK") << "one second shows no count";

    for (int seconds : {0, -2}) {
        d = gui::makeWindow<DisplayDialog>(nullptr, Value("Gespeichert"), Value("Hinweis"),
                                           Value(seconds));
        EXPECT_EQ(d->waitTime(), 0);
        EXPECT_EQ(runDialog(*d, [&] { click(d->cancelControl()); }), 2) << "waits for the user";
    }
}

}  // namespace
}  // namespace kb::ui::test
