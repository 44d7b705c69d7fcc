// An entry still in its field when the editor is left by Esc or by its window's X, and "Ja" in
// the question that follows: the question box takes the activation from the editor, so the
// field sees its focus leave for another window and hands nothing over, and the answer acts
// before the window system gives the editor its activation back. Whatever the field, on the
// editor itself or on one of its pages, in a person or in a plan, the save stores what it
// shows. A new record that nobody touched leaves by Esc without a question: what the window
// put in as it opened (the contractor, a date) is its starting state, no entry; a value pasted
// in is one.

#include <QApplication>
#include <QClipboard>
#include <QDialog>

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

// The save question answers to Alt and the letter of its buttons, as to the letter alone.
TEST_F(LeavingJourney, TheSaveQuestionAnswersToAltAndTheLetterOfItsButton) {
    const struct {
        const char* name;
        Qt::Key key;
    } cases[] = {{"Moser Anton", Qt::Key_J}, {"Pichler Eva", Qt::Key_N}};
    const int rc = runProgram([&] {
        menu({"Ansicht", "Personen"});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            pressButton("Anlegen");
            ASSERT_EQ(activeChildClass(), "PERSONENADD");
            typeInto(*activeChild(), "PNAME", c.name);
            expectModal("MESSAGEBOX", [this, &c](gui::ModalRequest& r) {
                key(c.key, Qt::AltModifier);
                // The button answers after its animated press.
                for (int i = 0; i < 50 && r.dialog->isVisible(); ++i) settle(20);
                if (!r.dialog->isVisible()) return;
                ADD_FAILURE() << "the box did not take Alt and the letter";
                pressButton("Nein");
            });
            key(Qt::Key_Escape);
            ASSERT_EQ(pendingModals(), 0u);
            EXPECT_EQ(activeChildClass(), "PERSONENBROWSER");
        }
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("Personen", {"PNAME"}), std::vector<std::string>{"Moser Anton"});
}

// A new-record window of a list: the menu item, the list's and the window's classes, the table
// and a field to paste into.
struct NewRecordCase {
    const char* item;
    const char* listClass;
    const char* addClass;
    const char* table;
    const char* field;
};

const NewRecordCase kNewRecords[] = {
    {"Personen", "PERSONENBROWSER", "PERSONENADD", "Personen", "PNAME"},
    {"Personen-Gruppen", "PERSONGRBROWSER", "PERSONGRADD", "PersonGr", "BESCHRD"},
    {"Lärmmessungen", "LAERMESSBROWSER", "LAERMESSADD", "Laermess", "DURCHGEF"},
    {"Gefahrenstoffe", "GEFSTOFFBROWSER", "GEFSTOFFADD", "GefStoff", "BESCHRD"},
    {"Maschinen und Geräte", "MASCHGERBROWSER", "MASCHGERADD", "MaschGer", "BESCHRD"},
};

TEST_F(LeavingJourney, AnUntouchedNewRecordLeavesByEscWithoutAQuestionAndAPastedOneAsks) {
    std::vector<std::vector<std::string>> before;
    for (const NewRecordCase& c : kNewRecords) before.push_back(storedRows(c.table, {c.field}));
    const int rc = runProgram([&] {
        for (const NewRecordCase& c : kNewRecords) {
            SCOPED_TRACE(c.item);
            menu({"Ansicht", c.item});
            ASSERT_EQ(activeChildClass(), c.listClass);
            pressButton("Anlegen");
            ASSERT_EQ(activeChildClass(), c.addClass);
            const size_t seen = modalsSeen.size();
            key(Qt::Key_Escape);
            EXPECT_EQ(modalsSeen.size(), seen) << modalsSeen.back();
            ASSERT_EQ(activeChildClass(), c.listClass);

            // Pasted text is an entry as typing is: Esc asks, and "Nein" drops it.
            pressButton("Anlegen");
            ASSERT_EQ(activeChildClass(), c.addClass);
            QApplication::clipboard()->setText(QStringLiteral("Eingefügt"));
            clickField(*activeChild(), c.field);
            key(Qt::Key_V, Qt::ControlModifier);
            expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Nein"); });
            key(Qt::Key_Escape);
            ASSERT_EQ(pendingModals(), 0u) << "Esc did not ask about the pasted entry";
            EXPECT_NE(modalsSeen.back().find("noch nicht gespeichert"), std::string::npos);
            ASSERT_EQ(activeChildClass(), c.listClass);
            key(Qt::Key_Escape);
        }
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    for (size_t i = 0; i < std::size(kNewRecords); ++i)
        EXPECT_EQ(storedRows(kNewRecords[i].table, {kNewRecords[i].field}), before[i])
            << kNewRecords[i].item;
}

}  // namespace
}  // namespace kb::test
