// The roles page, the grid pages' frame and the workers and subcontractors pages inside the
// plan window, on the plan fixture; the choice dialogs are answered through the modal hook and
// the questions through the recording services.

#include <gtest/gtest.h>

#include <QLineEdit>

#include <map>

#include "GuiTestSupport.h"
#include "PlanPageTestSupport.h"
#include "PlanTestSupport.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/ChoiceDialog.h"
#include "browse/LvChoiceDialog.h"
#include "browse/QbBrowser.h"
#include "data/KeyNumbering.h"
#include "data/PlanTables.h"
#include "documents/RecordLockHolder.h"
#include "files/IniFileSpec.h"
#include "plan/PlanRegistration.h"
#include "plan/PosEdit.h"
#include "plan/PosPage2.h"
#include "plan/PosPage3.h"
#include "plan/PosPage4.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/grid/Grid.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::plan {
namespace {

using core::Symbol;
using core::Value;
using kb::test::PlanFixture;

// Common base of the suites in this file: WorkersTest and SubcontractorsTest derive from it and
// add their own table rows in SetUp. Tests look at a change from up to three sides, the page's row
// server or plan server, the stored table and the visible control or grid column, because a value
// may reach one and not the others.
class PlanPagesTest : public PlanPageTest {
  protected:
    // gtest calls this once for each suite, and the two derived suites inherit it, so one run of
    // the program can register the same classes three times. The registrations must therefore bear
    // repetition.
    static void SetUpTestSuite() {
        test::registerPlanEditorClasses();
        // Another suite of this program may have put stand-ins under the pages' names.
        registerPlanPages();
    }
    std::vector<std::string> boxTexts() { return rec->texts(); }
    // The full plan with a third subcontractor "Bau KG" at position 3, on its page.
    PosPage4& openWithThirdSubcontractor() {
        // The row goes into the table before the plan is opened, so the page has it from its first
        // read. Position 3 follows the fixture's rows at 1 and 2, and tests that renumber or
        // delete start from a contiguous 1, 2, 3.
        data::test::addRow(fixture.data(), "POSSUB",
                           {{"BAUSTNR", Value(PlanFixture::kFullPlan)},
                            {"POSNR", Value(3)},
                            {"FNAME", Value("Bau KG")}});
        open(PlanFixture::kFullPlan);
        select("POSPAGE4");
        return page<PosPage4>("POSPAGE4");
    }
};

// --- the roles page -----------------------------------------------------------------------

void typeInto(gui::Control& c, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(c.widget());
    // In a helper that returns void, a failed ASSERT leaves only the helper. The calling test goes
    // on, and its later checks fail as well.
    ASSERT_NE(edit, nullptr);
    c.setFocus();
    // The typed text has to replace the number already in the field; without the selection the new
    // digits would be joined to the old ones.
    edit->selectAll();
    gui::test::typeText(edit, text);
    // Leaving the field is what makes the page take over the number. What it posts to the event
    // queue has to run before the caller looks at the result.
    gui::test::loseFocus(edit);
    test::runPostedEvents();
}

// Goes through the three states of a role number on one open page: as loaded, set to a person, and
// set back to 0. The later steps build on the earlier ones, so their order matters.
TEST_F(PlanPagesTest, RolesLockTheirFieldsAtOpeningAndWhenANumberIsLeft) {
    open(PlanFixture::kFullPlan);
    select("POSPAGE2");
    auto& p = page<PosPage2>("POSPAGE2");
    // Employer and coordinator hold a person; the safety speaker holds none.
    for (const char* f : {"ARBEITGEBE", "ARBGEBTEL", "ARBGEBTEL2", "SKNAME", "SKSTR", "SKSTNR"})
        EXPECT_FALSE(ctl(p, f).isEnabled()) << f;
    // BAULEIT is filled in this plan, as the next test shows, and is still enabled here. A name
    // alone does not lock a role; the number beside it decides.
    for (const char* f : {"SICHERSPR", "SICHERTEL", "BAULEIT"})
        EXPECT_TRUE(ctl(p, f).isEnabled()) << f;
    // The number field stays open while the fields it governs are locked, since typing 0 into it
    // is how they are unlocked again.
    EXPECT_TRUE(ctl(p, "NRARBEITGE").isEnabled());
    EXPECT_EQ(core::allTrim(ctl(p, "ARBEITGEBE").textValue()), "Anna Eins");

    // A typed number takes that person as the choice does, and locks; 0 unlocks and keeps the
    // values.
    typeInto(ctl(p, "NRSICHERSP"), "13");
    EXPECT_FALSE(ctl(p, "SICHERSPR").isEnabled());
    // The name is checked in the plan server and in the control, because the take-over has to
    // change the record and also refresh what the page shows.
    EXPECT_EQ(server->fieldGet(Value("NRSICHERSP")).asNumber(), PlanFixture::kWorker);
    EXPECT_EQ(core::allTrim(server->fieldGet(Value("SICHERSPR")).asString()), "Walter Zwei");
    EXPECT_EQ(core::allTrim(ctl(p, "SICHERSPR").textValue()), "Walter Zwei");
    typeInto(ctl(p, "NRSK"), "14");
    EXPECT_EQ(core::allTrim(server->fieldGet(Value("SKNAME")).asString()), "Sara Koordinator");
    EXPECT_TRUE(rec->boxes.empty());
    // Releasing a role clears only the number. The three fields become editable with their old
    // texts in them, so a name can be corrected by hand without typing it anew.
    typeInto(ctl(p, "NRARBEITGE"), "0");
    for (const char* f : {"ARBEITGEBE", "ARBGEBTEL", "ARBGEBTEL2"})
        EXPECT_TRUE(ctl(p, f).isEnabled()) << f;
    EXPECT_EQ(core::allTrim(server->fieldGet(Value("ARBEITGEBE")).asString()), "Anna Eins");
    EXPECT_EQ(server->fieldGet(Value("NRARBEITGE")).asNumber(), 0);
    // The captions come from the string table.
    EXPECT_EQ(ctl(p, "SC_SKPLZORT").caption(), "PLZ-Ort");
}

// A number that names no person the choice would offer (none, or one of another firm) is
// refused with a message; the role keeps its name and phones, the number stays to be corrected.
TEST_F(PlanPagesTest, ATypedRoleNumberOfNoOfferedPersonIsReported) {
    // Person 16 exists but belongs to another firm, while 99 has no row at all. A lookup by number
    // alone would accept 16, so the pair shows that the typed number is held against the same
    // offer as the choice.
    data::test::addRow(fixture.data(), "PERSONEN",
                       {{"PERSONENNR", Value(16)},
                        {"PNAME", Value("Aaron Fremd")},
                        {"FIRMENNR", Value(PlanFixture::kQmFirm)}});
    open(PlanFixture::kFullPlan);
    select("POSPAGE2");
    auto& p = page<PosPage2>("POSPAGE2");
    for (const char* typed : {"99", "16"}) {
        // Both passes run on the same open page, and the refused 99 is still in the field when 16
        // is typed. Clearing the recorder lets the count of one stand for this pass alone, which
        // also shows that leaving the field does not report twice.
        rec->boxes.clear();
        typeInto(ctl(p, "NRBAULEIT"), typed);
        ASSERT_EQ(boxTexts().size(), 1u) << typed;
        EXPECT_EQ(boxTexts()[0], std::string("Unter der Nummer ") + typed +
                                     " gibt es keine Person dieses Auftragnehmers!");
        // The refused number is stored in the plan server nevertheless, as a number: atof turns
        // the typed "99" into 99.0 for the comparison. Only the name keeps its earlier value.
        EXPECT_EQ(server->fieldGet(Value("NRBAULEIT")).asNumber(), std::atof(typed));
        EXPECT_EQ(core::allTrim(server->fieldGet(Value("BAULEIT")).asString()), "Gerd Bau");
    }
}

TEST_F(PlanPagesTest, RolesOfferTheContractorsAndFirmlessPersonsByNameAndPhone) {
    // Two persons now share one name and differ by phone: the employer with "0471 9" and person 15
    // with "0471 1". Sorting by name and then phone puts 15 first, although it was added later.
    // Person 16 would sort before both by name, so offering it by mistake would shift every entry.
    fixture.updatePerson(PlanFixture::kEmployer, {{"TELEFON", Value("0471 9")}});
    data::test::addRow(
        fixture.data(), "PERSONEN",
        {{"PERSONENNR", Value(15)}, {"PNAME", Value("Anna Eins")}, {"TELEFON", Value("0471 1")}});
    data::test::addRow(fixture.data(), "PERSONEN",
                       {{"PERSONENNR", Value(16)},
                        {"PNAME", Value("Aaron Fremd")},
                        {"FIRMENNR", Value(PlanFixture::kQmFirm)}});
    open(PlanFixture::kFullPlan);
    select("POSPAGE2");
    auto& p = page<PosPage2>("POSPAGE2");

    // The coordinator takes all eight fields of Walter Zwei, the empty ones too.
    ChoiceAnswer a;
    // Entries count from 1: the fifth of the five offered is the last name in the expected list. 0
    // is left free to mean that no entry is current, which is what the check of a.current relies
    // on.
    a.entry = 5;
    {
        // The hook lives only inside the braces and writes into a, which it holds by reference.
        // That is why the offered texts, the caption and the current entry can still be read after
        // the dialog is gone.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerChoice(r, a); });
        p.searchPerson(Symbol("SICHKOORD"));
        EXPECT_EQ(hook.calls, 1);
    }
    std::vector<std::string> names;
    // Each entry is one text with the name and the phone parted by a tab. Both halves are trimmed
    // and joined with a slash, so a person without a phone shows as a name with a bare slash at
    // its end.
    for (const std::string& t : a.offered)
        names.push_back(core::allTrim(core::strUntil(t, "\t")) + "/" +
                        core::allTrim(core::strAfter(t, "\t")));
    EXPECT_EQ(names,
              (std::vector<std::string>{"Anna Eins/0471 1", "Anna Eins/0471 9", "Bernd Leiter/",
                                        "Sara Koordinator/", "Walter Zwei/"}));
    EXPECT_EQ(a.caption, "Personen");
    EXPECT_EQ(a.current, 0) << "no entry is current";
    EXPECT_EQ(server->fieldGet(Value("NRSK")).asNumber(), PlanFixture::kWorker);
    EXPECT_EQ(core::allTrim(server->fieldGet(Value("SKNAME")).asString()), "Walter Zwei");
    // Together with NRSK and SKNAME above, these six make up the eight fields. They must be
    // emptied, or the address and phones of the previous coordinator would stand beside the new
    // name.
    for (const char* f : {"SKSTR", "SKPLZ", "SKORT", "SKTEL", "SKTEL2", "SKSTNR"})
        EXPECT_EQ(core::allTrim(server->fieldGet(Value(f)).toText()), "") << f;
    EXPECT_EQ(core::allTrim(ctl(p, "SKNAME").textValue()), "Walter Zwei");
    // The choice itself does not lock or unlock: the fields stay as they were.
    EXPECT_FALSE(ctl(p, "SKNAME").isEnabled());

    // A role: number, name and phones; cancel changes nothing.
    a.entry = 1;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerChoice(r, a); });
        p.searchPerson(Symbol("BAULEIT"));
        // The hook reads a at each call, so this one switch turns the second search into a
        // cancelled one while the hook stays in place.
        a.ok = false;
        p.searchPerson(Symbol("TECHLEIT"));
    }
    // Entry 1 is the person with phone "0471 1", hence number 15 and not the employer of the same
    // name. The cancelled search leaves TECHLEIT with the name it had.
    EXPECT_EQ(server->fieldGet(Value("NRBAULEIT")).asNumber(), 15);
    EXPECT_EQ(core::allTrim(server->fieldGet(Value("BAULTEL")).asString()), "0471 1");
    EXPECT_EQ(core::allTrim(server->fieldGet(Value("TECHLEIT")).asString()), "Franz Technik");
}

