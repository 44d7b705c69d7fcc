// The subcontractors through their list: numbering past numbers in use, the name check, the
// copy, the start record, the documents page with firm 0 and the drop on a new row.
#include "MasterDataTestSupport.h"
#include "data/DocumentTables.h"
#include "data/MasterTables.h"
#include "documents/DokumenteLV.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::masterdata::test {
namespace {

using core::Symbol;
using core::Value;

using SubUnterTest = MasterDataTest;

// One server and one list carry the whole test, so each part builds on the rows the one before it
// left: Holz KG is record 1, the added Bau AG record 2 and the copy record 3. A step put in
// between that appends a row shifts the record numbers checked further down.
TEST_F(SubUnterTest, SubcontractorsAreNumberedPastNumbersInUseEditedCopiedAndDeleted) {
    // The counter stands at 2 while the stored row already has 3. The next number, 2 + 1 = 3, is
    // therefore taken, the new row gets 4, and the counter has to end at 4 too, not at 3.
    addRow("NUMMERN", {{"SUBUNTERNR", Value(2)}});
    addRow("SUBUNTER", {{"SUBUNTERNR", Value(3)}, {"FNAME", Value("Holz KG")}});
    auto rows = openServer("SUBUNTER");
    auto list = openList("SUBUNTERBROWSER", rows);
    EXPECT_EQ(list->caption(), "Subunternehmen");
    EXPECT_EQ(columnFields(*list), (std::vector<std::string>{"FNAME", "ANSPRPER", "TELEFON", "STR",
                                                             "PLZ", "ORT", "BESCHR"}));

    EntityEdit* w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Subunternehmen anlegen");
    EXPECT_EQ(w->tabControl()->tabCount(), 1) << "no documents tab without document management";
    type(*w, "FNAME", "Bau AG");
    gui::Window* p = page(*w, "SUBUNTERPAGE1");
    ASSERT_NE(p, nullptr);
    type(*p, "ORT", "Bozen");
    type(*p, "ORTI", "Bolzano");
    type(*p, "BESCHR", "Erdarbeiten\nAushub");
    shoot(*w, "masterdata_subunter_edit_page1");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("SUBUNTER", 2, "SUBUNTERNR"), 4) << "3 is in use";
    EXPECT_EQ(number("NUMMERN", 1, "SUBUNTERNR"), 4);
    EXPECT_EQ(text("SUBUNTER", 2, "ORTI"), "Bolzano");
    EXPECT_EQ(shell->broadcasts.back(), "SUBUNTER");
    shoot(*list, "masterdata_subunter_list");

