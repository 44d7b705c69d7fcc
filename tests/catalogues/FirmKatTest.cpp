// The firm categories: the key rules of a new category, the copy's blank key, the lookup array
// emptied by a save, a save refused while another workstation holds the record, and the
// deletion of a category's rows in the ten tables.
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "catalogues/CategoryCascade.h"
#include "data/DataRegistration.h"
#include "documents/RecordLockHolder.h"
#include "platform/core/Error.h"
#include "platform/core/Services.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// Starts each test with one category, "AB" with the description "Bau", as record 1 of FIRMKAT.
class FirmKatTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        addRow("FIRMKAT", {{"FIRMKAT", Value("AB")}, {"BESCHRD", Value("Bau")}});
    }
};

TEST_F(FirmKatTest, KeyRulesRefuseWithTheirMessageAndFocusAndWriteNothing) {
    // The last case uses the free key "ZZ", so that only the missing description can refuse it.
    // FIRMKAT is passed twice because the table and its key field share the name.
    expectKeyRefusals("FIRMKAT", "FIRMKAT",
                      {
                          {"", "Elektro", "Ein Schlüssel muß angegeben werden!", "FIRMKAT"},
                          {"AB", "Elektro", "Schlüssel bereits vergeben!", "FIRMKAT"},
                          // Compared trimmed on both sides: a leading blank does not make a
                          // second "AB".
                          {" AB", "Elektro", "Schlüssel bereits vergeben!", "FIRMKAT"},
                          {"ZZ", "", "Das Feld muss eingegeben werden!", "BESCHRD"},
                      });
}

TEST_F(FirmKatTest, AKeyThatOnlyBeginsAnExistingOneIsFreeAndTheSaveClosesAndBroadcasts) {
    auto server = openServer("FIRMKAT");
    auto w = openEditor("FIRMKATADD", server);
    EXPECT_EQ(w->caption(), "Firmen-Kategorie anlegen");
    // "A" is the beginning of the stored "AB". A search that accepts a partial match would call it
    // taken, so the check has to compare whole keys.
    type(*w, "FIRMKAT", "A");
    type(*w, "BESCHRD", "Allgemein");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"FIRMKAT"});
    EXPECT_EQ(liveRows("FIRMKAT"), 2u);
    // Read without trimming: the key is stored padded with blanks to four characters.
    EXPECT_EQ(stored("FIRMKAT", 2, "FIRMKAT").asString(), "A   ");
}

TEST_F(FirmKatTest, TheCopyOpensWithABlankKeyAndTheDescriptionsAndRefusesItUnchanged) {
    auto server = openServer("FIRMKAT");
    auto w = openEditor("FIRMKATDUPLICATE", server);
    // The copy exists only as a begun record at this point; nothing is in the table until OK
    // succeeds.
    EXPECT_TRUE(server->appendPending());
    EXPECT_EQ(core::allTrim(w->control(Symbol("BESCHRD"))->textValue()), "Bau");
    EXPECT_EQ(core::allTrim(w->control(Symbol("FIRMKAT"))->textValue()), "");
    EXPECT_TRUE(w->control(Symbol("FIRMKAT"))->isEnabled());
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Ein Schlüssel muß angegeben werden!"});
    w->cancelButton();
    // Cancel gives up the begun record and returns the server to record 1, the row that was
    // copied.
    EXPECT_FALSE(server->appendPending());
    EXPECT_EQ(server->recNo(), 1u);
    EXPECT_EQ(liveRows("FIRMKAT"), 1u);
}

TEST_F(FirmKatTest, ASavedDescriptionReachesTheLookupArrayWhichIsReadAgain) {
    auto& state = appstate::appState();
    // This call fills the array, so the test has an old content that the save must drop. It is an
    // ASSERT because the next line reads the first element.
    ASSERT_EQ(state.getFirmKatArray().size(), 1u);
    EXPECT_EQ(state.getFirmKatArray()[0].first, "Bau");
    auto server = openServer("FIRMKAT");
    auto w = openEditor("FIRMKATEDIT", server);
    // The key of a stored category cannot be changed in the editor; only a new row or a copy has
    // it open.
    EXPECT_FALSE(w->control(Symbol("FIRMKAT"))->isEnabled());
    type(*w, "BESCHRD", "Hochbau");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    // Checked before the next call, since getFirmKatArray would fill the array again and hide
    // whether the save had emptied it.
    EXPECT_FALSE(state.aFirmKatArray.has_value());
    ASSERT_EQ(state.getFirmKatArray().size(), 1u);
    EXPECT_EQ(state.getFirmKatArray()[0].first, "Hochbau");
}