TEST_F(PlanPagesTest, RolesOfAPlanWithoutPersonsOfferNothing) {
    open(PlanFixture::kBarePlan);
    auto& p = page<PosPage2>("POSPAGE2");
    // The coordinator is given a firm other than the plan's, which leaves nobody to offer. This
    // happens after the page was fetched, so searchPerson has to read the persons when it is
    // called and not rely on a list made earlier.
    fixture.updatePerson(PlanFixture::kCoordinator, {{"FIRMENNR", Value(PlanFixture::kQmFirm)}});
    p.searchPerson(Symbol("ARBEITGEBE"));  // the failing hook would report a dialog
    EXPECT_TRUE(rec->boxes.empty());
}

// F12 on any page saves and closes the plan; Esc on the roles page leaves it open.
TEST_F(PlanPagesTest, F12OnThePagesSavesThePlanAndEscKeepsTheRolesPage) {
    // The site-data page's checks pass: the plan has its work description.
    fixture.updatePlan(PlanFixture::kFullPlan, {{"BBESCHR", Value("Neubau")}});
    // F12 closes the window, so each pass opens the plan anew. The value written in the first pass
    // has to survive the savings of the other two before it is read back at the end.
    for (const char* name : {"POSPAGE2", "POSPAGE3", "POSPAGE4"}) {
        open(PlanFixture::kFullPlan);
        select(name);
        gui::Window* p = window->getPage(Symbol(name));
        ASSERT_NE(p, nullptr);
        // The key needs a widget on the page under test as its target. Both grid pages have the
        // delete button under the same constant, as they share the form PosPage3Form; the roles
        // page has no grid buttons and lends one of its fields.
        gui::Control* c = std::string(name) == "POSPAGE2" ? p->control(Symbol("SICHERSPR"))
                                                          : p->control(PosPage3Form::kDelete);
        ASSERT_NE(c, nullptr);
        if (std::string(name) == "POSPAGE2") {
            // 27 is the key code of Esc and 123 that of F12. Esc is tried first, because after F12
            // there is no visible window left on which to see that Esc changes nothing.
            gui::test::pressKey(c->widget(), 27);
            test::runPostedEvents();
            EXPECT_FALSE(window->isHidden());
            // The value is put into the plan server only, without leaving a field or pressing a
            // button, so it can reach the table through nothing but the saving that F12 starts.
            server->fieldPut(Value("SICHERSPR"), Value("Neu Sprecher"));
        }
        gui::test::pressKey(c->widget(), 123);
        test::runPostedEvents();
        EXPECT_TRUE(window->isHidden()) << name;
        // One saved plan sends one broadcast to the shell. The list is cleared below so that the
        // next page is counted from zero.
        EXPECT_EQ(shell->broadcasts.size(), 1u) << name;
        shell->broadcasts.clear();
    }
    // The plan is read through a server opened by the fixture after the window has closed, so the
    // check sees what was stored and not what the page held in memory.
    auto pos = fixture.openPlan(PlanFixture::kFullPlan);
    EXPECT_EQ(core::allTrim(pos->fieldGet(Value("SICHERSPR")).asString()), "Neu Sprecher");
    pos->close();
}

// --- the frame ------------------------------------------------------------------------------

