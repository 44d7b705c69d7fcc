// The general-hazards, protective-equipment and hazardous-substances pages of the plan window
// on the plan fixture with small catalogues, every answer given through the modal hook.

#include <QApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "PlanPageTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "documents/RecordLockHolder.h"
#include "plan/PlanRegistration.h"
#include "plan/PosPage5.h"
#include "plan/PosPage6.h"
#include "plan/PosPage7.h"
#include "plan/PosPage8.h"
#include "plan/PosPage9.h"
#include "plan/PosPageSupport.h"
#include "platform/core/MessageBoxes.h"
#include "platform/gui/DialogWindow.h"
#include "ui/controls/CalendarControl.h"
#include "ui/controls/EnhancedMLE.h"
#include "ui/dialogs/SelectDate.h"
#include "ui/dialogs/TextEditDialog.h"

namespace kb::plan {
namespace {

using core::Symbol;
using core::Value;
using kb::test::PlanFixture;

// Opens the plan window on one page, lets the page's own commands change rows and then compares
// the stored tables, so that a change seen only in the grid or a buffer does not pass. Catalogues
// start small and are filled by the tests, as several cases need an empty one. The fixtures
// further down build on this class for equipment, substances and work sections. A test that opens
// a second plan ends the first window before it does so.
class HazardPagesTest : public PlanPageTest {
  protected:
    // The derived fixtures inherit this, so it runs again at the start of each of their suites and
    // the registrations have to bear being repeated.
    static void SetUpTestSuite() {
        test::registerPlanEditorClasses();
        registerPlanPages();
        registerPlanHazardPages();
    }
    void SetUp() override {
        PlanPageTest::SetUp();
        // Sets the first and the third category. An add offers rows of either one, while the
        // reload takes the first one alone, so the two have to differ.
        fixture.updatePlan(PlanFixture::kFullPlan,
                           {{"FIRMKAT", Value("BAU")}, {"FIRMKAT3", Value("DACH")}});
    }
    // Builds the other texts from beschr, so a copied row shows which fields it came from: "Lärm"
    // gives "Schutz Lärm", "Bem Lärm" and the Italian "Lärm I". An empty kat makes a row for every
    // category.
    void addHazard(double nr, const char* kat, const std::string& beschr) {
        data::test::addRow(fixture.data(), "ALLGEF",
                           {{"ALLGEFNR", Value(nr)},
                            {"FIRMKAT", Value(kat)},
                            {"BESCHRD", Value(beschr)},
                            {"SCHUTZMD", Value("Schutz " + beschr)},
                            {"BEMERKD", Value("Bem " + beschr)},
                            {"BESCHRI", Value(beschr + " I")}});
    }
    void addHazards() {
        // One row per case: no category, the plan's third, a foreign one, and two of the first.
        // Kran comes before Gerüst by number but after it by text, which tells the reload's order
        // from the sorted order of the choice. The blank at the end of "Absturz " is on purpose
        // and shows up again in the offered texts.
        addHazard(1, "", "Absturz ");
        addHazard(2, "DACH", "Lärm");
        addHazard(3, "ELEK", "Strom");
        addHazard(4, "BAU", "Kran");
        addHazard(5, "BAU", "Gerüst");
    }
    PosPage7& hazardsPage(double plan = PlanFixture::kFullPlan) {
        open(plan);
        select("POSPAGE7");
        return page<PosPage7>("POSPAGE7");
    }
    // Reads the table and not the grid, so a row counts only once it is written.
    std::vector<std::string> hazardTexts(double plan = PlanFixture::kFullPlan) {
        return stored("POSALLG", plan, "BESCHR");
    }
};

TEST_F(HazardPagesTest, AddingAGeneralHazardOffersThePlansCategoriesAndKeepsACancelledRow) {
    addHazards();
    auto& p = hazardsPage();
    const auto before = hazardTexts();
    // The next position is the row count plus 1, which holds as long as the plan's positions run
    // from 1 without a gap.
    const std::string next = std::to_string(before.size() + 1);
    ChoiceAnswer a;
    a.entry = 4;  // "Lärm" of the plan's third category
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerChoice(r, a); });
        p.addRecord();
    }
    EXPECT_EQ(a.caption, "Allgemeine Gefahren");
    // Sorted by text and with the trailing blank kept. "Strom" is missing because ELEK is none of
    // the plan's categories.
    EXPECT_EQ(a.offered, (std::vector<std::string>{"Absturz ", "Gerüst", "Kran", "Lärm"}));
    auto texts = hazardTexts();
    ASSERT_EQ(texts.size(), before.size() + 1);
    EXPECT_EQ(texts.back(), "Lärm");
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "POSNR").back(), next);
    // The row also remembers the catalogue number, here 2 for "Lärm".
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "ALLGEFNR").back(), "2");
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "SCHUTZM").back(), "Schutz Lärm");
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "BEMERK").back(), "Bem Lärm");
    // Cancelled: the row stays with its position and empty texts.
    a.ok = false;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerChoice(r, a); });
        p.addRecord();
    }
    texts = hazardTexts();
    ASSERT_EQ(texts.size(), before.size() + 2);
    EXPECT_EQ(texts.back(), "");
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "POSNR").back(),
              std::to_string(before.size() + 2));
    EXPECT_EQ(column(p, 2).size(), before.size() + 2);
}

TEST_F(HazardPagesTest, AnItalianPlanCopiesTheItalianTextAndAnEmptyCatalogueAddsAnEmptyRow) {
    {
        auto& p = hazardsPage(PlanFixture::kBarePlan);
        // The hook is set to catch a dialog that must not open. It sits in its own block so that
        // it is gone before the second half sets another one.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            ADD_FAILURE() << "no dialog without catalogue rows: " << r.caption;
            return 0;
        });
        p.addRecord();
        EXPECT_EQ(stored("POSALLG", PlanFixture::kBarePlan, "POSNR"),
                  std::vector<std::string>{"1"});
        window->endWindow();
    }
    // Filled only now, because the first half needs the empty catalogue.
    addHazards();
    auto& p = hazardsPage(PlanFixture::kItalianPlan);
    ChoiceAnswer a;
    a.entry = 1;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerChoice(r, a); });
    p.addRecord();
    // This plan has no category that fits, so the row without one is the whole offer. The text is
    // "Absturz " plus " I", hence the two blanks.
    EXPECT_EQ(a.offered, (std::vector<std::string>{"Absturz  I"})) << "only the empty category";
    EXPECT_EQ(hazardTexts(PlanFixture::kItalianPlan).back(), "Absturz  I");
}

