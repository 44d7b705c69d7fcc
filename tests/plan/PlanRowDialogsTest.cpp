// The row dialogs of a plan (work section, general hazard, substance), their hazard choice and
// the combined work-sections page, inside the plan window on the plan fixture; the choices and
// row dialogs are answered through the modal hook, the messages through the recording
// services.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTableView>

#include <cstring>
#include <functional>

#include "GuiTestSupport.h"
#include "PlanTestSupport.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/ChoiceDialog.h"
#include "browse/LvChoiceDialog.h"
#include "browse/QbBrowser.h"
#include "data/PlanSectionFill.h"
#include "data/PlanTables.h"
#include "documents/RecordLockHolder.h"
#include "plan/PlanRegistration.h"
#include "plan/PosEdit.h"
#include "plan/PosPage5N.h"
#include "plan/PosRowDialogs.h"
#include "platform/core/StringFunctions.h"
#include "platform/grid/Grid.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::plan {
namespace {

using core::Symbol;
using core::Value;
using kb::test::PlanFixture;

// Pins how a catalogue text is joined to a hazard text: blanks around either part are dropped,
// line ends inside the added part stay, and one line end separates the two. An empty current text
// still gets that separator, so "" with the text behind starts with a line end.
TEST(HazardJoin, AddsTheCatalogueTextInFrontOrBehindWithOneLineEnd) {
    struct Case {
        const char* current;
        const char* added;
        bool front;
        const char* joined;
    };
    // With "  Lärm  " and the added text in front, the result is "* Absturz", its own two line
    // ends, the one joining line end and then "Lärm", three line ends in a row. Only blanks are
    // trimmed from the added part, so its trailing line ends survive.
    const Case cases[] = {
        {"", "* Absturz\r\n\r\n", false, "\r\n* Absturz\r\n\r\n"},
        {"", "* Absturz\r\n\r\n", true, "* Absturz\r\n\r\n\r\n"},
        {"  Lärm  ", "* Absturz\r\n\r\n", false, "Lärm\r\n* Absturz\r\n\r\n"},
        {"  Lärm  ", "* Absturz\r\n\r\n", true, "* Absturz\r\n\r\n\r\nLärm"},
        {"Lärm", "  *eigener Text ", false, "Lärm\r\n*eigener Text"},
        {"Lärm", "  *eigener Text ", true, "*eigener Text\r\nLärm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::joinHazardText(c.current, c.added, c.front), c.joined)
            << c.current << "|" << c.added << "|" << c.front;
}

// The list is parsed and written entry by entry, with no sorting and no checking against the
// machines table.
TEST(MachineList, ReadsNumbersInTheStoredOrderAndWritesThemWithoutBlanks) {
    // An entry that is no number keeps its place as 0 instead of being skipped: " 3 |1|x|12  "
    // gives 3, 1, 0, 12.
    EXPECT_EQ(data::machineNumbers(" 3 |1|x|12  "), (std::vector<double>{3, 1, 0, 12}));
    // A blank field means no machines at all, not a list with a single 0.
    EXPECT_TRUE(data::machineNumbers("   ").empty());
    // The order given is the order stored; 2, 10, 1 must not come back sorted.
    EXPECT_EQ(data::machineList({2, 10, 1}), "2|10|1");
    EXPECT_EQ(data::machineList({}), "");
}

// Answers one modal window of the class D with the function; counts the windows.
template <class D>
gui::ModalHook answer(std::function<void(D&)> act, std::vector<std::string>* seen = nullptr) {
    // The function is copied into the hook, but seen is a bare pointer, so the vector behind it
    // must outlive the hook.
    return [act, seen](gui::ModalRequest& r) {
        // A window of another class fails the test and is answered with 0, without the function
        // being run. This makes the hook also a check that nothing unexpected opens.
        auto* d = dynamic_cast<D*>(r.window);
        if (!d) {
            ADD_FAILURE() << "unexpected " << r.caption;
            return 0;
        }
        if (seen) seen->push_back(d->className().name());
        act(*d);
        // The function is expected to press a button of the dialog; the result that button set
        // becomes the answer of the modal call.
        return d->result();
    };
}

// Common ground of the row dialog tests. The base class supplies the plan window, the fixture data
// and the recorder of messages; the helpers here open the sections page, place its row server and
// read back what is stored.
class RowDialogsTest : public test::PlanWindowTest {
  protected:
    // The pages and row classes are looked up by symbol when the window builds its tabs, so they
    // are registered once before the first test opens a plan.
    static void SetUpTestSuite() {
        test::registerPlanEditorClasses();
        registerPlanPages();
        registerPlanRowClasses();
    }
    // Both switches live in the application state shared by the whole process. They are reset here
    // so that a test that turned them on does not change the next one.
    void TearDown() override {
        appstate::appState().lMitDokumentVerwaltung = false;
        appstate::appState().lMitArbAbGruppen = false;
        test::PlanWindowTest::TearDown();
    }
    // Opens the plan and brings its work-sections page to the front. Switches that decide what the
    // page shows, such as the one for groups, have to be set before this call; a test that goes on
    // to a second plan ends the first window itself.
    PosPage5N& sections(double plan = PlanFixture::kFullPlan) {
        open(plan);
        window->tabControl()->selectTab(Symbol("POSPAGE5N"));
        test::runPostedEvents();
        auto* p = dynamic_cast<PosPage5N*>(window->getPage(Symbol("POSPAGE5N")));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The page's row server on the plan's row at the position.
    std::shared_ptr<data::BufferServer> rowAt(PosPage5N& page, double posNr) {
        auto rows = page.rowServer();
        // This moves the page's own server, so the page's current row moves with it and a dialog
        // made on the result edits that same row. If no row has the position, the server is left
        // at the end.
        for (rows->goTop(); !rows->eof(); rows->skip())
            if (rows->fieldGet(Value("POSNR")).asNumber() == posNr) break;
        return rows;
    }
    // Gives one text for each row of the plan, in order of position, so index 0 is position 1.
    // Tests compare it with the row server's buffer to tell a typed value from a saved one.
    static std::vector<std::string> stored(const char* table, double plan, const char* field) {
        return test::storedRows(table, plan, field);
    }
    // List items count from 1, the returned vector from 0: item 2 is found at index 1.
    static std::vector<std::string> listTexts(ui::EnhListView& lv, const char* column) {
        std::vector<std::string> out;
        for (int i = 1; i <= lv.itemCount(); ++i) out.push_back(lv.getText(i, Symbol(column)));
        return out;
    }
    // Adds four catalogue sections that differ in what makes them eligible. For a German plan only
    // 10 and 7 are offered, in the order of their positions 3 and 5; for an English plan only 7
    // is.
    void addCatalogue() {
        auto& f = fixture.data();
        // The complete section: German and English names, a hazard, a machine list and a
        // description of two lines, of which the choice shows just the first.
        data::test::addRow(f, "ARBAB",
                           {{"ARBABNR", Value(7)},
                            {"POSNR", Value(5)},
                            {"ARBABD", Value("Dach")},
                            {"BESCHRD", Value("Dach decken\r\nzweite Zeile")},
                            {"GEFAHRD", Value("Sturz")},
                            {"MASCHINEN", Value("2")},
                            {"ARBABE", Value("Roof")}});
        // Its category is foreign to the plans, so it is left out even though it has a German name
        // and the lowest position.
        data::test::addRow(f, "ARBAB",
                           {{"ARBABNR", Value(8)},
                            {"POSNR", Value(1)},
                            {"FIRMKAT", Value("ZZZ")},
                            {"ARBABD", Value("Fremd")}});
        // It has an Italian name and no other text, which keeps it out of the German and English
        // choices. A group that lists its number still inserts it.
        data::test::addRow(
            f, "ARBAB",
            {{"ARBABNR", Value(9)}, {"POSNR", Value(2)}, {"ARBABI", Value("Solo italiano")}});
        // A description without a name is enough to be offered; the name column is then empty.
        data::test::addRow(
            f, "ARBAB",
            {{"ARBABNR", Value(10)}, {"POSNR", Value(3)}, {"BESCHRD", Value("Nur Text")}});
    }
};

// --- the work-section dialog

TEST_F(RowDialogsTest, MachinesShowAsTextWithoutDocumentManagementAndAsTheStoredListWithIt) {
    // The dialog decides between text and list when it is made, from the document management
    // switch and from whether the row already has a machine text. Each part below therefore makes
    // a new dialog.
    PosPage5N& page = sections();
    auto rows = rowAt(page, 2);  // Mauerwerk: no machine text, machines 1|2
    auto text = gui::makeWindow<PosArbDialog>(&page, rows);
    EXPECT_FALSE(text->machineListMode());
    EXPECT_FALSE(text->control(PosArbDialog::kMaschinenList)->isVisible());
    EXPECT_FALSE(text->control(PosArbDialog::kSearchMaschinen)->isVisible());
    // With the list and its search button hidden, the machine text takes the full width of the
    // description above it.
    EXPECT_EQ(text->control(PosArbDialog::kMaschinen)->size().width,
              text->control(PosArbDialog::kBeschr)->size().width);
    // 2 is the result a cancelled dialog has; nothing is saved.
    text->endDialog(2);

    appstate::appState().lMitDokumentVerwaltung = true;
    // This changes the buffer only. 99 belongs to no machine and is dropped from the list, while 2
    // and 1 keep their stored order, hence Mischer before Kran.
    rows->fieldPut(Value("MASCHINENM"), Value("2|99|1"));
    auto list = gui::makeWindow<PosArbDialog>(&page, rows);
    EXPECT_TRUE(list->machineListMode());
    auto* lv = dynamic_cast<ui::EnhListView*>(list->control(PosArbDialog::kMaschinenList));
    EXPECT_EQ(listTexts(*lv, "BESCHR"), (std::vector<std::string>{"Mischer", "Kran"}));
    // The list lies exactly where the text field would be.
    EXPECT_EQ(lv->size(), list->control(PosArbDialog::kMaschinen)->size());
    list->endDialog(2);
    // Drops the uncommitted machine list before the server moves to another row.
    rows->refresh();

    auto aushub = rowAt(page, 1);  // a machine text: text mode also with documents
    auto withText = gui::makeWindow<PosArbDialog>(&page, aushub);
    EXPECT_FALSE(withText->machineListMode());
    withText->endDialog(2);
}

TEST_F(RowDialogsTest, AMachineChoiceReachesTheRowOnlyThroughOk) {
    appstate::appState().lMitDokumentVerwaltung = true;
    PosPage5N& page = sections();
    auto rows = rowAt(page, 2);
    std::vector<std::string> offered, ticked;
    // Plays the user in the machine choice, once for each of the two rounds below. It notes what
    // is offered and ticked, clears every tick, tries OK with none set, and then ticks the second
    // machine.
    auto choose = [&](browse::LvChoiceDialog& d) {
        auto* lv = d.listView();
        offered = listTexts(*lv, "BESCHR");
        ticked.clear();
        for (int i = 1; i <= lv->itemCount(); ++i) {
            // The tick has to be read before it is cleared in the next step, as it shows which
            // machines the dialog had preselected from the row.
            if (lv->checked(i)) ticked.push_back(lv->getText(i, Symbol("BESCHR")));
            lv->setChecked(i, false);
        }
        d.okButton();  // nothing ticked: refused, the choice stays open
        // 0 means the window has not been ended; the refusal has only shown its message.
        EXPECT_EQ(d.result(), 0);
        // Item 2 is Mischer, whose number is 2, so the list shrinks from "1|2" to "2".
        lv->setChecked(2, true);
        d.okButton();
    };
    {
        // The row dialog is made but not shown modally; its methods are called directly, and so
        // the hook meets the choice alone.
        auto dialog = gui::makeWindow<PosArbDialog>(&page, rows);
        kb::test::ScopedModalHook hook(answer<browse::LvChoiceDialog>(choose));
        dialog->searchMaschinen();
        EXPECT_EQ(offered, (std::vector<std::string>{"Kran", "Mischer"}));
        EXPECT_EQ(ticked, (std::vector<std::string>{"Kran", "Mischer"}));
        // The new choice is held by the dialog while the row's buffer still has the old list.
        EXPECT_EQ(dialog->maschinenM(), "2");
        // The field comes back padded with blanks, so just its first three characters are
        // compared.
        EXPECT_EQ(rows->fieldGet(Value("MASCHINENM")).asString().substr(0, 3), "1|2");
        dialog->cancelButton();
        EXPECT_EQ(dialog->result(), 2);
    }
    // The first entry is Aushub, which has no machines. Cancelling leaves both the stored list
    // and, as checked next, the buffer at "1|2".
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "MASCHINENM"),
              (std::vector<std::string>{"", "1|2"}));
    EXPECT_EQ(core::allTrim(rows->fieldGet(Value("MASCHINENM")).asString()), "1|2");
    {
        // A new dialog starts from the row again, so both machines are ticked once more and the
        // same steps can be replayed, this time ending with OK.
        auto dialog = gui::makeWindow<PosArbDialog>(&page, rows);
        kb::test::ScopedModalHook hook(answer<browse::LvChoiceDialog>(choose));
        dialog->searchMaschinen();
        dialog->okButton();
        EXPECT_EQ(dialog->result(), 1);
    }
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "MASCHINENM"),
              (std::vector<std::string>{"", "2"}));
    // One refusal for each round of the choice; the recorder collects over the whole test.
    EXPECT_EQ(rec->texts(), std::vector<std::string>(2, "ein Satz muß gewählt werden!"));
}