TEST_F(PlanPagesTest, AGridShowsExactlyThePlansRowsInPositionOrder) {
    open(PlanFixture::kFullPlan);
    select("POSPAGE4");
    auto& subs = page<PosPage4>("POSPAGE4");
    // In the subcontractors' grid column 1 shows the position and column 2 the firm's name.
    // Comparing whole columns proves both the order and that no row of another plan is among them.
    EXPECT_EQ(column(subs, 2), (std::vector<std::string>{"Elektro AG", "Dach GmbH"}));
    EXPECT_EQ(column(subs, 1), (std::vector<std::string>{"1", "2"}));
    auto& workers = page<PosPage3>("POSPAGE3");
    EXPECT_EQ(column(workers, 3).size(), 2u);
    EXPECT_EQ(workers.browser()->grid()->columnCount(), 6);
    EXPECT_EQ(workers.browser()->grid()->getColumn(5)->caption(), "2. Telefon");
    // The bare plan has no rows: an empty grid, and deleting asks nothing.
    window->endWindow();
    open(PlanFixture::kBarePlan);
    auto& empty = page<PosPage4>("POSPAGE4");
    EXPECT_TRUE(column(empty, 2).empty());
    // With no row to stand on, deleteRecord has to return before its question. No answer is
    // scripted here, and the recorder must stay empty.
    empty.deleteRecord();
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(PlanPagesTest, ANewPlansGridFollowsTheNumberOfItsFirstSave) {
    data::test::addRow(fixture.data(), "SUBUNTER",
                       {{"SUBUNTERNR", Value(1)}, {"FNAME", Value("Glas AG")}});
    // The number passed is that of a plan with two subcontractors, yet the grid of the new plan
    // starts empty: those rows must not show up under it.
    auto w = open<PosAdd>(PlanFixture::kFullPlan);
    auto& subs = page<PosPage4>("POSPAGE4");
    EXPECT_TRUE(column(subs, 2).empty());
    // A row is tied to its plan by the plan's number, so without one the choice is refused by
    // returning false. No dialog answer is prepared at this point, since none may open.
    EXPECT_FALSE(subs.searchSubUnter()) << "no number yet";
    server->fieldPut(Value("FIRMENNR"), Value(PlanFixture::kFirm));
    // What the site-data page asks of a plan before its first save.
    for (const auto& [field, text] :
         {std::pair{"AUFGEBER", "Gemeinde"}, {"BBESCHR", "Neubau"}, {"SPR", "D"}})
        server->fieldPut(Value(field), Value(text));
    ASSERT_TRUE(w->okButton());
    // The number exists only once okButton has succeeded. It is asserted below, because the table
    // lookups would otherwise search under a meaningless key.
    const double nr = server->fieldGet(Value("BAUSTNR")).asNumber();
    ASSERT_GT(nr, 5);
    LvAnswer a{Symbol("FNAME"), {"Glas AG"}};
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
    // The page was fetched before the save and is used again without reopening. It must therefore
    // pick up the new number by itself, both for the row it writes and for the rows its grid
    // shows.
    EXPECT_TRUE(subs.searchSubUnter());
    EXPECT_EQ(stored("POSSUB", nr, "FNAME"), std::vector<std::string>{"Glas AG"});
    EXPECT_EQ(column(subs, 2), std::vector<std::string>{"Glas AG"});
}

TEST_F(PlanPagesTest, ColumnWidthsPerClassNeverTheLastAndRestoredWithTheClamp) {
    // Widths are kept in a section named after the page class, under the caption of the column.
    // The four values cover one case each: 123 is usable, 100000 is wider than the grid, 3 is too
    // narrow, and 77 belongs to the last column, which takes no stored width.
    ini->writeInt("POSPAGE4", "Firmenname", 123);
    ini->writeInt("POSPAGE4", "PLZ", 100000);
    ini->writeInt("POSPAGE4", "Ort", 3);
    ini->writeInt("POSPAGE4", "Tätigkeiten/Arbeiten", 77);
    open(PlanFixture::kFullPlan);
    auto& subs = page<PosPage4>("POSPAGE4");
    grid::Grid& g = *subs.browser()->grid();
    const int gw = g.width();
    EXPECT_EQ(g.getColumn(2)->width(), 123);
    // A width beyond the grid is cut to the grid's width less 8. In a grid 700 wide, 100000 would
    // become 692.
    EXPECT_EQ(g.getColumn(6)->width(), gw - 8) << "beyond the grid";
    EXPECT_GT(g.getColumn(7)->width(), 6) << "a width of 6 or less is not applied";
    EXPECT_NE(g.getColumn(7)->width(), 3);
    EXPECT_EQ(g.getColumn(8)->width(), 260) << "the last column keeps its own width";
    // Closing stores the widths of the class, never the last column's.
    g.getColumn(3)->setWidth(111);
    g.getColumn(6)->setWidth(50);
    // The last column is changed on purpose. If closing stored it too, the 77 written at the start
    // would turn into 99 below.
    g.getColumn(8)->setWidth(99);
    // Fetched only so that the workers page is there when the window closes and its widths are
    // stored under its own section as well.
    page<PosPage3>("POSPAGE3");
    window->endWindow();
    EXPECT_EQ(ini->getInt("POSPAGE4", "Ansprechperson", 0), 111);
    EXPECT_EQ(ini->getInt("POSPAGE4", "PLZ", 0), 50);
    EXPECT_EQ(ini->getInt("POSPAGE4", "Tätigkeiten/Arbeiten", 0), 77) << "never written";
    EXPECT_GT(ini->getInt("POSPAGE3", "Funktion", 0), 0) << "each page its own section";
    // Another plan finds them.
    open(PlanFixture::kNoticePlan);
    // The section carries no plan number, so a width set while one plan was open holds for the
    // next plan too.
    EXPECT_EQ(page<PosPage4>("POSPAGE4").browser()->grid()->getColumn(3)->width(), 111);
}

TEST_F(PlanPagesTest, APositionEditRenumbersContiguouslyAndABigOneGoesToTheEnd) {
    auto& subs = openWithThirdSubcontractor();
    auto rows = subs.rowServer();
    // Each case starts from the order the one before it left behind, so the cases can't be swapped
    // or removed singly.
    struct Case {
        const char* row;
        double to;
        std::vector<std::string> order;
        std::vector<std::string> positions;
    };
    // Moving the third row to 1 pushes the other two to 2 and 3. Moving it on to 2 lets the former
    // first row back to 1. In the last case the row at 1 gets 9: the rows at 2 and 3 close up to 1
    // and 2, and the edited row keeps the 9 as typed, so the stored positions end as 1, 2, 9.
    const std::vector<Case> cases = {
        {"Bau KG", 1, {"Bau KG", "Elektro AG", "Dach GmbH"}, {"1", "2", "3"}},
        {"Bau KG", 2, {"Elektro AG", "Bau KG", "Dach GmbH"}, {"1", "2", "3"}},
        {"Elektro AG", 9, {"Bau KG", "Dach GmbH", "Elektro AG"}, {"1", "2", "9"}},
    };
    for (const Case& c : cases) {
        rec->waitTexts.clear();
        standOn(subs, "FNAME", c.row);
        // This is the order in which a grid edit reaches the page: the value is already in the row
        // server when cellEdit is called with the after-put event. The page then has to store the
        // row and move its neighbours.
        rows->fieldPut(Value("POSNR"), Value(c.to));
        auto ev = afterPut(subs, "POSNR");
        EXPECT_TRUE(subs.cellEdit(ev));
        // The flag tells that the page has stored the edit itself. It is masked out since other
        // bits may be set beside it; when the row can't be locked it stays clear, as a later test
        // shows.
        EXPECT_EQ(ev.editFlags & grid::kEditFlagCommitted, grid::kEditFlagCommitted);
        EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "FNAME"), c.order) << c.row << c.to;
        EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "POSNR"), c.positions);
        EXPECT_EQ(column(subs, 2), c.order);
        EXPECT_EQ(rec->waitTexts,
                  (std::vector<std::string>{"Löschen", "Nummerierung Position(en)"}));
    }
    // Another cell is committed without the wait box.
    rec->waitTexts.clear();
    standOn(subs, "FNAME", "Dach GmbH");
    rows->fieldPut(Value("ORT"), Value("Brixen"));
    auto ev = afterPut(subs, "ORT");
    subs.cellEdit(ev);
    EXPECT_TRUE(rec->waitTexts.empty());
    // The towns are listed by position after the last case above: the row moved twice has none,
    // the row just edited has the new one, and the row sent to 9 comes last with its own.
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "ORT"),
              (std::vector<std::string>{"", "Brixen", "Meran"}));
}

