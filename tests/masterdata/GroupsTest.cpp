// The work-section groups and the person groups through their lists: numbers drawn by the
// table's commit, the members chosen in the list-view choice and stored in INHALT in list
// order, the member list rebuilt from INHALT, the contractor choice, program type "E", cancel,
// the start key and the failed saves.
#include <QWidget>

#include "MasterDataTestSupport.h"
#include "browse/LvChoiceDialog.h"
#include "data/KeyNumbering.h"
#include "data/PlanSectionFill.h"
#include "masterdata/ChoiceLists.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Controls.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/controls/LookupControl.h"

namespace kb::masterdata::test {
namespace {

using catalogues::test::focusName;
using core::Symbol;
using core::Value;

// Answers the next member choice: unticks and then ticks the rows (from 1) in the order given,
// then OK (ok false: cancel). Keeps the caption, the rows' texts (the columns trimmed, joined by
// "|") and the ticks as offered; with a name it writes a screenshot of the dialog.
struct ScriptedMembers {
    // The lists are captured by value because the lambda runs long after the constructor's
    // arguments are gone. It also captures this to store what it saw, so the object must stay
    // where it was built while the hook is installed.
    explicit ScriptedMembers(std::vector<int> tick, std::vector<int> untick = {}, bool ok = true,
                             std::string screenshot = {})
        : hook([=, this](gui::ModalRequest& r) {
              // Any other modal window gives null here: the test fails with the kind of that
              // window, and 0 is returned.
              auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window);
              EXPECT_NE(d, nullptr) << r.kind;
              if (!d) return 0;
              ++shown;
              caption = d->caption();
              ui::EnhListView* lv = d->listView();
              for (int i = 1; i <= lv->itemCount(); ++i) {
                  std::string row;
                  // The separator is put only before a column that follows some text, so a blank
                  // first column leaves no leading bar. Position and name give for example
                  // 100|Schalung.
                  for (const gui::ListViewColumn& c : lv->columns())
                      row += (row.empty() ? "" : "|") + core::allTrim(lv->getText(i, c.name));
                  rows.push_back(row);
                  // State image 2 is the ticked box of a list view. The ticks are taken before the
                  // script changes anything, so they show what the window offered.
                  ticks.push_back(lv->stateImageIndex(i) == 2);
              }
              // Unticking goes first, so a row named in both lists ends up ticked.
              for (int i : untick) lv->setChecked(i, false);
              for (int i : tick) lv->setChecked(i, true);
              if (!screenshot.empty()) gui::test::saveScreenshot(d->widget(), screenshot);
              if (!ok) return 2;
              // OK can be refused, for instance with nothing ticked. The result is then not 1, and
              // the hook answers like a cancel.
              d->okButton();
              return d->result() == 1 ? 1 : 2;
          }) {}
    int shown = 0;
    std::string caption;
    std::vector<std::string> rows;
    std::vector<bool> ticks;
    // Kept as the last member: it is built after the fields that its lambda writes to, and removed
    // before they are destroyed.
    kb::test::ScopedModalHook hook;
};

class GroupsTest : public MasterDataTest {
  protected:
    // The program type is set after the base fixture is ready, so each test starts in type M; the
    // test for type E changes it before opening its window.
    void SetUp() override {
        MasterDataTest::SetUp();
        appstate::appState().cTyp = "M";
    }
    // Adds a work section and returns its record number, which deleteRow takes. An empty kat makes
    // a section of no category, which is offered to the groups of a category too.
    uint32_t section(double nr, const char* kat, double pos, const char* name) {
        return addRow("ARBAB", {{"ARBABNR", Value(nr)},
                                {"FIRMKAT", Value(kat)},
                                {"POSNR", Value(pos)},
                                {"ARBABD", Value(name)}});
    }
    // Adds a person. With firm 0 the person belongs to no contractor and is offered to the groups
    // of every contractor used here.
    uint32_t person(double nr, double firm, const char* name) {
        return addRow(
            "PERSONEN",
            {{"PERSONENNR", Value(nr)}, {"FIRMENNR", Value(firm)}, {"PNAME", Value(name)}});
    }
    // The texts of the member list.
    static std::vector<std::string> listed(EntityEdit& w) {
        std::vector<std::string> texts;
        auto* grid = dynamic_cast<ui::EnhListView*>(w.control(Symbol("GRID")));
        EXPECT_NE(grid, nullptr);
        if (!grid) return texts;
        // The first column is taken by its place, not its name, so the helper serves the sections'
        // list and the persons' list alike.
        const Symbol key = grid->columnName(1);
        for (int i = 1; i <= grid->itemCount(); ++i) texts.push_back(grid->getText(i, key));
        return texts;
    }
    // Reads the record buffer of the given server, which already holds a choice that is not saved.
    // The checks that use text() read the stored row instead, and some tests compare the two.
    static std::string inhalt(data::BufferServer& s) {
        return core::allTrim(s.fieldGet(Value("INHALT")).toText());
    }
    // The edit windows on screen.
    int openEditors() const {
        int n = 0;
        // Lists are owned by the shell as well, and a closed editor may still be among its
        // windows, so both the type and the open state are tested.
        for (gui::Window* w : shell->ownedWindows())
            if (dynamic_cast<EntityEdit*>(w) && isOpen(*w)) ++n;
        return n;
    }
    // Sends what the button sends and returns its answer: true when a new member list was taken
    // over, false after a cancel or a refused OK that is then cancelled.
    bool choose(EntityEdit& w) { return w.send(Symbol("MODIFYBUTTON")).asLogical(); }
    // Deletes by record number through a server of its own, with the record locked for the delete.
    // A failed ASSERT_TRUE in here leaves only this helper, not the test that called it.
    void deleteRow(const std::string& table, uint32_t rec) {
        auto rows = openServer(table);
        ASSERT_TRUE(rows->goTo(rec));
        ASSERT_TRUE(rows->lockCurrentRecord());
        EXPECT_TRUE(rows->deleteRecord());
        rows->unlock();
        rows->close();
    }
};

// One group is followed through its whole life, and the steps depend on each other: record 1 is
// the old group with number 5, record 2 the one created here.
TEST_F(GroupsTest, AWorkSectionGroupIsCreatedWithChosenMembersReopenedEditedAndDeleted) {
    addRow("FIRMKAT", {{"FIRMKAT", Value("B")}, {"BESCHRD", Value("Beton")}});
    section(12, "B", 100, "Schalung");
    section(7, "", 200, "Gerüst");
    section(305, "B", 300, "Bewehrung");
    section(40, "BA", 100, "Bagger");
    addRow("NUMMERN", {{"ARBABGRNR", Value(4)}});
    addRow("ARBABGR", {{"ARBABGRNR", Value(5)}, {"BESCHRD", Value("Alt")}});
    auto rows = openServer("ARBABGR");
    auto list = openList("ARBABGRBROWSER", rows);
    EXPECT_EQ(list->caption(), "Gruppen Arbeitsabschnitte");
    EXPECT_EQ(columnFields(*list), (std::vector<std::string>{"FIRMKAT", "BESCHRD"}));

    EntityEdit* w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Gruppe Arbeitsabschnitte anlegen");
    EXPECT_EQ(focusName(*w), "FIRMKAT");
    EXPECT_EQ(w->control(Symbol("MODIFYBUTTON"))->caption(), "Zuordnungen");
    EXPECT_EQ(w->control(Symbol("OKBUTTON"))->caption(), "&OK");
    EXPECT_TRUE(listed(*w).empty());
    type(*w, "FIRMKAT", "B");
    type(*w, "BESCHRD", "Rohbau");
    // Rows of no category and of B in category-then-position order, not BA; 305 ticked before
    // 12 is stored after it, in list order.
    {
        ScriptedMembers choice({3, 2}, {}, true, "masterdata_arbabgr_choice");
        // The button itself is clicked this once, so that its tooltip and its wiring are covered.
        // The later choices send the message directly.
        auto* button = dynamic_cast<gui::PushButton*>(w->control(Symbol("MODIFYBUTTON")));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->widget()->toolTip().toStdString(), "Zuordnungen ändern");
        button->click();
        EXPECT_EQ(choice.shown, 1);
        EXPECT_EQ(choice.caption, "Arbeitsabschnitte wählen");
        EXPECT_EQ(choice.rows,
                  (std::vector<std::string>{"200|Gerüst", "100|Schalung", "300|Bewehrung"}));
        EXPECT_EQ(choice.ticks, (std::vector<bool>{false, false, false}));
    }
    // The section numbers are joined with a bar, in the order of the offered rows: 12 is row 2 and
    // 305 is row 3.
    EXPECT_EQ(inhalt(*rows), "12|305");
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"Schalung", "Bewehrung"}));
    EXPECT_EQ(liveRows("ARBABGR"), 1u) << "the choice writes the record buffer only";
    shoot(*w, "masterdata_arbabgr_edit");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("ARBABGR", 2, "ARBABGRNR"), 6) << "5 is in use";
    EXPECT_EQ(number("NUMMERN", 1, "ARBABGRNR"), 6);
    EXPECT_EQ(shell->broadcasts.back(), "ARBABGR");

    // Reopened: the members listed, the choice comes with them ticked; its cancel changes
    // nothing, a new choice replaces them.
    rows->setOrder(Value(0));
    // The edit command works on the server's current row, so the server is moved to the new group
    // first.
    ASSERT_TRUE(rows->goTo(2));
    w = command(*list, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Gruppe Arbeitsabschnitte ändern");
    EXPECT_EQ(focusName(*w), "BESCHRD");
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"Schalung", "Bewehrung"}));
    {
        // Row 1 is ticked before the cancel, so a window that wrote ticks at once would show up in
        // the INHALT check below.
        ScriptedMembers choice({1}, {}, false);
        EXPECT_FALSE(choose(*w));
        // The ticks come from INHALT: 12 and 305 are rows 2 and 3, and row 1, number 7, is not a
        // member.
        EXPECT_EQ(choice.ticks, (std::vector<bool>{false, true, true}));
    }
    EXPECT_EQ(inhalt(*rows), "12|305");
    {
        // Dropping row 2 takes out 12 and ticking row 1 brings in 7, while 305 stays ticked from
        // before; the result is 7|305.
        ScriptedMembers choice({1}, {2});
        EXPECT_TRUE(choose(*w));
    }
    EXPECT_EQ(inhalt(*rows), "7|305");
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"Gerüst", "Bewehrung"}));
    type(*w, "BESCHRI", "Struttura");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    // An edited group keeps its number; only a new one draws from the counter.
    EXPECT_EQ(number("ARBABGR", 2, "ARBABGRNR"), 6);

    // Groups have no copy.
    list->send(Symbol("DUPLICATERECORD"));
    // The events are run first, so that a window opened by a posted message would be seen by the
    // two checks below.
    runPostedEvents();
    EXPECT_FALSE(rows->appendPending());
    EXPECT_EQ(openEditors(), 0);

    // The list as it opens on the two groups.
    shoot(*openList("ARBABGRBROWSER", nullptr), "masterdata_arbabgr_list");
    ASSERT_TRUE(rows->goTo(1));
    EXPECT_TRUE(deleteCurrent(*list));
    EXPECT_EQ(liveRows("ARBABGR"), 1u);

    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    // The bar separates the fields here and also the numbers inside INHALT, so the closing 7|305
    // is one field and not two. The counter stays at 6 after the delete.
    EXPECT_EQ(readBack({{"ARBABGR", "arbabgrnr', 'firmkat', 'beschrd', 'beschri', 'inhalt"},
                        {"NUMMERN", "arbabgrnr"}}),
              "ARBABGR 6|B|Rohbau|Struttura|7|305\n"
              "NUMMERN 6\n");
}

