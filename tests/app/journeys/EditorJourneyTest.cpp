// The editors of every list of the "Ansicht" menu as a person uses them: a new record typed in
// and saved by F12, reopened with "Ändern" to see it, changed and left by Esc without saving,
// changed again and left by the title bar's X with saving; the data selections of the "Listen"
// menu opened and closed.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTabBar>

#include "Journey.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"

namespace kb::test {
namespace {

class EditorJourney : public Journey {
  protected:
    void SetUp() override { makeDataFolder(); }
};

// One editor: its list, the window classes of a new and of a stored record, the table, the
// field typed into, what else a new record needs before it saves, and whether Esc leaves the
// editor open (the plan's pages).
struct EditorCase {
    const char* item;
    const char* listClass;
    const char* addClass;
    const char* editClass;
    const char* table;
    const char* field;
    std::vector<std::pair<const char*, const char*>> needs;
    bool escapeStays = false;
    // The field a new record starts in, where the member names none of its own.
    const char* firstField = nullptr;
};

const std::vector<EditorCase> kMasterData = {
    {"Sicherheits-Pläne",
     "POSBROWSER",
     "POSADD",
     "POSEDIT",
     "POS",
     "BAUSTELLE",
     {{"AUFGEBER", "Bauamt"}, {"BBESCHR", "Dach"}},
     true},
    {"Personen", "PERSONENBROWSER", "PERSONENADD", "PERSONENEDIT", "Personen", "PNAME", {}},
    {"Subunternehmen", "SUBUNTERBROWSER", "SUBUNTERADD", "SUBUNTEREDIT", "SubUnter", "FNAME", {}},
    {"Auftragnehmer",
     "FIRMABROWSER",
     "FIRMAADD",
     "FIRMAEDIT",
     "Firma",
     "FNAME",
     {{"FIRMKAT", "BAU"}}},
    {"Baustellen", "BAUSTELLBROWSER", "BAUSTELLADD", "BAUSTELLEDIT", "Baustell", "BAUSTELLE", {}},
    {"Kunden/Firmen", "KUNDENBROWSER", "KUNDENADD", "KUNDENEDIT", "Kunden", "KNAME", {}},
    {"Personen-Gruppen",
     "PERSONGRBROWSER",
     "PERSONGRADD",
     "PERSONGREDIT",
     "PersonGr",
     "BESCHRD",
     {}},
};

const std::vector<EditorCase> kCatalogues = {
    {"Arbeitsabschnitte",
     "ARBABBROWSER",
     "ARBABADD",
     "ARBABEDIT",
     "ArbAB",
     "ARBABD",
     {{"FIRMKAT", "BAU"}, {"POSNR", "101"}}},
    {"Allgemeine Gefahren",
     "ALLGEFBROWSER",
     "ALLGEFADD",
     "ALLGEFEDIT",
     "AllGef",
     "BESCHRD",
     {{"FIRMKAT", "BAU"}}},
    {"Verschiedenes",
     "VERSCHBROWSER",
     "VERSCHADD",
     "VERSCHEDIT",
     "Versch",
     "BESCHRD",
     {{"TYP", "FUNK"}, {"FIRMKAT", "BAU"}}},
    {"Gefahren",
     "GEFAHRBROWSER",
     "GEFAHRADD",
     "GEFAHREDIT",
     "Gefahr",
     "ZUORDNUNGD",
     {{"FIRMKAT", "BAU"}}},
    {"Art der Tätigkeit",
     "ARTTAETBROWSER",
     "ARTTAETADD",
     "ARTTAETEDIT",
     "ArtTaet",
     "BESCHRD",
     {{"ARTTAET", "MAU"}}},
    {"Lärmmessungen",
     "LAERMESSBROWSER",
     "LAERMESSADD",
     "LAERMESSEDIT",
     "Laermess",
     "DURCHGEF",
     {{"ERGEBNIS", "85"}}},
    {"Gefahrenstoffe",
     "GEFSTOFFBROWSER",
     "GEFSTOFFADD",
     "GEFSTOFFEDIT",
     "GefStoff",
     "BESCHRD",
     {},
     false,
     "BESCHRD"},
    {"Maschinen und Geräte",
     "MASCHGERBROWSER",
     "MASCHGERADD",
     "MASCHGEREDIT",
     "MaschGer",
     "BESCHRD",
     {},
     false,
     "BESCHRD"},
};

class EveryEditor : public EditorJourney {
  protected:
    // New, F12; change, Esc and "No"; change, the X and "Yes": each step checked on screen and
    // in the table.
    void journey(const EditorCase& c) {
        SCOPED_TRACE(c.item);
        const std::vector<std::string> before = storedRows(c.table, {c.field});
        auto with = [&](const char* value) {
            std::vector<std::string> rows = before;
            rows.push_back(value);
            return rows;
        };
        menu({"Ansicht", c.item});
        ASSERT_EQ(activeChildClass(), c.listClass);
        gui::Window* list = activeChild();

        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), c.addClass);
        gui::Window* editor = activeChild();
        // A new record takes typing at once: the focus is in its first field, not on a tab or
        // nowhere.
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && !qobject_cast<const QTabBar*>(focus) &&
                    !qobject_cast<const QAbstractButton*>(focus))
            << "focus on " << (focus ? focus->metaObject()->className() : "nothing");
        if (c.firstField) {
            const gui::Control* first = findControl(*editor, c.firstField);
            EXPECT_TRUE(first && focus &&
                        (first->widget() == focus || first->widget()->isAncestorOf(focus)))
                << c.firstField << " has no focus";
        }
        for (const auto& [field, text] : c.needs) typeInto(*editor, field, text);
        typeInto(*editor, c.field, "Eins");
        key(Qt::Key_F12);
        // A plan's first save numbers it and keeps it open; the next one closes it.
        if (activeChild() == editor) key(Qt::Key_F12);
        ASSERT_EQ(activeChild(), list) << activeChildClass();
        EXPECT_EQ(storedRows(c.table, {c.field}), with("Eins"));

        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), c.editClass);
        EXPECT_EQ(shown(*activeChild(), c.field), "Eins");
        typeInto(*activeChild(), c.field, "Zwei");
        if (c.escapeStays) {
            // Esc on a page of the plan leaves the plan as it is; its Cancel drops the typing.
            key(Qt::Key_Escape);
            ASSERT_EQ(activeChildClass(), c.editClass);
            EXPECT_EQ(shown(*activeChild(), c.field), "Zwei");
            pressButton("Abbrechen");
        } else {
            expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Nein"); });
            key(Qt::Key_Escape);
            ASSERT_EQ(pendingModals(), 0u) << "Esc did not ask about the changes";
        }
        ASSERT_EQ(activeChild(), list) << activeChildClass();
        EXPECT_EQ(storedRows(c.table, {c.field}), with("Eins"));

        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), c.editClass);
        EXPECT_EQ(shown(*activeChild(), c.field), "Eins");
        typeInto(*activeChild(), c.field, "Drei");
        expectModal("MESSAGEBOX", [this](gui::ModalRequest&) { pressButton("Ja"); });
        clickTitleBarClose(activeSub());
        ASSERT_EQ(pendingModals(), 0u) << "the X did not ask about the changes";
        ASSERT_EQ(activeChild(), list) << activeChildClass();
        EXPECT_EQ(storedRows(c.table, {c.field}), with("Drei"));
        pressButton("Schließen");
    }
    void run(const std::vector<EditorCase>& cases) {
        const int rc = runProgram([&] {
            for (const EditorCase& c : cases) {
                journey(c);
                // A failed case leaves its windows; the next one starts on an empty desk.
                if (!childClasses().empty()) {
                    ADD_FAILURE() << c.item << " left windows open";
                    return;
                }
            }
            endProgram();
        });
        EXPECT_EQ(rc, 0);
    }
};