TEST_F(PlanPagesTest, DeleteAsksShowsTheWaitBoxAndClosesTheGap) {
    auto& subs = openWithThirdSubcontractor();
    standOn(subs, "FNAME", "Dach GmbH");
    // Answers are scripted before the call that asks. "Nein" must leave all three rows and must
    // not even open the wait box, which belongs to the renumbering that follows a deletion.
    rec->answer(core::kReplyNo);
    subs.deleteRecord();
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "FNAME").size(), 3u);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].caption, "Löschen");
    EXPECT_EQ(rec->boxes[0].text, "Diesen Eintrag löschen?");
    EXPECT_TRUE(rec->waitTexts.empty());
    // The row is looked up again, so the second attempt does not depend on where the declined one
    // left the row server.
    standOn(subs, "FNAME", "Dach GmbH");
    rec->answer(core::kReplyYes);
    subs.deleteRecord();
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "FNAME"),
              (std::vector<std::string>{"Elektro AG", "Bau KG"}));
    // The row at 2 is gone and the one at 3 has moved up to 2, so the positions are contiguous
    // again and the next added row can take 3.
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "POSNR"),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rec->waitTexts, (std::vector<std::string>{"Löschen", "Löschen Subunternehmen"}));
    EXPECT_EQ(column(subs, 2), (std::vector<std::string>{"Elektro AG", "Bau KG"}));
    // A worker goes without wait box.
    rec->waitTexts.clear();
    auto& workers = page<PosPage3>("POSPAGE3");
    standOn(workers, "PNAME", "Anna Eins");
    rec->answer(core::kReplyYes);
    workers.deleteRecord();
    EXPECT_EQ(stored("POSPERS", PlanFixture::kFullPlan, "PNAME"),
              std::vector<std::string>{"Walter Zwei"});
    EXPECT_TRUE(rec->waitTexts.empty());
    // Deleting the last rows leaves an empty grid.
    for (const char* name : {"Bau KG", "Elektro AG"}) {
        // The rows go from the bottom up, so the final deletion meets a grid with a single row,
        // where no neighbour is left to stand on afterwards.
        standOn(subs, "FNAME", name);
        rec->answer(core::kReplyYes);
        subs.deleteRecord();
    }
    EXPECT_TRUE(column(subs, 2).empty());
    // Five answers were scripted, one "Nein" and four "Ja". None may be left over, which proves
    // that each of the five deletions asked its question.
    EXPECT_EQ(rec->unansweredScript(), 0u);
}

TEST_F(PlanPagesTest, ARowThatAnotherWorkstationHoldsIsNeitherDeletedNorWritten) {
    open(PlanFixture::kFullPlan);
    select("POSPAGE4");
    auto& subs = page<PosPage4>("POSPAGE4");
    standOn(subs, "FNAME", "Dach GmbH");
    auto rows = subs.rowServer();
    // Holds a lock on exactly the record the page stands on. standOn has to come first, because it
    // decides which record number is passed. The lock lasts until the end of the test and so
    // covers the deletion and the edit alike.
    documents::test::RecordLockHolder holder(file("POSSUB.DBF"), rows->recNo());
    rec->answer(core::kReplyYes);
    subs.deleteRecord();
    // The new name sits only in the row server's memory so far. As the row can't be locked,
    // cellEdit must throw it away and read the stored values again, or the grid would show a name
    // that the table never received.
    rows->fieldPut(Value("FNAME"), Value("Fremd"));
    auto ev = afterPut(subs, "FNAME");
    subs.cellEdit(ev);
    EXPECT_EQ(ev.editFlags & grid::kEditFlagCommitted, 0);
    EXPECT_EQ(core::allTrim(rows->fieldGet(Value("FNAME")).asString()), "Dach GmbH")
        << "the row is read again";
    // The sequence shows where the lock is tried: the deletion asks first and finds the row held
    // only after "Ja", while the edit reports it at once without a question.
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Diesen Eintrag löschen?", "Kann Satz nicht sperren!",
                                        "Kann Satz nicht sperren!"}));
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "FNAME"),
              (std::vector<std::string>{"Elektro AG", "Dach GmbH"}));
    // The workers' function choice on a held row.
    auto& workers = page<PosPage3>("POSPAGE3");
    standOn(workers, "PNAME", "Walter Zwei");
    documents::test::RecordLockHolder worker(file("POSPERS.DBF"), workers.rowServer()->recNo());
    data::test::addRow(fixture.data(), "VERSCH",
                       {{"TYP", Value("FUNK")}, {"BESCHRD", Value("Kranführer")}});
    LvAnswer a{Symbol("FUNKTION"), {"Kranführer"}};
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
    // The chosen text is returned although the row could not be written. A caller must not take a
    // filled result as proof that the function was stored.
    EXPECT_EQ(workers.searchFunktion(), "Kranführer");
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    EXPECT_EQ(stored("POSPERS", PlanFixture::kFullPlan, "FUNKTION"),
              (std::vector<std::string>{"Maurer", "Polier"}));
}

