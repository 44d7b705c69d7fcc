// The plan list on the plan fixture: its columns by program type, the deletion of a plan with
// its rows, a system plan refused outside type S, and "Drucken" printing the current plan.

#include "plan/PosBrowser.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "PlanTestSupport.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "data/PlanRows.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::plan {
namespace {

using core::Symbol;
using core::Value;
using kb::test::PlanFixture;

// Opens the list on a POS server that the test keeps as well, so a test can move the current plan
// from outside and then send the list its commands by name.
class PosBrowserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::registerPlanEditorClasses(); }
    void SetUp() override {
        test::printCalls().clear();
        ini = std::make_shared<files::IniFileSpec>(tmp.file("USER.INI"));
        core::setGlobal(Symbol("INIFILE"), Value(ini));
        shell = std::make_shared<test::ShellStandIn>();
        shell->create();
    }
    // The list is closed while its owner, the shell, still exists, and INIFILE is emptied last.
    void TearDown() override {
        if (list) list->close();
        list.reset();
        shell.reset();
        core::setGlobal(Symbol("INIFILE"), Value());
    }
    std::shared_ptr<PosBrowser> open() {
        server = std::make_shared<data::Pos>();
        server->setOrder(Value("BAUSTNR"));
        list = gui::makeWindow<PosBrowser>(shell.get(), server, Value());
        list->show();
        test::runPostedEvents();
        // The shell holds plain pointers, so the receivers are set anew for every list opened. The
        // list thereby also gets the broadcasts that other senders make.
        shell->receivers = {list.get()};
        return list;
    }
    static size_t rowsOf(const std::string& table, double plan) {
        return test::rowsOf(table, plan);
    }
    bool planExists(double plan) { return rowsOf("POS", plan) > 0; }
    // Moves the server shared with the list, so the next DELETERECORD or SELECTRECORD acts on this
    // plan. The key is the number as text of width 10, as the index order expects it.
    void goToPlan(double plan) { ASSERT_TRUE(server->seek(Value(data::keyText(plan, 10)))); }

    PlanFixture fixture;
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<files::IniFileSpec> ini;
    std::shared_ptr<test::ShellStandIn> shell;
    std::shared_ptr<data::Pos> server;
    std::shared_ptr<PosBrowser> list;
};

TEST_F(PosBrowserTest, ColumnsFollowTheProgramType) {
    struct Case {
        const char* typ;
        std::vector<std::string> captions;
    };
    // Captions in column order. "Nr." stands twice here, for two different columns; the single
    // list below lacks the first of them and "Firmen-Kategorie".
    const std::vector<std::string> all = {
        "System",  "Nr.", "Auftragnehmer", "Firmen-Kategorie", "Auftraggeber", "Nr.", "Baustelle",
        "Erfasst", "PLZ", "Ort",           "Strasse"};
    const std::vector<std::string> single = {"System", "Auftragnehmer", "Auftraggeber",
                                             "Nr.",    "Baustelle",     "Erfasst",
                                             "PLZ",    "Ort",           "Strasse"};
    // The type is set before open(), since the columns are compared right after the list is built.
    // Each round closes its list, so the next one starts with a new window and a new server.
    for (const Case& c : {Case{"E", single}, Case{"M", all}, Case{"S", all}}) {
        appstate::appState().cTyp = c.typ;
        open();
        std::vector<std::string> captions;
        for (const auto& col : list->browser()->grid()->columns())
            captions.push_back(col->caption());
        EXPECT_EQ(captions, c.captions) << c.typ;
        EXPECT_FALSE(server->eof()) << c.typ;  // each list opens on the first plan
        EXPECT_EQ(list->caption(), "Sicherheits-Pläne");
        EXPECT_EQ(list->control(106)->caption(), "Drucken");
        if (c.typ == std::string("M")) {
            gui::test::saveScreenshot(list->widget(), "plan_list");
        }
        list->close();
        list.reset();
    }
}

