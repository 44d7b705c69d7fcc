// A plan as a new user enters it: the persons and a subcontractor through their editors, then a
// new plan with its site data, roles (by typed numbers), workers and subcontractor (through the
// choices) entered, saved and closed; the program ended and started again, the plan reopened
// with "Ändern" shows every value as entered, and OK without a change writes the same bytes
// again.

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <fstream>
#include <iterator>
#include <map>

#include "Journey.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"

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
    void typeInto(gui::Window& w, const char* field, const std::string& text) {
        clickField(w, field);
        type(text);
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
    // Selects a tab of the plan window by a click on it.
    void selectTab(const std::string& caption) {
        QWidget* sub = activeSub();
        ASSERT_NE(sub, nullptr);
        for (QTabBar* bar : sub->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (plainCaption(bar->tabText(i)) == caption) {
                    click(bar, bar->tabRect(i).center());
                    return;
                }
        ADD_FAILURE() << "no tab " << caption;
    }
    std::map<std::string, std::string> planFiles() {
        std::map<std::string, std::string> files;
        for (const char* f : {"POS.DBF", "POS.FPT", "POSPers.DBF", "POSSub.DBF"})
            files[f] = bytesOf(data + f);
        return files;
    }
    void endProgram() { menu({"Datei", "Programm-Ende"}); }
};

TEST_F(PlanJourney, APlanTypedInKeepsEveryValueThroughARestartAndAnUnchangedSave) {
    expectFirstRunSettings();
    // The first run: the firm, its two persons, the plan.
    int rc = runProgram([&] {
        ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
        key(Qt::Key_F12);
        menu({"Ansicht", "Personen"});
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
        addPerson("Anna Huber", "0471 1", "HBRNNA80A41A952K");
        addPerson("Mario Rossi", "0471 2", "RSSMRA80A01H501U");
        pressButton("Schließen");
        menu({"Ansicht", "Subunternehmen"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "SUBUNTERADD");
        typeInto(*activeChild(), "FNAME", "Dach GmbH");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "SUBUNTERBROWSER");
        pressButton("Schließen");

        menu({"Ansicht", "Sicherheits-Pläne"});
        ASSERT_EQ(activeChildClass(), "POSBROWSER");
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "POSADD");
        gui::Window* plan = activeChild();
        for (const auto& [field, text] : kSiteData) typeInto(*plan, field, text);
        // The first save numbers the plan; the window stays open with all its pages.
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "POSADD");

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
        key(Qt::Key_F12);
        EXPECT_TRUE(childClasses() == std::vector<std::string>{"POSBROWSER"})
            << childClasses().size();
        pressButton("Schließen");
        endProgram();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POSPers", {"PERSONENNR", "PNAME", "STNR"}),
              (std::vector<std::string>{"1|Anna Huber|HBRNNA80A41A952K",
                                        "2|Mario Rossi|RSSMRA80A01H501U"}));
    EXPECT_EQ(storedRows("POSSub", {"SUBUNTERNR", "FNAME"}),
              std::vector<std::string>{"1|Dach GmbH"});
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
        key(Qt::Key_F12);
        EXPECT_TRUE(childClasses() == std::vector<std::string>{"POSBROWSER"})
            << childClasses().size();
        pressButton("Schließen");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("POSPers", {"PERSONENNR", "PNAME", "STNR"}),
              (std::vector<std::string>{"1|Anna Huber|HBRNNA80A41A952K",
                                        "2|Mario Rossi|RSSMRA80A01H501U"}));
    EXPECT_EQ(storedRows("POSSub", {"SUBUNTERNR", "FNAME"}),
              std::vector<std::string>{"1|Dach GmbH"});
    const auto second = planFiles();
    for (const auto& [file, bytes] : first)
        EXPECT_TRUE(second.at(file) == bytes) << file << " changed";
}

}  // namespace
}  // namespace kb::test