// Another workstation (a process of its own) changes or deletes a subcontractor row while the
// page shows it. Both changing one row: the question names the fields by the grid's column
// captions, and "Nein" keeps the other's values. Deleted there (the rows behind it moved up):
// "Ja" stores the row anew at the position it was shown at, the rows from there move one on and
// no lock stays held; "Nein" drops the edit and the row leaves the grid.
TEST_F(PlanPagesTest, TwoWorkstationsOnOneGridRowGetTheQuestionsOfTheEditors) {
    auto& subs = openWithThirdSubcontractor();
    auto rows = subs.rowServer();
    const std::string file = this->file("POSSUB.DBF");
    // An empty set of fields stands for deleting the record, a filled one for overwriting those
    // fields. The record number is passed in, so the other process hits the very row the page
    // shows.
    auto otherStation = [](uint32_t record, bool remove) {
        return test::otherStationOnRow<data::PosSub>(
            record, remove ? test::RowFields{}
                           : test::RowFields{{"FNAME", Value("Dachdeckerei Überbacher & Söhne")},
                                             {"ORT", Value("Sankt Christina in Gröden")}});
    };
    const double plan = PlanFixture::kFullPlan;

    standOn(subs, "FNAME", "Dach GmbH");
    // The order matters: the page must have read the row before the other station changes it. Done
    // the other way round, the page would start from the new values and there would be no conflict
    // to ask about.
    ASSERT_TRUE(otherStation(rows->recNo(), false));
    rows->fieldPut(Value("FNAME"), Value("Dachbau Oberhofer GmbH"));
    rows->fieldPut(Value("ORT"), Value("Brixen"));
    rec->answer(core::kReplyNo);
    auto ev = afterPut(subs, "ORT");
    subs.cellEdit(ev);
    ASSERT_EQ(boxTexts().size(), 1u);
    // Both stations changed FNAME and ORT, so both fields are named, by their captions
    // "Firmenname" and "Ort" and not by their names in the table.
    EXPECT_NE(boxTexts()[0].find("geöffnet haben (Firmenname, Ort)."), std::string::npos)
        << boxTexts()[0];
    EXPECT_EQ(
        stored("POSSUB", plan, "FNAME"),
        (std::vector<std::string>{"Elektro AG", "Dachdeckerei Überbacher & Söhne", "Bau KG"}));

    rec->boxes.clear();
    standOn(subs, "FNAME", "Elektro AG");
    // The record number is kept because the row server will stand on another record afterwards,
    // and the two are compared at the end of this step.
    const uint32_t deleted = rows->recNo();
    ASSERT_TRUE(otherStation(deleted, true));
    // The other station has closed the gap already: the rows from 2 and 3 now stand at 1 and 2.
    // Putting the lost row back at 1 therefore has to push both up again, which gives 1, 2, 3
    // below.
    EXPECT_EQ(stored("POSSUB", plan, "POSNR"), (std::vector<std::string>{"1", "2"}));
    rows->fieldPut(Value("ORT"), Value("Meran-Untermais"));
    rec->answer(core::kReplyYes);
    ev = afterPut(subs, "ORT");
    subs.cellEdit(ev);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].caption, "Datensatz gelöscht");
    EXPECT_EQ(
        stored("POSSUB", plan, "FNAME"),
        (std::vector<std::string>{"Elektro AG", "Dachdeckerei Überbacher & Söhne", "Bau KG"}));
    EXPECT_EQ(stored("POSSUB", plan, "POSNR"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(stored("POSSUB", plan, "ORT"),
              (std::vector<std::string>{"Meran-Untermais", "Sankt Christina in Gröden", ""}));
    // The row is appended as a new record and the deleted one is not revived, so a record number
    // remembered from before the edit no longer fits. The row server has to stand on the new
    // record, since the lock check below uses its position.
    EXPECT_NE(rows->recNo(), deleted);
    {
        // The row stored anew is free for another workstation.
        documents::test::RecordLockHolder free(file, rows->recNo());
    }
    EXPECT_EQ(column(subs, 2), (std::vector<std::string>{
                                   "Elektro AG", "Dachdeckerei Überbacher & Söhne", "Bau KG"}));

    rec->boxes.clear();
    standOn(subs, "FNAME", "Bau KG");
    // This row is the last one, so its deletion moves no other. After "Nein" the two remaining
    // rows must be left alone, and the page has to drop the row from its grid without a further
    // step by the user.
    ASSERT_TRUE(otherStation(rows->recNo(), true));
    rows->fieldPut(Value("ORT"), Value("Wolkenstein"));
    rec->answer(core::kReplyNo);
    ev = afterPut(subs, "ORT");
    subs.cellEdit(ev);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].caption, "Datensatz gelöscht");
    EXPECT_EQ(stored("POSSUB", plan, "FNAME"),
              (std::vector<std::string>{"Elektro AG", "Dachdeckerei Überbacher & Söhne"}));
    EXPECT_EQ(column(subs, 2),
              (std::vector<std::string>{"Elektro AG", "Dachdeckerei Überbacher & Söhne"}));
}

TEST_F(PlanPagesTest, TheButtonsStandCentredInTwoOrThreeButtonLayouts) {
    open(PlanFixture::kFullPlan);
    for (const char* name : {"POSPAGE3", "POSPAGE4"}) {
        auto& p = page<PosPage3Form>(name);
        // With a fixed width of 700 the centre lies at 350, and the positions below can be worked
        // out from it. The button size is read from the control, as it can differ with the font.
        p.setSize({700, 400});
        p.resizeWindow();
        gui::Control& add = *p.control(PosPage3Form::kAdd);
        gui::Control& del = *p.control(PosPage3Form::kDelete);
        gui::Control& extra = *p.control(PosPage3Form::kExtra);
        const int bw = add.size().width, bh = add.size().height;
        // The grid keeps a margin of 3 on three sides: 3 + 694 = 697 of 700 across, and 10 + bh +
        // 387 - bh = 397 of 400 down. Above it the buttons take their height with 5 over and 5
        // under them.
        EXPECT_EQ(p.browser()->size(), (gui::Dimension{694, 387 - bh})) << name;
        EXPECT_EQ(p.browser()->origin(), (gui::Point{3, 10 + bh})) << name;
        EXPECT_EQ(add.origin().y, 5);
        EXPECT_EQ(del.origin().y, 5);
        if (p.threeButtons()) {
            // Three buttons are parted by half a button's width. With bw = 100 they cover 150 to
            // 250, 300 to 400 and 450 to 550, which is even on both sides of 350.
            EXPECT_EQ(add.origin().x, 350 - 2 * bw);
            EXPECT_EQ(extra.origin().x, 350 - bw / 2);
            EXPECT_EQ(del.origin().x, 350 + bw);
            EXPECT_EQ(extra.caption(), "Gruppe einfügen");
        } else {
            // Two buttons stand 5 to the left and 5 to the right of the centre: the first ends at
            // 345 and the second begins at 355.
            EXPECT_EQ(add.origin().x, 350 - 5 - bw);
            EXPECT_EQ(del.origin().x, 355);
            EXPECT_FALSE(extra.isVisible());
        }
    }
    // Makes sure that both branches in the loop have run. If threeButtons gave the same answer for
    // both pages, one layout would go unchecked without notice.
    EXPECT_TRUE(page<PosPage3Form>("POSPAGE3").threeButtons());
    EXPECT_FALSE(page<PosPage3Form>("POSPAGE4").threeButtons());
}

// Opening another table (as every choice does) leaves the page's row server on its record.
TEST_F(PlanPagesTest, OpeningAnotherTableLeavesTheRowServerOnItsRecord) {
    open(PlanFixture::kFullPlan);
    auto& subs = page<PosPage4>("POSPAGE4");
    standOn(subs, "FNAME", "Dach GmbH");
    // This local name hides the recorder rec of the fixture for the rest of the test, so message
    // boxes can't be checked below it.
    const uint32_t rec = subs.rowServer()->recNo();
    auto other = data::openTable<data::PosPers>(true);
    other->close();
    EXPECT_EQ(subs.rowServer()->recNo(), rec);
    EXPECT_FALSE(subs.rowServer()->eof());
}

// --- the workers page ------------------------------------------------------------------------

class WorkersTest : public PlanPagesTest {
  protected:
    // The base has to come first, since the fixture's tables are used right after it. The
    // coordinator gets a function in both languages, while the added helper has only a German one
    // and no firm, which makes him the case for the language fallback.
    void SetUp() override {
        PlanPagesTest::SetUp();
        fixture.updatePerson(PlanFixture::kCoordinator, {{"FUNKTION", Value("Koordinator")},
                                                         {"FUNKTIONI", Value("Coordinatore")},
                                                         {"TELEFON", Value("0471 14")},
                                                         {"STNR", Value("KRDSRA80A41A952Y")}});
        data::test::addRow(fixture.data(), "PERSONEN",
                           {{"PERSONENNR", Value(16)},
                            {"PNAME", Value("Hans Helfer")},
                            {"FUNKTION", Value("Helfer")}});
    }
    // Adds the persons through "Anlegen"; answers what the dialog offered.
    std::vector<std::string> addPersons(PosPage3& p, const std::vector<std::string>& names) {
        // The hook fills a.offered while addRecord runs its dialog. The list is returned after
        // that, so a test can check the offer and the added rows with a single call.
        LvAnswer a{Symbol("PNAME"), names};
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
        return a.offered;
    }
};

