// A plan as a new user enters it: the persons, a subcontractor and the catalogue rows (a hazard,
// a work section, a general hazard, a hazardous substance) through their lists and editors,
// then a new plan with its site data, roles (by typed numbers), workers and subcontractor
// (through the choices), a work section with a catalogue hazard (the choice and the row
// dialog), general hazards, protective equipment and a substance entered, saved and closed;
// the program ended and started again, the plan reopened with "Ändern" shows every value as
// entered, and OK without a change writes the same bytes again.

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTest>

#include <fstream>
#include <iterator>
#include <map>

#include "Journey.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"
#include "support/ChildProcesses.h"

namespace kb::test {
namespace {

// What is typed into the plan's pages, by field.
const std::vector<std::pair<const char*, const char*>> kSiteData = {
    {"ARBZEIT", "7-12 und 13-17 Uhr"},
    {"BHNAME", "Gemeinde Bozen"},
    {"BHSTR", "Rathausplatz 5"},
    {"BHPLZ", "39100"},
    {"BHORT", "Bozen"},
    {"BHTELEFON", "0471 997111"},
    {"AUFGEBER", "Bauamt Bozen"},
    {"ASTR", "Lauben 1"},
    {"APLZ", "39100"},
    {"AORT", "Bozen"},
    {"BAUSTELLE", "Schule Gries"},
    {"BBESCHR", "Sanierung des Daches"},
    {"STR", "Grieser Platz 2"},
    {"PLZ", "39100"},
    {"ORT", "Bozen"},
};
// The role numbers typed, and the names and phones they bring.
const std::vector<std::pair<const char*, const char*>> kRoleNumbers = {
    {"NRARBEITGE", "1"}, {"NRSICHERSP", "2"}, {"NRTECHLEIT", "1"}, {"NRBAULEIT", "2"}};
const std::vector<std::pair<const char*, const char*>> kRoleValues = {
    {"ARBEITGEBE", "Anna Huber"},  {"ARBGEBTEL", "0471 1"},    {"SICHERSPR", "Mario Rossi"},
    {"SICHERTEL", "0471 2"},       {"TECHLEIT", "Anna Huber"}, {"BAULEIT", "Mario Rossi"},
    {"SKNAME", "Ing. Koordinator"}};

// The catalogue rows typed into their editors: the list, its new-record window, field and text.
struct CatalogueRecord {
    const char* item;
    const char* listClass;
    const char* addClass;
    std::vector<std::pair<const char*, const char*>> fields;
};
const std::vector<CatalogueRecord> kCatalogue = {
    {"Gefahren",
     "GEFAHRBROWSER",
     "GEFAHRADD",
     {{"FIRMKAT", "BAU"},
      {"ZUORDNUNGD", "Absturz"},
      {"BESCHRD", "Arbeiten in der Hoehe"},
      {"SCHUTZMD", "Geruest mit Seitenschutz"}}},
    {"Arbeitsabschnitte",
     "ARBABBROWSER",
     "ARBABADD",
     {{"FIRMKAT", "BAU"},
      {"POSNR", "101"},
      {"ARBABD", "Dachdeckerarbeiten"},
      {"BESCHRD", "Ziegel abdecken und neu verlegen"}}},
    {"Allgemeine Gefahren",
     "ALLGEFBROWSER",
     "ALLGEFADD",
     {{"FIRMKAT", "BAU"}, {"BESCHRD", "Laerm"}, {"SCHUTZMD", "Gehoerschutz tragen"}}},
    {"Gefahrenstoffe",
     "GEFSTOFFBROWSER",
     "GEFSTOFFADD",
     {{"FIRMKAT", "BAU"},
      {"BESCHRD", "Bitumen"},
      {"VERWENDD", "Abdichtung"},
      {"HERSTELLER", "Dach Chemie"}}},
};
// What is typed into the plan's rows and its protective equipment page.
const char* const kSectionStaff = "4";
const char* const kSectionRemark = "Nur bei trockenem Wetter";
const char* const kHazardRemark = "Kapselgehoerschutz";
const char* const kSubstanceUse = "Kaltanstrich";
const std::vector<std::pair<const char*, const char*>> kProtection = {
    {"SCHUTZA", "Helm, Sicherheitsschuhe, Auffanggurt"}, {"BEMERK", "Ausgabe im Baucontainer"}};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlanJourney : public Journey {
  protected:
    PlanJourney() {
        installProgramFolder();
        presetLanguage();
        answerFirstStartBoxes();
    }
    // A person through the list's "Anlegen", saved by F12.
    void addPerson(const std::string& name, const std::string& phone, const std::string& code) {
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        gui::Window* w = activeChild();
        typeInto(*w, "PNAME", name);
        typeInto(*w, "TELEFON", phone);
        typeInto(*w, "STNR", code);
        // The contractor of a new person of this single firm is shown with its name.
        gui::Control* firm = findControl(*w, "FNAME");
        ASSERT_NE(firm, nullptr);
        EXPECT_EQ(core::allTrim(firm->textValue()), "Muster Bau");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
    }
    // The first run's firm editor left by F12, then the persons list with Anna Huber added.
    void firstPersonAfterTheFirm() {
        ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
        key(Qt::Key_F12);
        menu({"Ansicht", "Personen"});
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
        addPerson("Anna Huber", "0471 1", "HBRNNA80A41A952K");
    }
    // A new plan from the plan list with its site data typed; its first save numbers it and
    // the window stays open with all its pages. Null when it did not open or did not stay.
    gui::Window* newSitePlan() {
        menu({"Ansicht", "Sicherheits-Pläne"});
        EXPECT_EQ(activeChildClass(), "POSBROWSER");
        pressButton("Anlegen");
        if (activeChildClass() != "POSADD") return nullptr;
        gui::Window* plan = activeChild();
        for (const auto& [field, text] : kSiteData) typeInto(*plan, field, text);
        key(Qt::Key_F12);
        return activeChild() == plan ? plan : nullptr;
    }
    // The next choice dialog gets its first n entries ticked by the space key, then OK.
    void tickInTheNextChoice(int n) {
        expectModal("LVCHOICEDIALOG", [this, n](gui::ModalRequest& r) {
            auto* view = r.dialog->findChild<QAbstractItemView*>();
            ASSERT_NE(view, nullptr);
            view->setFocus();
            key(Qt::Key_Home);
            for (int i = 0; i < n; ++i) {
                if (i > 0) key(Qt::Key_Down);
                key(Qt::Key_Space);
            }
            pressButton("OK");
        });
    }
    // A catalogue row through its list's "Anlegen", saved by F12.
    void addCatalogueRecord(const CatalogueRecord& r) {
        SCOPED_TRACE(r.item);
        menu({"Ansicht", r.item});
        ASSERT_EQ(activeChildClass(), r.listClass);
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), r.addClass);
        gui::Window* w = activeChild();
        for (const auto& [field, text] : r.fields) typeInto(*w, field, text);
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), r.listClass);
        pressButton("Schließen");
    }
    // The next single choice gets its first entry by a click, then the button.
    void chooseFirstInTheNext(const std::string& kind, const std::string& button = "OK") {
        expectModal(kind, [this, kind, button](gui::ModalRequest& r) {
            auto* view = r.dialog->findChild<QAbstractItemView*>();
            ASSERT_NE(view, nullptr);
            const QRect first = view->visualRect(view->model()->index(0, 0));
            ASSERT_TRUE(first.isValid()) << kind << " offers nothing";
            click(view->viewport(), first.center());
            pressButton(button);
        });
    }
    // The grid of the page in front: its rows, the shown cells joined by "|".
    std::vector<std::string> gridRows() {
        std::vector<std::string> rows;
        QWidget* sub = activeSub();
        if (!sub) return rows;
        for (QAbstractItemView* view : sub->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || qobject_cast<QHeaderView*>(view)) continue;
            QAbstractItemModel* m = view->model();
            for (int row = 0; m && row < m->rowCount(); ++row) {
                std::string line;
                for (int col = 0; col < m->columnCount(); ++col)
                    line +=
                        core::allTrim(
                            m->data(m->index(row, col), Qt::DisplayRole).toString().toStdString()) +
                        "|";
                rows.push_back(line);
            }
        }
        return rows;
    }
    bool anyRowHolds(const std::vector<std::string>& rows, const std::string& text) {
        for (const std::string& r : rows)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
    std::map<std::string, std::string> planFiles() {
        std::map<std::string, std::string> files;
        for (const char* f :
             {"POS.DBF", "POS.FPT", "POSPers.DBF", "POSSub.DBF", "POSArb.DBF", "POSArb.FPT",
              "POSAllg.DBF", "POSAllg.FPT", "POSGefSt.DBF", "POSGefSt.FPT"}) {
            files[f] = bytesOf(data + f);
            // A file that is not there would compare equal to itself.
            EXPECT_FALSE(files[f].empty()) << f << " missing";
        }
        return files;
    }
};