TEST_F(FirmKatTest, ARecordAnotherWorkstationHoldsRefusesTheSaveAndKeepsTheWindow) {
    auto& state = appstate::appState();
    // Fills the array so that the refused save can be shown to leave it alone.
    state.getFirmKatArray();
    auto server = openServer("FIRMKAT");
    auto w = openEditor("FIRMKATEDIT", server);
    type(*w, "BESCHRD", "Hochbau");
    {
        // The lock on record 1 lasts to the end of this block; leaving it is what frees the record
        // for the second OK.
        documents::test::RecordLockHolder other(folder.file("FIRMKAT.DBF"), 1);
        w->okButton();
        runPostedEvents();
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Kann Satz nicht sperren!"});
        EXPECT_TRUE(isOpen(*w));
        EXPECT_TRUE(shell->broadcasts.empty());
        EXPECT_TRUE(state.aFirmKatArray.has_value());
        EXPECT_EQ(core::rTrim(stored("FIRMKAT", 1, "BESCHRD").asString()), "Bau");
    }
    // The edits are still there: once the record is free the same OK saves them.
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(core::rTrim(stored("FIRMKAT", 1, "BESCHRD").asString()), "Hochbau");
}

// ---------------------------------------------------------------------------------------------
// The deletion of a category.

class FirmKatDeleteTest : public FirmKatTest {
  protected:
    // The categories are now record 1 "AB", record 2 "B" and record 3 "BA". "BA" begins with "B"
    // and shows that a longer key is not taken along.
    void SetUp() override {
        FirmKatTest::SetUp();
        addRow("FIRMKAT", {{"FIRMKAT", Value("B")}, {"BESCHRD", Value("Beton")}});
        addRow("FIRMKAT", {{"FIRMKAT", Value("BA")}, {"BESCHRD", Value("Bagger")}});
        // SYSTEM tables: only shipped rows of exactly "B" go (a blank in front counts as "B").
        addRow("GEFAHR", {{"FIRMKAT", Value("B")}, {"SYSTEM", Value(true)}});
        addRow("GEFAHR", {{"FIRMKAT", Value("B")}, {"SYSTEM", Value(false)}});
        addRow("GEFAHR", {{"FIRMKAT", Value(" B")}, {"SYSTEM", Value(true)}});
        addRow("GEFAHR", {{"FIRMKAT", Value("BA")}, {"SYSTEM", Value(true)}});
        addRow("ALLGEF", {{"FIRMKAT", Value("B")}, {"SYSTEM", Value(true)}});
        addRow("VERSCH",
               {{"TYP", Value("FUNK")}, {"FIRMKAT", Value("B")}, {"SYSTEM", Value(true)}});
        addRow("VERSCH",
               {{"TYP", Value("FUNK")}, {"FIRMKAT", Value("B")}, {"SYSTEM", Value(false)}});
        // Tables without SYSTEM: every row of "B".
        addRow("PERSONEN",
               {{"PERSONENNR", Value(1)}, {"PNAME", Value("Huber")}, {"FIRMKAT", Value("B")}});
        addRow("PERSONEN",
               {{"PERSONENNR", Value(2)}, {"PNAME", Value("Moser")}, {"FIRMKAT", Value("BA")}});
        addRow("DOKUMENT", {{"DOKNR", Value(1)}, {"FIRMKAT", Value("B")}});
        // Firms keep the code.
        addRow("FIRMA", {{"FIRMENNR", Value(1)}, {"FIRMKAT", Value("B")}});
    }
    std::shared_ptr<EntityBrowser> listOnB() {
        auto server = openServer("FIRMKAT");
        auto list = openList("FIRMKATBROWSER", server);
        // Moved after the list is open, so that whatever record the list starts on, the deletion
        // meets record 2, category "B".
        EXPECT_TRUE(server->goTo(2));
        return list;
    }
    void expectUntouched() {
        EXPECT_EQ(liveRows("FIRMKAT"), 3u);
        EXPECT_EQ(liveRows("GEFAHR"), 4u);
        EXPECT_EQ(liveRows("PERSONEN"), 2u);
        EXPECT_EQ(liveRows("VERSCH"), 2u);
    }
};

TEST_F(FirmKatDeleteTest, DeletesShippedRowsWhereSystemExistsEveryRowElseAndCountsThem) {
    const CascadeResult r = deleteCategoryRows("B");
    EXPECT_FALSE(r.failed);
    // Two rows of GEFAHR (records 1 and 3), one each of ALLGEF, VERSCH, PERSONEN and DOKUMENT: 2 +
    // 1 + 1 + 1 + 1 = 6.
    EXPECT_EQ(r.deleted, 6);
    EXPECT_EQ(liveRows("GEFAHR"), 2u);  // the user's "B" row and the "BA" row
    EXPECT_FALSE(stored("GEFAHR", 2, "SYSTEM").asLogical());
    EXPECT_EQ(liveRows("ALLGEF"), 0u);
    EXPECT_EQ(liveRows("VERSCH"), 1u);
    EXPECT_EQ(liveRows("PERSONEN"), 1u);
    EXPECT_EQ(liveRows("DOKUMENT"), 0u);
    EXPECT_EQ(liveRows("FIRMA"), 1u);
    // The cascade leaves the category row itself in place; deleting that is the list's part, once
    // the cascade has gone through.
    EXPECT_EQ(liveRows("FIRMKAT"), 3u);
}