TEST_F(WorkersTest, TheFunctionFollowsThePlanLanguageWithItsFallback) {
    struct Case {
        double plan;
        std::vector<std::string> offered;
        std::vector<std::string> functions;
    };
    // An Italian plan takes the Italian function and falls back to the German one where it is
    // empty, as with the helper. An English plan takes the German text for both. The offers differ
    // as well, because the Italian plan gets only the persons without a firm.
    const std::vector<Case> cases = {
        {PlanFixture::kItalianPlan,
         {"Hans Helfer", "Sara Koordinator"},
         {"Helfer", "Coordinatore"}},
        {PlanFixture::kEnglishPlan,
         {"Anna Eins", "Bernd Leiter", "Hans Helfer", "Sara Koordinator", "Walter Zwei"},
         {"Helfer", "Koordinator"}},
    };
    for (const Case& c : cases) {
        open(c.plan);
        auto& p = page<PosPage3>("POSPAGE3");
        EXPECT_EQ(addPersons(p, {"Hans Helfer", "Sara Koordinator"}), c.offered);
        auto functions = stored("POSPERS", c.plan, "FUNKTION");
        // Both plans start with two workers, so four rows means that both persons were added. It
        // is an ASSERT because the next line skips the first two rows and would otherwise reach
        // beyond the list.
        ASSERT_EQ(functions.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(functions.begin() + 2, functions.end()), c.functions);
        EXPECT_EQ(column(p, 3).size(), 4u);
        window->endWindow();
    }
}

// A row added through the choice or a group takes the person's number, name, phones and
// function and leaves the tax number empty; one typed into the row is stored as typed, and the
// plan's older rows keep theirs.
TEST_F(WorkersTest, AnAddedRowLeavesTheTaxNumberEmptyForTyping) {
    const std::string phone2 = "+39 0471 999 888 77";
    fixture.updatePerson(PlanFixture::kCoordinator, {{"TELEFON2", Value(phone2)}});
    // A group lists its members as person numbers in INHALT, here only the coordinator. Firm
    // number 0 makes it available to both plans, though their firms may differ.
    data::test::addRow(fixture.data(), "PERSONGR",
                       {{"FIRMENNR", Value(0)},
                        {"BESCHRD", Value("Koordination")},
                        {"BESCHRI", Value("Coordinamento")},
                        {"INHALT", Value("14")}});
    struct Case {
        double plan;
        const char* function;
        bool group;
    };
    // The group first: it skips a person the plan already has, the choice adds her again.
    const std::vector<Case> cases = {{PlanFixture::kFullPlan, "Koordinator", true},
                                     {PlanFixture::kFullPlan, "Koordinator", false},
                                     {PlanFixture::kItalianPlan, "Coordinatore", true},
                                     {PlanFixture::kItalianPlan, "Coordinatore", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.plan) + (c.group ? " group" : " choice"));
        // Taken before each opening, as the cases build on each other: the second case of a plan
        // already finds the row and the typed tax number of the first. That number has to survive
        // the next insertion like those of the fixture.
        const auto before = stored("POSPERS", c.plan, "STNR");
        open(c.plan);
        auto& p = page<PosPage3>("POSPAGE3");
        if (c.group) {
            ChoiceAnswer a;
            a.entry = 1;
            kb::test::ScopedModalHook hook(
                [&](gui::ModalRequest& r) { return answerChoice(r, a); });
            p.zusatzButton();
        } else {
            addPersons(p, {"Sara Koordinator"});
        }
        // A new row comes after the existing ones, so the former count is its index. With two rows
        // before, it is the third and has index 2.
        const size_t added = before.size();
        auto fields = [&](const char* f) { return stored("POSPERS", c.plan, f); };
        const auto taxNumbers = fields("STNR");
        ASSERT_EQ(taxNumbers.size(), added + 1);
        EXPECT_EQ(taxNumbers[added], "");
        EXPECT_EQ(std::vector<std::string>(taxNumbers.begin(), taxNumbers.end() - 1), before)
            << "the rows already stored keep theirs";
        EXPECT_EQ(fields("PERSONENNR")[added], "14");
        EXPECT_EQ(fields("PNAME")[added], "Sara Koordinator");
        EXPECT_EQ(fields("TELEFON")[added], "0471 14");
        EXPECT_EQ(fields("TELEFON2")[added], phone2);
        EXPECT_EQ(fields("FUNKTION")[added], c.function);
        // A tax number typed into the new row is stored as typed.
        auto rows = p.rowServer();
        // The row just added has the highest position and is therefore the last one of the plan.
        rows->goBottom();
        rows->fieldPut(Value("STNR"), Value("RSSMRA80A01H501U"));
        grid::GridEditEvent ev = afterPut(p, "STNR");
        p.cellEdit(ev);
        EXPECT_EQ(fields("STNR")[added], "RSSMRA80A01H501U");
        window->endWindow();
    }
}

TEST_F(WorkersTest, TheNameDropDownFillsTheTaxNumberAndKeepsTheFunction) {
    open(PlanFixture::kFullPlan);
    select("POSPAGE3");
    auto& p = page<PosPage3>("POSPAGE3");
    // Duplicates are allowed.
    addPersons(p, {"Sara Koordinator"});
    addPersons(p, {"Sara Koordinator"});
    EXPECT_EQ(stored("POSPERS", PlanFixture::kFullPlan, "PNAME"),
              (std::vector<std::string>{"Walter Zwei", "Anna Eins", "Sara Koordinator",
                                        "Sara Koordinator"}));
    // The name cell of the first new row: its editor is the name drop-down.
    auto rows = p.rowServer();
    // Two steps down from the top lead past the fixture's two workers to the first of the two
    // equal rows. It can't be found by name, as both have the same one.
    rows->goTop();
    rows->skip(2);
    // A function that differs from the person's own is stored first. Only so can the check below
    // tell whether the name choice leaves the function alone or writes the person's over it.
    rows->fieldPut(Value("FUNKTION"), Value("Aufsicht"));
    grid::GridEditEvent ev = afterPut(p, "FUNKTION");
    p.cellEdit(ev);
    QWidget parent;
    // The page is asked for an editor before the grid makes one, and answers by filling the
    // event's control. The parent widget must outlive the editors, so it is declared before them.
    grid::GridEditEvent create = beforeCreate(p, "PNAME", parent);
    auto* combo = dynamic_cast<PosPageCombo*>(create.control);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->editorClass(), "PNAMECOMBO");
    LvAnswer a{Symbol("PNAME"), {"Sara Koordinator"}};
    openDropDown(*combo, a);
    // The drop-down takes over the tax number, which adding a row leaves out. Only the row the
    // page stands on may change; its twin with the same person keeps the empty field.
    EXPECT_EQ(stored("POSPERS", PlanFixture::kFullPlan, "STNR")[2], "KRDSRA80A41A952Y");
    EXPECT_EQ(stored("POSPERS", PlanFixture::kFullPlan, "STNR")[3], "")
        << "an added row leaves it empty";
    EXPECT_EQ(stored("POSPERS", PlanFixture::kFullPlan, "FUNKTION")[2], "Aufsicht");
    EXPECT_EQ(combo->currentText().toStdString(), "Sara Koordinator");
    // The function column's editor is the function drop-down, the phone's the plain one.
    auto* funktion = dynamic_cast<PosPageCombo*>(beforeCreate(p, "FUNKTION", parent).control);
    ASSERT_NE(funktion, nullptr);
    EXPECT_EQ(funktion->editorClass(), "FUNKTIONCOMBO");
    // No control means that the page leaves the cell to the grid's plain editor.
    EXPECT_EQ(beforeCreate(p, "TELEFON", parent).control, nullptr);
}