TEST_F(HazardPagesTest, TheReloadTakesExactlyTheFirstCategoryNumberedFromOne) {
    addHazards();
    auto& p = hazardsPage();
    // No first: the question is asked, but the rows stay. The same call with Yes then replaces
    // them, so the difference can come from the answer alone.
    rec->answer(core::kReplyNo);
    const auto before = hazardTexts();
    p.zusatzButton();
    EXPECT_EQ(hazardTexts(), before);
    rec->answer(core::kReplyYes);
    p.zusatzButton();
    EXPECT_EQ(rec->texts(),
              (std::vector<std::string>{"Standard neu einlesen?", "Standard neu einlesen?"}));
    // Catalogue order, not text order: Kran has number 4 and Gerüst 5. The plan's earlier rows are
    // gone, and neither the row without a category nor the one of the third category is taken.
    EXPECT_EQ(hazardTexts(), (std::vector<std::string>{"Kran", "Gerüst"}));
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "POSNR"),
              (std::vector<std::string>{"1", "2"}));
    // Reloaded rows do not keep the catalogue number, unlike a row added through the choice.
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "ALLGEFNR"),
              (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(column(p, 2), (std::vector<std::string>{"Kran", "Gerüst"}));
    // An empty first category takes the rows of the empty category.
    server->fieldPut(Value("FIRMKAT"), Value(""));
    rec->answer(core::kReplyYes);
    p.zusatzButton();
    EXPECT_EQ(hazardTexts(), (std::vector<std::string>{"Absturz"}));
}

TEST_F(HazardPagesTest, AReloadWithARowHeldElsewhereChangesNothing) {
    addHazards();
    auto& p = hazardsPage();
    const auto before = hazardTexts();
    // At least two rows are needed: one that is held and one that could be deleted. Otherwise the
    // test could not show that a reload stops before it touches the free ones.
    ASSERT_GE(before.size(), 2u);
    auto rows = p.rowServer();
    rows->goBottom();
    // Holds the last row until the end of the test. The reload meets the lock after rows it could
    // have taken, and still all of them must remain with their positions.
    documents::test::RecordLockHolder holder(file("POSALLG.DBF"), rows->recNo());
    rec->answer(core::kReplyYes);
    p.zusatzButton();
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    EXPECT_EQ(hazardTexts(), before);
    EXPECT_EQ(stored("POSALLG", PlanFixture::kFullPlan, "POSNR").size(), before.size());
}

// The two pages whose texts a double click edits in the row dialog or the text dialog: the
// page, its row table and dialog class, a text column with its caption.
struct TextPage {
    // The name used both to select the page and to fetch it.
    const char* page;
    const char* table;
    // Class name replaced in the registry by the row-dialog test; the text-dialog test does not
    // use it.
    const char* rowDialog;
    const char* field;
    // Expected title of the text dialog; the row-dialog test does not use it.
    const char* caption;
};
// Both double-click tests loop over this table, so a page added here is checked with the row
// dialogs on and off.
const TextPage kTextPages[] = {
    {"POSPAGE7", "POSALLG", "POSALLGDIALOG", "SCHUTZM", "Schutzmassnahme"},
    {"POSPAGE9", "POSGEFST", "POSGEFSTDIALOG", "VERWEND", "Verwendung"},
};

TEST_F(HazardPagesTest, ADoubleClickEditsTheTextsInTheTextDialogOnly) {
    // With the row dialogs off, the double click goes to the dialog for a single text. The setting
    // is made before the pages open.
    appstate::appState().lMitPosArbEditDialog = false;
    addHazards();
    for (const TextPage& c : kTextPages) {
        open(PlanFixture::kFullPlan);
        select(c.page);
        auto& p = page<PosPage3Form>(c.page);
        const auto before = stored(c.table, PlanFixture::kFullPlan, c.field);
        standOn(p, "POSNR", "1");
        TextAnswer a;
        // The two trailing blanks are typed on purpose: the stored text is expected without them.
        a.typed = "Helm tragen  ";
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return a(r); });
        // The position column comes first, while the call count is still 0. After it come one
        // cancelled and one accepted dialog on the text column, which makes the 2 expected below.
        onColumn(p, "POSNR");
        p.cellDoubleClickByName();
        EXPECT_EQ(a.calls, 0) << c.page << ": the position opens nothing";
        onColumn(p, c.field);
        a.ok = false;
        p.cellDoubleClickByName();
        EXPECT_EQ(stored(c.table, PlanFixture::kFullPlan, c.field), before) << c.page;
        a.ok = true;
        p.cellDoubleClickByName();
        EXPECT_EQ(a.calls, 2) << c.page;
        EXPECT_EQ(a.caption, c.caption);
        // Reads the record the page still stands on, so the edit must neither move the row nor
        // write to another one.
        EXPECT_EQ(data::test::storedValue(fixture.data(), c.table, p.rowServer()->recNo(), c.field)
                      .toText(),
                  "Helm tragen")
            << c.page;
        window->endWindow();
    }
}

// A row dialog stand-in: shown modally over the page's row server, which it was given.
class RowDialogStandIn : public gui::DialogWindow {
  public:
    // Takes the row server from the second argument. With fewer arguments, or with one that is no
    // such server, rows stays null and the comparison in the test fails. The window borrows an
    // existing dialog's description, as nothing in it is looked at.
    explicit RowDialogStandIn(core::Args args) : gui::DialogWindow(nullptr, Symbol("_ASKDIALOG")) {
        if (args.size() > 1 && args[1].isObject())
            rows = std::dynamic_pointer_cast<data::BufferServer>(args[1].asObject());
    }
    std::shared_ptr<data::BufferServer> rows;
};

TEST_F(HazardPagesTest, WithRowDialogsTheDoubleClickOpensTheRowDialogByName) {
    for (const TextPage& c : kTextPages) {
        // The page finds its row dialog by class name, so replacing the entry is enough to get
        // this one. The factory calls create itself and hands back a finished window. This happens
        // before the plan window opens.
        core::ClassRegistry::instance().replace(Symbol(c.rowDialog), [](core::Args args) {
            auto w = std::make_shared<RowDialogStandIn>(args);
            w->create();
            return core::ObjectPtr(w);
        });
        open(PlanFixture::kFullPlan);
        select(c.page);
        auto& p = page<PosPage3Form>(c.page);
        standOn(p, "POSNR", "1");
        int shown = 0;
        // Captured by reference in the hook, so setting it to 2 further down turns the same hook
        // from OK into Cancel.
        int answer = 1;
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = dynamic_cast<RowDialogStandIn*>(r.window);
            if (!d) {
                ADD_FAILURE() << "unexpected " << r.caption;
                return 0;
            }
            ++shown;
            EXPECT_EQ(d->rows, p.rowServer()) << "on the page's row server";
            // Writes into the page's own buffer in both cases. On 1 the page has to store "im
            // Dialog"; on 2 it has to drop "verworfen", which the later check of the table shows.
            d->rows->fieldPut(Value(c.field), Value(answer == 1 ? "im Dialog" : "verworfen"));
            d->endDialog(answer);
            return answer;
        });
        onColumn(p, "POSNR");
        p.cellDoubleClickByName();
        EXPECT_EQ(shown, 0) << c.page;
        onColumn(p, c.field);
        p.cellDoubleClickByName();
        EXPECT_EQ(shown, 1) << c.page;
        // Hides the fixture's message recorder of the same name for the rest of the loop body. The
        // record number is kept so that both checks read the same row.
        const uint32_t rec = p.rowServer()->recNo();
        EXPECT_EQ(data::test::storedValue(fixture.data(), c.table, rec, c.field).toText(),
                  "im Dialog")
            << c.page;
        answer = 2;
        p.cellDoubleClickByName();
        EXPECT_EQ(data::test::storedValue(fixture.data(), c.table, rec, c.field).toText(),
                  "im Dialog")
            << c.page << ": Cancel writes nothing";
        window->endWindow();
    }
}