// Persons 1 and 4 belong to firm 3, person 3 to firm 5 and person 2 to none. Each choice below can
// be worked out from this, with the rows sorted by name.
TEST_F(GroupsTest, APersonGroupTakesItsContractorFromTheChoiceAndPersonsOfThatFirmOrNone) {
    addRow("FIRMA", {{"FIRMENNR", Value(3)}, {"FNAME", Value("Bau AG")}, {"ORT", Value("Bozen")}});
    addRow("FIRMA", {{"FIRMENNR", Value(5)}, {"FNAME", Value("Alpin")}, {"ORT", Value(" Meran")}});
    person(1, 3, "Zeller");
    person(2, 0, "Moser");
    person(3, 5, "Berger");
    person(4, 3, "Amort");
    // Created by name alone, the list opens its own server.
    auto list = openList("PERSONGRBROWSER", nullptr);
    ASSERT_TRUE(list->dbServer() && list->dbServer()->used());
    EXPECT_EQ(list->caption(), "Personen-Gruppen");
    EXPECT_EQ(columnFields(*list), (std::vector<std::string>{"FIRMENNR", "BESCHRD"}));
    // The server belongs to the list here, and this is only a borrowed pointer to it, cast to
    // reach the record buffer. The list has to stay open as long as rows is used.
    auto* rows = dynamic_cast<data::BufferServer*>(list->dbServer().get());
    ASSERT_NE(rows, nullptr);

    EntityEdit* w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Gruppierung Personen anlegen");
    EXPECT_EQ(focusName(*w), "FIRMENNR");
    // The name only follows the contractor's number, so it cannot be typed; the number is open for
    // input in type M.
    EXPECT_FALSE(w->control(Symbol("FNAME"))->isEnabled());
    EXPECT_TRUE(w->control(Symbol("FIRMENNR"))->isEnabled());
    // The contractor choice: name, tab and trimmed place, sorted by that text.
    {
        // Row 2 is Bau AG, number 3, although it is the first record in the table. The place of
        // Alpin is stored with a leading blank, which the offered text must not show.
        ScriptedChoice firm(2, "masterdata_persongr_firm_choice");
        auto* nr = dynamic_cast<ui::LookupSLE*>(w->control(Symbol("FIRMENNR")));
        ASSERT_NE(nr, nullptr);
        nr->lookup();
        // The events run inside the block, while the scripted choice is still there to answer the
        // dialog.
        runPostedEvents();
        EXPECT_EQ(firm.shown, 1);
        EXPECT_EQ(firm.texts, (std::vector<std::string>{"Alpin\tMeran", "Bau AG\tBozen"}));
    }
    // The number goes into the record buffer and the name into the disabled field, both from the
    // one chosen firm.
    EXPECT_EQ(rows->fieldGet(Value("FIRMENNR")).asNumber(), 3);
    EXPECT_EQ(w->control(Symbol("FNAME"))->textValue(), "Bau AG");
    type(*w, "BESCHRD", "Kolonne Nord");
    {
        // Row 3 is Zeller with number 1 and row 1 is Amort with number 4. INHALT becomes 4|1, so
        // it follows the list and neither the clicks nor the size of the numbers. Berger of firm 5
        // is not offered.
        ScriptedMembers choice({3, 1}, {}, true, "masterdata_persongr_choice");
        EXPECT_TRUE(choose(*w));
        EXPECT_EQ(choice.caption, "Personen auswählen");
        EXPECT_EQ(choice.rows, (std::vector<std::string>{"Amort", "Moser", "Zeller"}));
    }
    EXPECT_EQ(inhalt(*rows), "4|1");
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"Amort", "Zeller"}));
    shoot(*w, "masterdata_persongr_edit");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("PERSONGR", 1, "PERSONGRNR"), 1);
    // NUMMERN had no row before this save; the first draw creates the counter with 1.
    EXPECT_EQ(number("NUMMERN", 1, "PERSONGRNR"), 1);
    EXPECT_EQ(shell->broadcasts.back(), "PERSONGR");

    // Reopened, the contractor's name shows. A firm typed by hand is saved as typed and governs
    // the next choice at once; the members of the old firm stay until that choice.
    rows->setOrder(Value(0));
    ASSERT_TRUE(rows->goTo(1));
    w = command(*list, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Gruppierung Personen ändern");
    EXPECT_EQ(core::allTrim(w->control(Symbol("FNAME"))->textValue()), "Bau AG");
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"Amort", "Zeller"}));
    type(*w, "FIRMENNR", "5");
    {
        ScriptedMembers choice({1});
        EXPECT_TRUE(choose(*w));
        EXPECT_EQ(choice.rows, (std::vector<std::string>{"Berger", "Moser"}));
        // The old members 4 and 1 belong to firm 3 and are not among the rows of firm 5, so
        // nothing comes ticked and the new choice leaves only number 3.
        EXPECT_EQ(choice.ticks, (std::vector<bool>{false, false}));
    }
    EXPECT_EQ(inhalt(*rows), "3");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("PERSONGR", 1, "FIRMENNR"), 5);

    // With contractor 0 only the persons without firm are offered.
    w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    type(*w, "BESCHRD", "Ohne Firma");
    {
        ScriptedMembers choice({1});
        EXPECT_TRUE(choose(*w));
        // Moser is the only person stored with firm 0.
        EXPECT_EQ(choice.rows, (std::vector<std::string>{"Moser"}));
    }
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(number("PERSONGR", 2, "PERSONGRNR"), 2);

    list->send(Symbol("DUPLICATERECORD"));
    runPostedEvents();
    // Person groups have no copy either: the message starts no new record and opens no window.
    EXPECT_FALSE(rows->appendPending());
    EXPECT_EQ(openEditors(), 0);
    shoot(*openList("PERSONGRBROWSER", nullptr), "masterdata_persongr_list");
    ASSERT_TRUE(rows->goTo(1));
    EXPECT_TRUE(deleteCurrent(*list));
    EXPECT_EQ(liveRows("PERSONGR"), 1u);

    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    // A group saved without contractor leaves the number blank (None to the other reader).
    EXPECT_EQ(readBack({{"PERSONGR", "persongrnr', 'firmennr', 'beschrd', 'inhalt"},
                        {"NUMMERN", "persongrnr"}}),
              "PERSONGR 2|None|Ohne Firma|2\n"
              "NUMMERN 2\n");
}