TEST_F(PlanJourney, APlanTypedInKeepsEveryValueThroughARestartAndAnUnchangedSave) {
    expectFirstRunSettings();
    // The rows of the grid pages as they were after the entry, by tab.
    std::map<std::string, std::vector<std::string>> entered;
    // The first run: the firm, its two persons, the catalogue, the plan.
    int rc = runProgram([&] {
        firstPersonAfterTheFirm();
        addPerson("Mario Rossi", "0471 2", "RSSMRA80A01H501U");
        pressButton("Schließen");
        menu({"Ansicht", "Subunternehmen"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "SUBUNTERADD");
        typeInto(*activeChild(), "FNAME", "Dach GmbH");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "SUBUNTERBROWSER");
        pressButton("Schließen");
        for (const CatalogueRecord& r : kCatalogue) addCatalogueRecord(r);

        gui::Window* plan = newSitePlan();
        ASSERT_NE(plan, nullptr);

        selectTab("Verteiler");
        for (const auto& [field, number] : kRoleNumbers) {
            typeInto(*plan, field, number);
            key(Qt::Key_Tab);
        }
        typeInto(*plan, "SKNAME", "Ing. Koordinator");
        for (const auto& [field, value] : kRoleValues)
            EXPECT_EQ(shown(*plan, field), value) << field;

        selectTab("Mitarbeiter");
        tickInTheNextChoice(2);
        pressButton("Anlegen");
        selectTab("Subunternehmen");
        tickInTheNextChoice(1);
        pressButton("Anlegen");

        // A work section from the catalogue, its hazard put behind by the row dialog's choice.
        selectTab("Arbeitsabschnitte");
        chooseFirstInTheNext("LVCHOICEDIALOG");
        expectModal("POSARBDIALOG", [this](gui::ModalRequest& r) {
            auto* w = dynamic_cast<gui::Window*>(r.window);
            ASSERT_NE(w, nullptr);
            typeInto(*w, "ANZMA", kSectionStaff);
            typeInto(*w, "BEMERK", kSectionRemark);
            chooseFirstInTheNext("ARBABLVCHOICEDIALOG", "Hinten anfügen");
            gui::Control* search = findControl(*w, "SEARCHGEFAHREN");
            ASSERT_NE(search, nullptr);
            click(search->widget());
            // The hazard comes with its assignment, its measure with the hazard's measures.
            EXPECT_NE(shown(*w, "GEFAHR").find("Absturz"), std::string::npos);
            EXPECT_NE(shown(*w, "SCHUTZM").find("Geruest mit Seitenschutz"), std::string::npos);
            pressButton("OK");
        });
        pressButton("Anlegen");
        entered["Arbeitsabschnitte"] = gridRows();

        // A general hazard from the catalogue, its remark typed in the row dialog.
        selectTab("Allgemeine Gefahren");
        chooseFirstInTheNext("CHOICEDIALOG");
        pressButton("Anlegen");
        const size_t hazards = gridRows().size();
        ASSERT_GE(hazards, 1u);
        expectModal("POSALLGDIALOG", [this](gui::ModalRequest& r) {
            auto* w = dynamic_cast<gui::Window*>(r.window);
            ASSERT_NE(w, nullptr);
            typeInto(*w, "BEMERK", kHazardRemark);
            pressButton("OK");
        });
        doubleClickRow(static_cast<int>(hazards) - 1, 1);
        entered["Allgemeine Gefahren"] = gridRows();

        selectTab("Schutzausrüstung");
        for (const auto& [field, text] : kProtection) typeInto(*plan, field, text);

        // A substance ticked in the choice, its use typed in the row dialog.
        selectTab("Gefahrenstoffe");
        tickInTheNextChoice(1);
        pressButton("Anlegen");
        expectModal("POSGEFSTDIALOG", [this](gui::ModalRequest& r) {
            auto* w = dynamic_cast<gui::Window*>(r.window);
            ASSERT_NE(w, nullptr);
            typeInto(*w, "VERWEND", kSubstanceUse);
            pressButton("OK");
        });
        doubleClickRow(0, 1);
        entered["Gefahrenstoffe"] = gridRows();
        key(Qt::Key_F12);
        EXPECT_TRUE(childClasses() == std::vector<std::string>{"POSBROWSER"})
            << childClasses().size();
        pressButton("Schließen");
        endProgram();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POSPers", {"PERSONENNR", "PNAME", "STNR"}),
              (std::vector<std::string>{"1|Anna Huber|", "2|Mario Rossi|"}));
    EXPECT_EQ(storedRows("POSSub", {"SUBUNTERNR", "FNAME"}),
              std::vector<std::string>{"1|Dach GmbH"});
    // The pages showed what was chosen and typed, and the rows hold it.
    EXPECT_TRUE(anyRowHolds(entered["Arbeitsabschnitte"], "Dachdeckerarbeiten"));
    EXPECT_TRUE(anyRowHolds(entered["Arbeitsabschnitte"], "Absturz"));
    EXPECT_TRUE(anyRowHolds(entered["Allgemeine Gefahren"], kHazardRemark));
    EXPECT_TRUE(anyRowHolds(entered["Gefahrenstoffe"], kSubstanceUse));
    EXPECT_EQ(storedRows("POSArb", {"POSNR", "ARBAB", "ANZMA", "BEMERK"}),
              std::vector<std::string>{std::string("1|Dachdeckerarbeiten|") + kSectionStaff + "|" +
                                       kSectionRemark});
    EXPECT_TRUE(anyRowHolds(storedRows("POSAllg", {"BESCHR", "BEMERK"}),
                            std::string("Laerm|") + kHazardRemark));
    EXPECT_EQ(storedRows("POSGefSt", {"BESCHR", "VERWEND"}),
              std::vector<std::string>{std::string("Bitumen|") + kSubstanceUse});
    const auto first = planFiles();

    // The second run: the plan reopened shows what was typed; OK writes it unchanged.
    rc = runProgram([&] {
        menu({"Ansicht", "Sicherheits-Pläne"});
        ASSERT_EQ(activeChildClass(), "POSBROWSER");
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "POSEDIT");
        gui::Window* plan = activeChild();
        for (const auto& [field, text] : kSiteData) EXPECT_EQ(shown(*plan, field), text) << field;
        selectTab("Verteiler");
        for (const auto& [field, number] : kRoleNumbers)
            EXPECT_EQ(shown(*plan, field), number) << field;
        for (const auto& [field, value] : kRoleValues)
            EXPECT_EQ(shown(*plan, field), value) << field;
        selectTab("Mitarbeiter");
        for (const auto& [tab, rows] : entered) {
            selectTab(tab);
            EXPECT_EQ(gridRows(), rows) << tab;
        }
        selectTab("Schutzausrüstung");
        for (const auto& [field, text] : kProtection) EXPECT_EQ(shown(*plan, field), text) << field;
        // Looked at on every page, changed nowhere: Esc closes it without a question.
        key(Qt::Key_Escape);
        ASSERT_EQ(activeChildClass(), "POSBROWSER");
        pressButton("Ändern");
        ASSERT_EQ(activeChildClass(), "POSEDIT");
        key(Qt::Key_F12);
        EXPECT_TRUE(childClasses() == std::vector<std::string>{"POSBROWSER"})
            << childClasses().size();
        pressButton("Schließen");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POSPers", {"PERSONENNR", "PNAME", "STNR"}),
              (std::vector<std::string>{"1|Anna Huber|", "2|Mario Rossi|"}));
    EXPECT_EQ(storedRows("POSSub", {"SUBUNTERNR", "FNAME"}),
              std::vector<std::string>{"1|Dach GmbH"});
    const auto second = planFiles();
    for (const auto& [file, bytes] : first)
        EXPECT_TRUE(second.at(file) == bytes) << file << " changed";
}

// Another workstation deletes a worker row of the plan while the plan is open here, beside the
// persons list; a phone typed into the row's cell asks "Datensatz gelöscht", and after "Ja"
// (the row stored anew) the plan window is still the one in front, with the row in its grid.
TEST_F(PlanJourney, APlanWhoseWorkerRowIsStoredAnewStaysInFrontOfThePersonsList) {
    expectFirstRunSettings();
    int rc = runProgram([&] {
        firstPersonAfterTheFirm();
        gui::Window* plan = newSitePlan();
        ASSERT_NE(plan, nullptr);
        selectTab("Mitarbeiter");
        tickInTheNextChoice(1);
        pressButton("Anlegen");
        ASSERT_EQ(gridRows().size(), 1u);

        const std::string rows = data + "POSPers.DBF";
        Child other([&] {
            dbserver::DbServer s(rows, true, false);
            if (!s.goTo(1) || !s.lockCurrentRecord() || !s.deleteRecord()) return 1;
            const bool ok = s.commit();
            s.unlock();
            return ok ? 0 : 1;
        });
        ASSERT_EQ(other.wait(), 0);

        QWidget* sub = activeSub();
        ASSERT_NE(sub, nullptr);
        QAbstractItemView* grid = nullptr;
        for (QAbstractItemView* view : sub->findChildren<QAbstractItemView*>())
            if (view->isVisible() && !qobject_cast<QHeaderView*>(view)) grid = view;
        ASSERT_NE(grid, nullptr);
        const QRect phone = grid->visualRect(grid->model()->index(0, 3));
        ASSERT_TRUE(phone.isValid());
        click(grid->viewport(), phone.center());
        expectQuestionAnsweredBeforeTheWindowIsBack("Ja");
        type("0471 9");
        key(Qt::Key_Return);
        settle(200);
        EXPECT_EQ(pendingModals(), 0u) << "no question came";
        ASSERT_FALSE(modalsSeen.empty());
        EXPECT_EQ(modalsSeen.back().rfind("MESSAGEBOX:Dieser Datensatz wurde an einem anderen", 0),
                  0u)
            << modalsSeen.back();
        EXPECT_EQ(activeChild(), plan) << activeChildClass();
        EXPECT_EQ(gridRows().size(), 1u);
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POSPers", {"PNAME", "TELEFON"}),
              std::vector<std::string>{"Anna Huber|0471 9"});
}

}  // namespace
}  // namespace kb::test