TEST_F(HazardPagesTest, APlanNotSavedYetGetsNoHazardsAndNoSubstances) {
    addHazards();
    data::test::addRow(fixture.data(), "GEFSTOFF",
                       {{"GEFSTOFFNR", Value(1)}, {"BESCHRD", Value("Benzin")}});
    // Counts over the whole tables, so a row written under some other plan number would be noticed
    // too.
    const auto hazards = data::test::recordCount(fixture.data(), "POSALLG");
    const auto substances = data::test::recordCount(fixture.data(), "POSGEFST");
    // Opened as a new plan that has not been saved. Both adds and the reload must then do nothing,
    // although the catalogues have rows and the reload's question is answered with Yes.
    open<PosAdd>(PlanFixture::kFullPlan);
    auto& seven = page<PosPage7>("POSPAGE7");
    auto& nine = page<PosPage9>("POSPAGE9");
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            ADD_FAILURE() << "nothing to offer before the first save: " << r.caption;
            return 0;
        });
        seven.addRecord();
        nine.addRecord();
        rec->answer(core::kReplyYes);
        seven.zusatzButton();
    }
    EXPECT_EQ(data::test::recordCount(fixture.data(), "POSALLG"), hazards);
    EXPECT_EQ(data::test::recordCount(fixture.data(), "POSGEFST"), substances);
    EXPECT_TRUE(column(seven, 2).empty());
    EXPECT_TRUE(column(nine, 2).empty());
}

// --- protective equipment --------------------------------------------------------------------

class ProtectionTest : public HazardPagesTest {
  protected:
    void SetUp() override {
        HazardPagesTest::SetUp();
        // The old texts differ from anything in the catalogue, so every check can tell "kept" from
        // "reloaded".
        fixture.updatePlan(PlanFixture::kItalianPlan, {{"FIRMKAT", Value("BAU")},
                                                       {"SCHUTZA", Value("alt")},
                                                       {"BEMERK", Value("alt B")},
                                                       {"BBESCHR", Value("Neubau")}});
        // The German text differs from the Italian one to show which field is read for this plan.
        // The blanks around the Italian texts have to go, the line break inside has to stay.
        data::test::addRow(fixture.data(), "SCHUTZA",
                           {{"FIRMKAT", Value("BAU")},
                            {"SCHUTZAD", Value("Helm")},
                            {"SCHUTZAI", Value("  Casco\r\nGuanti  ")},
                            {"BEMERKI", Value(" nota ")}});
        // A second row of the same category, which must never reach the plan: the first one is
        // taken.
        data::test::addRow(fixture.data(), "SCHUTZA",
                           {{"FIRMKAT", Value("BAU")}, {"SCHUTZAI", Value("zweite")}});
    }
    PosPage8& protection() {
        open(PlanFixture::kItalianPlan);
        select("POSPAGE8");
        return page<PosPage8>("POSPAGE8");
    }
    // Opens the plan table afresh and closes it again, so it sees what is saved and not what the
    // window's buffer holds. Only blanks at the end are cut; a leading blank would still fail the
    // comparison.
    std::string storedPlan(const char* field) {
        auto pos = fixture.openPlan(PlanFixture::kItalianPlan);
        const std::string t = pos->fieldGet(Value(field)).toText();
        pos->close();
        return core::rTrim(t);
    }
};

TEST_F(ProtectionTest, TheReloadPutsTheFirstRowsTrimmedTextsIntoTheBufferOnly) {
    auto& p = protection();
    rec->answer(core::kReplyNo);
    p.neuLesenButton();
    EXPECT_EQ(core::rTrim(ctl(p, "SCHUTZA").value().toText()), "alt");
    rec->answer(core::kReplyYes);
    p.neuLesenButton();
    // Compared without trimming here, so the page itself has to have cut the blanks. At this point
    // the text is in the buffer alone: the table still says "alt" after Cancel, and only the
    // second round, ended with OK, stores it.
    EXPECT_EQ(ctl(p, "SCHUTZA").value().toText(), "Casco\r\nGuanti");
    EXPECT_EQ(ctl(p, "BEMERK").value().toText(), "nota");
    window->cancelButton();
    test::runPostedEvents();
    EXPECT_EQ(storedPlan("SCHUTZA"), "alt") << "Cancel drops it";
    auto& again = protection();
    rec->answer(core::kReplyYes);
    again.neuLesenButton();
    EXPECT_TRUE(window->okButton()) << ::testing::PrintToString(rec->texts());
    test::runPostedEvents();
    EXPECT_EQ(storedPlan("SCHUTZA"), "Casco\r\nGuanti");
    EXPECT_EQ(storedPlan("BEMERK"), "nota");
}

TEST_F(ProtectionTest, WithoutARowOfTheCategoryNothingChanges) {
    // Changed before the window opens. ELEK has no equipment row, so even a Yes must leave the
    // texts as they are and not empty them.
    fixture.updatePlan(PlanFixture::kItalianPlan, {{"FIRMKAT", Value("ELEK")}});
    auto& p = protection();
    rec->answer(core::kReplyYes);
    p.neuLesenButton();
    EXPECT_EQ(core::rTrim(ctl(p, "SCHUTZA").value().toText()), "alt");
    EXPECT_EQ(core::rTrim(ctl(p, "BEMERK").value().toText()), "alt B");
}