TEST_F(GroupsTest, ADeletedMemberIsLeftOutOfTheListAndKeptInInhaltUntilTheNextChoice) {
    section(12, "", 100, "Aushub");
    // The record number is kept, as the section has to be deleted by record after the group names
    // its number 7.
    const uint32_t gone = section(7, "", 200, "Gerüst");
    section(305, "", 300, "Dach");
    addRow("ARBABGR",
           {{"ARBABGRNR", Value(1)}, {"BESCHRD", Value("Gruppe")}, {"INHALT", Value("12|7|305")}});
    deleteRow("ARBAB", gone);
    auto rows = openServer("ARBABGR");
    auto w = openEditor("ARBABGREDIT", rows);
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"Aushub", "Dach"}));
    // An OK without a choice does not rebuild INHALT from the rows on screen, so the missing 7 is
    // still stored.
    EXPECT_TRUE(w->okButton());
    EXPECT_EQ(text("ARBABGR", 1, "INHALT"), "12|7|305");

    w = openEditor("ARBABGREDIT", rows);
    // OK with nothing ticked is refused and the dialog stays; its cancel keeps INHALT.
    {
        // Both remaining sections come ticked and are unticked before OK. The window refuses the
        // empty choice with a message, and the hook then cancels.
        ScriptedMembers choice({}, {1, 2});
        takeBoxes();
        EXPECT_FALSE(choose(*w));
        EXPECT_EQ(choice.ticks, (std::vector<bool>{true, true}));
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{"ein Satz muß gewählt werden!"});
    }
    EXPECT_EQ(inhalt(*rows), "12|7|305");
    {
        // Nothing is changed by hand here. Taking over the ticks as offered writes INHALT anew
        // from the rows that still exist, and that drops 7.
        ScriptedMembers choice({});
        EXPECT_TRUE(choose(*w));
    }
    EXPECT_EQ(inhalt(*rows), "12|305");
    // Cancel drops the new member list with the other changes.
    w->cancelButton();
    runPostedEvents();
    EXPECT_EQ(text("ARBABGR", 1, "INHALT"), "12|7|305");
    // The buffer is back to the stored text too, so a window opened next on this row starts from
    // 12|7|305.
    EXPECT_EQ(inhalt(*rows), "12|7|305");
}