TEST_F(RowDialogsTest, HazardsComeFromTheCatalogueInFrontOrBehind) {
    PosPage5N& page = sections();
    auto rows = rowAt(page, 2);
    auto dialog = gui::makeWindow<PosArbDialog>(&page, rows);
    // With no hazard in the catalogue the search only reports it and returns false. No modal hook
    // is installed at this point because no choice is to open.
    EXPECT_FALSE(dialog->searchGefahren());
    EXPECT_EQ(rec->texts(), std::vector<std::string>{"Keine Gefahren vorhanden!"});

    auto& f = fixture.data();
    data::test::addRow(f, "GEFAHR",
                       {{"ZUORDNUNGD", Value("Sturz")},
                        {"BESCHRD", Value("vom\r\nDach")},
                        {"SCHUTZMD", Value("Gurt")}});
    // A hazard of a foreign category, which must not appear among those offered.
    data::test::addRow(f, "GEFAHR", {{"ZUORDNUNGD", Value("Fremd")}, {"FIRMKAT", Value("ZZZ")}});
    data::test::addRow(f, "GEFAHR", {{"ZUORDNUNGD", Value("Lärm")}, {"SCHUTZMD", Value("*Ohren")}});
    std::vector<std::string> offered, texts;
    // Makes a hook that takes the second hazard and presses the button for the wanted side. The
    // side is captured by value because the hook runs after this call has returned; the result
    // vectors are captured by reference and live in the test.
    auto pick = [&](bool front) {
        return answer<ArbAbLvChoiceDialog>([&, front](ArbAbLvChoiceDialog& d) {
            auto* lv = d.listView();
            offered = listTexts(*lv, "ZUORDNUNG");  // as stored, blanks and all
            for (auto& o : offered) o = core::allTrim(o);
            texts = listTexts(*lv, "BESCHR");
            EXPECT_EQ(d.okControl()->caption(), "Hinten anfügen");
            EXPECT_EQ(d.modifyControl()->caption(), "Vorne einfügen");
            // Selection counts from 0, unlike getText with its items from 1, so this is the second
            // hazard, Sturz.
            lv->selectItemAt(1);
            if (front)
                d.modifyButton();
            else
                d.okButton();
        });
    };
    {
        kb::test::ScopedModalHook hook(pick(false));
        EXPECT_TRUE(dialog->searchGefahren());
    }
    // The list is sorted by its first column: Lärm was added last and comes first, and the row of
    // the other category is missing.
    EXPECT_EQ(offered, (std::vector<std::string>{"Lärm", "Sturz"}));
    // A line end inside the description is shown as a blank to fit the single line of the list.
    EXPECT_EQ(texts[1], "vom Dach");
    gui::Control* gefahr = dialog->control(PosArbDialog::kGefahr);
    gui::Control* schutz = dialog->control(PosArbDialog::kSchutzM);
    // The hazard field receives the short name, not the longer description. The entry gets a
    // leading "* " and two line ends, and is joined behind the existing "Absturz" by one more.
    EXPECT_EQ(gefahr->textValue(), "Absturz\r\n* Sturz\r\n\r\n");
    EXPECT_EQ(schutz->textValue(), "Gerüst\r\n* Gurt\r\n\r\n");
    {
        kb::test::ScopedModalHook hook(pick(true));
        EXPECT_TRUE(dialog->searchGefahren());
    }
    // In front, the new entry brings its two line ends and the joining one, followed by the text
    // left by the first search. The same hazard may be added twice; duplicates are not filtered.
    EXPECT_EQ(schutz->textValue(), "* Gurt\r\n\r\n\r\nGerüst\r\n* Gurt\r\n\r\n");
    // Nothing reaches the row before OK.
    EXPECT_EQ(core::allTrim(rows->fieldGet(Value("GEFAHR")).asString()), "Absturz");
    dialog->endDialog(2);
}