TEST_F(PosBrowserTest, DeletingAPlanTakesItsRowsAndLeavesOthers) {
    // A plan whose number begins with the same digits as the deleted one.
    data::test::addRow(fixture.data(), "POS", {{"BAUSTNR", Value(10.0)}});
    // One row for plan 10 in each table, so the counts after the deletion can show that exactly
    // this plan's rows were spared.
    for (const char* t : {"POSALLG", "POSARB", "POSPERS", "POSSUB", "POSGEFST"})
        data::test::addRow(fixture.data(), t, {{"BAUSTNR", Value(10.0)}});
    open();
    goToPlan(PlanFixture::kFullPlan);
    // Without rows to begin with, the zero counts after the deletion would prove nothing.
    for (const std::string& t : data::deletedRowTables())
        ASSERT_GT(rowsOf(t, PlanFixture::kFullPlan), 0u) << t;
    // POSGEFST is not among the deleted row tables: the substances stay, and this count is
    // compared again after the deletion.
    const size_t substances = rowsOf("POSGEFST", PlanFixture::kFullPlan);

    // No changes nothing.
    rec->answer(core::kReplyNo);
    // The answer is true although nothing was deleted: a No from the user is not a failure, unlike
    // a refused or locked plan, which gives false.
    EXPECT_TRUE(list->send(Symbol("DELETERECORD")).asLogical());
    EXPECT_TRUE(planExists(PlanFixture::kFullPlan));
    EXPECT_TRUE(shell->broadcasts.empty());

    rec->answer(core::kReplyYes);
    EXPECT_TRUE(list->send(Symbol("DELETERECORD")).asLogical());
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_EQ(rec->boxes.back().icon, core::BoxIcon::Stop);
    EXPECT_EQ(rec->boxes.back().caption, "Satz löschen");
    EXPECT_FALSE(planExists(PlanFixture::kFullPlan));
    for (const std::string& t : data::deletedRowTables()) {
        EXPECT_EQ(rowsOf(t, PlanFixture::kFullPlan), 0u) << t;
        // A deletion that matched the number by its leading digits, or ran on past the plan's last
        // row, would take this row as well.
        EXPECT_EQ(rowsOf(t, 10), 1u) << t;
    }
    EXPECT_EQ(rowsOf("POSGEFST", PlanFixture::kFullPlan), substances);
    EXPECT_TRUE(planExists(10));
    // One broadcast for the plan table, none for the row tables. The No before it had sent none,
    // so the list holds just this entry.
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"POS"});
    // The wait texts show the order of the work: the plan first, then its four row tables.
    EXPECT_EQ(rec->waitTexts,
              (std::vector<std::string>{"Löschen", "Löschen Allgemeine Gefahren",
                                        "Löschen Arbeitsabschnitte", "Löschen Mitarbeiter",
                                        "Löschen Subunternehmen"}));
    // The list stands on the plan that followed.
    EXPECT_EQ(server->fieldGet(Value("BAUSTNR")).asNumber(), PlanFixture::kNoticePlan);
    // The main window must take input again once the deletion is over.
    EXPECT_TRUE(shell->widget()->isEnabled());
}

TEST_F(PosBrowserTest, ASystemPlanIsDeletedOnlyInTypeS) {
    // The mark is stored before the list opens, so the list reads a system plan from the start.
    fixture.updatePlan(PlanFixture::kNoticePlan, {{"SYSTEM", Value(true)}});
    open();
    goToPlan(PlanFixture::kNoticePlan);
    // The refusal comes without an answer being set up for the question, and it is reported as
    // false.
    EXPECT_FALSE(list->send(Symbol("DELETERECORD")).asLogical());
    EXPECT_EQ(rec->texts().back(), "System-Satz darf nicht gelöscht werden!");
    EXPECT_TRUE(planExists(PlanFixture::kNoticePlan));

    // The same list is used again: the type is looked at when the record is to be deleted, not
    // when the list was opened.
    appstate::appState().cTyp = "S";
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(list->send(Symbol("DELETERECORD")).asLogical());
    EXPECT_FALSE(planExists(PlanFixture::kNoticePlan));
}