TEST_F(GroupsTest, InTypeEANewPersonGroupBelongsToTheFirstFirmAndItsContractorIsLocked) {
    // The type is set before the editor opens, in place of the M from the fixture.
    appstate::appState().cTyp = "E";
    // The first firm of the table's default order (by number), not of the record order.
    addRow("FIRMA", {{"FIRMENNR", Value(2)}, {"FNAME", Value("Andere")}});
    addRow("FIRMA", {{"FIRMENNR", Value(1)}, {"FNAME", Value("Eigenbau")}});
    person(1, 1, "Eigner");
    person(2, 2, "Fremder");
    // A stored group of the other firm, needed at the end to show that opening it does not move it
    // to the first firm.
    addRow("PERSONGR", {{"PERSONGRNR", Value(9)}, {"FIRMENNR", Value(2)}});
    auto rows = openServer("PERSONGR");
    auto w = openEditor("PERSONGRADD", rows);
    auto* nr = dynamic_cast<ui::LookupSLE*>(w->control(Symbol("FIRMENNR")));
    ASSERT_NE(nr, nullptr);
    EXPECT_FALSE(nr->isEnabled());
    // The lookup button is a control of its own, so locking the number field alone would still let
    // the user choose a firm.
    ASSERT_NE(nr->lookupButton(), nullptr);
    EXPECT_FALSE(nr->lookupButton()->isEnabled());
    EXPECT_EQ(rows->fieldGet(Value("FIRMENNR")).asNumber(), 1);
    // The text is compared as a number, so blanks around it make no difference.
    EXPECT_EQ(data::textValue(nr->textValue()), 1);
    EXPECT_EQ(core::allTrim(w->control(Symbol("FNAME"))->textValue()), "Eigenbau");
    {
        ScriptedMembers choice({1});
        EXPECT_TRUE(choose(*w));
        // Fremder belongs to firm 2 and is left out, which shows that the choice uses the preset
        // contractor.
        EXPECT_EQ(choice.rows, (std::vector<std::string>{"Eigner"}));
    }
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(number("PERSONGR", 2, "FIRMENNR"), 1);
    // The counter table is empty, so the draw starts at 1. The 9 of the stored group is not taken,
    // and it is not a maximum to count on from.
    EXPECT_EQ(number("PERSONGR", 2, "PERSONGRNR"), 1);
    EXPECT_EQ(text("PERSONGR", 2, "INHALT"), "1");
    // A stored group keeps its own contractor, locked as well.
    ASSERT_TRUE(rows->goTo(1));
    w = openEditor("PERSONGREDIT", rows);
    EXPECT_FALSE(w->control(Symbol("FIRMENNR"))->isEnabled());
    EXPECT_EQ(core::allTrim(w->control(Symbol("FNAME"))->textValue()), "Andere");
    w->cancelButton();
}

