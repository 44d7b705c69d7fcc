/*
 * Checks the one-line input dialog: how a picture limits the edit, how a logical value switches it
 * to "ja"/"nein", and how the option, OHNEOK and the lookup behave. The tests build the dialog
 * through input() and run it with runDialog(), whose callback types and clicks while the dialog is
 * open. Its result is 1 for OK and 2 for Abbrechen; 0 inside the callback means it is still open.
 * The lookup opens a second dialog, which ChoiceDialogStandIn and a modal hook answer in place of
 * a user.
 */
#include <QPushButton>

#include <gtest/gtest.h>

#include "ui/controls/LookupControl.h"

#include "DialogsTestSupport.h"
#include "platform/gui/Controls.h"
#include "support/RecordingServices.h"
#include "ui/dialogs/InputDialog.h"

namespace kb::ui::test {
namespace {

using core::Value;

// Trailing arguments left out are passed as nil, which the dialog takes as not given. The type of
// the value matters: a logical one turns on the logical mode.
std::shared_ptr<InputDialog> input(const Value& value, const Value& picture = {},
                                   const Value& optionText = {}, const Value& lookupButton = {}) {
    registerDialogTestClasses();
    return gui::makeWindow<InputDialog>(nullptr, Value("Filter:"), value, picture, optionText,
                                        lookupButton);
}

// Gives null if the control is of another class, so a test should check the result before it
// relies on it.
gui::SingleLineEdit* edit(const InputDialog& d) {
    return dynamic_cast<gui::SingleLineEdit*>(d.inputControl());
}

LookupSLE* lookupEdit(const InputDialog& d) {
    return dynamic_cast<LookupSLE*>(d.inputControl());
}

// The cast is unchecked, so the control passed in must be a push button that exists.
void click(gui::Control* c) {
    static_cast<gui::PushButton*>(c)->button()->click();
}

// The function part of a picture ends at the blank and does not count: "@R 99/99" leaves "99/99",
// length 5. If nothing follows the blank the length is 100. "@!" has no blank, so it is counted as
// it stands and gives 2.
TEST(InputPicture, LengthsOfTheValueEdit) {
    struct Case {
        std::string picture;
        int length;
    };
    const Case cases[] = {{"@! " + std::string(40, 'X'), 40},
                          {"@! ", 100},
                          {"@!", 2},
                          {"XXXX", 4},
                          {"@R 99/99", 5},
                          {"!!!", 3}};
    for (const Case& c : cases) EXPECT_EQ(inputPictureLength(c.picture), c.length) << c.picture;
    // A number takes as decimals the characters after the ".".
    EXPECT_EQ(numericPicture("999.99").length, 5);
    EXPECT_EQ(numericPicture("999.99").decimals, 2);
    // A comma does not start the decimals; only the "." does.
    EXPECT_EQ(numericPicture("9,999").decimals, 0);
}

TEST(InputDialog, ThePictureBoundsAndShowsTheString) {
    auto d = input(Value("abc"), Value("@! " + std::string(40, 'X')));
    EXPECT_EQ(d->caption(), "Eingabe");
    EXPECT_EQ(d->promptControl()->caption(), "Filter:");
    ASSERT_NE(edit(*d), nullptr);
    EXPECT_EQ(edit(*d)->textLimit(), 40);
    EXPECT_TRUE(edit(*d)->upperCase());
    EXPECT_EQ(edit(*d)->hyperLabel().caption, "Filter:");
    EXPECT_TRUE(lookupEdit(*d)->buttonSuppressed()) << "no lookup button without the flag";
    d = input(Value(""), Value("@! "));
    EXPECT_EQ(edit(*d)->textLimit(), 100);
    d = input(Value(""), Value("@!"));
    EXPECT_EQ(edit(*d)->textLimit(), 2);
}

// Blanks around the word and its case do not matter, but the whole word is needed: " Nein" and
// "nEIN" give false, while "j" and the empty text are refused.
TEST(InputDialog, LogicalModeTakesOnlyJaOrNein) {
    kb::test::ScopedRecordingServices services;
    // The cast holds because the line above has installed the recording services; the reference
    // must not be used after they go out of scope.
    auto& rec = static_cast<kb::test::RecordingServices&>(core::services());
    struct Case {
        std::string typed;
        bool accepted;
        bool value;
    };
    const Case cases[] = {{"JA ", true, true}, {" Nein", true, false}, {"nEIN", true, false},
                          {"j", false, false}, {"", false, false},     {"ja nein", false, false}};
    for (const Case& c : cases) {
        auto d = input(Value(true), {}, {}, Value(false));
        EXPECT_TRUE(d->logicalMode());
        EXPECT_EQ(d->inputControl()->textValue(), "ja");
        EXPECT_FALSE(lookupEdit(*d)->buttonSuppressed()) << "the lookup button is forced";
        EXPECT_TRUE(lookupEdit(*d)->lookupValue().isBlock()) << "its lookup offers ja and nein";
        // The counter runs on through all cases, so each one compares the difference: no beep for
        // an accepted text, one for a refused text.
        const int beeps = rec.beeps;
        const int result = runDialog(*d, [&] {
            d->inputControl()->setTextValue(c.typed);
            click(d->okControl());
            if (!c.accepted) {
                EXPECT_EQ(d->result(), 0) << "stays open";
                // The focus change has to be processed before hasFocus() can show that the edit
                // got the focus back.
                QApplication::processEvents();
                EXPECT_TRUE(d->inputControl()->hasFocus());
                // A refused OK leaves the dialog open, so the case ends it with Abbrechen, id 104,
                // which gives the result 2.
                click(d->control(104));
            }
        });
        EXPECT_EQ(result, c.accepted ? 1 : 2) << c.typed;
        EXPECT_EQ(rec.beeps - beeps, c.accepted ? 0 : 1) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(d->input().isLogical());
            EXPECT_EQ(d->input().asLogical(), c.value) << c.typed;
        } else {
            // After a refusal and Abbrechen the input stays nil, which a caller can tell apart
            // from a typed "nein".
            EXPECT_TRUE(d->input().isNil());
        }
    }
}

TEST(InputDialog, LogicalModeScreenshot) {
    auto d = input(Value(false), {}, Value("Groß- und Kleinschreibung beachten"));
    EXPECT_EQ(d->inputControl()->textValue(), "nein");
    runDialog(*d, [&] {
        gui::test::saveScreenshot(d->widget(), "dialogs_input_logical");
        click(d->control(104));
    });
}

// An absent value starts as empty text. Confirming it unchanged gives an empty string, not nil, so
// nil is left to mean that the dialog was cancelled.
TEST(InputDialog, AbsentValueAbbrechenAndTheOption) {
    auto d = input(Value());
    EXPECT_EQ(d->inputControl()->textValue(), "");
    EXPECT_FALSE(d->optionControl()->isVisible());
    EXPECT_FALSE(d->option());
    EXPECT_EQ(runDialog(*d, [&] { click(d->okControl()); }), 1);
    EXPECT_EQ(d->input().asString(), "");
    EXPECT_TRUE(d->input().isString());

    d = input(Value("alt"), {}, Value("Mit Unterordnern"));
    d->send("OPTION", {Value("ja")});  // not a logical: nothing
    EXPECT_FALSE(d->option());
    d->send("OPTION", {Value(true)});
    EXPECT_TRUE(d->option());
    EXPECT_TRUE(d->optionControl()->value().asLogical());
    EXPECT_EQ(runDialog(*d,
                        [&] {
                            EXPECT_TRUE(d->optionControl()->isVisible());
                            EXPECT_EQ(d->optionControl()->caption(), "Mit Unterordnern");
                            d->inputControl()->setTextValue("neu");
                            gui::test::pressKey(d->inputControl()->widget(), gui::VK_ESCAPE);
                        }),
              2);
    EXPECT_TRUE(d->input().isNil()) << "Abbrechen leaves INPUT empty";
    EXPECT_TRUE(d->option()) << "the option keeps its earlier state";
}

// With OHNEOK, Enter in the edit ends the dialog with 1 as if OK had been clicked; without it,
// Enter only moves the focus on.
TEST(InputDialog, OhneOkConfirmsWhenEnterLeavesTheEdit) {
    for (bool ohneOk : {true, false}) {
        auto d = input(Value(""));
        if (ohneOk) d->send("OHNEOK", {Value(true)});
        const int result = runDialog(*d, [&] {
            d->inputControl()->setFocus();
            // The edit must really have the focus before keys are sent, as leaving it is what
            // confirms the input.
            QApplication::processEvents();
            gui::test::typeText(d->inputControl()->widget(), "Mainz");
            gui::test::pressKey(d->inputControl()->widget(), gui::VK_RETURN);
            QApplication::processEvents();
            if (!ohneOk) {
                EXPECT_EQ(d->result(), 0) << "Enter moves on";
                EXPECT_FALSE(d->inputControl()->hasFocus());
                click(d->control(104));
            }
        });
        EXPECT_EQ(result, ohneOk ? 1 : 2);
        if (ohneOk) {
            EXPECT_EQ(d->input().asString(), "Mainz");
        }
    }
}

TEST(InputDialog, LookupTakesABlockForTheEdit) {
    auto d = input(Value(""), {}, {}, Value(true));
    EXPECT_FALSE(lookupEdit(*d)->buttonSuppressed());
    // The button alone brings no lookup: the value is nil until LOOKUP hands over a list, which is
    // then wrapped in a block.
    const Value block = lookupEdit(*d)->lookupValue();
    EXPECT_TRUE(block.isNil());
    d->send("LOOKUP", {Value::array({Value("A"), Value("B")})});
    EXPECT_TRUE(lookupEdit(*d)->lookupValue().isBlock()) << "a list: the edit's lookup offers it";
}

// Runs the edit's lookup; the choice dialog answers the number (0: Abbrechen).
void lookUp(InputDialog& d, int answer) {
    // The hook replaces the modal loop. It finds the dialog just created through
    // ChoiceDialogStandIn::last, sets the chosen position and ends it with 1, or with 2 if the
    // answer is 0.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest&) {
        ChoiceDialogStandIn* c = ChoiceDialogStandIn::last.get();
        c->selected = answer;
        c->endDialog(answer ? 1 : 2);
        return c->result();
    });
    lookupEdit(d)->lookup();
    // Makes sure that a choice dialog really came up; without this check a lookup that does
    // nothing would look like a cancelled one.
    EXPECT_EQ(hook.calls, 1);
}