// The person choice of a row's name cell opens with the row's own person highlighted, whatever
// its place in the offer (sorted by name: Anna Eins first, Walter Zwei last).
TEST_F(WorkersTest, TheNameChoiceOfARowOpensOnTheRowsOwnPerson) {
    open(PlanFixture::kFullPlan);
    select("POSPAGE3");
    auto& p = page<PosPage3>("POSPAGE3");
    QWidget parent;
    auto* combo = dynamic_cast<PosPageCombo*>(beforeCreate(p, "PNAME", parent).control);
    ASSERT_NE(combo, nullptr);
    // One drop-down serves both rows, so it has to look up the person when it opens and not when
    // it is created. The two persons sit at the opposite ends of the offer, and a dialog that
    // always opened on its first entry would fail for one of them.
    for (const char* own : {"Walter Zwei", "Anna Eins"}) {
        SCOPED_TRACE(own);
        standOn(p, "PNAME", own);
        std::string highlighted;
        LvAnswer a{Symbol("PNAME"), {}};
        // Runs while the dialog is still open, the only time its selection can be read. The answer
        // names no person, so the look alone chooses nothing.
        a.before = [&](browse::LvChoiceDialog& d) {
            ui::EnhListView* lv = d.listView();
            highlighted = lv->getText(lv->selectedItem(), Symbol("PNAME"));
        };
        openDropDown(*combo, a);
        EXPECT_EQ(highlighted, own);
    }
}

TEST_F(WorkersTest, TheGroupInsertSkipsThePlansPersonsAndKeepsTheGroupsDuplicates) {
    // Each worker already in the plan cancels one matching entry of the list. The plan holds 13
    // and 11, so 11 and the first 13 fall away; the second 13 and both 14 remain, and 99 is
    // dropped as it names no person.
    data::test::addRow(fixture.data(), "PERSONGR",
                       {{"FIRMENNR", Value(0)},
                        {"BESCHRD", Value("Gruppe A")},
                        {"INHALT", Value("11|13|13|14|14|99")}});
    data::test::addRow(fixture.data(), "PERSONGR",
                       {{"FIRMENNR", Value(PlanFixture::kQmFirm)},
                        {"BESCHRD", Value("Fremde Gruppe")},
                        {"INHALT", Value("16")}});
    // A group of the plan's own firm is offered beside the one with firm number 0, while that of
    // another firm is left out. The name of 50 characters has to appear in the offer uncut.
    data::test::addRow(fixture.data(), "PERSONGR",
                       {{"FIRMENNR", Value(PlanFixture::kFirm)},
                        {"BESCHRD", Value(std::string(50, 'L'))},
                        {"INHALT", Value("16")}});
    open(PlanFixture::kFullPlan);
    auto& p = page<PosPage3>("POSPAGE3");
    ChoiceAnswer a;
    a.entry = 1;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerChoice(r, a); });
        p.zusatzButton();
    }
    EXPECT_EQ(a.offered, (std::vector<std::string>{"Gruppe A", std::string(50, 'L')}));
    EXPECT_EQ(a.caption, "Personen-Gruppe wählen");
    EXPECT_EQ(a.size.height, 300);
    // The dialog is 500 wide but no wider than the window's canvas, so the expected width depends
    // on the screen the test runs on.
    EXPECT_EQ(a.size.width, std::min(500, window->canvasArea().extent.width));
    // The plan's own 13 and 11 stay in front, and the three entries left of the group, 13, 14 and
    // 14, follow in the group's order.
    EXPECT_EQ(stored("POSPERS", PlanFixture::kFullPlan, "PERSONENNR"),
              (std::vector<std::string>{"13", "11", "13", "14", "14"}));
    EXPECT_EQ(column(p, 3).size(), 5u);
}

TEST_F(WorkersTest, ThePersonDialogSizeIsStoredAfterOkOnly) {
    open(PlanFixture::kFullPlan);
    auto& p = page<PosPage3>("POSPAGE3");
    LvAnswer a{Symbol("PNAME"), {"Hans Helfer"}};
    // The dialog is resized in both calls, but the first one is cancelled. Its size must not reach
    // the settings, which is why they are read between the two calls.
    a.ok = false;
    a.before = [](browse::LvChoiceDialog& d) { d.setDialogSize({420, 260}); };
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
        EXPECT_EQ(ini->getInt("SearchPersonPOSPage3", "Width", 0), 0);
        a.ok = true;
        p.addRecord();
    }
    EXPECT_EQ(a.caption, "Personen");
    const int w = static_cast<int>(ini->getInt("SearchPersonPOSPage3", "Width", 0));
    const int h = static_cast<int>(ini->getInt("SearchPersonPOSPage3", "Height", 0));
    EXPECT_EQ(w, 420);
    EXPECT_EQ(h, 260);
    // From here on the test no longer sets a size itself, so the one reported by the third dialog
    // can only come from the stored settings.
    a.before = nullptr;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
    }
    EXPECT_EQ(a.size, (gui::Dimension{w, h}));
}

TEST_F(WorkersTest, TheItalianFunctionListIsSortedWithItsEmptyTexts) {
    // The entry with an empty Italian text stays in the offer as an empty line. The list has no
    // fallback to German, unlike the function of an added person. The entry of another TYP, added
    // below, must not appear.
    for (auto [d, i] : {std::pair{"Maurer", "Muratore"}, {"Polier", ""}, {"Arbeiter", "Operaio"}})
        data::test::addRow(fixture.data(), "VERSCH",
                           {{"TYP", Value("FUNK")}, {"BESCHRD", Value(d)}, {"BESCHRI", Value(i)}});
    data::test::addRow(fixture.data(), "VERSCH",
                       {{"TYP", Value("BAU")}, {"BESCHRI", Value("Scavo")}});
    open(PlanFixture::kItalianPlan);
    auto& p = page<PosPage3>("POSPAGE3");
    // The chosen function is written into the row the page stands on, so the row is fixed here;
    // the last check reads index 0 for that reason.
    p.rowServer()->goTop();
    LvAnswer a{Symbol("FUNKTION"), {"Operaio"}};
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        EXPECT_EQ(p.searchFunktion(), "Operaio");
        // A cancelled choice returns an empty text, which an entry without an Italian text would
        // give too. The stored function must still be the one from the first call.
        a.ok = false;
        EXPECT_EQ(p.searchFunktion(), "");
    }
    EXPECT_EQ(a.offered, (std::vector<std::string>{"", "Muratore", "Operaio"}));
    EXPECT_EQ(a.caption, "Funktion");
    EXPECT_EQ(stored("POSPERS", PlanFixture::kItalianPlan, "FUNKTION")[0], "Operaio");
}

// --- the subcontractors page ----------------------------------------------------------------