// A position typed in the dialog moves the row instead of merely renumbering it. Going from 3 to 1
// pushes Aushub from 1 to 2 and Mauerwerk from 2 to 3.
TEST_F(RowDialogsTest, OkMovesTheRowAndKeepsPositionsContiguous) {
    data::test::addRow(fixture.data(), "POSARB",
                       {{"BAUSTNR", Value(PlanFixture::kFullPlan)},
                        {"POSNR", Value(3)},
                        {"ARBAB", Value("Dach")}});
    PosPage5N& page = sections();
    auto rows = rowAt(page, 3);
    auto dialog = gui::makeWindow<PosArbDialog>(&page, rows);
    dialog->control(Symbol("POSNR"))->setValue(Value(1));
    dialog->okButton();
    EXPECT_EQ(dialog->result(), 1);
    // The names prove the new order and the positions prove that it has neither gap nor duplicate;
    // either check alone would miss a fault in the other.
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "ARBAB"),
              (std::vector<std::string>{"Dach", "Aushub", "Mauerwerk"}));
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "POSNR"),
              (std::vector<std::string>{"1", "2", "3"}));
}

// Saving needs the record lock. If it cannot be had, OK must fail before it writes to the buffer,
// so that the user can try again with the same entries.
TEST_F(RowDialogsTest, ARowAnotherWorkstationHoldsKeepsTheDialogOpenWithTheTypedValues) {
    PosPage5N& page = sections();
    auto rows = rowAt(page, 1);
    auto dialog = gui::makeWindow<PosArbDialog>(&page, rows);
    dialog->control(Symbol("ARBAB"))->setValue(Value("Aushub neu"));
    {
        // The lock is held until the end of this block, which is what lets the second OK below
        // succeed.
        documents::test::RecordLockHolder holder(fixture.data().file("POSARB.DBF"), rows->recNo());
        dialog->okButton();
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_EQ(rec->texts(), std::vector<std::string>{"Kann Satz nicht sperren!"});
        // The typed text stays in the control, while the buffer checked next still has the old
        // name.
        EXPECT_EQ(dialog->control(Symbol("ARBAB"))->value().asString(), "Aushub neu");
        EXPECT_EQ(core::allTrim(rows->fieldGet(Value("ARBAB")).asString()), "Aushub");
    }
    dialog->okButton();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "ARBAB")[0], "Aushub neu");
}