// A list entry may be a pair of shown text and value. The edit holds the value, so "R" preselects
// position 2 (Rom), and choosing position 1 (Berlin) writes "B" and not "Berlin".
TEST(InputDialog, TheLookupListAndTheLogicalChoiceGoThroughTheChoiceDialog) {
    auto d = input(Value("R"), {}, {}, Value(true));
    d->send("LOOKUP", {Value::array({Value::array({Value("Berlin"), Value("B")}),
                                     Value::array({Value("Rom"), Value("R")})})});
    lookUp(*d, 1);
    ChoiceDialogStandIn* c = ChoiceDialogStandIn::last.get();
    EXPECT_EQ(c->items.size(), 2u);
    EXPECT_EQ(c->position.asNumber(), 2) << "the current value's pair";
    EXPECT_EQ(d->inputControl()->textValue(), "B") << "the chosen pair's value";
    lookUp(*d, 0);
    EXPECT_EQ(d->inputControl()->textValue(), "B") << "Abbrechen changes nothing";
    d->send("LOOKUP", {Value::array()});
    lookUp(*d, 0);
    EXPECT_EQ(ChoiceDialogStandIn::last->position.asNumber(), 0) << "an empty list";

    d = input(Value(false));
    // The blanks and capitals do not get in the way: the choice dialog still comes up with
    // position 2, "nein".
    d->inputControl()->setTextValue(" NEIN ");
    lookUp(*d, 1);
    c = ChoiceDialogStandIn::last.get();
    EXPECT_EQ(c->caption(), "Auswählen");
    ASSERT_EQ(c->items.size(), 2u);
    EXPECT_EQ(c->items[0].asString(), "ja");
    EXPECT_EQ(c->position.asNumber(), 2);
    EXPECT_EQ(d->inputControl()->textValue(), "ja");
    // The static pointer would otherwise keep the last dialog alive beyond the end of this test.
    ChoiceDialogStandIn::last.reset();
}

}  // namespace
}  // namespace kb::ui::test