TEST_F(GroupsTest, CancelInANewGroupLeavesTheListOnItsRecordAndTheTableWithoutANewOne) {
    // Both kinds of group go through the same steps; the window names are made from the table name
    // with BROWSER added.
    for (const char* table : {"ARBABGR", "PERSONGR"}) {
        SCOPED_TRACE(table);
        addRow(table, {{"BESCHRD", Value("Eins")}});
        addRow(table, {{"BESCHRD", Value("Zwei")}});
        auto rows = openServer(table);
        auto list = openList(std::string(table) + "BROWSER", rows);
        // The server is put on record 2 and not on the first row, so that a return to the first
        // row after the cancel would be noticed.
        ASSERT_TRUE(rows->goTo(2));
        EntityEdit* w = command(*list, "ADDRECORD");
        ASSERT_NE(w, nullptr);
        type(*w, "BESCHRD", "Verworfen");
        w->cancelButton();
        runPostedEvents();
        EXPECT_EQ(rows->recNo(), 2u);
        EXPECT_FALSE(rows->appendPending());
        EXPECT_EQ(liveRows(table), 2u);
        // A save would have created the counter row, so an empty NUMMERN shows that the cancel
        // never got as far as the numbering.
        EXPECT_EQ(liveRows("NUMMERN"), 0u) << "no number drawn";
    }
}