TEST_F(ProtectionTest, EscInATextDoesNothingAndF12SavesThePlanWithTheTypedText) {
    auto& p = protection();
    gui::Control& text = ctl(p, "SCHUTZA");
    auto* edit = qobject_cast<QPlainTextEdit*>(text.widget());
    ASSERT_NE(edit, nullptr);
    // Typed into the focused edit of the active window.
    window->widget()->window()->activateWindow();
    // Tells Qt directly which window is active. Without that the focus would depend on the window
    // system, and the keys below need an edit that really has it.
    QApplication::setActiveWindow(window->widget()->window());
    test::runPostedEvents();
    text.setFocus();
    test::runPostedEvents();
    ASSERT_TRUE(edit->hasFocus());
    // Selects the old "alt" so that the typed word replaces it and is not added to it.
    edit->selectAll();
    gui::test::typeText(edit, "Brille");
    gui::test::pressKey(edit, 27);
    test::runPostedEvents();
    EXPECT_FALSE(window->isHidden()) << "Esc";
    // No broadcast means that nothing was saved by Esc. After F12 exactly one is expected, for
    // "POS".
    EXPECT_TRUE(shell->broadcasts.empty());
    gui::test::pressKey(edit, 123);
    test::runPostedEvents();
    EXPECT_TRUE(window->isHidden()) << "F12: " << ::testing::PrintToString(rec->texts());
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"POS"});
    EXPECT_EQ(storedPlan("SCHUTZA"), "Brille");
    // The field that was not typed into keeps its old text through the save.
    EXPECT_EQ(storedPlan("BEMERK"), "alt B");
}

// --- hazardous substances --------------------------------------------------------------------

class SubstancesTest : public HazardPagesTest {
  protected:
    void SetUp() override {
        HazardPagesTest::SetUp();
        // Gives the bare plan a contractor and a second category. Its substance list stays empty,
        // which the position tests start from.
        fixture.updatePlan(PlanFixture::kBarePlan,
                           {{"FIRMENNR", Value(PlanFixture::kFirm)}, {"FIRMKAT2", Value("CHEM")}});
    }
    void addCatalogue() {
        // The calls cover category and contractor together. Chlor carries this contractor's number
        // but a foreign category and is not offered, so the contractor alone does not bring a row
        // in; Diesel, with no category, is. Epoxid fits in neither way.
        auto add = [&](double nr, const char* kat, double firm, const char* beschr) {
            data::test::addRow(fixture.data(), "GEFSTOFF",
                               {{"GEFSTOFFNR", Value(nr)},
                                {"FIRMKAT", Value(kat)},
                                {"FIRMENNR", Value(firm)},
                                {"BESCHRD", Value(beschr)},
                                {"VERWENDD", Value(std::string("für ") + beschr)}});
        };
        add(1, "", 0, "Benzin");
        add(2, "CHEM", 0, "Aceton");
        add(3, "XXX", PlanFixture::kFirm, "Chlor");
        add(4, "", PlanFixture::kFirm, "Diesel");
        add(5, "XXX", 0, "Epoxid");
    }
    PosPage9& substances() {
        open(PlanFixture::kBarePlan);
        select("POSPAGE9");
        return page<PosPage9>("POSPAGE9");
    }
    // Ticks the named substances and returns the whole offer, not just the ticked ones. With ok
    // off the list is cancelled after the ticking.
    std::vector<std::string> choose(PosPage9& p, const std::vector<std::string>& names,
                                    bool ok = true) {
        LvAnswer a{Symbol("GEFSTOFF"), names};
        a.ok = ok;
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
        return a.offered;
    }
    std::vector<std::string> positions() {
        return stored("POSGEFST", PlanFixture::kBarePlan, "POSNR");
    }
    std::vector<std::string> texts() {
        return stored("POSGEFST", PlanFixture::kBarePlan, "BESCHR");
    }
};

TEST_F(SubstancesTest, TickedOnesComeAfterTheCurrentRowAndTheOthersMoveOn) {
    for (int i = 1; i <= 5; ++i)
        fixture.addSubstance(PlanFixture::kBarePlan, i, "S" + std::to_string(i), "");
    addCatalogue();
    auto& p = substances();
    // The current row decides where the new ones go. Standing on 2, the three ticked rows become
    // 3, 4 and 5, and S3, S4 and S5 move on to 6, 7 and 8.
    standOn(p, "POSNR", "2");
    EXPECT_EQ(choose(p, {"Aceton", "Benzin", "Diesel"}),
              (std::vector<std::string>{"Aceton", "Benzin", "Diesel"}))
        << "by category and contractor, each once";
    EXPECT_EQ(positions(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"S1", "S2", "Aceton", "Benzin", "Diesel", "S3",
                                                 "S4", "S5"}));
    EXPECT_EQ(stored("POSGEFST", PlanFixture::kBarePlan, "VERWEND")[2], "für Aceton");
    // Index 4 is the fifth row, Diesel, whose catalogue number is 4 as well; its position is 5.
    EXPECT_EQ(stored("POSGEFST", PlanFixture::kBarePlan, "GEFSTOFFNR")[4], "4");
    // The page is still on the row it was on before the insert.
    EXPECT_EQ(core::allTrim(p.rowServer()->fieldGet(Value("POSNR")).toText()), "2");
    // Cancel adds nothing.
    choose(p, {"Aceton"}, false);
    EXPECT_EQ(positions().size(), 8u);
}