// Another workstation (a process of its own) changes or deletes the work section while its
// dialog is open here. Both changing it: the question names the dialog's labels. Deleted there
// (the row behind it moved up): "Ja" stores the section anew at the position the dialog showed,
// the row behind moves one on; "Nein" drops the edit and closes the dialog.
TEST_F(RowDialogsTest, ASectionChangedOrDeletedAtAnotherWorkstationIsAskedAbout) {
    const double plan = PlanFixture::kFullPlan;
    // Works on the record by its number, from outside this process. An empty set of fields stands
    // for deleting the row, after which the row behind it moves up.
    auto otherStation = [](uint32_t record, bool remove) {
        return test::otherStationOnRow<data::PosArb>(
            record, remove ? test::RowFields{}
                           : test::RowFields{{"ARBAB", Value("Baugrubenaushub")},
                                             {"BESCHR", Value("Böschung sichern")}});
    };
    PosPage5N& page = sections();
    {
        auto rows = rowAt(page, 1);
        auto dialog = gui::makeWindow<PosArbDialog>(&page, rows);
        // The change has to fall between making the dialog and OK: the dialog already shows the
        // old values, so OK finds the row differing from what it had read.
        ASSERT_TRUE(otherStation(rows->recNo(), false));
        dialog->control(Symbol("ARBAB"))->setValue(Value("Aushub für die Tiefgarage"));
        dialog->control(Symbol("BESCHR"))->setValue(Value("Erdarbeiten mit Bagger"));
        // The reply is laid ready before OK, because the question is asked and answered inside
        // that call.
        rec->answer(core::kReplyNo);
        dialog->okButton();
        ASSERT_EQ(rec->texts().size(), 1u);
        // The question lists only the fields changed on both sides, by the labels ARBAB and BESCHR
        // have in the dialog and not by their field names.
        EXPECT_NE(rec->texts()[0].find("(Name Abschnitt, Beschreibung)."), std::string::npos)
            << rec->texts()[0];
        // With "Nein" the values of the other workstation stay in the table.
        EXPECT_EQ(stored("POSARB", plan, "ARBAB"),
                  (std::vector<std::string>{"Baugrubenaushub", "Mauerwerk"}));
        dialog->endDialog(0);
    }
    // One reply to the question about the deleted section, with the number of workers typed before
    // it, the dialog's result and the sections expected afterwards.
    struct Case {
        int reply;
        int workers;
        int result;
        std::vector<std::string> sections;
    };
    // The order matters: the first case leaves the section stored again, and the second case needs
    // it there to delete it once more.
    const std::vector<Case> cases = {
        {core::kReplyYes, 12, 1, {"Aushub für die Tiefgarage", "Mauerwerk"}},
        {core::kReplyNo, 15, 0, {"Mauerwerk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Each case counts its own boxes, so those of the step before must go.
        rec->boxes.clear();
        auto rows = rowAt(page, 1);
        if (core::allTrim(rows->fieldGet(Value("ARBAB")).asString()) !=
            "Aushub für die Tiefgarage") {
            // The section as the first case stored it, at position 1 again.
            ASSERT_TRUE(rows->lockCurrentRecord());
            rows->fieldPut(Value("ARBAB"), Value("Aushub für die Tiefgarage"));
            ASSERT_TRUE(rows->commit());
            rows->unlock();
        }
        auto dialog = gui::makeWindow<PosArbDialog>(&page, rows);
        ASSERT_TRUE(otherStation(rows->recNo(), true));
        // Mauerwerk has moved up to position 1, the very position the open dialog still shows for
        // the deleted section.
        EXPECT_EQ(stored("POSARB", plan, "POSNR"), std::vector<std::string>{"1"});
        dialog->control(Symbol("ANZMA"))->setValue(Value(c.workers));
        rec->answer(c.reply);
        dialog->okButton();
        // "Ja" ends with 1 like a normal save. "Nein" gives 0, so the caller does not take the
        // closed dialog for a saved one.
        EXPECT_EQ(dialog->result(), c.result);
        ASSERT_EQ(rec->boxes.size(), 1u);
        EXPECT_EQ(rec->boxes[0].caption, "Datensatz gelöscht");
        EXPECT_EQ(stored("POSARB", plan, "ARBAB"), c.sections);
        std::vector<std::string> positions;
        // Whatever the case leaves must be numbered from 1 without a gap: "1", "2" after storing
        // anew, "1" after dropping.
        for (size_t i = 1; i <= c.sections.size(); ++i) positions.push_back(std::to_string(i));
        EXPECT_EQ(stored("POSARB", plan, "POSNR"), positions);
        if (c.reply == core::kReplyYes) {
            // 12 is the number typed before OK and shows that the restored section carries the
            // edit; 4 is Mauerwerk's own, moved but not altered.
            EXPECT_EQ(stored("POSARB", plan, "ANZMA"), (std::vector<std::string>{"12", "4"}));
        }
    }
}

// An entry its field cannot take (a number too large for it, an impossible date) is named in
// one box by OK: the dialog stays open, and neither the row nor its buffer takes anything.
TEST_F(RowDialogsTest, OkNamesAnEntryItsFieldCannotTakeAndWritesNothing) {
    const double plan = PlanFixture::kFullPlan;
    // Gives the substances a row at position 2, which the seek for that table below relies on.
    fixture.addSubstance(plan, 2, "Kalk", "Putz");
    PosPage5N& page = sections();
    {
        // Puts known values into the row first, so that a rejected entry which was written or
        // emptied after all would show.
        auto rows = rowAt(page, 1);
        ASSERT_TRUE(rows->lockCurrentRecord());
        rows->fieldPut(Value("ANZMA"), Value(5));
        rows->fieldPut(Value("BEGINN"), Value(core::Date::fromYmd(2026, 3, 2)));
        ASSERT_TRUE(rows->commit());
        rows->unlock();
    }
    struct Case {
        const char* table;
        const char* field;
        const char* typed;
        const char* message;
    };
    // Both ways of failing are covered for all three tables' dialogs where they apply. -1000 is
    // refused with the same message as 12345, so the limit holds for negative numbers too. The
    // message for a date repeats the text as typed.
    const Case cases[] = {
        {"POSARB", "ANZMA", "12345", "Zahl ist zu groß"},
        {"POSARB", "ANZMA", "-1000", "Zahl ist zu groß"},
        {"POSARB", "BEGINN", "31/02/2026", "Kein gültiges Datum: 31/02/2026"},
        {"POSARB", "ENDE", "30/02/2026", "Kein gültiges Datum: 30/02/2026"},
        {"POSALLG", "POSNR", "10000", "Zahl ist zu groß"},
        {"POSGEFST", "POSNR", "99999", "Zahl ist zu groß"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.field + " " + c.typed);
        rec->boxes.clear();
        std::shared_ptr<data::BufferServer> rows;
        std::shared_ptr<ui::QzDataDialog> dialog;
        // The checks below need only the common base, but OK is called on the concrete dialog, so
        // each branch wraps its own call. The wrapper also shares ownership of the dialog.
        std::function<void()> ok;
        if (std::strcmp(c.table, "POSARB") == 0) {
            rows = rowAt(page, 1);
            auto d = gui::makeWindow<PosArbDialog>(&page, rows);
            ok = [d] { d->okButton(); };
            dialog = d;
        } else {
            rows = data::test::openByName(c.table);
            rows->setOrder(Value("BaustNr"));
            // The key is the plan number in ten characters followed by the position in four, here
            // "   2".
            ASSERT_TRUE(rows->seek(Value(data::keyText(plan, 10) + "   2")));
            std::shared_ptr<PosRowDialog> d;
            if (std::strcmp(c.table, "POSALLG") == 0)
                d = gui::makeWindow<PosAllgDialog>(window.get(), rows);
            else
                d = gui::makeWindow<PosGefStDialog>(window.get(), rows);
            ok = [d] { d->okButton(); };
            dialog = d;
        }
        // The stored values and the buffer are noted before typing, so the checks hold for any
        // field without repeating fixture values.
        const std::vector<std::string> before = stored(c.table, plan, c.field);
        const std::string buffered = rows->fieldGet(Value(c.field)).toText();
        // The entry goes in as raw text, the way a user types it. A number or date value could not
        // carry 31/02/2026.
        dialog->control(Symbol(c.field))->setTextValue(c.typed);
        ok();
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_EQ(rec->texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialog->control(Symbol(c.field))->textValue(), c.typed);
        EXPECT_EQ(rows->fieldGet(Value(c.field)).toText(), buffered);
        EXPECT_FALSE(rows->changed());
        EXPECT_EQ(stored(c.table, plan, c.field), before);
        dialog->endDialog(2);
        // The server of the sections belongs to the page and stays open for the next case; the
        // other two were opened here and are closed here.
        if (std::strcmp(c.table, "POSARB") != 0) rows->close();
    }
    // After all cases the values committed at the start are still there.
    EXPECT_EQ(stored("POSARB", plan, "ANZMA")[0], "5");
    EXPECT_EQ(stored("POSARB", plan, "BEGINN")[0], "02/03/2026");
}

// --- the general-hazard and substance dialogs

TEST_F(RowDialogsTest, AGeneralHazardMovesWithItsPositionASubstanceKeepsTheTypedOne) {
    open(PlanFixture::kFullPlan);
    auto allg = data::test::openByName("POSALLG");
    allg->setOrder(Value("BaustNr"));
    ASSERT_TRUE(allg->seek(Value(data::keyText(PlanFixture::kFullPlan, 10) + "   2")));
    auto dialog = gui::makeWindow<PosAllgDialog>(window.get(), allg);
    EXPECT_EQ(dialog->control(Symbol("BESCHR"))->textValue(), "Lärm");
    // Position 1 is taken by Staub, so Lärm has to push it to 2.
    dialog->control(Symbol("POSNR"))->setValue(Value(1));
    dialog->okButton();
    EXPECT_EQ(dialog->result(), 1);
    allg->close();
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "BESCHR"),
              (std::vector<std::string>{"Lärm", "Staub"}));

    fixture.addSubstance(PlanFixture::kFullPlan, 2, "Kalk", "Putz");
    auto gefst = data::test::openByName("POSGEFST");
    gefst->setOrder(Value("BaustNr"));
    ASSERT_TRUE(gefst->seek(Value(data::keyText(PlanFixture::kFullPlan, 10) + "   2")));
    auto sub = gui::makeWindow<PosGefStDialog>(window.get(), gefst);
    // An unchanged text goes back trimmed and is no change.
    sub->saveData();
    EXPECT_FALSE(gefst->changed());
    // Position 1 is taken here as well, but substances are not renumbered: both rows end up with
    // 1.
    sub->control(Symbol("POSNR"))->setValue(Value(1));
    sub->okButton();
    EXPECT_EQ(sub->result(), 1);
    gefst->close();
    EXPECT_EQ(stored("POSGEFST", PlanFixture::kFullPlan, "POSNR"),
              (std::vector<std::string>{"1", "1"}));
    EXPECT_TRUE(rec->texts().empty());
}