    // Editing keeps the number; the name stays required (1080 in a stored row).
    rows->setOrder(Value(0));
    ASSERT_TRUE(rows->goTo(2));
    w = command(*list, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Änderung Subunternehmen");
    type(*w, "FNAME", "");
    // A refused save leaves the window open, so the same editor takes the name again below and
    // saves.
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Das Feld muss eingegeben werden!");
    type(*w, "FNAME", "Bau AG");
    type(*page(*w, "SUBUNTERPAGE1"), "TELEFON", "0471");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(text("SUBUNTER", 2, "TELEFON"), "0471");
    EXPECT_EQ(number("SUBUNTER", 2, "SUBUNTERNR"), 4);

    // The copy brings the name along and is refused until the name changes; its key is new.
    ASSERT_TRUE(rows->goTo(2));
    w = command(*list, "DUPLICATERECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(core::allTrim(w->control(Symbol("FNAME"))->textValue()), "Bau AG");
    // The copied row stands at number 0 until it is saved. That is why the refused save below can
    // leave the counter at 4, and the accepted one then draws 5.
    EXPECT_EQ(rows->fieldGet(Value("SUBUNTERNR")).asNumber(), 0);
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Schlüssel bereits vergeben!");
    EXPECT_EQ(number("NUMMERN", 1, "SUBUNTERNR"), 4) << "no number drawn by a refused save";
    type(*w, "FNAME", "Bau AG Zwei");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("SUBUNTER", 3, "SUBUNTERNR"), 5);
    EXPECT_EQ(text("SUBUNTER", 3, "ORTI"), "Bolzano");
    EXPECT_EQ(text("SUBUNTER", 3, "TELEFON"), "0471");

    // Deleting the first row; plans and links stay as they are.
    ASSERT_TRUE(rows->goTo(1));
    EXPECT_TRUE(deleteCurrent(*list));
    EXPECT_EQ(liveRows("SUBUNTER"), 2u);

    // The skip ends the test at this point, so it comes after the checks that need no Python.
    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    // The field names bring the quotes between them but not the outermost ones, and a further
    // field has to be added in the same form. Holz KG is absent because it was deleted above, and
    // the line break typed as \n is expected as \r\n in the file.
    EXPECT_EQ(readBack({{"SUBUNTER", "subunternr', 'fname', 'ort', 'orti', 'beschr"},
                        {"NUMMERN", "subunternr"}}),
              "SUBUNTER 4|Bau AG|Bozen|Bolzano|Erdarbeiten\r\nAushub\n"
              "SUBUNTER 5|Bau AG Zwei|Bozen|Bolzano|Erdarbeiten\r\nAushub\n"
              "NUMMERN 5\n");
}

TEST_F(SubUnterTest,
       TheNewRowsNameIsCheckedAgainstTheFirstSeekHitWithCaseAndWithoutTrailingBlanks) {
    addRow("SUBUNTER", {{"SUBUNTERNR", Value(1)}, {"FNAME", Value("Bau AG")}});
    addRow("SUBUNTER", {{"SUBUNTERNR", Value(2)}, {"FNAME", Value("Holz")}});
    auto rows = openServer("SUBUNTER");
    struct Case {
        const char* name;
        const char* message;  // empty: accepted
    };
    // Both stored names occur, so a match is looked for on the second row as well as on the first.
    // The names of blanks alone get the message for a missing key, not the one for a duplicate.
    const Case cases[] = {
        {"", "Ein Schlüssel muß angegeben werden!"},
        {"   ", "Ein Schlüssel muß angegeben werden!"},
        {"Bau AG", "Schlüssel bereits vergeben!"},
        {"Bau AG   ", "Schlüssel bereits vergeben!"},
        {"Holz", "Schlüssel bereits vergeben!"},
        {"BAU AG", ""},  // case counts
        {"bau ag", ""},
        {"Bau", ""},    // a stored name that only begins with it is not equal
        {" Holz", ""},  // leading blanks count
        {"Holzbau", ""},
    };
    // One window serves all the cases: each name replaces the one before it and is only validated.
    // The two rows counted after the cancel show that none of the accepted names was stored.
    auto w = openEditor("SUBUNTERADD", rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(*w, "FNAME", c.name);
        expectValidation(*w, c.message);
    }
    w->cancelButton();
    EXPECT_EQ(liveRows("SUBUNTER"), 2u);
}

TEST_F(SubUnterTest, TheListStartsOnAStartRecordNumberAndOtherwiseOnTheFirstRow) {
    // The rows get no SUBUNTERNR, so a start value of 3 can find Carla only by her record number.
    for (const char* n : {"Anna", "Berta", "Carla"}) addRow("SUBUNTER", {{"FNAME", Value(n)}});
    struct Case {
        Value start;
        uint32_t rec;
    };
    // Only a number above zero moves the start: the text "3" leaves the list on record 1, just as
    // an empty value and 0 do.
    const Case cases[] = {
        {Value(), 1}, {Value(0), 1}, {Value("3"), 1}, {Value(3), 3}, {Value(2), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toText());
        // Server and list are opened anew for each case, so the position reached in one can't pass
        // for the start of the next.
        auto rows = openServer("SUBUNTER");
        auto list = openList("SUBUNTERBROWSER", rows, {}, {}, c.start);
        EXPECT_EQ(list->dbServer()->recNo(), c.rec);
        list->endWindow();
        runPostedEvents();
    }
}

TEST_F(SubUnterTest, FifteenFilesDroppedOnANewRowAfterYesLinkTheFirstTenAndOkSavesAgain) {
    // This is set before the editor opens, which then has two tabs; the first test, without
    // document management, gets one.
    appstate::appState().lMitDokumentVerwaltung = true;
    addRow("NUMMERN", {{"SUBUNTERNR", Value(6)}});
    auto rows = openServer("SUBUNTER");
    const std::vector<std::string> files = registerDocuments("s", 15, 0);
    auto w = openEditor("SUBUNTERADD", rows);
    EXPECT_EQ(w->tabControl()->tabCount(), 2);
    type(*w, "FNAME", "Elektro Hofer");
    page(*w, "SUBUNTERDOKUMENTE");
    shoot(*w, "masterdata_subunter_edit_documents");
    // The answer is laid ready before the drop, because the question comes while the drop is
    // handled. Yes saves the new row first: the links need its number, and it draws 7 from the
    // counter at 6 only by being stored.
    rec->answer(core::kReplyYes);
    takeBoxes();
    w->drop(files);
    runPostedEvents();
    const auto boxes = takeBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "maximal 10 Dokumente können auf einmal eingefügt werden!");
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(liveRows("SUBUNTER"), 1u);
    EXPECT_EQ(number("SUBUNTER", 1, "SUBUNTERNR"), 7);
    // Of the 15 files ten are linked, under the number just drawn; the other five are left out
    // with the message above.
    expectLinks(10, "SU", 7);
    auto* grid =
        dynamic_cast<documents::DokumenteLV*>(w->send("GETDOKUMENTEGRID").asObject().get());
    // The cast gives null for a missing object as well as for one of another type, so the test
    // stops here before the grid is used.
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->artLink(), "SU");
    EXPECT_EQ(grid->firmenNr(), 0);

    // The window kept open saves again without taking its own name as taken, and closes.
    type(*page(*w, "SUBUNTERPAGE1"), "ORT", "Meran");
    // Emptying the boxes here makes the empty list expected below speak for the second save alone.
    takeBoxes();
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    EXPECT_FALSE(isOpen(*w));
    // Still one row, and below the counter still at 7: the second save writes to the stored row
    // and neither appends another nor draws a new number.
    EXPECT_EQ(liveRows("SUBUNTER"), 1u);
    EXPECT_EQ(text("SUBUNTER", 1, "ORT"), "Meran");
    EXPECT_EQ(number("NUMMERN", 1, "SUBUNTERNR"), 7);
}

}  // namespace
}  // namespace kb::masterdata::test