TEST_F(SubstancesTest, AnEmptyPlanTakesPositionsFromOneAndNoOfferGivesOneEmptyRow) {
    {
        // Without a catalogue no list is shown and one empty row is added. The block ends window
        // and hook before the second half, which needs both anew.
        auto& p = substances();
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            ADD_FAILURE() << "no list without substances: " << r.caption;
            return 0;
        });
        p.addRecord();
        EXPECT_EQ(positions(), std::vector<std::string>{"1"});
        EXPECT_EQ(texts(), std::vector<std::string>{""});
        // Makes sure the delete has the one row as its current row.
        p.rowServer()->goTop();
        rec->answer(core::kReplyYes);
        p.deleteRecord();
        EXPECT_TRUE(positions().empty());
        window->endWindow();
    }
    addCatalogue();
    auto& p = substances();
    // Ticked as Diesel, Aceton but stored as Aceton, Diesel: the rows follow the order of the
    // list, not that of the ticking.
    choose(p, {"Diesel", "Aceton"});
    EXPECT_EQ(positions(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Aceton", "Diesel"}));
}

TEST_F(SubstancesTest, ADeleteLeavesAGapAndATypedPositionIsKept) {
    for (int i = 1; i <= 3; ++i)
        fixture.addSubstance(PlanFixture::kBarePlan, i, "S" + std::to_string(i), "");
    auto& p = substances();
    standOn(p, "POSNR", "2");
    rec->answer(core::kReplyYes);
    p.deleteRecord();
    // Position 3 is not moved down to 2 after the delete.
    EXPECT_EQ(positions(), (std::vector<std::string>{"1", "3"}));
    standOn(p, "POSNR", "1");
    // Changes the row at position 1 to 9 and lets the page handle the finished edit. The 9 is kept
    // and not pulled back to the next free number, and the rows then read 3, 9, in position order.
    p.rowServer()->fieldPut(Value("POSNR"), Value(9));
    auto ev = afterPut(p, "POSNR");
    p.cellEdit(ev);
    EXPECT_EQ(positions(), (std::vector<std::string>{"3", "9"}));
}

TEST_F(SubstancesTest, AnInsertWithARowHeldElsewhereChangesNothing) {
    for (int i = 1; i <= 3; ++i)
        fixture.addSubstance(PlanFixture::kBarePlan, i, "S" + std::to_string(i), "");
    addCatalogue();
    auto& p = substances();
    standOn(p, "POSNR", "3");
    // The page has to stand on the row to get its record number for the lock. It then goes back to
    // position 1, so the insert would have to move both 2 and the held 3.
    documents::test::RecordLockHolder holder(file("POSGEFST.DBF"), p.rowServer()->recNo());
    standOn(p, "POSNR", "1");
    choose(p, {"Aceton"});
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    // Row 2 could have been moved, but it stays where it was and no new row is left behind: the
    // insert happens completely or not at all.
    EXPECT_EQ(positions(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(SubstancesTest, AnItalianPlanIsOfferedAndGivenTheItalianTexts) {
    data::test::addRow(fixture.data(), "GEFSTOFF",
                       {{"GEFSTOFFNR", Value(1)},
                        {"BESCHRD", Value("Benzin")},
                        {"BESCHRI", Value("Benzina ")},
                        {"VERWENDD", Value("für Motoren")},
                        {"VERWENDI", Value("per motori")}});
    open(PlanFixture::kItalianPlan);
    select("POSPAGE9");
    auto& p = page<PosPage9>("POSPAGE9");
    const auto before = stored("POSGEFST", PlanFixture::kItalianPlan, "BESCHR");
    // New rows go in behind the current one. From the last row they land at the end, where the
    // checks with back() look for them.
    p.rowServer()->goBottom();
    LvAnswer a{Symbol("GEFSTOFF"), {"Benzina"}};
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
    }
    // The catalogue text ends in a blank, the offered one does not.
    EXPECT_EQ(a.offered, std::vector<std::string>{"Benzina"});
    auto texts = stored("POSGEFST", PlanFixture::kItalianPlan, "BESCHR");
    ASSERT_EQ(texts.size(), before.size() + 1);
    EXPECT_EQ(texts.back(), "Benzina");
    EXPECT_EQ(stored("POSGEFST", PlanFixture::kItalianPlan, "VERWEND").back(), "per motori");
    EXPECT_EQ(stored("POSGEFST", PlanFixture::kItalianPlan, "POSNR").back(),
              std::to_string(before.size() + 1));
}

// --- work sections (row dialogs off) ---------------------------------------------------------

class WorkSectionsTest : public HazardPagesTest {
  protected:
    void SetUp() override {
        HazardPagesTest::SetUp();
        // With the row dialogs off, an added section is stored straight from the choice, and plain
        // answerLv is enough in these tests.
        appstate::appState().lMitPosArbEditDialog = false;
        auto add = [&](double nr, double pos, const char* kat, const char* name,
                       const char* beschr) {
            data::test::addRow(fixture.data(), "ARBAB",
                               {{"ARBABNR", Value(nr)},
                                {"POSNR", Value(pos)},
                                {"FIRMKAT", Value(kat)},
                                {"ARBABD", Value(name)},
                                {"BESCHRD", Value(beschr)},
                                {"GEFAHRD", Value(std::string("Gefahr ") + name)},
                                {"SCHUTZMD", Value(std::string("Schutz ") + name)},
                                {"GEFDRITTE", Value(true)}});
        };
        // Positions run against the catalogue numbers: by position Dach (100) comes before Rückbau
        // (300), by number it would be the other way round. Strom has a foreign category. The last
        // row fits every category but has no name, and it is not offered.
        add(1, 300, "", "Rückbau", "Baugrube\r\nmit Bagger");
        add(2, 100, "DACH", "Dach", "Eindecken");
        add(3, 200, "ELEK", "Strom", "Leitungen");
        add(4, 150, "", "", "");
    }
    // Page 6 of the full plan on its first work section.
    PosPage6& pageSixOnFirstRow() {
        // Stands on position 1, so edits made through the page hit a known row whose record number
        // the tests read from the server.
        open(PlanFixture::kFullPlan);
        select("POSPAGE6");
        auto& six = page<PosPage6>("POSPAGE6");
        standOn(six, "POSNR", "1");
        return six;
    }
};

TEST_F(WorkSectionsTest, ASectionIsChosenByCatalogueOrderAndCopiedAtTheNextPosition) {
    open(PlanFixture::kFullPlan);
    select("POSPAGE5");
    auto& p = page<PosPage5>("POSPAGE5");
    const auto before = stored("POSARB", PlanFixture::kFullPlan, "POSNR");
    LvAnswer a{Symbol("ARBAB"), {"Rückbau"}};
    std::vector<std::string> descriptions;
    // Called with the open dialog, so the description column can be read while the list still
    // exists.
    a.before = [&](browse::LvChoiceDialog& d) {
        for (int i = 1; i <= d.listView()->itemCount(); ++i)
            descriptions.push_back(d.listView()->getText(i, Symbol("BESCHR")));
    };
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
    }
    EXPECT_EQ(a.caption, "Arbeitsabschnitte");
    EXPECT_EQ(a.offered, (std::vector<std::string>{"Dach", "Rückbau"}));
    // The list shows the first line of a description, "Baugrube". The stored row further down has
    // both lines, so the shortening must not reach the copy.
    EXPECT_EQ(descriptions, (std::vector<std::string>{"Eindecken", "Baugrube"}));
    auto names = stored("POSARB", PlanFixture::kFullPlan, "ARBAB");
    ASSERT_EQ(names.size(), before.size() + 1);
    EXPECT_EQ(names.back(), "Rückbau");
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "POSNR").back(),
              std::to_string(before.size() + 1));
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "BESCHR").back(), "Baugrube\r\nmit Bagger");
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "GEFAHR").back(), "Gefahr Rückbau");
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "ARBABNR").back(), "1");
    // Cancelled: a row at the next position all the same.
    a.ok = false;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
    }
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "ARBAB").back(), "");
    EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "POSNR").back(),
              std::to_string(before.size() + 2));
    // The delete question names the row.
    rec->answer(core::kReplyNo);
    // The cancelled add left the page on another row. The question has to name the row the page
    // stands on, so it is moved back to Rückbau, at before + 1.
    standOn(p, "ARBAB", "Rückbau");
    p.deleteRecord();
    EXPECT_EQ(rec->texts().back(),
              "Position " + std::to_string(before.size() + 1) + "  'Rückbau'   löschen?");
    screenshotPages(PlanFixture::kFullPlan, {"POSPAGE5"});
}