// --- the combined work-sections page

TEST_F(RowDialogsTest, ANewSectionTakesTheHighestRowsDatesAndTheChosenCatalogueSection) {
    addCatalogue();
    PosPage5N& page = sections();
    page.rowServer()->goTop();  // the current row is not the highest
    std::vector<std::string> names, positions, texts, windows;
    int choices = 0;
    // Adding a section opens two windows in turn, the catalogue choice and then the row dialog,
    // and one hook answers both by their class. Any other window gets 0.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (auto* lv = dynamic_cast<browse::LvChoiceDialog*>(r.window)) {
            ++choices;
            names = listTexts(*lv->listView(), "ARBAB");
            positions = listTexts(*lv->listView(), "POSNR");
            texts = listTexts(*lv->listView(), "BESCHR");
            // Takes the last entry offered; selection counts from 0, so with two names this is
            // index 1, Dach.
            lv->listView()->selectItemAt(names.size() - 1);
            lv->okButton();
            return lv->result();
        }
        auto* d = dynamic_cast<PosArbDialog*>(r.window);
        if (!d) return 0;
        // The name is read before OK to show that the chosen section was already filled in when
        // the dialog opened.
        windows.push_back(d->control(Symbol("ARBAB"))->value().asString());
        d->okButton();
        return d->result();
    });
    page.addRecord();
    EXPECT_EQ(names, (std::vector<std::string>{"", "Dach"}));
    // Positions are shown right-aligned in 15 characters, so a single digit has 14 blanks in
    // front.
    EXPECT_EQ(positions,
              (std::vector<std::string>{std::string(14, ' ') + "3", std::string(14, ' ') + "5"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Nur Text", "Dach decken"}));
    EXPECT_EQ(windows, std::vector<std::string>{"Dach"});
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "ARBAB"),
              (std::vector<std::string>{"Aushub", "Mauerwerk", "Dach"}));
    // The dates come from Mauerwerk, the row with the highest position, although Aushub was the
    // current row; so does the number of workers, 4.
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "BEGINN")[2],
              stored("POSARB", PlanFixture::kFullPlan, "BEGINN")[1]);
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "ANZMA")[2], "4");
    // The hazard comes from the catalogue section and not from the row that gave the dates.
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "GEFAHR")[2], "Sturz");
    // Without document management the machine list stays as it was.
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "MASCHINENM")[2], "");
}

