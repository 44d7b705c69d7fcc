// Values entered another way than typing, as a person enters them: today's date by F4, a day of
// the calendar through F5 and through the "..." button, a date moved by PgDn, a number and a text
// pasted from the clipboard, a client chosen in the "..." choice. Each is stored as typing is,
// in a new record and in a stored one, and shown again after the program was ended and started
// anew.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QScreen>
#include <QWidget>

#include "Journey.h"
#include "platform/core/Date.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"

namespace kb::test {
namespace {

class EnteringJourney : public Journey {
  protected:
    void SetUp() override { makeDataFolder(); }
    static std::string today() { return core::Date::today().toText(); }
    // A choice stands beside the field that opened it, wholly on the screen.
    static void expectBeside(const QWidget* dialog, const gui::Control* field) {
        ASSERT_TRUE(dialog && field && field->widget());
        const QRect d = dialog->frameGeometry();
        const QRect f(field->widget()->mapToGlobal(QPoint(0, 0)), field->widget()->size());
        EXPECT_TRUE(dialog->screen()->availableGeometry().contains(d)) << "off the screen";
        EXPECT_TRUE(d.top() == f.bottom() + 1 || d.bottom() + 1 == f.top())
            << "not beside its field: " << d.top() << " against " << f.top();
    }
    // The next calendar dialog goes to the date typed into its own date field and takes it.
    void chooseInTheCalendar(const std::string& date, gui::Window& w, const char* field) {
        expectModal("SELECTDATE", [this, date, &w, field](gui::ModalRequest& r) {
            auto* calendar = dynamic_cast<gui::Window*>(r.window);
            ASSERT_NE(calendar, nullptr);
            expectBeside(r.dialog, findControl(w, field));
            clickField(*calendar, "DATEFIELD");
            type(date);
            pressButton("Gehe zu");
            pressButton("Übernehmen");
        });
    }
    // Clicks the "..." button of a lookup field.
    void clickLookupButton(gui::Window& w, const std::string& field) {
        gui::Control* button = findControl(w, (field + "_LOOKUP").c_str());
        ASSERT_NE(button, nullptr) << field;
        click(button->widget());
    }
    void paste(gui::Window& w, const char* field, const std::string& text) {
        QApplication::clipboard()->setText(QString::fromStdString(text));
        clickField(w, field);
        key(Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_F(EnteringJourney, APersonsDatesByF4TheCalendarAndPgDnAreStoredAndShownAfterARestart) {
    const std::string nextWeek = core::Date::today().addDays(7).toText();
    int rc = runProgram([&] {
        menu({"Ansicht", "Personen"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        gui::Window* editor = activeChild();
        clickField(*editor, "PNAME");
        type("Huber");
        clickField(*editor, "QUALIF1");
        key(Qt::Key_F4);
        EXPECT_EQ(shown(*editor, "QUALIF1"), today());
        clickField(*editor, "QUALIF2");
        chooseInTheCalendar("15/03/2026", *editor, "QUALIF2");
        key(Qt::Key_F5);
        ASSERT_EQ(pendingModals(), 0u) << "F5 opened no calendar";
        EXPECT_EQ(shown(*editor, "QUALIF2"), "15/03/2026");
        // The calendar's button, then F12 at once, with the focus still in the date.
        clickField(*editor, "QUALIF3");
        chooseInTheCalendar("01/04/2026", *editor, "QUALIF3");
        clickLookupButton(*editor, "QUALIF3");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");

        // The stored person: F4 into an empty date, PgDn moves a stored one by a week.
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "PERSONENEDIT");
        editor = activeChild();
        EXPECT_EQ(shown(*editor, "QUALIF2"), "15/03/2026");
        clickField(*editor, "QUALIF4");
        key(Qt::Key_F4);
        clickField(*editor, "QUALIF1");
        key(Qt::Key_PageDown);
        EXPECT_EQ(shown(*editor, "QUALIF1"), nextWeek);
        // Leaving by Esc asks about the changes the keys made; Ja stores them.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Ja"); });
        key(Qt::Key_Escape);
        ASSERT_EQ(pendingModals(), 0u) << "Esc did not ask about the dates";
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
        endProgram();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(storedRows("Personen", {"PNAME", "QUALIF1", "QUALIF2", "QUALIF3", "QUALIF4"}),
              std::vector<std::string>{"Huber|" + nextWeek + "|15/03/2026|01/04/2026|" + today()});

    rc = runProgram([&] {
        menu({"Ansicht", "Personen"});
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "PERSONENEDIT");
        gui::Window* editor = activeChild();
        EXPECT_EQ(shown(*editor, "QUALIF1"), nextWeek);
        EXPECT_EQ(shown(*editor, "QUALIF2"), "15/03/2026");
        EXPECT_EQ(shown(*editor, "QUALIF3"), "01/04/2026");
        EXPECT_EQ(shown(*editor, "QUALIF4"), today());
        // Nothing changed: Esc closes without a question.
        key(Qt::Key_Escape);
        EXPECT_EQ(activeChildClass(), "PERSONENBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(EnteringJourney, APlansPrintDateFromTheCalendarIsStoredAndShownAfterARestart) {
    int rc = runProgram([&] {
        menu({"Ansicht", "Sicherheits-Pläne"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "POSADD");
        gui::Window* plan = activeChild();
        clickField(*plan, "AUFGEBER");
        type("Bauamt Bozen");
        clickField(*plan, "BBESCHR");
        type("Sanierung des Daches");
        chooseInTheCalendar("20/05/2026", *plan, "DRUCKDATUM");
        clickLookupButton(*plan, "DRUCKDATUM");
        ASSERT_EQ(pendingModals(), 0u) << "the button opened no calendar";
        EXPECT_EQ(shown(*plan, "DRUCKDATUM"), "20/05/2026");
        key(Qt::Key_F12);
        if (activeChild() == plan) key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "POSBROWSER");
        endProgram();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POS", {"AUFGEBER", "DRUCKDATUM"}),
              std::vector<std::string>{"Bauamt Bozen|20/05/2026"});
    rc = runProgram([&] {
        menu({"Ansicht", "Sicherheits-Pläne"});
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "POSEDIT");
        EXPECT_EQ(shown(*activeChild(), "DRUCKDATUM"), "20/05/2026");
        pressButton("Abbrechen");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(EnteringJourney, APastedNumberAndTextAndAChosenClientAreStoredAndShownAfterARestart) {
    int rc = runProgram([&] {
        // A client to choose.
        menu({"Ansicht", "Kunden/Firmen"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "KUNDENADD");
        clickField(*activeChild(), "KNAME");
        type("Mueller & Soehne Bautraeger");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "KUNDENBROWSER");
        pressButton("Schließen");

        menu({"Ansicht", "Baustellen"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "BAUSTELLADD");
        gui::Window* site = activeChild();
        paste(*site, "BAUSTELLE", "Wohnanlage Sonnenhügel");
        paste(*site, "BAUJAHR", "1987");
        expectModal("DBCHOICEDIALOG", [this, site](gui::ModalRequest& r) {
            expectBeside(r.dialog, findControl(*site, "BAUHERRNR"));
            pressButton("OK");
        });
        clickLookupButton(*site, "BAUHERRNR");
        ASSERT_EQ(pendingModals(), 0u) << "the button opened no client choice";
        EXPECT_EQ(shown(*site, "BHNAME"), "Mueller & Soehne Bautraeger");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "BAUSTELLBROWSER");
        endProgram();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(storedRows("Baustell", {"BAUSTELLE", "BAUJAHR", "BAUHERRNR"}),
              std::vector<std::string>{"Wohnanlage Sonnenhügel|1987|1"});
    rc = runProgram([&] {
        menu({"Ansicht", "Baustellen"});
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "BAUSTELLEDIT");
        gui::Window* site = activeChild();
        EXPECT_EQ(shown(*site, "BAUSTELLE"), "Wohnanlage Sonnenhügel");
        EXPECT_EQ(shown(*site, "BAUJAHR"), "1987");
        EXPECT_EQ(shown(*site, "BHNAME"), "Mueller & Soehne Bautraeger");
        key(Qt::Key_Escape);
        EXPECT_EQ(activeChildClass(), "BAUSTELLBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace kb::test
