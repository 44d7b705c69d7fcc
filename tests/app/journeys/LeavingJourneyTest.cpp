// An entry still in its field when the editor is left by Esc or by its window's X, and "Ja" in
// the question that follows: the question box takes the activation from the editor, so the
// field sees its focus leave for another window and hands nothing over, and the answer acts
// before the window system gives the editor its activation back. Whatever the field, on the
// editor itself or on one of its pages, in a person or in a plan, the save stores what it
// shows.

#include <algorithm>

#include "Journey.h"
#include "platform/gui/Window.h"

namespace kb::test {
namespace {

class LeavingJourney : public Journey {
  protected:
    void SetUp() override { makeDataFolder(); }
};

TEST_F(LeavingJourney, ANewPersonsNameAndPhoneLeftInTheirFieldsAreStoredByEscAndJa) {
    const int rc = runProgram([&] {
        menu({"Ansicht", "Personen"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        gui::Window* editor = activeChild();
        // The name on the editor itself, left by Esc with the focus in it.
        typeInto(*editor, "PNAME", "Mayr Josef");
        expectQuestionAnsweredBeforeTheWindowIsBack("Ja");
        key(Qt::Key_Escape);
        ASSERT_EQ(pendingModals(), 0u) << "Esc did not ask about the new person";
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");

        // A phone on the editor's page, left by the window's X with the focus in it.
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        editor = activeChild();
        typeInto(*editor, "PNAME", "Egger Maria");
        typeInto(*editor, "TELEFON", "0471 998877");
        expectQuestionAnsweredBeforeTheWindowIsBack("Ja");
        clickTitleBarClose(activeSub());
        ASSERT_EQ(pendingModals(), 0u) << "the X did not ask about the new person";
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");

        // A stored person: the page's phone changed, left by Esc.
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "PERSONENEDIT");
        editor = activeChild();
        typeInto(*editor, "TELEFON", "0472 112233");
        expectQuestionAnsweredBeforeTheWindowIsBack("Ja");
        key(Qt::Key_Escape);
        ASSERT_EQ(pendingModals(), 0u) << "Esc did not ask about the changed phone";
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    std::vector<std::string> rows = storedRows("Personen", {"PNAME", "TELEFON"});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Egger Maria|0472 112233", "Mayr Josef|"}));
}

TEST_F(LeavingJourney, APlansFieldLeftWithTheFocusInItIsStoredByTheProgramsEndAndJa) {
    const int rc = runProgram([&] {
        gui::Window* plan = newPlan("Bauamt Bozen", "Sanierung des Daches");
        ASSERT_NE(plan, nullptr);
        key(Qt::Key_F12);
        if (activeChild() == plan) key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "POSBROWSER");

        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "POSEDIT");
        plan = activeChild();
        // The program's end with the focus in a field of the plan's page: the menu takes the
        // focus away and the question box the activation.
        typeInto(*plan, "BBESCHR", "Sanierung des Daches und der Fassade");
        expectQuestionAnsweredBeforeTheWindowIsBack("Ja");
        endProgram();
        ASSERT_EQ(pendingModals(), 0u) << "the program's end did not ask about the plan";
        // The plan is saved and the program ends with it: no window waits for a second end.
        if (!childClasses().empty()) {
            ADD_FAILURE() << "the program's end left " << childClasses().front() << " open";
            endProgram();
        }
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POS", {"AUFGEBER", "BBESCHR"}),
              std::vector<std::string>{"Bauamt Bozen|Sanierung des Daches und der Fassade"});
}

}  // namespace
}  // namespace kb::test