// The row is stored before the catalogue is asked, so cancelling either window leaves a row
// behind.
TEST_F(RowDialogsTest, CancellingTheChoiceLeavesAnEmptyRowNothingOfferedOpensTheDialog) {
    addCatalogue();
    PosPage5N& page = sections(PlanFixture::kEnglishPlan);
    std::vector<std::string> names;
    {
        kb::test::ScopedModalHook hook(
            answer<browse::LvChoiceDialog>([&](browse::LvChoiceDialog& d) {
                names = listTexts(*d.listView(), "ARBAB");
                d.cancelButton();
            }));
        page.addRecord();
    }
    // The language of the plan decides which names are offered; Dach appears under its English
    // name and the sections without English text are missing.
    EXPECT_EQ(names, std::vector<std::string>{"Roof"});
    EXPECT_EQ(stored("POSARB", PlanFixture::kEnglishPlan, "ARBAB").back(), "");

    // The bare plan: no rows, so position 1 with empty dates; the catalogue offers nothing in
    // German when every row is of another category.
    window->endWindow();
    PosPage5N& bare = sections(PlanFixture::kBarePlan);
    // Section 8 already has the foreign category; once these three have it too, nothing is left to
    // offer.
    for (const char* nr : {"7", "9", "10"}) {
        auto arbab = data::test::openByName("ARBAB");
        arbab->setOrder(Value("ARBABNR"));
        // The number is right-aligned in ten characters: "7" gets nine blanks in front, "10" gets
        // eight.
        ASSERT_TRUE(arbab->seek(Value(std::string(10 - std::strlen(nr), ' ') + nr)));
        ASSERT_TRUE(arbab->lockCurrentRecord());
        arbab->fieldPut(Value("FIRMKAT"), Value("ZZZ"));
        ASSERT_TRUE(arbab->commit());
        arbab->unlock();
        arbab->close();
    }
    std::vector<std::string> seen;
    {
        // This hook accepts only the row dialog, so a catalogue choice opening with nothing in it
        // would fail the test.
        kb::test::ScopedModalHook hook(
            answer<PosArbDialog>([](PosArbDialog& d) { d.cancelButton(); }, &seen));
        bare.addRecord();
    }
    EXPECT_EQ(seen, std::vector<std::string>{"POSARBDIALOG"});
    EXPECT_EQ(stored("POSARB", PlanFixture::kBarePlan, "POSNR"), std::vector<std::string>{"1"});
    // An empty date is compared by its own text, trimmed like the stored one, so that the
    // expectation does not depend on how an empty date is written.
    EXPECT_EQ(stored("POSARB", PlanFixture::kBarePlan, "BEGINN"),
              std::vector<std::string>{core::allTrim(Value(core::Date()).toText())});
    EXPECT_EQ(stored("POSARB", PlanFixture::kBarePlan, "ANZMA"), std::vector<std::string>{"0"});
}