TEST_F(PosBrowserTest, ALockedPlanStaysWithItsRows) {
    open();
    goToPlan(PlanFixture::kFullPlan);
    // A second server on the same plan plays the other user; its lock is enough to make the list's
    // own lock fail.
    auto other = fixture.openPlan(PlanFixture::kFullPlan);
    ASSERT_TRUE(other->lockCurrentRecord());
    rec->answer(core::kReplyYes);
    EXPECT_FALSE(list->send(Symbol("DELETERECORD")).asLogical());
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    EXPECT_TRUE(planExists(PlanFixture::kFullPlan));
    // The rows are still there, so the plan's lock is taken before any row is deleted. In the
    // other order a refused plan would have lost its rows.
    EXPECT_GT(rowsOf("POSARB", PlanFixture::kFullPlan), 0u);
    other->unlock();
    other->close();
}

TEST_F(PosBrowserTest, ARowLockedElsewhereStaysAndItsTableIsNamed) {
    // Finds the plan's first row in POSARB and keeps it locked through this separate table while
    // the list deletes.
    auto rows = data::test::openByName("POSARB");
    rows->setOrder(Value(0));
    for (rows->goTop(); !rows->eof(); rows->skip(1))
        if (rows->fieldGet(Value("BAUSTNR")).asNumber() == PlanFixture::kFullPlan) break;
    ASSERT_FALSE(rows->eof());
    ASSERT_TRUE(rows->lockCurrentRecord());
    open();
    goToPlan(PlanFixture::kFullPlan);
    rec->answer(core::kReplyYes);
    // The plan itself could be deleted, so the answer is true. The locked row is left over, and
    // the other tables are still worked through.
    EXPECT_TRUE(list->send(Symbol("DELETERECORD")).asLogical());
    EXPECT_FALSE(planExists(PlanFixture::kFullPlan));
    // Just the locked row remains; the plan's other work sections, if it has some, are gone.
    EXPECT_EQ(rowsOf("POSARB", PlanFixture::kFullPlan), 1u);
    EXPECT_EQ(rowsOf("POSPERS", PlanFixture::kFullPlan), 0u);
    ASSERT_FALSE(rec->texts().empty());
    const std::string box = rec->texts().back();
    EXPECT_NE(box.find("Reorganisation"), std::string::npos) << box;
    EXPECT_NE(box.find("POSARB"), std::string::npos) << box;
    // A table that was emptied must not be named, or the user would look for leftover rows where
    // there are none.
    EXPECT_EQ(box.find("POSPERS"), std::string::npos) << box;
    rows->unlock();
    rows->close();
}

TEST_F(PosBrowserTest, DruckenPrintsTheCurrentPlanWithPreview) {
    open();
    goToPlan(PlanFixture::kItalianPlan);
    list->send(Symbol("SELECTRECORD"));
    ASSERT_EQ(test::printCalls().size(), 1u);
    EXPECT_EQ(test::printCalls()[0].baustNr, PlanFixture::kItalianPlan);
    EXPECT_TRUE(test::printCalls()[0].lShow.asLogical());
    // The printer belongs to the main window and not to the list.
    EXPECT_EQ(test::printCalls()[0].owner.asObject().get(), shell.get());
    // Printing must leave the shared server on the plan it printed.
    EXPECT_EQ(server->fieldGet(Value("BAUSTNR")).asNumber(), PlanFixture::kItalianPlan);
    EXPECT_FALSE(list->isHidden());

    // A printer that cannot start prints nothing.
    test::printCalls().clear();
    // The answer is shared by the whole test program, so it is set back to true right after the
    // call, before the checks.
    test::printInitAnswer() = false;
    list->send(Symbol("SELECTRECORD"));
    test::printInitAnswer() = true;
    EXPECT_TRUE(test::printCalls().empty());
    EXPECT_FALSE(list->isHidden());
}

// The plan list with the shipped Italian table: a picture to look at for German texts left,
// and no text cut off.
TEST_F(PosBrowserTest, TheListInItalian) {
    // The texts are loaded before the list opens, so that its captions are built from them.
    const test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    open();
    // The posted events are run after the resize, so that the layout has settled before the
    // picture is taken and the texts are measured.
    list->widget()->resize(900, 500);
    test::runPostedEvents();
    EXPECT_FALSE(gui::test::saveScreenshot(list->widget(), "italian_plan_list").empty());
    EXPECT_TRUE(kb::test::showsItsTextsWhole(list->widget()));
}

}  // namespace
}  // namespace kb::plan