TEST_F(WorkSectionsTest, ThePageSelectedFirstOpensTheRowsTheOtherSharesThem) {
    open(PlanFixture::kFullPlan);
    select("POSPAGE5");
    select("POSPAGE6");
    auto& five = page<PosPage5>("POSPAGE5");
    auto& six = page<PosPage6>("POSPAGE6");
    EXPECT_EQ(five.rowServer(), six.rowServer());
    // Counted on page 6 before the add on page 5, so the new row can reach page 6 only through the
    // shared server.
    const size_t before = column(six, 6).size();
    LvAnswer a{Symbol("ARBAB"), {"Dach"}};
    select("POSPAGE5");
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        five.addRecord();
    }
    select("POSPAGE6");
    const auto names = column(six, 6);
    ASSERT_EQ(names.size(), before + 1);
    EXPECT_EQ(names.back(), "Dach");
    // An end before the begin is refused, the same day taken.
    auto rows = six.rowServer();
    // Sets the begin in the buffer for the check that follows. With 10 May as begin, 9 May is
    // refused with a message and 10 May itself is accepted.
    rows->fieldPut(Value("BEGINN"), Value(core::Date::fromYmd(2026, 5, 10)));
    grid::GridEditEvent ev = afterPut(six, "ENDE");
    // Asks the page before the edit is taken, which is when it can still refuse; the typed text
    // comes in as day/month/year.
    ev.editMode = grid::kEditBeforeAccept;
    ev.textValue = "09/05/2026";
    EXPECT_FALSE(six.cellEdit(ev));
    EXPECT_EQ(rec->texts().back(), "Ende kleiner als Beginn!");
    ev.textValue = "10/05/2026";
    EXPECT_TRUE(six.cellEdit(ev));
    window->endWindow();
    test::runPostedEvents();
    // The shared pointer taken earlier keeps the server object alive, so it can be asked after the
    // window is gone whether its table is closed.
    EXPECT_FALSE(rows->used()) << "page 5 closes the rows it opened";
    screenshotPages(PlanFixture::kFullPlan, {"POSPAGE6"});
    // Page 6 first: its own server, which page 5 takes.
    open(PlanFixture::kFullPlan);
    // The same check the other way round: whichever page is selected first opens the rows, and
    // closing the window must close them in both cases.
    select("POSPAGE6");
    select("POSPAGE5");
    EXPECT_EQ(page<PosPage5>("POSPAGE5").rowServer(), page<PosPage6>("POSPAGE6").rowServer());
    auto shared = page<PosPage6>("POSPAGE6").rowServer();
    window->endWindow();
    test::runPostedEvents();
    EXPECT_FALSE(shared->used()) << "no table left open";
}

TEST_F(WorkSectionsTest, TheMachineListIsCopiedOnlyWithDocumentManagement) {
    data::test::addRow(fixture.data(), "ARBAB",
                       {{"ARBABNR", Value(5)},
                        {"POSNR", Value(50)},
                        {"ARBABD", Value("Kranarbeiten")},
                        {"MASCHINEN", Value("2|1")},
                        {"MASCHINEND", Value("Kran\r\nBagger")}});
    for (const bool documents : {false, true}) {
        // Set before the window opens. The text list is copied in both rounds, the numbers "2|1"
        // in the second alone; back() reads the row that the current round added.
        appstate::appState().lMitDokumentVerwaltung = documents;
        open(PlanFixture::kFullPlan);
        select("POSPAGE5");
        LvAnswer a{Symbol("ARBAB"), {"Kranarbeiten"}};
        {
            kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
            page<PosPage5>("POSPAGE5").addRecord();
        }
        EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "ARBAB").back(), "Kranarbeiten");
        EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "MASCHINEN").back(), "Kran\r\nBagger");
        EXPECT_EQ(stored("POSARB", PlanFixture::kFullPlan, "MASCHINENM").back(),
                  documents ? "2|1" : "")
            << documents;
        window->endWindow();
    }
    // The setting belongs to the whole application, so it is put back for whatever runs next.
    appstate::appState().lMitDokumentVerwaltung = false;
}

TEST_F(WorkSectionsTest, AnItalianPlanCopiesTheItalianTextsAsStored) {
    data::test::addRow(fixture.data(), "ARBAB",
                       {{"ARBABNR", Value(6)},
                        {"POSNR", Value(60)},
                        {"ARBABI", Value(" Scavo")},
                        {"BESCHRI", Value("  Scavo\r\ncon escavatore  ")},
                        {"GEFAHRI", Value(" Polvere ")}});
    open(PlanFixture::kItalianPlan);
    select("POSPAGE5");
    auto& p = page<PosPage5>("POSPAGE5");
    LvAnswer a{Symbol("ARBAB"), {" Scavo"}};
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
        p.addRecord();
    }
    // After the add the page stands on the new row, so this is the record to read.
    const uint32_t row = p.rowServer()->recNo();
    const auto text = [&](const char* field) {
        return data::test::storedValue(fixture.data(), "POSARB", row, field).toText();
    };
    // Cuts the right side alone, so the leading blank of the name is still checked. The two texts
    // below are compared whole.
    EXPECT_EQ(core::rTrim(text("ARBAB")), " Scavo");
    EXPECT_EQ(text("BESCHR"), "  Scavo\r\ncon escavatore  ");
    EXPECT_EQ(text("GEFAHR"), " Polvere ");
}

TEST_F(WorkSectionsTest, TheTextDialogEditsOnlyTheFourTexts) {
    open(PlanFixture::kFullPlan);
    select("POSPAGE5");
    auto& p = page<PosPage5>("POSPAGE5");
    standOn(p, "POSNR", "1");
    const uint32_t row = p.rowServer()->recNo();
    // Hides the fixture's function of the same name and reads one field of one record instead of a
    // column.
    const auto stored = [&] {
        return data::test::storedValue(fixture.data(), "POSARB", row, "BEMERK").toText();
    };
    const std::string before = stored();
    TextAnswer a;
    a.typed = "später  ";
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return a(r); });
    // On this page these columns open no dialog on a double click. On page 6 the hazard and
    // measure columns do, so the rule belongs to the page and not to the field.
    for (const char* other : {"POSNR", "GEFAHR", "SCHUTZM", "GEFDRITTE"}) {
        onColumn(p, other);
        p.cellDoubleClickByName();
    }
    EXPECT_EQ(a.calls, 0) << "the cells edited in place open nothing";
    onColumn(p, "BEMERK");
    // The first dialog is cancelled, the second accepted, so the count of 2 shows that both were
    // opened. The blanks typed at the end are not stored.
    a.ok = false;
    p.cellDoubleClickByName();
    EXPECT_EQ(stored(), before);
    a.ok = true;
    p.cellDoubleClickByName();
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(a.caption, "Bemerkung");
    EXPECT_EQ(stored(), "später");
}