// A group is a list of catalogue numbers in the same "|" form as the machine list, and its members
// become rows at the end of the plan.
TEST_F(RowDialogsTest, AGroupAppendsItsMembersInListOrderWithTheirMachines) {
    addCatalogue();
    // 555 matches no section and is skipped without leaving a gap; 7 is listed twice and gives two
    // rows.
    data::test::addRow(fixture.data(), "ARBABGR",
                       {{"BESCHRD", Value("Dachgruppe")}, {"INHALT", Value("9|7|555|7")}});
    // The switch must be on before the page is opened, as the visible group button is checked
    // right after.
    appstate::appState().lMitArbAbGruppen = true;
    PosPage5N& page = sections();
    EXPECT_TRUE(page.control(PosPage3Form::kExtra)->isVisible());
    EXPECT_EQ(page.control(PosPage3Form::kExtra)->caption(), "Gruppe einfügen");
    {
        kb::test::ScopedModalHook hook(answer<browse::ChoiceDialog>([](browse::ChoiceDialog& d) {
            d.visibleList()->setCurrentItemNo(1);
            d.okButton();
        }));
        page.zusatzButton();
    }
    // The two rows the plan already had carry no catalogue number and show 0; the members follow
    // as 9, 7, 7.
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "ARBABNR"),
              (std::vector<std::string>{"0", "0", "9", "7", "7"}));
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "POSNR"),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Index 3 is position 4, the first row made from section 7. Its machines are taken over even
    // though document management is off, unlike when a single section is chosen.
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "MASCHINENM")[3], "2");
}

TEST_F(RowDialogsTest, ThePageAsksForThePositionShowsMachinesALineAndLetsTheGridWriteCells) {
    PosPage5N& page = sections();
    // Without the switch for groups the button stays hidden.
    EXPECT_FALSE(page.control(PosPage3Form::kExtra)->isVisible());
    auto rows = rowAt(page, 2);
    EXPECT_EQ(page.deleteQuestion(), "Position 2  'Mauerwerk'   löschen?");
    test::runPostedEvents();
    grid::Grid& g = *page.browser()->grid();
    // The numbers 1|2 are turned into machine names, one a line. Rows and columns count from 1
    // here, while the model below counts from 0, so column 4 means the machines here and the
    // hazards there.
    EXPECT_EQ(g.cellText(2, 4).toStdString(), "Kran\r\nMischer");
    // The column shows names worked out from the numbers, so there is no text to write back; its
    // row height has to follow the number of lines.
    EXPECT_FALSE(g.getColumn(Symbol("MASCHINENBESCHREIBUNG"))->editable());
    EXPECT_TRUE(g.getColumn(Symbol("MASCHINENBESCHREIBUNG"))->heightVariable());

    // A hazards text edited in its cell reaches the file through the grid alone.
    const int row = g.currentRow() - 1;
    const QModelIndex idx = g.view()->model()->index(row, 4);
    g.view()->setCurrentIndex(idx);
    g.view()->edit(idx);
    auto* editor = qobject_cast<QPlainTextEdit*>(g.view()->indexWidget(idx));
    ASSERT_NE(editor, nullptr);
    editor->setPlainText("Absturz neu");
    // Hands the editor's text to the model directly, as leaving the cell would, without depending
    // on keyboard focus.
    g.view()->itemDelegate()->setModelData(editor, g.view()->model(), idx);
    // The posted events have to run before the table is read back.
    test::runPostedEvents();
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "GEFAHR")[static_cast<size_t>(row)],
              "Absturz neu");
}

