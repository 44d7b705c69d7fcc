// Typed input as a person types it: letters into a person's qualification date and into the
// start date and the number of workers of a plan's work section are refused as they are typed;
// an impossible date, a person's or a plan's print date, is named once when the editor saves
// (also where the hand-over takes other fields of the page after it), and the typing then goes
// on in the same field; a decimal point or a decimal comma typed into the label dialog's
// millimetres gives that number; a letter the tables cannot store, typed or pasted, becomes its
// nearest letter in the field, and so in the table. A refusal named in the status bar goes once
// the corrected entry is stored.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

#include "Journey.h"
#include "platform/core/Object.h"
#include "platform/core/StringFunctions.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"
#include "platform/os/Profile.h"
#include "shell/AppShellWindow.h"

namespace kb::test {
namespace {

class TypedInputJourney : public Journey {
  protected:
    void SetUp() override { makeDataFolder(); }
    // How many message boxes said text.
    size_t boxesSaying(const std::string& text) const {
        return static_cast<size_t>(
            std::count(modalsSeen.begin(), modalsSeen.end(), "MESSAGEBOX:" + text));
    }
    // A new person from the list, the name typed; the editor, or null.
    gui::Window* newPerson(const std::string& name) {
        menu({"Ansicht", "Personen"});
        pressButton("Anlegen");
        if (activeChildClass() != "PERSONENADD") {
            ADD_FAILURE() << "the new person's editor did not open: " << activeChildClass();
            return nullptr;
        }
        gui::Window* editor = activeChild();
        clickField(*editor, "PNAME");
        type(name);
        return editor;
    }
    // The field refused has the focus: its text selected by Home and Shift+End and typed anew,
    // then F12 saves and the list comes back.
    void retypeAndSave(QWidget* field, const std::string& text) {
        EXPECT_EQ(QApplication::focusWidget(), field);
        key(Qt::Key_Home);
        key(Qt::Key_End, Qt::ShiftModifier);
        type(text);
        key(Qt::Key_F12);
        EXPECT_EQ(activeChildClass(), "PERSONENBROWSER");
        // The refusal leaves the status bar once the corrected date is stored.
        EXPECT_EQ(shell().statusText().find("Kein gültiges Datum"), std::string::npos)
            << shell().statusText();
    }
};

TEST_F(TypedInputJourney, APersonsDateRefusesLettersAndNamesAnImpossibleDateOnceBeforeTheSave) {
    const std::string impossible = "Kein gültiges Datum: 31/02/2026";
    const int rc = runProgram([&] {
        gui::Window* editor = newPerson("Huber");
        ASSERT_NE(editor, nullptr);
        QWidget* date = clickField(*editor, "QUALIF1");
        type("abc");
        EXPECT_EQ(shown(*editor, "QUALIF1"), "");
        type("31/02/2026");
        EXPECT_EQ(shown(*editor, "QUALIF1"), "31/02/2026");
        // F12: the date is named, nothing is saved, the field keeps the focus.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        key(Qt::Key_F12);
        ASSERT_EQ(activeChild(), editor) << activeChildClass();
        EXPECT_EQ(shell().statusText(), impossible);
        retypeAndSave(date, "28/02/2026");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxesSaying(impossible), 1u);
    EXPECT_EQ(storedRows("Personen", {"PNAME", "QUALIF1"}),
              std::vector<std::string>{"Huber|28/02/2026"});
}

TEST_F(TypedInputJourney, ALetterTheTablesCannotStoreBecomesItsNearestLetterAsItIsTypedOrPasted) {
    const int rc = runProgram([&] {
        gui::Window* editor = newPerson("Dvořák Łukasz");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(shown(*editor, "PNAME"), "Dvorák Lukasz");
        QApplication::clipboard()->setText(QStringLiteral("Polier Ştefan – Bäcker €张"));
        clickField(*editor, "FUNKTION");
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(shown(*editor, "FUNKTION"), "Polier Stefan – Bäcker €");
        key(Qt::Key_F12);
        EXPECT_EQ(activeChildClass(), "PERSONENBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("Personen", {"PNAME", "FUNKTION"}),
              std::vector<std::string>{"Dvorák Lukasz|Polier Stefan – Bäcker €"});
}

TEST_F(TypedInputJourney, AnImpossibleDateLeftByTabIsNamedOnceAndTheSaveWaitsForItsCorrection) {
    const std::string impossible = "Kein gültiges Datum: 30/02/2026";
    const int rc = runProgram([&] {
        gui::Window* editor = newPerson("Moser");
        ASSERT_NE(editor, nullptr);
        QWidget* date = clickField(*editor, "QUALIF2");
        type("30/02/2026");
        // Leaving the field names the date and brings the focus back.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), date);
        EXPECT_EQ(boxesSaying(impossible), 1u);
        // F12 without a correction names it once more, once.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        key(Qt::Key_F12);
        ASSERT_EQ(activeChild(), editor) << activeChildClass();
        EXPECT_EQ(boxesSaying(impossible), 2u);
        retypeAndSave(date, "01/03/2026");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("Personen", {"PNAME", "QUALIF2"}),
              std::vector<std::string>{"Moser|01/03/2026"});
}

TEST_F(TypedInputJourney, AnImpossiblePrintDateOfAPlanIsNamedOnceByF12AndStoredWhenCorrected) {
    const std::string impossible = "Kein gültiges Datum: 30/02/2026";
    const int rc = runProgram([&] {
        gui::Window* plan = newPlan("Bauamt Bozen", "Sanierung des Daches");
        ASSERT_NE(plan, nullptr);
        QWidget* date = clickField(*plan, "DRUCKDATUM");
        type("30/02/2026");
        // F12 with the focus in the date: one box, the plan stays with the entry in its field.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        key(Qt::Key_F12);
        settle();
        ASSERT_EQ(activeChild(), plan) << activeChildClass();
        EXPECT_EQ(boxesSaying(impossible), 1u);
        EXPECT_EQ(shown(*plan, "DRUCKDATUM"), "30/02/2026");
        EXPECT_EQ(QApplication::focusWidget(), date);
        EXPECT_TRUE(storedRows("POS", {"AUFGEBER"}).empty());
        key(Qt::Key_Home);
        key(Qt::Key_End, Qt::ShiftModifier);
        type("28/02/2026");
        key(Qt::Key_F12);
        if (activeChild() == plan) key(Qt::Key_F12);
        EXPECT_EQ(activeChildClass(), "POSBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxesSaying(impossible), 1u);
    EXPECT_EQ(storedRows("POS", {"AUFGEBER", "DRUCKDATUM"}),
              std::vector<std::string>{"Bauamt Bozen|28/02/2026"});
}

// A number too large for its field (N 5,1) is named once as the focus leaves it; leaving the
// editor then shows one box at a time: the save question, and after its "Ja" the refusal alone,
// with the focus back in the number; the editor's "Abbrechen" drops the entry without a word.
TEST_F(TypedInputJourney, ANumberTooLargeForItsFieldGivesOneBoxAtATimeWhicheverWayTheEditorIsLeft) {
    const std::string tooLarge = "MESSAGEBOX:Zahl ist zu groß";
    const int rc = runProgram([&] {
        menu({"Ansicht", "Lärmmessungen"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "LAERMESSADD");
        gui::Window* editor = activeChild();
        QWidget* number = clickField(*editor, "ERGEBNIS");
        type("12345,67");
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), number);
        // Esc: the question alone; its "Abbrechen" goes back to the number.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Abbrechen"); });
        key(Qt::Key_Escape);
        ASSERT_EQ(activeChild(), editor) << activeChildClass();
        EXPECT_EQ(QApplication::focusWidget(), number);
        // Esc and "Ja": the refusal alone, and the editor stays with the number focused.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Ja"); });
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        key(Qt::Key_Escape);
        ASSERT_EQ(activeChild(), editor) << activeChildClass();
        EXPECT_EQ(QApplication::focusWidget(), number);
        // Esc and "Nein": the editor goes, nothing stored.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Nein"); });
        key(Qt::Key_Escape);
        ASSERT_EQ(activeChildClass(), "LAERMESSBROWSER");
        EXPECT_EQ(pendingModals(), 0u);

        // The editor's "Abbrechen" with the number still refused: no box at all.
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "LAERMESSADD");
        editor = activeChild();
        clickField(*editor, "ERGEBNIS");
        type("12345,67");
        pressButton("Abbrechen");
        EXPECT_EQ(activeChildClass(), "LAERMESSBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    std::string seen;
    for (const std::string& m : modalsSeen) seen += "\n" + m;
    ASSERT_EQ(modalsSeen.size(), 5u) << seen;
    EXPECT_EQ(modalsSeen[0], tooLarge);
    EXPECT_NE(modalsSeen[1].find("noch nicht gespeichert"), std::string::npos);
    EXPECT_NE(modalsSeen[2].find("noch nicht gespeichert"), std::string::npos);
    EXPECT_EQ(modalsSeen[3], tooLarge);
    EXPECT_NE(modalsSeen[4].find("noch nicht gespeichert"), std::string::npos);
    EXPECT_TRUE(storedRows("Laermess", {"ERGEBNIS"}).empty());
}

TEST_F(TypedInputJourney, AWorkSectionRowRefusesLettersInItsDateAndItsNumberOfWorkers) {
    const int rc = runProgram([&] {
        menu({"Ansicht", "Sicherheits-Pläne"});
        ASSERT_EQ(activeChildClass(), "POSBROWSER");
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "POSADD");
        gui::Window* plan = activeChild();
        clickField(*plan, "AUFGEBER");
        type("Bauamt Bozen");
        clickField(*plan, "BBESCHR");
        type("Sanierung des Daches");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "POSADD");
        // The catalogue offers no section: the new row goes straight into its dialog.
        expectModal("POSARBDIALOG", [this](gui::ModalRequest& r) {
            auto* row = dynamic_cast<gui::Window*>(r.window);
            ASSERT_NE(row, nullptr);
            clickField(*row, "ARBAB");
            type("Dach");
            clickField(*row, "BEGINN");
            type("abc");
            EXPECT_EQ(shown(*row, "BEGINN"), "");
            type("02/03/2026");
            clickField(*row, "ANZMA");
            type("4x");
            EXPECT_EQ(shown(*row, "ANZMA"), "4");
            type("y2");
            EXPECT_EQ(shown(*row, "ANZMA"), "42");
            // Enter in a remark is a new line of it, not a move to the hazards.
            clickField(*row, "BEMERK");
            type("Geruest pruefen");
            key(Qt::Key_Return);
            type("Helm tragen");
            const std::string remark = shown(*row, "BEMERK");
            EXPECT_NE(remark.find("Geruest pruefen"), std::string::npos) << remark;
            EXPECT_NE(remark.find("\nHelm tragen"), std::string::npos) << remark;
            EXPECT_EQ(shown(*row, "GEFAHR"), "");
            pressButton("OK");
        });
        selectTab("Arbeitsabschnitte");
        pressButton("Anlegen");
        key(Qt::Key_F12);
        EXPECT_EQ(activeChildClass(), "POSBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POSArb", {"ARBAB", "BEGINN", "ANZMA"}),
              std::vector<std::string>{"Dach|02/03/2026|42"});
}

// A stored work section opened again from its grid: a number of workers too large for its
// field and an impossible start date are each named in one box by OK, the dialog stays open
// with the focus in the field and the row as it was; corrected, OK stores them.
TEST_F(TypedInputJourney, AWorkSectionRowNamesANumberTooLargeAndAnImpossibleDateAndKeepsTheRow) {
    const std::vector<std::string> kept{"Dach|02/03/2026|5"};
    const int rc = runProgram([&] {
        gui::Window* plan = newPlan("Bauamt Bozen", "Sanierung des Daches");
        ASSERT_NE(plan, nullptr);
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "POSADD");
        expectModal("POSARBDIALOG", [this](gui::ModalRequest& r) {
            auto* row = dynamic_cast<gui::Window*>(r.window);
            ASSERT_NE(row, nullptr);
            typeInto(*row, "ARBAB", "Dach");
            typeInto(*row, "BEGINN", "02/03/2026");
            typeInto(*row, "ANZMA", "5");
            pressButton("OK");
        });
        selectTab("Arbeitsabschnitte");
        pressButton("Anlegen");
        ASSERT_EQ(storedRows("POSArb", {"ARBAB", "BEGINN", "ANZMA"}), kept);

        expectModal("POSARBDIALOG", [&](gui::ModalRequest& r) {
            auto* row = dynamic_cast<gui::Window*>(r.window);
            ASSERT_NE(row, nullptr);
            struct Entry {
                const char* field;
                const char* typed;
                const char* message;
            };
            const Entry refused[] = {
                {"ANZMA", "12345", "Zahl ist zu groß"},
                {"BEGINN", "31/02/2026", "Kein gültiges Datum: 31/02/2026"},
            };
            for (const Entry& e : refused) {
                SCOPED_TRACE(e.field);
                QWidget* field = clickField(*row, e.field);
                type(e.typed);
                expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
                pressButton("OK");
                settle();
                EXPECT_EQ(boxesSaying(e.message), 1u);
                EXPECT_TRUE(r.dialog->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), field);
                EXPECT_EQ(shown(*row, e.field), e.typed);
                EXPECT_EQ(storedRows("POSArb", {"ARBAB", "BEGINN", "ANZMA"}), kept);
                // The entry corrected as it is typed again, the field still focused.
                key(Qt::Key_Home);
                key(Qt::Key_End, Qt::ShiftModifier);
                type(std::strcmp(e.field, "ANZMA") == 0 ? "6" : "03/03/2026");
            }
            pressButton("OK");
        });
        doubleClickRow(0, 1);
        EXPECT_EQ(pendingModals(), 0u);
        key(Qt::Key_F12);
        EXPECT_EQ(activeChildClass(), "POSBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POSArb", {"ARBAB", "BEGINN", "ANZMA"}),
              std::vector<std::string>{"Dach|03/03/2026|6"});
}

TEST_F(TypedInputJourney, TheLabelDialogsMillimetresTakeADecimalPointAndADecimalComma) {
    const int rc = runProgram([&] {
        expectModal("ETIKETTENSETUPDIALOG", [this](gui::ModalRequest& r) {
            auto* dialog = dynamic_cast<gui::Window*>(r.window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(shown(*dialog, "BREITE"), "105,00");
            clickField(*dialog, "BREITE");
            type("12.5");
            EXPECT_EQ(shown(*dialog, "BREITE"), "12,5");
            clickField(*dialog, "HOEHE");
            type("4x9,5");
            EXPECT_EQ(shown(*dialog, "HOEHE"), "49,5");
            clickField(*dialog, "VORSCHUB");
            type("3.25");
            pressButton("OK");
        });
        // The dialog of the graphic label sheet, on the user's settings.
        const core::Value args[] = {core::Value(shell().shared_from_this()), core::Value(),
                                    core::Value("EtikettenGrafisch"), core::Value(false)};
        core::ObjectPtr dialog =
            core::ClassRegistry::instance().create("ETIKETTENSETUPDIALOG", core::Args(args, 4));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->send("SHOW").toText(), "1");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    auto stored = [&](const char* key) {
        return os::getProfileString(userIni(), "EtikettenGrafisch", key, "<none>");
    };
    EXPECT_EQ(stored("Breite"), "1250");
    EXPECT_EQ(stored("Hoehe"), "4950");
    EXPECT_EQ(stored("Vorschub"), "325");
}

}  // namespace
}  // namespace kb::test
