// Every list window the menus and the quick-start buttons open, closed each way a person closes
// it; editors opened from their lists, typed into and left by F12, Esc and the title bar's X;
// the program's end with windows and a changed editor open; a message box in the middle of an
// edit; two workstations on one record.

#include <functional>
#include <utility>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "Journey.h"
#include "data/BufferServer.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Window.h"
#include "shell/AppShellWindow.h"

namespace kb::test {
namespace {

// A data folder made by a first start (settings typed in, the firm editor left by F12); each
// test then starts the program again on it.
class WindowsJourney : public Journey {
  protected:
    void SetUp() override { makeDataFolder(); }
    // Opens a list and waits for it to be the active child.
    void openList(std::initializer_list<std::string> path, const std::string& cls) {
        menu(path);
        ASSERT_EQ(activeChildClass(), cls) << *(path.end() - 1);
    }
    // "Alle Fenster schließen" over a changed editor, its save question answered so: no window
    // is left and the quick-start panel is back.
    void closeAllAnswering(const std::string& answer, gui::Window& panel) {
        expectModal("MESSAGEBOX", [this, answer](gui::ModalRequest&) { pressButton(answer); });
        menu({"Fenster", "Alle Fenster schließen"});
        settle();
        EXPECT_EQ(pendingModals(), 0u);
        EXPECT_TRUE(childClasses().empty()) << childClasses().size();
        EXPECT_TRUE(panel.widget()->isVisible()) << "the panel after closing all";
    }
    std::string stored(const std::string& file, const char* field, uint32_t rec = 1) {
        dbserver::DbServer t(data + file, true, true);
        EXPECT_TRUE(t.used()) << file;
        t.goTo(rec);
        return core::rTrim(t.fieldGet(core::Value(field)).asString());
    }
};

// The lists of the "Ansicht" menu that every program type offers, with their window classes.
struct ListCase {
    const char* item;
    const char* cls;
};
const ListCase kLists[] = {
    {"Sicherheits-Pläne", "POSBROWSER"},
    {"Personen", "PERSONENBROWSER"},
    {"Subunternehmen", "SUBUNTERBROWSER"},
    {"Arbeitsabschnitte", "ARBABBROWSER"},
    {"Allgemeine Gefahren", "ALLGEFBROWSER"},
    {"Verschiedenes", "VERSCHBROWSER"},
    {"Gefahren", "GEFAHRBROWSER"},
    {"Auftragnehmer", "FIRMABROWSER"},
    {"Art der Tätigkeit", "ARTTAETBROWSER"},
    {"Baustellen", "BAUSTELLBROWSER"},
    {"Kunden/Firmen", "KUNDENBROWSER"},
    {"Personen-Gruppen", "PERSONGRBROWSER"},
    {"Lärmmessungen", "LAERMESSBROWSER"},
    {"Gefahrenstoffe", "GEFSTOFFBROWSER"},
    {"Maschinen und Geräte", "MASCHGERBROWSER"},
};

// The settings name the program language beside its code as they open, before "..." is used.
TEST_F(WindowsJourney, TheSettingsShowTheProgramLanguagesNameAsTheyOpen) {
    std::string code, name;
    expectModal("SETUPDIALOG", [&](gui::ModalRequest& r) {
        auto* w = dynamic_cast<gui::Window*>(r.window);
        ASSERT_NE(w, nullptr);
        code = shown(*w, "SPR");
        name = shown(*w, "SPRBESCHR");
        pressButton("Abbrechen");
    });
    const int rc = runProgram([&] {
        menu({"Datei", "Einstellungen"});
        EXPECT_EQ(pendingModals(), 0u);
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(code, "D");
    EXPECT_EQ(name, "Deutsch");
}

TEST_F(WindowsJourney, EveryListClosesByItsButtonEscapeTheTitleBarAndCloseAll) {
    const int rc = runProgram([&] {
        for (const ListCase& c : kLists) {
            SCOPED_TRACE(c.item);
            openList({"Ansicht", c.item}, c.cls);
            pressButton("Schließen");
            EXPECT_TRUE(childClasses().empty());
            openList({"Ansicht", c.item}, c.cls);
            key(Qt::Key_Escape);
            EXPECT_TRUE(childClasses().empty());
            openList({"Ansicht", c.item}, c.cls);
            clickTitleBarClose(activeSub());
            EXPECT_TRUE(childClasses().empty());
        }
        // All at once, several open.
        for (const ListCase& c : kLists) openList({"Ansicht", c.item}, c.cls);
        EXPECT_EQ(childClasses().size(), std::size(kLists));
        menu({"Fenster", "Alle Fenster schließen"});
        EXPECT_TRUE(childClasses().empty());
        endProgram();
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(WindowsJourney, TheQuickStartButtonsOpenTheirListsAndTheProgramEndsWithThemOpen) {
    const int rc = runProgram([&] {
        gui::Window* panel = shell().startPanel();
        ASSERT_TRUE(panel && panel->widget());
        for (const char* button :
             {"Sicherheits-Pläne", "Personen", "Subunternehmen", "Arbeitsabschnitte", "Gefahren"}) {
            SCOPED_TRACE(button);
            ASSERT_TRUE(panel->widget()->isVisible()) << "the panel shows with no window open";
            pressButton(button, panel->widget());
            EXPECT_EQ(childClasses().size(), 1u);
            key(Qt::Key_Escape);
            EXPECT_TRUE(childClasses().empty());
        }
        // The program's end with lists open.
        menu({"Ansicht", "Personen"});
        menu({"Ansicht", "Gefahren"});
        menu({"Ansicht", "Sicherheits-Pläne"});
        endProgram();
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(WindowsJourney, AnEditorFromItsListIsLeftByF12EscapeAndTheTitleBarAndKeepsWhatWasSaved) {
    const int rc = runProgram([&] {
        openList({"Ansicht", "Personen"}, "PERSONENBROWSER");
        gui::Window* list = activeChild();
        // New: typed, saved by F12.
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        clickField(*activeChild(), "PNAME");
        type("Huber");
        clickField(*activeChild(), "FUNKTION");
        type("Anna");
        key(Qt::Key_F12);
        EXPECT_EQ(activeChild(), list) << activeChildClass();
        // Change: typed, left by Esc with "No": nothing stored.
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "PERSONENEDIT");
        clickField(*activeChild(), "FUNKTION");
        type("Berta");
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Nein"); });
        key(Qt::Key_Escape);
        EXPECT_EQ(activeChild(), list) << activeChildClass();
        // Change: typed, the title bar's X with "Yes": stored.
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "PERSONENEDIT");
        clickField(*activeChild(), "FUNKTION");
        type("Clara");
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Ja"); });
        clickTitleBarClose(activeSub());
        EXPECT_EQ(activeChild(), list) << activeChildClass();
        // Change without typing: the X closes without a question.
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "PERSONENEDIT");
        clickTitleBarClose(activeSub());
        EXPECT_EQ(activeChild(), list) << activeChildClass();
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(stored("Personen.DBF", "PNAME"), "Huber");
    EXPECT_EQ(stored("Personen.DBF", "FUNKTION"), "Clara");
}

TEST_F(WindowsJourney, TheProgramsEndAsksAboutAChangedEditorAndCancelKeepsItRunning) {
    const int rc = runProgram([&] {
        openList({"Ansicht", "Gefahren"}, "GEFAHRBROWSER");
        openList({"Ansicht", "Personen"}, "PERSONENBROWSER");
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        clickField(*activeChild(), "PNAME");
        type("Gruber");
        // Cancel: the program goes on, the editor with its typing in front.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Abbrechen"); });
        endProgram();
        EXPECT_EQ(activeChildClass(), "PERSONENADD");
        type("-Moser");
        // Yes: saved, then the end.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Ja"); });
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(stored("Personen.DBF", "PNAME"), "Gruber-Moser");
}

// The lists behind the editor stay behind it when the main window comes back after the box.
TEST_F(WindowsJourney, AfterAMessageBoxTheTypingGoesOnInTheSameEditor) {
    const int rc = runProgram([&] {
        openList({"Ansicht", "Arbeitsabschnitte"}, "ARBABBROWSER");
        openList({"Ansicht", "Personen"}, "PERSONENBROWSER");
        pressButton("Anlegen");
        gui::Window* editor = activeChild();
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        // F12 without a name: the editor says what is missing and keeps the focus.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { key(Qt::Key_Return); });
        key(Qt::Key_F12);
        EXPECT_EQ(activeChild(), editor) << activeChildClass();
        type("Wieser");
        key(Qt::Key_F12);
        EXPECT_EQ(activeChildClass(), "PERSONENBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    ASSERT_FALSE(modalsSeen.empty());
    EXPECT_EQ(stored("Personen.DBF", "PNAME"), "Wieser");
}

// A list opened over an editor and closed in each way gives the keys back to that editor,
// without a click: what is typed next goes on in the editor's field.
TEST_F(WindowsJourney, AfterAListClosesTheEditorBehindItTakesTheKeys) {
    const int rc = runProgram([&] {
        openList({"Ansicht", "Personen"}, "PERSONENBROWSER");
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        clickField(*activeChild(), "PNAME");
        type("Überbacher-Oberhollenzer");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "PERSONENEDIT");
        gui::Window* editor = activeChild();
        clickField(*editor, "FUNKTION");
        const std::pair<const char*, std::function<void()>> closes[] = {
            {"Schließen", [&] { pressButton("Schließen"); }},
            {"Esc", [&] { key(Qt::Key_Escape); }},
            {"the title bar's X", [&] { clickTitleBarClose(activeSub()); }},
        };
        const char* typed[] = {"Bau", "leiter", "-Stellvertreter"};
        for (size_t i = 0; i < std::size(closes); ++i) {
            SCOPED_TRACE(closes[i].first);
            openList({"Ansicht", "Gefahren"}, "GEFAHRBROWSER");
            closes[i].second();
            ASSERT_EQ(activeChild(), editor) << activeChildClass();
            ASSERT_TRUE(editor->widget()->isAncestorOf(QApplication::focusWidget()))
                << "the keys go nowhere";
            type(typed[i]);
        }
        key(Qt::Key_F12);
        EXPECT_EQ(activeChildClass(), "PERSONENBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(stored("Personen.DBF", "FUNKTION"), "Bauleiter-Stellvertreter");
}

// A second list of a table, opened while the first is open, works as the first does.
TEST_F(WindowsJourney, ASecondListOfTheSameTableEditsAddsAndCopiesAsTheFirst) {
    const int rc = runProgram([&] {
        pressButton("Personen", shell().startPanel()->widget());
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
        gui::Window* first = activeChild();
        openList({"Ansicht", "Personen"}, "PERSONENBROWSER");
        gui::Window* second = activeChild();
        ASSERT_NE(first, second);
        EXPECT_EQ(childClasses().size(), 2u);
        QWidget* copy = nullptr;
        for (QPushButton* b : second->widget()->findChildren<QPushButton*>())
            if (plainCaption(b->text()) == "Duplizieren") copy = b;
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->isEnabled());
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        clickField(*activeChild(), "PNAME");
        type("Überbacher-Oberhollenzer");
        key(Qt::Key_F12);
        EXPECT_EQ(activeChild(), second) << activeChildClass();
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "PERSONENEDIT");
        clickField(*activeChild(), "FUNKTION");
        type("Polier");
        key(Qt::Key_F12);
        EXPECT_EQ(activeChild(), second) << activeChildClass();
        pressButton("Duplizieren");
        ASSERT_EQ(activeChildClass(), "PERSONENDUPLICATE");
        // The copied values are the copy's starting state: left untouched, it asks nothing.
        const size_t seen = modalsSeen.size();
        key(Qt::Key_Escape);
        EXPECT_EQ(modalsSeen.size(), seen);
        EXPECT_EQ(activeChild(), second) << activeChildClass();
        EXPECT_EQ(childClasses().size(), 2u);
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(stored("Personen.DBF", "PNAME"), "Überbacher-Oberhollenzer");
    EXPECT_EQ(stored("Personen.DBF", "FUNKTION"), "Polier");
}

// The quick-start panel comes back whenever no window is left, also after a new plan that was
// cancelled; "Alle Fenster schließen" over a changed plan asks its question and, answered No,
// leaves no window open.
TEST_F(WindowsJourney, TheQuickStartPanelComesBackAndCloseAllClosesAChangedPlanWithItsList) {
    const int rc = runProgram([&] {
        gui::Window* panel = shell().startPanel();
        ASSERT_TRUE(panel && panel->widget());
        pressButton("Sicherheits-Pläne", panel->widget());
        ASSERT_EQ(activeChildClass(), "POSBROWSER");
        EXPECT_FALSE(panel->widget()->isVisible());
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "POSADD");
        pressButton("Abbrechen");
        EXPECT_EQ(activeChildClass(), "POSBROWSER");
        pressButton("Schließen");
        EXPECT_TRUE(childClasses().empty());
        EXPECT_TRUE(panel->widget()->isVisible()) << "the panel after the cancelled plan";

        pressButton("Sicherheits-Pläne", panel->widget());
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "POSADD");
        clickField(*activeChild(), "ARBZEIT");
        type("7-12 und 13-17 Uhr");
        closeAllAnswering("Nein", *panel);
        endProgram();
    });
    EXPECT_EQ(rc, 0);
}

// "Alle Fenster schließen" over a changed plan answered Yes: the plan is saved, then closed with
// its list, and the panel comes back.
TEST_F(WindowsJourney, CloseAllAnsweredYesSavesTheChangedPlanAndClosesItWithItsList) {
    const int rc = runProgram([&] {
        gui::Window* panel = shell().startPanel();
        ASSERT_TRUE(panel && panel->widget());
        pressButton("Sicherheits-Pläne", panel->widget());
        ASSERT_EQ(activeChildClass(), "POSBROWSER");
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "POSADD");
        gui::Window* plan = activeChild();
        clickField(*plan, "AUFGEBER");
        type("Bauamt der Marktgemeinde Neumarkt-Unterland");
        clickField(*plan, "BBESCHR");
        type("Sanierung und Erweiterung des Schulgebaeudes");
        clickField(*plan, "ARBZEIT");
        type("7-12 und 13-17 Uhr");
        closeAllAnswering("Ja", *panel);
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POS", {"AUFGEBER", "BBESCHR", "ARBZEIT"}),
              std::vector<std::string>{"Bauamt der Marktgemeinde Neumarkt-Unterland|"
                                       "Sanierung und Erweiterung des Schulgebaeudes|"
                                       "7-12 und 13-17 Uhr"});
}

TEST_F(WindowsJourney, TwoWorkstationsOnOneRecordDoNotOverwriteEachOtherUnasked) {
    const int rc = runProgram([&] {
        openList({"Ansicht", "Auftragnehmer"}, "FIRMABROWSER");
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
        clickField(*activeChild(), "STR");
        type("Feldweg 3");
        // Meanwhile another workstation changes the same field and saves.
        {
            data::BufferServer other{core::Value(data + "Firma.DBF")};
            ASSERT_TRUE(other.used());
            other.goTop();
            other.fieldPut(core::Value("STR"), core::Value("Bergstraße 9"));
            ASSERT_TRUE(other.lockCurrentRecord());
            ASSERT_TRUE(other.commit());
            other.unlock();
        }
        // "No": nothing written; the editor shows the other workstation's record.
        expectModal("MESSAGEBOX", [this](gui::ModalRequest& r) {
            EXPECT_NE(r.text.find("anderen Arbeitsplatz"), std::string::npos) << r.text;
            pressButton("Nein");
        });
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
        EXPECT_EQ(stored("Firma.DBF", "STR"), "Bergstraße 9");
        key(Qt::Key_Escape);
        EXPECT_EQ(activeChildClass(), "FIRMABROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(stored("Firma.DBF", "STR"), "Bergstraße 9");
}

}  // namespace
}  // namespace kb::test