// Makes pictures of the page and the three dialogs, and fails only if one cannot be saved.
// Document management is on so that the sections dialog shows its machine list.
TEST_F(RowDialogsTest, Screenshots) {
    appstate::appState().lMitDokumentVerwaltung = true;
    PosPage5N& page = sections();
    window->setSize({1000, 640});
    test::runPostedEvents();
    EXPECT_FALSE(gui::test::saveScreenshot(window->widget(), "plan_POSPAGE5N").empty());
    auto rows = rowAt(page, 2);
    auto arb = gui::makeWindow<PosArbDialog>(&page, rows);
    {
        // The picture is taken inside the hook, while the dialog is open; cancelling afterwards
        // ends the modal call below.
        kb::test::ScopedModalHook hook(answer<PosArbDialog>([](PosArbDialog& d) {
            test::runPostedEvents();
            EXPECT_FALSE(gui::test::saveScreenshot(d.widget(), "plan_POSARBDIALOG").empty());
            d.cancelButton();
        }));
        arb->show(gui::SHOW_CENTERED);
    }
    auto allg = data::test::openByName("POSALLG");
    allg->setOrder(Value("BaustNr"));
    // The key names the plan without a position, which is enough to find a row of it.
    ASSERT_TRUE(allg->seek(Value(data::keyText(PlanFixture::kFullPlan, 10))));
    auto a = gui::makeWindow<PosAllgDialog>(window.get(), allg);
    EXPECT_FALSE(gui::test::saveScreenshot(a->widget(), "plan_POSALLGDIALOG").empty());
    auto gefst = data::test::openByName("POSGEFST");
    gefst->setOrder(Value("BaustNr"));
    ASSERT_TRUE(gefst->seek(Value(data::keyText(PlanFixture::kFullPlan, 10))));
    auto s = gui::makeWindow<PosGefStDialog>(window.get(), gefst);
    EXPECT_FALSE(gui::test::saveScreenshot(s->widget(), "plan_POSGEFSTDIALOG").empty());
    allg->close();
    gefst->close();
}

// The row dialogs and their choices with the shipped Italian table: pictures to look at for
// German texts left, and no text cut off.
TEST_F(RowDialogsTest, TheRowDialogsAndChoicesInItalian) {
    const test::ShippedItalianTexts italian;
    // Without the Italian table the pictures would prove nothing, so the test stops here.
    ASSERT_TRUE(italian.loaded());
    appstate::appState().lMitDokumentVerwaltung = true;
    appstate::appState().lMitArbAbGruppen = true;
    addCatalogue();
    auto& f = fixture.data();
    // With a hazard in the catalogue the search opens its choice instead of reporting that there
    // is none.
    data::test::addRow(f, "GEFAHR", {{"ZUORDNUNGD", Value("Sturz")}, {"SCHUTZMD", Value("Gurt")}});
    data::test::addRow(f, "ARBABGR", {{"BESCHRD", Value("Dachgruppe")}, {"INHALT", Value("7")}});
    // Runs the pending events first so that the layout is settled, then saves a picture and checks
    // that no text in the window is cut off.
    auto expectWhole = [](gui::Window& w, const std::string& name) {
        test::runPostedEvents();
        EXPECT_FALSE(gui::test::saveScreenshot(w.widget(), name).empty());
        EXPECT_TRUE(kb::test::showsItsTextsWhole(w.widget())) << name;
    };
    // Each modal window is pictured under the name set before it opens, then cancelled.
    std::string next;
    std::vector<std::string> shown;
    // The hook is entered again while it is still running: the two searches called from the row
    // dialog open choices of their own, which come back here.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* w = dynamic_cast<ui::GeneralDialogWindow*>(r.window);
        if (!w) return 0;
        // Copied because the nested windows below set next to other names before this one is
        // finished.
        const std::string name = next;
        shown.push_back(name);
        expectWhole(*w, "italian_plan_" + name);
        // The row dialog is pictured before its searches are called, so the nested choices cannot
        // affect its picture.
        if (auto* d = dynamic_cast<PosArbDialog*>(w)) {
            next = "hazard_choice";
            d->searchGefahren();
            next = "machine_choice";
            d->searchMaschinen();
        }
        // Sent by symbol, the cancel works for the row dialog and all the choices through their
        // common base.
        w->send(Symbol("CANCELBUTTON"));
        return w->result();
    });
    PosPage5N& page = sections();
    window->setSize({1000, 640});
    expectWhole(*window, "italian_plan_POSPAGE5N_groups");
    auto arb = gui::makeWindow<PosArbDialog>(&page, rowAt(page, 2));
    next = "POSARBDIALOG";
    arb->show(gui::SHOW_CENTERED);
    // The section choice is cancelled by the hook, so no row dialog follows it and the list of
    // shown windows has no second POSARBDIALOG.
    next = "section_choice";
    page.addRecord();
    next = "group_choice";
    page.zusatzButton();
    // The order shows the nesting: both choices of the row dialog come directly after it, before
    // those opened from the page.
    EXPECT_EQ(shown, (std::vector<std::string>{"POSARBDIALOG", "hazard_choice", "machine_choice",
                                               "section_choice", "group_choice"}));
    for (const char* table : {"POSALLG", "POSGEFST"}) {
        auto rows = data::test::openByName(table);
        rows->setOrder(Value("BaustNr"));
        ASSERT_TRUE(rows->seek(Value(data::keyText(PlanFixture::kFullPlan, 10))));
        std::shared_ptr<gui::Window> d;
        if (std::strcmp(table, "POSALLG") == 0)
            d = gui::makeWindow<PosAllgDialog>(window.get(), rows);
        else
            d = gui::makeWindow<PosGefStDialog>(window.get(), rows);
        // These two dialogs are pictured without being shown modally, so they do not pass through
        // the hook or appear in the list above.
        expectWhole(*d, std::string("italian_plan_") + table + "DIALOG");
        rows->close();
    }
}

}  // namespace
}  // namespace kb::plan