TEST_F(EveryEditor, TheMasterDataEditorsStoreWhatIsSavedAndNothingElse) {
    run(kMasterData);
}

TEST_F(EveryEditor, TheCatalogueEditorsStoreWhatIsSavedAndNothingElse) {
    run(kCatalogues);
}

// The items of the "Listen" menu: each opens its data selection, closed by its button or Esc.
const char* const kSelections[] = {
    "Baustellen",          "Personen",      "Subunternehmen",   "Arbeitsabschnitte",
    "Allgemeine Gefahren", "Verschiedenes", "Gefahren",         "Auftragnehmer",
    "Schutz-Ausrüstungen", "Informationen", "Firmen-Kategorien"};

TEST_F(EditorJourney, EveryDataSelectionOfTheListsMenuClosesByItsButtonAndEscape) {
    const int rc = runProgram([&] {
        menu({"Ansicht", "Personen"});
        for (const char* item : kSelections) {
            SCOPED_TRACE(item);
            expectModal("DATASELECTIONDIALOG",
                        [this](gui::ModalRequest&) { pressButton("Schließen"); });
            menu({"Listen", item});
            EXPECT_EQ(pendingModals(), 0u);
            expectModal("DATASELECTIONDIALOG", [this](gui::ModalRequest&) { key(Qt::Key_Escape); });
            menu({"Listen", item});
            EXPECT_EQ(pendingModals(), 0u);
            // The list behind it has the focus again.
            EXPECT_EQ(activeChildClass(), "PERSONENBROWSER");
        }
        endProgram();
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace kb::test