TEST_F(WorkSectionsTest, ARowHeldElsewhereTakesNeitherADateNorAText) {
    auto& six = pageSixOnFirstRow();
    auto rows = six.rowServer();
    const uint32_t row = rows->recNo();
    const Value begin = data::test::storedValue(fixture.data(), "POSARB", row, "BEGINN");
    const std::string measures =
        data::test::storedValue(fixture.data(), "POSARB", row, "SCHUTZM").toText();
    // Taken after the old values are read and kept to the end of the test, so the date and the
    // text both run into the same lock.
    documents::test::RecordLockHolder holder(file("POSARB.DBF"), row);
    // Parent of the cell editor, declared first so that it outlives the use of combo.
    QWidget parent;
    auto* combo = dynamic_cast<PosPageCombo*>(beforeCreate(six, "BEGINN", parent).control);
    ASSERT_NE(combo, nullptr);
    DateAnswer day(core::Date::fromYmd(2026, 1, 2));
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return day(r); });
        combo->onChoiceOpen();
    }
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    EXPECT_EQ(data::test::storedValue(fixture.data(), "POSARB", row, "BEGINN").toText(),
              begin.toText());
    // The buffer must match the table again as well. A refused value left in it could be written
    // by the next successful save of the row.
    EXPECT_EQ(rows->fieldGet(Value("BEGINN")).toText(), begin.toText()) << "read again";
    TextAnswer a;
    a.typed = "Netz";
    onColumn(six, "SCHUTZM");
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return a(r); });
        six.cellDoubleClickByName();
    }
    // The text dialog does open on the held row; the lock shows up when the text is to be written.
    // That gives the second message, after the one for the date.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(rec->texts().size(), 2u);
    EXPECT_EQ(data::test::storedValue(fixture.data(), "POSARB", row, "SCHUTZM").toText(), measures);
    EXPECT_EQ(rows->fieldGet(Value("SCHUTZM")).toText(), measures) << "read again";
}

TEST_F(WorkSectionsTest, TheDateCellsCalendarStoresTheChosenDayAndCancelChangesNothing) {
    auto& six = pageSixOnFirstRow();
    auto rows = six.rowServer();
    const uint32_t row = rows->recNo();
    const auto storedDate = [&](const char* field) {
        const Value v = data::test::storedValue(fixture.data(), "POSARB", row, field);
        // A field that holds no date counts as an empty one, so a cleared cell can be compared
        // with empty().
        return v.isDate() ? v.asDate() : core::Date();
    };
    rows->fieldPut(Value("BEGINN"), Value(core::Date()));
    rows->fieldPut(Value("ENDE"), Value(core::Date()));
    // Stored first, because the test reads the table: both dates have to be empty there before the
    // first calendar opens.
    ASSERT_TRUE(commitLockedRow(six.planWindow(), *rows));
    QWidget parent;
    auto combo = [&](const char* field) {
        grid::GridEditEvent ev = beforeCreate(six, field, parent);
        auto* c = dynamic_cast<PosPageCombo*>(ev.control);
        EXPECT_NE(c, nullptr) << field;
        return c;
    };
    PosPageCombo* begin = combo("BEGINN");
    PosPageCombo* end = combo("ENDE");
    ASSERT_TRUE(begin && end);
    EXPECT_EQ(begin->editorClass(), "BEGINNCOMBO");
    EXPECT_EQ(end->editorClass(), "ENDECOMBO");
    const auto dropDown = [&](PosPageCombo& c, DateAnswer& a) {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return a(r); });
        c.onChoiceOpen();
    };
    // Cancel on an empty cell: the calendar started on today, the cell stays empty.
    DateAnswer a({}, false);
    dropDown(*begin, a);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.started, core::Date::today());
    EXPECT_TRUE(storedDate("BEGINN").empty());
    // Chosen: written at once; the calendar then starts on the cell's date.
    a = DateAnswer(core::Date::fromYmd(2026, 5, 10));
    dropDown(*begin, a);
    EXPECT_EQ(storedDate("BEGINN"), core::Date::fromYmd(2026, 5, 10));
    EXPECT_EQ(core::allTrim(begin->currentText().toStdString()), "10/05/2026");
    a = DateAnswer(core::Date::fromYmd(2026, 6, 1));
    dropDown(*end, a);
    // An empty end starts the calendar on today, even though the begin already holds 10 May.
    EXPECT_EQ(a.started, core::Date::today());
    EXPECT_EQ(storedDate("ENDE"), core::Date::fromYmd(2026, 6, 1));
    // Cancel on a filled cell changes nothing either.
    a = DateAnswer(core::Date::fromYmd(2026, 5, 20), false);
    dropDown(*end, a);
    EXPECT_EQ(a.started, core::Date::fromYmd(2026, 6, 1));
    EXPECT_EQ(storedDate("ENDE"), core::Date::fromYmd(2026, 6, 1));
    // An end before the begin and a begin after the end are refused; the same day is taken.
    const size_t messages = rec->texts().size();
    // Begin is 10 May and end 1 June here. An end of 9 May and then a begin of 2 June would each
    // turn the order round, so both are refused with the same message and the stored dates stay.
    a = DateAnswer(core::Date::fromYmd(2026, 5, 9));
    dropDown(*end, a);
    EXPECT_EQ(storedDate("ENDE"), core::Date::fromYmd(2026, 6, 1));
    a = DateAnswer(core::Date::fromYmd(2026, 6, 2));
    dropDown(*begin, a);
    EXPECT_EQ(storedDate("BEGINN"), core::Date::fromYmd(2026, 5, 10));
    ASSERT_EQ(rec->texts().size(), messages + 2);
    EXPECT_EQ(rec->texts().back(), "Ende kleiner als Beginn!");
    // A begin on the end's own day is accepted and adds no message.
    a = DateAnswer(core::Date::fromYmd(2026, 6, 1));
    dropDown(*begin, a);
    EXPECT_EQ(storedDate("BEGINN"), core::Date::fromYmd(2026, 6, 1));
    EXPECT_EQ(rec->texts().size(), messages + 2);
    // A typed end is read in the program's format: blanks around it do not matter, a text that
    // is no date is no end before the begin.
    grid::GridEditEvent ev = afterPut(six, "ENDE");
    ev.editMode = grid::kEditBeforeAccept;
    // Begin and end are both 1 June by now. " 31/05/2026 " is read as a date before it and
    // refused. "2026-05-31" is not in the expected format and 31 February does not exist, so
    // neither counts as an earlier date and both pass this check, as does 1 June itself.
    for (const auto& [typed, taken] : std::vector<std::pair<QString, bool>>{{" 31/05/2026 ", false},
                                                                            {"2026-05-31", true},
                                                                            {"31/02/2026", true},
                                                                            {"01/06/2026", true}}) {
        ev.textValue = typed;
        EXPECT_EQ(six.cellEdit(ev), taken) << typed.toStdString();
    }
}