TEST_F(GroupsTest, TheListStartsOnASoftSoughtStartKeyFoundElseOnTheFirstRow) {
    addRow("ARBABGR", {{"BESCHRD", Value("Gamma")}});
    addRow("ARBABGR", {{"BESCHRD", Value("Alpha")}});
    addRow("ARBABGR", {{"BESCHRD", Value("Beta")}});
    // The records are Gamma 1, Alpha 2 and Beta 3, so the order by name is 2, 3, 1. BE is the
    // start of BETA and finds record 3. DELTA is found nowhere, and the list goes to the first
    // row, record 2, instead of the next higher name. An empty, missing or numeric key does the
    // same; the 3 is not taken as a record number.
    struct Case {
        Value start;
        uint32_t rec;
    };
    // The default order is the upper-cased German name.
    const Case cases[] = {{Value("BE"), 3}, {Value("GAMMA"), 1}, {Value("DELTA"), 2},
                          {Value(""), 2},   {Value(), 2},        {Value(3), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toText());
        auto list = openList("ARBABGRBROWSER", nullptr, {}, {}, c.start);
        EXPECT_EQ(list->dbServer()->recNo(), c.rec);
        // Each list is ended before the next one opens, so that no round sees the window of the
        // one before.
        list->endWindow();
        runPostedEvents();
    }
}