TEST_F(FirmKatDeleteTest, ARowAnotherWorkstationHoldsStaysWithoutAMessage) {
    documents::test::RecordLockHolder other(folder.file("GEFAHR.DBF"), 1);
    const CascadeResult r = deleteCategoryRows("B");
    EXPECT_FALSE(r.failed);
    // The locked record 1 of GEFAHR is passed over and not counted, so 6 becomes 5. A held row
    // does not count as a failure.
    EXPECT_EQ(r.deleted, 5);
    EXPECT_EQ(liveRows("GEFAHR"), 3u);
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(FirmKatDeleteTest, TheListDeletesTheRowsUnderAWaitBoxThenTheCategory) {
    auto list = listOnB();
    auto& state = appstate::appState();
    // Filled beforehand, so that the empty array at the end is the work of the deletion.
    state.getFirmKatArray();
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(list->deleteRecord());
    // The title, the start text, then one text for each of the ten tables in the order they are
    // worked through. The run-time error test below depends on this order.
    const std::vector<std::string> expectedWait = {"Löschen Firmen-Kategorie",
                                                   "Initialisierung",
                                                   "Allgemeine Gefahren",
                                                   "Arbeitsabschnitte",
                                                   "Gruppen Arbeitsabschnitte",
                                                   "Dokumente",
                                                   "Gefahren",
                                                   "Gefahrenstoffe",
                                                   "Maschinen und Geräte",
                                                   "Personen",
                                                   "Schutz-Ausrüstungen",
                                                   "Verschiedenes"};
    EXPECT_EQ(rec->waitTexts, expectedWait);
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Soll dieser Satz wirklich gelöscht werden??",
                                                     "6 Sätze wurden gelöscht"}));
    EXPECT_EQ(liveRows("FIRMKAT"), 2u);
    EXPECT_EQ(liveRows("GEFAHR"), 2u);
    EXPECT_FALSE(state.aFirmKatArray.has_value());
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"FIRMKAT"});
}

TEST_F(FirmKatDeleteTest, NoChangesNothingAndShowsNoWaitBox) {
    auto list = listOnB();
    // With No the cascade must not even start, which the empty list of wait texts shows.
    rec->answer(core::kReplyNo);
    list->deleteRecord();
    EXPECT_TRUE(rec->waitTexts.empty());
    expectUntouched();
}

// A table whose opening breaks with a run-time error.
class BrokenTable : public core::Object {
    KB_OBJECT(BrokenTable)
  public:
    // The error is raised in the constructor, so creating the object by its class name already
    // fails and no table is ever opened.
    BrokenTable() {
        core::Error e;
        e.description = "GEFSTOFF.DBF: Lesefehler";
        core::raiseError(e);
    }
};
KB_DEFINE_CLASS(BrokenTable, core::Object)

TEST_F(FirmKatDeleteTest, ARunTimeErrorKeepsTheCategoryAndTheRowsNotYetReached) {
    // Only the substances are replaced. Their table comes sixth of the ten, so some tables are
    // done before the error and others are still waiting.
    core::ClassRegistry::instance().replace(Symbol("GEFSTOFF"), [](core::Args) -> core::ObjectPtr {
        return std::make_shared<BrokenTable>();
    });
    auto list = listOnB();
    rec->answer(core::kReplyYes);
    EXPECT_FALSE(list->deleteRecord());
    // The registry is shared by the tests of this process, so the real classes go back in before
    // the ASSERT, which could leave the test early.
    data::registerDataClasses();
    const std::vector<std::string> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], "GEFSTOFF.DBF: Lesefehler");
    // ALLGEF gave one row, DOKUMENT one and GEFAHR two before the substances broke off: 4. Rows
    // already deleted stay deleted, and the user is told their number after the error.
    EXPECT_EQ(boxes[2], "4 Sätze wurden gelöscht");
    EXPECT_EQ(liveRows("FIRMKAT"), 3u);
    EXPECT_EQ(liveRows("GEFAHR"), 2u);    // reached before the error
    EXPECT_EQ(liveRows("PERSONEN"), 2u);  // after it
    EXPECT_EQ(liveRows("VERSCH"), 2u);
    // Without the deletion of the category itself there is no broadcast.
    EXPECT_TRUE(shell->broadcasts.empty());
}

}  // namespace
}  // namespace kb::catalogues::test