TEST_F(WorkSectionsTest, AChosenHazardGoesAtTheTopAndTheDialogsCancelTakesBackTheMeasures) {
    auto hazard = [&](const char* kat, const char* zuordnung, const char* beschr,
                      const char* schutz) {
        data::test::addRow(fixture.data(), "GEFAHR",
                           {{"FIRMKAT", Value(kat)},
                            {"ZUORDNUNGD", Value(zuordnung)},
                            {"BESCHRD", Value(beschr)},
                            {"SCHUTZMD", Value(schutz)}});
    };
    hazard("", "Sturz", "von der\r\nLeiter", "Geländer ");
    // Both texts already start with a star, one with and one without a blank after it. They go in
    // as they are, while "Sturz" and "Geländer " get "* " in front and lose the blank at the end.
    hazard("DACH", "* Absturz", "Dachkante", "*Netz");
    hazard("ELEK", "Strom", "fremd", "Isolieren");
    auto& six = pageSixOnFirstRow();
    auto rows = six.rowServer();
    const uint32_t row = rows->recNo();
    rows->fieldPut(Value("GEFAHR"), Value("Lärm\r\nStaub"));
    rows->fieldPut(Value("SCHUTZM"), Value("Gehörschutz"));
    // Stored before the dialog opens, so the table has a known starting text for both fields.
    ASSERT_TRUE(commitLockedRow(six.planWindow(), *rows));
    const auto storedText = [&](const char* field) {
        return data::test::storedValue(fixture.data(), "POSARB", row, field).toText();
    };
    // Two hazards: each above the ones before, the new line selected in the edit.
    HazardTextAnswer a;
    // Picks count from 1 in the offered list: first Sturz, then Absturz. Each goes on top, so the
    // later pick ends up above the earlier one, with an empty line between the entries.
    a.picks = {2, 1};
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return a(r); });
        onColumn(six, "GEFAHR");
        six.cellDoubleClickByName();
    }
    EXPECT_EQ(a.caption, "Unfall- Gesundheitsgefährdung");
    // The line break in "von der\r\nLeiter" shows as a blank in the list. Strom has a foreign
    // category and is missing.
    EXPECT_EQ(a.offered,
              (std::vector<std::string>{"* Absturz\tDachkante", "Sturz\tvon der Leiter"}));
    ASSERT_EQ(a.selections.size(), 2u);
    // "* Sturz" is 7 characters long and "* Absturz" 9, both starting at 0.
    EXPECT_EQ(a.selections[0], (std::pair<int, int>{0, 7}));
    EXPECT_EQ(a.selected[0], "* Sturz");
    EXPECT_EQ(a.selections[1], (std::pair<int, int>{0, 9}));
    EXPECT_EQ(a.selected[1], "* Absturz");
    EXPECT_EQ(storedText("GEFAHR"), "* Absturz\r\n\r\n* Sturz\r\n\r\nLärm\r\nStaub");
    EXPECT_EQ(storedText("SCHUTZM"), "*Netz\r\n\r\n* Geländer\r\n\r\nGehörschutz");
    // Cancel: both texts as they were before the dialog.
    a = HazardTextAnswer{};
    a.picks = {1};
    // The pick puts a measure into a second field while the dialog is still open, so Cancel has to
    // take back more than the text being edited.
    a.ok = false;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return a(r); });
        six.cellDoubleClickByName();
    }
    EXPECT_EQ(storedText("GEFAHR"), "* Absturz\r\n\r\n* Sturz\r\n\r\nLärm\r\nStaub");
    EXPECT_EQ(storedText("SCHUTZM"), "*Netz\r\n\r\n* Geländer\r\n\r\nGehörschutz");
    // The server's buffer is checked besides the table, since a measure left there could be stored
    // later with the row.
    EXPECT_EQ(core::rTrim(rows->fieldGet(Value("SCHUTZM")).toText()),
              "*Netz\r\n\r\n* Geländer\r\n\r\nGehörschutz");
    // A cancelled choice puts nothing in.
    a = HazardTextAnswer{};
    // Pick 0 answers the choice with Cancel. The selection stays at 0, 0, since there is no new
    // line to mark.
    a.picks = {0};
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return a(r); });
        six.cellDoubleClickByName();
    }
    EXPECT_EQ(a.selections, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(storedText("SCHUTZM"), "*Netz\r\n\r\n* Geländer\r\n\r\nGehörschutz");
    // Other columns: nothing opens.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        ADD_FAILURE() << "opened " << r.caption;
        return 0;
    });
    onColumn(six, "ANZMA");
    six.cellDoubleClickByName();
}

// --- screenshots --------------------------------------------------------------------------------

TEST_F(SubstancesTest, ScreenshotsOfTheHazardEquipmentAndSubstancePagesWithRows) {
    // Fills the general-hazard catalogue and gives the full plan equipment texts and two
    // substances, so the pictures show pages with content.
    addHazards();
    fixture.updatePlan(PlanFixture::kFullPlan, {{"SCHUTZA", Value("Helm\r\nHandschuhe")},
                                                {"BEMERK", Value("Sicherheitsschuhe S3")}});
    fixture.addSubstance(PlanFixture::kFullPlan, 1, "Zementleim", "Betonarbeiten");
    fixture.addSubstance(PlanFixture::kFullPlan, 2, "Bitumen", "Abdichtung");
    screenshotPages(PlanFixture::kFullPlan, {"POSPAGE7", "POSPAGE8", "POSPAGE9"});
}

// The work-section, hazard, equipment and substance pages with the shipped Italian table, to
// be looked at for German texts left and texts cut off.
TEST_F(SubstancesTest, ScreenshotsOfThePagesWithRowsInItalian) {
    addHazards();
    fixture.addSubstance(PlanFixture::kFullPlan, 1, "Zementleim", "Betonarbeiten");
    // Kept in a named variable so that the texts stay loaded until the pictures are taken. Without
    // the table the pages would show German and the pictures would be of no use, hence the check
    // on the next line.
    const test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    screenshotPages(PlanFixture::kFullPlan, {"POSPAGE5N", "POSPAGE7", "POSPAGE8", "POSPAGE9"},
                    "italian_plan_");
}

}  // namespace
}  // namespace kb::plan