// INHALT is a memo: a long member list is stored whole and read back in full.
TEST_F(GroupsTest, ALongMemberListIsStoredWhole) {
    std::vector<int> all;
    std::vector<double> numbers;
    for (int i = 1; i <= 300; ++i) {
        // The positions rise with the numbers, so the list order is the number order and the
        // expected text can be built straight from numbers.
        section(1000 + i, "", i, ("Abschnitt " + std::to_string(i)).c_str());
        all.push_back(i);
        numbers.push_back(1000 + i);
    }
    auto rows = openServer("ARBABGR");
    auto w = openEditor("ARBABGRADD", rows);
    {
        ScriptedMembers choice(all);
        EXPECT_TRUE(choose(*w));
    }
    EXPECT_TRUE(w->okButton());
    const std::string expected = data::machineList(numbers);
    // 300 numbers of four digits, 1001 to 1300, are 1200 characters, and 299 bars between them
    // make 1499.
    EXPECT_EQ(expected.size(), 1499u);
    EXPECT_EQ(text("ARBABGR", 1, "INHALT"), expected);
    ASSERT_TRUE(rows->goTo(1));
    w = openEditor("ARBABGREDIT", rows);
    // Reopening splits the stored text again and must find a section for each of the 300 numbers.
    EXPECT_EQ(listed(*w).size(), 300u);
    w->cancelButton();
}