class SubcontractorsTest : public PlanPagesTest {
  protected:
    void SetUp() override {
        PlanPagesTest::SetUp();
        // Number 7 has texts in both languages and blanks in front of contact, phone and postcode,
        // to show that these are copied untrimmed. Number 8 has German texts only and serves the
        // fallback, number 9 only a name. They are not added in the order of their names, so a
        // sorted offer can be told from the order of entry.
        data::test::addRow(fixture.data(), "SUBUNTER",
                           {{"SUBUNTERNR", Value(7)},
                            {"FNAME", Value("Maler Bunt")},
                            {"FNAMEI", Value("Pittore Bunt")},
                            {"STR", Value("Farbweg 1")},
                            {"STRASSEI", Value("Via Colore 1")},
                            {"ORT", Value("Bozen")},
                            {"ORTI", Value("Bolzano")},
                            {"BESCHR", Value("Malerarbeiten")},
                            {"BESCHRI", Value("Pitture")},
                            {"ANSPRPER", Value(" Frau Bunt")},
                            {"TELEFON", Value(" 0471 5")},
                            {"PLZ", Value(" 39100")}});
        data::test::addRow(fixture.data(), "SUBUNTER",
                           {{"SUBUNTERNR", Value(8)},
                            {"FNAME", Value("Zimmerei Holz")},
                            {"STR", Value("Holzweg 2")},
                            {"ORT", Value("Meran")},
                            {"BESCHR", Value("Dachstuhl")}});
        data::test::addRow(fixture.data(), "SUBUNTER",
                           {{"SUBUNTERNR", Value(9)}, {"FNAME", Value("Glas AG")}});
    }
    // Every use also checks the caption of the dialog, so a test calling this helper fails if the
    // dialog did not open at all.
    std::vector<std::string> choose(PosPage4& p, const std::vector<std::string>& names) {
        LvAnswer a{Symbol("FNAME"), names};
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
        EXPECT_EQ(a.caption, "Subunternehmen wählen");
        return a.offered;
    }
};

TEST_F(SubcontractorsTest, ChosenOnesFollowTheHighestPositionInTheDialogsOrder) {
    open(PlanFixture::kFullPlan);
    auto& p = page<PosPage4>("POSPAGE4");
    // Every subcontractor is offered, in the order the table opens in (its first tag, by name).
    EXPECT_EQ(choose(p, {"Zimmerei Holz", "Maler Bunt", "Glas AG"}),
              (std::vector<std::string>{"Glas AG", "Maler Bunt", "Zimmerei Holz"}));
    // The names were requested in the reverse of the offer, but the rows are added in the order of
    // the list. The fixture's highest position is 2, so the three new ones get 3, 4 and 5.
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "FNAME"),
              (std::vector<std::string>{"Elektro AG", "Dach GmbH", "Glas AG", "Maler Bunt",
                                        "Zimmerei Holz"}));
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "POSNR"),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Again: a second row of the same firm.
    choose(p, {"Glas AG"});
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "POSNR").back(), "6");
    EXPECT_EQ(column(p, 2).size(), 6u);
    window->endWindow();
    open(PlanFixture::kBarePlan);
    choose(page<PosPage4>("POSPAGE4"), {"Zimmerei Holz"});
    // In a plan without rows the numbering starts at 1. The count depends on the plan's own rows
    // and not on the six that the other plan has by now.
    EXPECT_EQ(stored("POSSUB", PlanFixture::kBarePlan, "POSNR"), std::vector<std::string>{"1"});
}

TEST_F(SubcontractorsTest, AnItalianPlanTakesTheItalianValuesWithTheGermanFallback) {
    struct Case {
        double plan;
        std::vector<std::string> fname, str, ort, beschr;
    };
    // The fallback works field by field: number 7 gives its Italian texts to the Italian plan,
    // number 8 has none and gives the German ones. The English plan takes German texts even where
    // Italian ones exist.
    const std::vector<Case> cases = {
        {PlanFixture::kItalianPlan,
         {"Pittore Bunt", "Zimmerei Holz"},
         {"Via Colore 1", "Holzweg 2"},
         {"Bolzano", "Meran"},
         {"Pitture", "Dachstuhl"}},
        {PlanFixture::kEnglishPlan,
         {"Maler Bunt", "Zimmerei Holz"},
         {"Farbweg 1", "Holzweg 2"},
         {"Bozen", "Meran"},
         {"Malerarbeiten", "Dachstuhl"}},
    };
    for (const Case& c : cases) {
        open(c.plan);
        choose(page<PosPage4>("POSPAGE4"), {"Maler Bunt", "Zimmerei Holz"});
        // Skips the two rows each of these plans has from the fixture and returns only the added
        // ones, in the order of their positions.
        auto tail = [&](const char* field) {
            auto all = stored("POSSUB", c.plan, field);
            return std::vector<std::string>(all.begin() + 2, all.end());
        };
        EXPECT_EQ(tail("FNAME"), c.fname);
        EXPECT_EQ(tail("STR"), c.str);
        EXPECT_EQ(tail("ORT"), c.ort);
        EXPECT_EQ(tail("BESCHR"), c.beschr);
        EXPECT_EQ(tail("SUBUNTERNR"), (std::vector<std::string>{"7", "8"}));
        window->endWindow();
    }
    // Contact, phone and postcode as stored, blanks included.
    for (const char* f : {"ANSPRPER", "TELEFON", "PLZ"})
        EXPECT_EQ(data::test::storedValue(fixture.data(), "POSSUB", 9, f).toText(),
                  data::test::storedValue(fixture.data(), "SUBUNTER", 1, f).toText())
            << f;
}

TEST_F(SubcontractorsTest, TheListIsInTheProgramLanguageAndTheNameDropDownAppends) {
    // The program language is global state. The guard is declared before the language is changed,
    // so it can put the state back at the end and later tests start from the usual one.
    data::test::AppStateGuard guard;
    data::test::AppStateGuard::setLanguage("I");
    open(PlanFixture::kFullPlan);
    select("POSPAGE4");
    auto& p = page<PosPage4>("POSPAGE4");
    standOn(p, "FNAME", "Dach GmbH");
    QWidget parent;
    grid::GridEditEvent create = beforeCreate(p, "FNAME", parent);
    auto* combo = dynamic_cast<PosPageCombo*>(create.control);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->editorClass(), "FNAMECOMBO");
    LvAnswer a{Symbol("FNAME"), {"Pittore Bunt"}};
    openDropDown(*combo, a);
    // The offer follows the program's language: number 7 appears under its Italian name, while the
    // two without one keep the German. The sorting goes by the text shown.
    EXPECT_EQ(a.offered, (std::vector<std::string>{"Glas AG", "Pittore Bunt", "Zimmerei Holz"}));
    // Two languages meet here: the entry is picked by its Italian name, but the row takes the
    // language of the plan, which is German. Unlike the name choice of the workers, this one adds
    // a row at the end and does not fill the row it was opened on.
    EXPECT_EQ(stored("POSSUB", PlanFixture::kFullPlan, "FNAME"),
              (std::vector<std::string>{"Elektro AG", "Dach GmbH", "Maler Bunt"}))
        << "a German plan takes the German name; the opened row keeps its values";
}

// --- screenshots --------------------------------------------------------------------------------

TEST_F(PlanPagesTest, ScreenshotsOfTheRolesPageAndBothGridsWithRows) {
    data::test::addRow(fixture.data(), "SUBUNTER",
                       {{"SUBUNTERNR", Value(9)}, {"FNAME", Value("Glas AG")}});
    screenshotPages(PlanFixture::kFullPlan, {"POSPAGE2", "POSPAGE3", "POSPAGE4"});
}

// The same pages with the shipped Italian table, to be looked at for German texts left and
// texts cut off.
TEST_F(PlanPagesTest, ScreenshotsOfTheRolesPageAndBothGridsInItalian) {
    // Kept in a named variable so that the Italian texts stay in force until the last page has
    // been drawn; an unnamed object would be gone at the end of its line.
    const test::ShippedItalianTexts italian;
    // Without the table the pictures would show German texts and could be mistaken for gaps in the
    // translation, so the test stops here.
    ASSERT_TRUE(italian.loaded());
    // The prefix gives these pictures names of their own, so they do not overwrite those of the
    // test before.
    screenshotPages(PlanFixture::kFullPlan, {"POSPAGE2", "POSPAGE3", "POSPAGE4"}, "italian_plan_");
}

}  // namespace
}  // namespace kb::plan