// The contractor choice sorts by its text with "<", so that firms of equal text keep their
// table order, and the chosen item finds the firm it was built from.
TEST_F(GroupsTest, TheContractorChoiceSortsStablyAndTakesTheFirmOfTheChosenItem) {
    addRow("FIRMA", {{"FIRMENNR", Value(1)}, {"FNAME", Value("Zeta")}, {"ORT", Value("Ort")}});
    addRow("FIRMA", {{"FIRMENNR", Value(2)}, {"FNAME", Value("Bau")}, {"ORT", Value("Meran")}});
    addRow("FIRMA", {{"FIRMENNR", Value(3)}, {"FNAME", Value("Bau")}, {"ORT", Value("Meran")}});
    addRow("FIRMA", {{"FIRMENNR", Value(4)}, {"FNAME", Value("Alpha")}, {"ORT", Value("Ort")}});
    std::vector<uint32_t> records;
    for (const ChoiceRow& r : firmChoices()) records.push_back(r.record);
    // Alpha comes first and Zeta last. Records 2 and 3 have the same text and stay in table order.
    EXPECT_EQ(records, (std::vector<uint32_t>{4, 2, 3, 1}));
    auto rows = openServer("PERSONGR");
    auto w = openEditor("PERSONGRADD", rows);
    {
        // Item 3 is the second of the two equal texts, firm 3. Looking the firm up by its text
        // would end at firm 2.
        ScriptedChoice firm(3);
        EXPECT_TRUE(w->send(Symbol("SEARCHFIRMA")).asLogical());
    }
    EXPECT_EQ(rows->fieldGet(Value("FIRMENNR")).asNumber(), 3);
    // Cancel there changes nothing.
    {
        // A cancel must leave both the number in the buffer and the name on screen as the choice
        // before set them.
        ScriptedChoice firm(0);
        EXPECT_FALSE(w->send(Symbol("SEARCHFIRMA")).asLogical());
    }
    EXPECT_EQ(rows->fieldGet(Value("FIRMENNR")).asNumber(), 3);
    EXPECT_EQ(core::allTrim(w->control(Symbol("FNAME"))->textValue()), "Bau");
    w->cancelButton();
}

// The counter held elsewhere: the window stays open with its values, nothing is stored, and
// the same OK saves once the lock is gone.
TEST_F(GroupsTest, ALockedCounterKeepsTheNewGroupWindowOpenUntilItSaves) {
    addRow("ARBABGR", {{"ARBABGRNR", Value(1)}, {"BESCHRD", Value("Alt")}});
    addRow("NUMMERN", {{"ARBABGRNR", Value(1)}});
    auto rows = openServer("ARBABGR");
    const auto before = data::counterLockTimeout();
    // The wait for the lock is cut to 50 milliseconds for the expected failure. The value applies
    // beyond this window, so the old one is kept and set again below.
    data::setCounterLockTimeout(std::chrono::milliseconds(50));
    auto w = openEditor("ARBABGRADD", rows);
    type(*w, "BESCHRD", "Gesperrt");
    {
        // A separate server on the counter's own file holds the record lock for as long as the
        // block needs it.
        dbserver::DbServer blocker(folder.file("NUMMERN.DBF"), true, false);
        ASSERT_TRUE(blocker.lockCurrentRecord());
        takeBoxes();
        EXPECT_FALSE(w->okButton());
        const auto boxes = takeBoxes();
        // front() needs at least one entry, so an empty list of boxes ends the test here.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front(), "kann Nummerntabelle nicht sperren!");
        EXPECT_TRUE(isOpen(*w));
        EXPECT_TRUE(rows->appendPending());
        EXPECT_EQ(liveRows("ARBABGR"), 1u);
        // Closing the server gives up its lock, which the second OK needs.
        blocker.close();
    }
    data::setCounterLockTimeout(before);
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    // The counter goes from 1 to 2, so the refused attempt cost no number, and the name typed
    // before it is stored.
    EXPECT_EQ(number("ARBABGR", 2, "ARBABGRNR"), 2);
    EXPECT_EQ(text("ARBABGR", 2, "BESCHRD"), "Gesperrt");
}

}  // namespace
}  // namespace kb::masterdata::test
