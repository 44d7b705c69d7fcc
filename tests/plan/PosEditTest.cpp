// The plan window and its new and copy windows on the plan fixture, with stand-in pages that
// record the calls of the page protocol and a recording POSPRINT.

#include "plan/PosEdit.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QShortcut>

#include <map>
#include <set>

#include "GuiTestSupport.h"
#include "PlanTestSupport.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "data/KeyNumbering.h"
#include "data/PlanRows.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/os/FaultInjection.h"
#include "platform/rdd/DbfTable.h"
#include "support/ChildProcesses.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::plan {
namespace {

using core::Symbol;
using core::Value;
using kb::test::PlanFixture;

// What the stand-in pages were asked, "PAGE:METHOD", in order; the pages that refuse
// validation.
std::vector<std::string>& pageLog() {
    // One log for all pages, kept outside them because the plan window creates the pages itself
    // and the tests hold no pointer to them.
    static std::vector<std::string> log;
    return log;
}
// Page names whose validation fails. The set is read at the time of the call, so a test can change
// it while the window is open.
std::set<std::string>& refusing() {
    static std::set<std::string> pages;
    return pages;
}

// Has just the two fields AUFGEBER and FIRMENNR, the names the tests expect the focus calls to
// carry. The template is parsed at the first use and then kept, as every page is built from it.
const gui::DialogTemplate& pageTemplate() {
    static const gui::DialogTemplate t = *gui::DialogTemplate::parse(
        "DIALOG _PAGESTANDIN 0 0 200 80\nCAPTION \"Seite\"\nSTYLE WS_CHILD\n"
        "FONT 8 \"MS Shell Dlg\"\n"
        "CONTROL 100 ENHANCEDSLE 5 5 80 12 WS_TABSTOP \"\" AUFGEBER\n"
        "CONTROL 101 ENHANCEDSLE 5 20 80 12 WS_TABSTOP \"\" FIRMENNR\n");
    return t;
}

// Takes the place of all the pages: the name given at creation is what tells their log entries
// apart. The methods do nothing but write the log, apart from the validation, which also looks
// into refusing().
class PageStandIn : public ui::GeneralDataWindow {
    KB_OBJECT(PageStandIn)
  public:
    PageStandIn(gui::Window* owner, std::string name)
        : ui::GeneralDataWindow(owner, pageTemplate(), nullptr, Placement::Page),
          name_(std::move(name)) {
        // name_ is already set here, since members are initialized before the constructor's body
        // runs.
        note("CREATE");
    }
    void note(const std::string& what) { pageLog().push_back(name_ + ":" + what); }
    bool performValidations() override {
        note("PERFORMVALIDATIONS");
        return !refusing().count(name_);
    }
    // Does nothing and writes no log. The call by name, RESIZEWINDOW, goes to resizeWith instead,
    // which has a signature fit for a Value.
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override {}
    void resizeWith(const Value& dim) { note("RESIZEWINDOW"); }
    void disablePage() { note("DISABLE"); }
    void disableAll() { note("DISABLEALLCONTROLS"); }
    void gridRefresh() { note("GRIDREFRESH"); }
    void setDokumente() { note("SETDOKUMENTE"); }
    // The control's name goes into the entry after a blank, so a test can ask for
    // "POSPAGE1:SETFOCUSTOCONTROL AUFGEBER" and tell it from FIRMENNR.
    void setFocusTo(const Value& name) { note("SETFOCUSTOCONTROL " + name.toText()); }

  private:
    std::string name_;
};

}  // namespace

// The names given here are the ones the window sends. Where the C++ method is called otherwise,
// KB_METHOD_AS ties it to the protocol's name: DISABLE runs disablePage, for one.
KB_DEFINE_CLASS(PageStandIn, ui::GeneralDataWindow, KB_METHOD(PageStandIn, performValidations),
                KB_METHOD_AS(PageStandIn, "RESIZEWINDOW", resizeWith),
                KB_METHOD_AS(PageStandIn, "DISABLE", disablePage),
                KB_METHOD_AS(PageStandIn, "DISABLEALLCONTROLS", disableAll),
                KB_METHOD(PageStandIn, gridRefresh), KB_METHOD(PageStandIn, setDokumente),
                KB_METHOD_AS(PageStandIn, "SETFOCUSTOCONTROL", setFocusTo))

namespace {

// Every page a window may ask for in these tests. No single window shows them all: POSPAGE5N
// stands for the combined work sections, POSPAGE5 and POSPAGE6 for the separate ones.
const std::vector<std::string> kAllPages = {"POSPAGE1",  "POSPAGE2", "POSPAGE3",    "POSPAGE4",
                                            "POSPAGE5N", "POSPAGE5", "POSPAGE6",    "POSPAGE7",
                                            "POSPAGE8",  "POSPAGE9", "POSDOKUMENTE"};

void registerPages() {
    for (const std::string& name : kAllPages) {
        // The name is captured by copy, as the factory is called long after the loop has ended.
        core::ClassRegistry::instance().replace(Symbol(name), [name](core::Args args) {
            // The first argument is the owner. With no argument, or one that is not a window, the
            // page is created without an owner.
            gui::Window* owner = args.empty() || !args[0].isObject()
                                     ? nullptr
                                     : dynamic_cast<gui::Window*>(args[0].asObject().get());
            auto w = std::make_shared<PageStandIn>(owner, name);
            w->create();
            return std::static_pointer_cast<core::Object>(w);
        });
    }
}

std::vector<std::string> names(const std::vector<Symbol>& symbols) {
    std::vector<std::string> out;
    for (const Symbol& s : symbols) out.push_back(s.name());
    return out;
}

class PosEditTest : public test::PlanWindowTest {
  protected:
    static void SetUpTestSuite() {
        test::registerPlanEditorClasses();
        registerPages();
    }
    // The log, the refusals and the print calls outlive a test, so they are emptied before each
    // one.
    void SetUp() override {
        pageLog().clear();
        refusing().clear();
        test::printCalls().clear();
        test::PlanWindowTest::SetUp();
    }
    ui::DynamicTabControl& tabs() { return *window->tabControl(); }
    std::string selected() { return tabs().selectedTab().name(); }
    gui::Control& ctl(int id) { return *window->control(id); }
    // Compares the whole entry, so "POSPAGE5:DISABLE" is not found in "POSPAGE5N:DISABLE". It says
    // nothing about order or how often.
    bool asked(const std::string& entry) {
        return std::find(pageLog().begin(), pageLog().end(), entry) != pageLog().end();
    }
    // Reads the plan through a server of its own, so the answer is what the file holds and not
    // what the window's server has pending.
    Value stored(double plan, const char* field) {
        auto pos = fixture.openPlan(plan);
        Value v = pos->fieldGet(Value(field));
        pos->close();
        return v;
    }
    static size_t rowsOf(const std::string& table, double plan) {
        return test::rowsOf(table, plan);
    }
};

TEST_F(PosEditTest, TabsAndPageListFollowTheSwitchesAndTheDocuments) {
    struct Case {
        bool combined, documents, merge;
        std::vector<std::string> pages;
    };
    // With the combined sections POSPAGE5N takes the place of POSPAGE5 and POSPAGE6, which makes 8
    // pages instead of 9. Documents add POSDOKUMENTE at the end; merging changes a button but no
    // page.
    const std::vector<Case> cases = {
        {true,
         false,
         false,
         {"POSPAGE1", "POSPAGE2", "POSPAGE3", "POSPAGE4", "POSPAGE5N", "POSPAGE7", "POSPAGE8",
          "POSPAGE9"}},
        {false,
         false,
         false,
         {"POSPAGE1", "POSPAGE2", "POSPAGE3", "POSPAGE4", "POSPAGE5", "POSPAGE6", "POSPAGE7",
          "POSPAGE8", "POSPAGE9"}},
        {true,
         true,
         true,
         {"POSPAGE1", "POSPAGE2", "POSPAGE3", "POSPAGE4", "POSPAGE5N", "POSPAGE7", "POSPAGE8",
          "POSPAGE9", "POSDOKUMENTE"}},
        {true,
         true,
         false,
         {"POSPAGE1", "POSPAGE2", "POSPAGE3", "POSPAGE4", "POSPAGE5N", "POSPAGE7", "POSPAGE8",
          "POSPAGE9", "POSDOKUMENTE"}},
    };
    for (const Case& c : cases) {
        // The switches are set before the window opens, since its tabs and buttons are checked
        // right after that.
        appstate::appState().lMitPosArbEditDialog = c.combined;
        appstate::appState().lMitDokumentVerwaltung = c.documents;
        appstate::appState().lPdfZusammenfassen = c.merge;
        open(PlanFixture::kFullPlan);
        EXPECT_EQ(names(window->aPageList()), c.pages);
        ASSERT_EQ(tabs().tabCount(), static_cast<int>(c.pages.size()));
        // The tab control counts from 1 and the list from 0, so pages[0] is compared with tab 1.
        for (size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(tabs().tabSymbol(static_cast<int>(i) + 1).name(), c.pages[i]);
        EXPECT_EQ(selected(), "POSPAGE1");
        EXPECT_EQ(window->caption(), "Änderung Sicherheits-Plan");
        EXPECT_EQ(ctl(PosEdit::kDruckDok).isVisible(), c.documents);
        EXPECT_EQ(ctl(PosEdit::kListeDok).isVisible(), c.documents);
        EXPECT_EQ(ctl(PosEdit::kZusFassen).isVisible(), c.merge);
        EXPECT_EQ(window->widget()->acceptDrops(), c.documents) << "files dropped only there";
        EXPECT_EQ(ctl(PosEdit::kPrevious).caption(), "< Zurück");
        EXPECT_EQ(ctl(PosEdit::kNext).caption(), "Weiter >");
        EXPECT_TRUE(asked("POSPAGE1:SETFOCUSTOCONTROL AUFGEBER"));
        if (c.documents && c.merge) {
            gui::test::saveScreenshot(window->widget(), "plan_window");
        }
        if (!c.documents) {
            // Cancel takes the place of the document buttons.
            EXPECT_EQ(ctl(PosEdit::kCancel).origin().x, ctl(PosEdit::kDruckDok).origin().x);
        }
        // Ended and released in each round, so the next case opens a fresh window; the log is
        // emptied so that its focus entry must come from that window.
        window->endWindow();
        window.reset();
        pageLog().clear();
    }
}

TEST_F(PosEditTest, BackAndNextWalkThePagesInOrder) {
    open(PlanFixture::kFullPlan);
    const auto pages = names(window->aPageList());
    EXPECT_FALSE(ctl(PosEdit::kPrevious).isEnabled());
    EXPECT_TRUE(ctl(PosEdit::kNext).isEnabled());
    // With the 8 pages of this set-up, i runs from 1 to 7. Next stays enabled up to i = 6 and goes
    // out at 7, where i + 1 is no longer below 8.
    for (size_t i = 1; i < pages.size(); ++i) {
        window->nextTab();
        EXPECT_EQ(selected(), pages[i]);
        EXPECT_EQ(ctl(PosEdit::kNext).isEnabled(), i + 1 < pages.size()) << pages[i];
        EXPECT_TRUE(ctl(PosEdit::kPrevious).isEnabled()) << pages[i];
    }
    window->nextTab();
    EXPECT_EQ(selected(), pages.back()) << "next on the last page stays";
    // The test i-- lowers i before the body runs: from 7 the first body sees 6, the last sees 0,
    // and the unsigned counter is not used after it wraps.
    for (size_t i = pages.size() - 1; i-- > 0;) {
        window->previousTab();
        EXPECT_EQ(selected(), pages[i]);
        EXPECT_EQ(ctl(PosEdit::kPrevious).isEnabled(), i > 0);
        EXPECT_TRUE(ctl(PosEdit::kNext).isEnabled());
    }
    // The hot keys (Ctrl+Tab, Ctrl+Shift+Tab) step through the tabs and wrap round.
    auto hotKey = [this](QKeySequence keys) {
        // Fires the shortcut's signal itself, so the test does not depend on the window having the
        // keyboard focus.
        for (QShortcut* k : window->widget()->findChildren<QShortcut*>())
            if (k->key() == keys) emit k->activated();
    };
    // The walk back ended on the first tab. One step forward gives pages[1]; two steps back pass
    // pages[0] and wrap to the last page, which the Back button would not do.
    hotKey(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    EXPECT_EQ(selected(), pages[1]);
    hotKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab));
    hotKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab));
    EXPECT_EQ(selected(), pages.back());
    // A tab chosen directly sets the buttons as well.
    tabs().selectTab(Symbol("POSPAGE8"));
    EXPECT_TRUE(ctl(PosEdit::kPrevious).isEnabled());
    EXPECT_TRUE(ctl(PosEdit::kNext).isEnabled());
    tabs().selectTab(Symbol("POSPAGE9"));
    EXPECT_FALSE(ctl(PosEdit::kNext).isEnabled());
}

TEST_F(PosEditTest, FirstVisitFlagsKeepTheFirstOfTheTwoPages) {
    // POSPAGE5 and POSPAGE6 exist side by side just when the combined work sections are off.
    appstate::appState().lMitPosArbEditDialog = false;
    for (bool sixFirst : {true, false}) {
        open(PlanFixture::kFullPlan);
        tabs().selectTab(Symbol(sixFirst ? "POSPAGE6" : "POSPAGE5"));
        tabs().selectTab(Symbol(sixFirst ? "POSPAGE5" : "POSPAGE6"));
        // By now both pages have been visited, so this third choice must change neither flag. It
        // also ends both rounds on POSPAGE6, whose grid refresh is checked below.
        tabs().selectTab(Symbol("POSPAGE6"));
        EXPECT_EQ(window->lPage6Selected(), sixFirst);
        EXPECT_EQ(window->lPage5Selected(), !sixFirst);
        EXPECT_TRUE(asked("POSPAGE6:GRIDREFRESH"));
        window->endWindow();
        window.reset();
    }
}

TEST_F(PosEditTest, ValidationStopsAtTheFirstRefusalWithItsTabSelected) {
    // The date in the file before OK, to show afterwards that the refused save did not stamp it.
    const Value before = stored(PlanFixture::kFullPlan, "DATAEND");
    open(PlanFixture::kFullPlan);
    // Two pages refuse, so the test can tell a stop at the first refusal from a run through all
    // pages.
    refusing() = {"POSPAGE7", "POSPAGE8"};
    // Drops the entries made while the window opened, so that what is found below comes from OK.
    pageLog().clear();
    // True although nothing was saved: the result does not tell whether the window closed. The
    // tests look at isHidden and the file for that.
    EXPECT_TRUE(window->okButton());
    EXPECT_EQ(selected(), "POSPAGE7");
    EXPECT_TRUE(asked("POSPAGE1:PERFORMVALIDATIONS"));
    EXPECT_TRUE(asked("POSPAGE5N:PERFORMVALIDATIONS"));
    EXPECT_TRUE(asked("POSPAGE7:PERFORMVALIDATIONS"));
    // POSPAGE8 would refuse too but is not reached, as POSPAGE7 comes first. POSPAGE2 is not
    // asked, though it comes before them: not every page takes part in the validation.
    EXPECT_FALSE(asked("POSPAGE8:PERFORMVALIDATIONS"));
    EXPECT_FALSE(asked("POSPAGE2:PERFORMVALIDATIONS"));
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(stored(PlanFixture::kFullPlan, "DATAEND").asDate(), before.asDate());
    EXPECT_TRUE(shell->broadcasts.empty());
}

TEST_F(PosEditTest, OkStampsTheChangeDateCancelLeavesTheFile) {
    open(PlanFixture::kFullPlan);
    server->fieldPut(Value("AUFGEBER"), Value("Geändert"));
    // Cancel has to drop the pending field value, or the next open on the same server would carry
    // it along.
    window->cancelButton();
    EXPECT_NE(stored(PlanFixture::kFullPlan, "AUFGEBER").toText().substr(0, 8), "Geändert");
    EXPECT_TRUE(shell->broadcasts.empty());

    open(PlanFixture::kFullPlan);
    server->fieldPut(Value("AUFGEBER"), Value("Geändert"));
    // A successful OK writes the field and the date together and sends one broadcast, which is
    // what makes open lists show the change.
    EXPECT_TRUE(window->okButton());
    EXPECT_EQ(stored(PlanFixture::kFullPlan, "DATAEND").asDate(), core::Date::today());
    EXPECT_EQ(core::allTrim(stored(PlanFixture::kFullPlan, "AUFGEBER").asString()), "Geändert");
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"POS"});
}

TEST_F(PosEditTest, ALockHeldElsewhereKeepsTheWindowOpen) {
    open(PlanFixture::kFullPlan);
    // The lock is taken after the window opened: opening a plan needs no lock, just saving it
    // does.
    auto other = fixture.openPlan(PlanFixture::kFullPlan);
    ASSERT_TRUE(other->lockCurrentRecord());
    EXPECT_TRUE(window->okButton());
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(shell->broadcasts.empty());
    // Print goes through the same save, so the lock held elsewhere stops it too, and no paper with
    // unsaved data comes out.
    window->printButton();
    EXPECT_TRUE(test::printCalls().empty()) << "nothing printed when the save failed";
    other->unlock();
    other->close();
}

// Another workstation (a process of its own) deletes the plan, its rows with it, while the plan
// is open here; stored anew, the plan takes the next number and every row it had, in their
// positions. A row deleted here stays deleted, as does one deleted before the plan was opened;
// the deleted records are left as the other workstation left them.
TEST_F(PosEditTest, APlanDeletedElsewhereAndStoredAnewTakesItsRowsUnderItsNewNumber) {
    const double plan = PlanFixture::kFullPlan;
    // Deletes the plan's first row whose field has the given text and returns its record number,
    // or 0 if there is none, which fails the test. The loop ends after one row, before it would
    // skip on from the deleted record.
    auto deleteRow = [&](const char* table, const char* field, const std::string& value) {
        auto rows = data::test::openByName(table);
        rows->setOrder(Value("BaustNr"));
        uint32_t at = 0;
        if (rows->seek(Value(data::keyText(plan, 10))))
            for (; !rows->eof() && rows->fieldGet(Value("BAUSTNR")).asNumber() == plan;
                 rows->skip())
                if (core::allTrim(rows->fieldGet(Value(field)).toText()) == value) {
                    at = rows->recNo();
                    EXPECT_TRUE(rows->lockCurrentRecord());
                    EXPECT_TRUE(rows->deleteRecord());
                    rows->unlock();
                    break;
                }
        rows->close();
        EXPECT_GT(at, 0u) << table << " " << value;
        return at;
    };
    // Deleted before the window opens and not reported to it: the window must find out for itself
    // that this row was not part of the plan it was given.
    deleteRow("POSSUB", "FNAME", "Elektro AG");
    open(plan);
    // Deleted while the window is open, so the window is told the table and the record. Without
    // that it could not tell this deletion from the other workstation's and would bring the row
    // back.
    window->planRowDropped("POSPERS", deleteRow("POSPERS", "PNAME", "Walter Zwei"));
    struct Shown {
        const char* table;
        const char* field;
    };
    // The text fields show that the right rows came along, the POSNR fields that they kept their
    // positions. The order of this list matters: the checks below use its indexes 5 and 6.
    const std::vector<Shown> shown = {
        {"POSALLG", "BESCHR"},  {"POSALLG", "POSNR"}, {"POSARB", "ARBAB"}, {"POSARB", "POSNR"},
        {"POSGEFST", "BESCHR"}, {"POSPERS", "PNAME"}, {"POSSUB", "FNAME"}, {"POSSUB", "POSNR"}};
    std::vector<std::vector<std::string>> before;
    // Read after both own deletions and before the other workstation's, so it is exactly what the
    // new plan must hold.
    for (const Shown& s : shown) before.push_back(test::storedRows(s.table, plan, s.field));
    // Index 5 is POSPERS.PNAME, where "Walter Zwei" is gone; index 6 is POSSUB.FNAME, where
    // "Elektro AG" is gone.
    EXPECT_EQ(before[5], std::vector<std::string>{"Anna Eins"});
    EXPECT_EQ(before[6], std::vector<std::string>{"Dach GmbH"});

    kb::test::Child other([&] {
        // The child opens servers of its own. It answers through its exit code, since a failed
        // check in another process would not reach this test.
        auto pos = fixture.openPlan(plan);
        if (!pos->lockCurrentRecord() || !pos->deleteRecord()) return 1;
        pos->unlock();
        pos->close();
        return data::deletePlanRows(plan).empty() ? 0 : 1;
    });
    ASSERT_EQ(other.wait(), 0);
    // Makes sure the rows are really gone, so that what appears under the new number later must
    // have been brought back by the window.
    for (const std::string& t : data::deletedRowTables()) ASSERT_EQ(rowsOf(t, plan), 0u) << t;

    server->fieldPut(Value("AUFGEBER"), Value("Gemeinde Sankt Ulrich in Gröden"));
    // The Yes is set up before OK, as the question about the deleted record comes up inside it.
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(window->okButton());
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_EQ(rec->boxes.back().caption, "Datensatz gelöscht");
    // The window's own server now stands on the plan stored anew, so the new number can be read
    // from it.
    const double anew = server->fieldGet(Value("BAUSTNR")).asNumber();
    EXPECT_GT(anew, plan);
    EXPECT_EQ(rowsOf("POS", plan), 0u) << "the deleted plan stays deleted";
    EXPECT_EQ(rowsOf("POS", anew), 1u);
    EXPECT_EQ(core::allTrim(stored(anew, "AUFGEBER").toText()), "Gemeinde Sankt Ulrich in Gröden");
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(test::storedRows(shown[i].table, anew, shown[i].field), before[i])
            << shown[i].table << "." << shown[i].field;
    // The rows under the old number must stay deleted: the new plan gets rows of its own and does
    // not revive them.
    for (const std::string& t : data::deletedRowTables()) EXPECT_EQ(rowsOf(t, plan), 0u) << t;
    EXPECT_EQ(rowsOf("POSGEFST", plan), 1u) << "the substances keep their rows";
}

TEST_F(PosEditTest, AFailedWriteKeepsTheWindowOpenWithItsMessage) {
    open(PlanFixture::kFullPlan);
    server->fieldPut(Value("AUFGEBER"), Value("Geändert"));
    {
        // From the first write on, each write fails as if the disk were full. The block ends the
        // failure before the file is read again and before TearDown, which must be able to work
        // normally.
        os::fault::FailNth full(os::fault::Call::Write, 1, ENOSPC, os::fault::Mode::FromThenOn);
        EXPECT_TRUE(window->okButton());
        // Proves that the save did reach a write; otherwise the test could pass for another
        // reason.
        EXPECT_TRUE(full.fired());
    }
    EXPECT_EQ(rec->texts().back(), "Der Plan konnte nicht gespeichert werden.");
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(shell->broadcasts.empty());
    EXPECT_NE(stored(PlanFixture::kFullPlan, "AUFGEBER").toText().substr(0, 8), "Geändert");
}

TEST_F(PosEditTest, PrintSavesThenPrintsWithPreview) {
    open(PlanFixture::kFullPlan);
    // The save comes first, so the stamp is in the file and the paper shows the stored plan.
    // Unlike OK, Print leaves the window open.
    EXPECT_TRUE(window->printButton());
    EXPECT_EQ(stored(PlanFixture::kFullPlan, "DATAEND").asDate(), core::Date::today());
    ASSERT_EQ(test::printCalls().size(), 1u);
    EXPECT_TRUE(test::printCalls()[0].lShow.asLogical());
    EXPECT_EQ(test::printCalls()[0].baustNr, PlanFixture::kFullPlan);
    EXPECT_FALSE(window->isHidden());
}

TEST_F(PosEditTest, ASystemPlanIsLockedOutsideTypeS) {
    fixture.updatePlan(PlanFixture::kNoticePlan, {{"SYSTEM", Value(true)}});
    appstate::appState().lMitDokumentVerwaltung = true;
    open(PlanFixture::kNoticePlan);
    // Documents are switched on, yet the count is the 8 pages of the combined sections and not 9.
    EXPECT_EQ(window->aPageList().size(), 8u) << "no documents page for a system plan";
    // The pages are locked by two different calls: 1, 2 and 8 have all their controls disabled,
    // the others are sent DISABLE and decide for themselves what that means.
    for (const char* p : {"POSPAGE1", "POSPAGE2", "POSPAGE8"})
        EXPECT_TRUE(asked(std::string(p) + ":DISABLEALLCONTROLS")) << p;
    for (const char* p : {"POSPAGE3", "POSPAGE4", "POSPAGE5N", "POSPAGE7", "POSPAGE9"})
        EXPECT_TRUE(asked(std::string(p) + ":DISABLE")) << p;
    EXPECT_FALSE(ctl(PosEdit::kPrint).isEnabled());
    EXPECT_FALSE(ctl(PosEdit::kDruckDok).isVisible());
    // OK still goes through on a locked plan and sends its broadcast.
    EXPECT_TRUE(window->okButton());
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"POS"});
    window.reset();
    pageLog().clear();

    appstate::appState().cTyp = "S";
    open(PlanFixture::kNoticePlan);
    // Still 8 pages: the documents page is left out because the plan is a system plan, whatever
    // the type. Just the locking depends on the type.
    EXPECT_EQ(window->aPageList().size(), 8u);
    EXPECT_FALSE(asked("POSPAGE1:DISABLEALLCONTROLS"));
    EXPECT_FALSE(asked("POSPAGE3:DISABLE"));
    EXPECT_TRUE(ctl(PosEdit::kPrint).isEnabled());
}

}  // namespace
}  // namespace kb::plan

namespace kb::plan {
namespace {

// New and copied plans: catalogue rows for the categories "BAU" (the firm's) and "ELEK".
class NewPlanTest : public PosEditTest {
  protected:
    // The base SetUp comes first, and the catalogue rows must be there before a test opens its
    // window, since the first save draws on them.
    void SetUp() override {
        PosEditTest::SetUp();
        // The firm's category decides which catalogue rows a new plan gets, so it is set to match
        // the "BAU" rows below.
        fixture.updateFirm(PlanFixture::kFirm, {{"FIRMKAT", Value("BAU")}});
        auto& folder = fixture.data();
        data::test::addRow(folder, "FIRMKAT",
                           {{"FIRMKAT", Value("BAU")}, {"BESCHRD", Value("Baufirma")}});
        data::test::addRow(folder, "FIRMKAT",
                           {{"FIRMKAT", Value("ELEK")}, {"BESCHRD", Value("Elektriker")}});
        // The trailing blank in "casco " and the leading one in " nota" are there on purpose: the
        // test of the first save expects both texts to arrive in the plan untrimmed.
        data::test::addRow(folder, "SCHUTZA",
                           {{"FIRMKAT", Value("BAU")},
                            {"SCHUTZAD", Value("Helm")},
                            {"SCHUTZAI", Value("casco ")},
                            {"BEMERKI", Value(" nota")}});
        // Three hazards for "BAU" against one for "ELEK": a new plan of the firm must get 3 rows,
        // while 4 would mean that the category was not looked at.
        for (const char* text : {"uno ", "due", "tre"})
            data::test::addRow(folder, "ALLGEF",
                               {{"FIRMKAT", Value("BAU")}, {"BESCHRI", Value(text)}});
        data::test::addRow(folder, "ALLGEF", {{"FIRMKAT", Value("ELEK")}, {"BESCHRI", Value("x")}});
    }
    // The counter holds the last number given out, in the first record of NUMMERN, so the next
    // plan gets this value plus 1.
    double counter(const char* field) {
        return data::test::storedValue(fixture.data(), "NUMMERN", 1, field).asNumber();
    }
    // The number in the window's server, pending or stored. It is 0 in a new or copied plan until
    // one has been drawn.
    double number() { return server->fieldGet(Value("BAUSTNR")).asNumber(); }
    std::string text(const char* field) {
        return core::allTrim(server->fieldGet(Value(field)).toText());
    }
    // Counts the records of POS and not the rows of one plan, so an empty record left behind would
    // show up.
    size_t plans() { return data::test::recordCount(fixture.data(), "POS"); }
};

TEST_F(NewPlanTest, TheFirstSaveNumbersTheTextsAndStaysOpen) {
    const size_t before = plans();
    const double next = counter("BAUSTNR") + 1;
    // The server stands on an existing plan, but the window starts a new record; that plan serves
    // just as the place to open from.
    auto w = open<PosAdd>(PlanFixture::kFullPlan);
    EXPECT_EQ(w->caption(), "Sicherheitsplan anlegen");
    EXPECT_TRUE(asked("POSPAGE1:SETFOCUSTOCONTROL FIRMENNR")) << "two firms";
    EXPECT_FALSE(ctl(PosEdit::kPrevious).isEnabled());
    EXPECT_FALSE(ctl(PosEdit::kPrint).isEnabled());
    // The later pages work on rows that belong to a plan number, and before the first save there
    // is none. POSPAGE2 is not one of them.
    for (const Symbol& p : w->laterPages()) EXPECT_FALSE(tabs().tabEnabled(p)) << p.name();
    EXPECT_TRUE(tabs().tabEnabled(Symbol("POSPAGE2")));

    // Firm and language steer the first save: the firm gives the category "BAU", and "I" picks the
    // Italian fields SCHUTZAI and BEMERKI.
    server->fieldPut(Value("FIRMENNR"), Value(PlanFixture::kFirm));
    server->fieldPut(Value("SPR"), Value("I"));
    // Next before the first save saves and stays on the page.
    w->nextTab();
    EXPECT_EQ(selected(), "POSPAGE1");
    EXPECT_TRUE(w->lFirstSaved());
    EXPECT_FALSE(server->appendPending());
    EXPECT_EQ(plans(), before + 1);
    EXPECT_EQ(number(), next);
    // The counter has moved by exactly one and equals the plan's number, so no number was drawn
    // twice or skipped.
    EXPECT_EQ(counter("BAUSTNR"), next);
    EXPECT_EQ(text("FIRMKAT"), "BAU");
    // Compared without trimming, unlike text(): the blanks of the catalogue texts must still be
    // there.
    EXPECT_EQ(server->fieldGet(Value("SCHUTZA")).asString(), "casco ");
    EXPECT_EQ(server->fieldGet(Value("BEMERK")).asString(), " nota");
    EXPECT_EQ(rowsOf("POSALLG", next), 3u);
    EXPECT_EQ(rowsOf("POSARB", next), 0u) << "no catalogue rows but the hazards";
    EXPECT_EQ(server->fieldGet(Value("DATERF")).asDate(), core::Date::today());
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"POS"});
    for (const Symbol& p : w->laterPages()) EXPECT_TRUE(tabs().tabEnabled(p)) << p.name();
    EXPECT_TRUE(ctl(PosEdit::kPrint).isEnabled());
    // The same button now turns the page, as the plan has been saved once.
    w->nextTab();
    EXPECT_EQ(selected(), "POSPAGE2");
    // Now OK validates, saves and closes.
    EXPECT_TRUE(w->okButton());
    EXPECT_TRUE(w->isHidden());
    // The second save writes into the same record and adds no other.
    EXPECT_EQ(plans(), before + 1);
}

// A deleted firm does not count, also before the table is packed.
TEST_F(NewPlanTest, WithOneFirmTheNewPlanStartsAtTheCommissioningParty) {
    {
        // The table is worked on directly and closed at the end of the block, before the window
        // opens and counts the firms.
        rdd::OpenMode exclusive{false, false};
        auto firms = rdd::DbfTable::open(fixture.data().file("FIRMA.DBF"), exclusive);
        ASSERT_TRUE(firms);
        // The second firm goes, which leaves one. With nothing to choose, the focus starts at
        // AUFGEBER instead of FIRMENNR.
        firms->goTo(2);
        ASSERT_TRUE(firms->deleteRecord());
        EXPECT_TRUE(firms->close());
    }
    open<PosAdd>(PlanFixture::kFullPlan);
    EXPECT_TRUE(asked("POSPAGE1:SETFOCUSTOCONTROL AUFGEBER"));
    EXPECT_FALSE(asked("POSPAGE1:SETFOCUSTOCONTROL FIRMENNR"));
}

TEST_F(NewPlanTest, TypeSNumbersFromItsOwnCounter) {
    appstate::appState().cTyp = "S";
    // Type S counts in SBAUSTNR, apart from BAUSTNR. The type is set before the window opens.
    const double next = counter("SBAUSTNR") + 1;
    auto w = open<PosAdd>(PlanFixture::kFullPlan);
    server->fieldPut(Value("FIRMENNR"), Value(PlanFixture::kFirm));
    EXPECT_TRUE(w->okButton());
    EXPECT_EQ(number(), next);
}

TEST_F(NewPlanTest, CancelBeforeTheSaveLeavesNoRecord) {
    const size_t before = plans();
    auto w = open<PosAdd>(PlanFixture::kNoticePlan);
    server->fieldPut(Value("AUFGEBER"), Value("Neu"));
    w->cancelButton();
    // The new record was just pending, so Cancel drops it, and the server goes back to the plan it
    // was opened on.
    EXPECT_EQ(plans(), before);
    EXPECT_EQ(number(), PlanFixture::kNoticePlan);
}

TEST_F(NewPlanTest, ARefusedCounterLockWritesNothing) {
    // Waiting for the lock would otherwise take the full time; 50 ms is enough for one that is not
    // released. The time holds for the whole program, so it is set back at the end.
    data::setCounterLockTimeout(std::chrono::milliseconds(50));
    const size_t before = plans();
    auto w = open<PosAdd>(PlanFixture::kFullPlan);
    server->fieldPut(Value("FIRMENNR"), Value(PlanFixture::kFirm));
    auto nummern = data::test::openByName("NUMMERN");
    nummern->setOrder(Value(0));
    nummern->goTop();
    // The counter's record is locked through a table of its own, so the window can draw no number.
    ASSERT_TRUE(nummern->lockCurrentRecord());
    // The first save reports its failure as false. The record stays pending and the window open,
    // so the entries are not lost and OK can be tried again.
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(plans(), before);
    EXPECT_FALSE(w->lFirstSaved());
    EXPECT_TRUE(server->appendPending());
    EXPECT_FALSE(w->isHidden());
    nummern->unlock();
    nummern->close();
    data::setCounterLockTimeout(std::chrono::milliseconds(10000));
}

TEST_F(NewPlanTest, ARefusingPageStopsTheFirstSaveBeforeTheNumber) {
    const double next = counter("BAUSTNR") + 1;
    auto w = open<PosAdd>(PlanFixture::kFullPlan);
    refusing() = {"POSPAGE1"};
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(number(), 0);
    // next is the counter plus 1, so next - 1 is its old value: the pages are asked before a
    // number is drawn, and a refusal uses none up.
    EXPECT_EQ(counter("BAUSTNR"), next - 1);
}

TEST_F(NewPlanTest, ACopyTakesEveryRowOnceUnderItsNewNumber) {
    const double src = PlanFixture::kFullPlan;
    std::map<std::string, size_t> sourceRows;
    // Counted before the copy is made, so that both plans can be compared with it afterwards.
    for (const std::string& t : data::copiedRowTables()) sourceRows[t] = rowsOf(t, src);
    // The category is made equal to the firm's, so no question about it gets in the way, and the
    // plan becomes a system plan to show that type S keeps the mark in the copy.
    fixture.updatePlan(src, {{"FIRMKAT", Value("BAU")}, {"SYSTEM", Value(true)}});
    appstate::appState().cTyp = "S";
    {
        // The system plans' counter past the fixture's numbers.
        auto nummern = data::test::openByName("NUMMERN");
        nummern->setOrder(Value(0));
        nummern->goTop();
        ASSERT_TRUE(nummern->lockCurrentRecord());
        // The copy gets a number above 5000. Were it one of the fixture's own, the rows of that
        // plan would be counted with the copied ones.
        nummern->fieldPut(Value("SBAUSTNR"), Value(5000.0));
        EXPECT_TRUE(nummern->commit());
        nummern->unlock();
        nummern->close();
    }
    auto w = open<PosDuplicate>(src);
    EXPECT_TRUE(w->duplicateMode());
    EXPECT_EQ(w->nSourceBaustNr(), src);
    // The copy has the source's fields but no number yet, and the date of the last change is
    // emptied, as the new plan has not been changed.
    EXPECT_EQ(number(), 0);
    EXPECT_TRUE(server->fieldGet(Value("SYSTEM")).asLogical());
    EXPECT_EQ(server->fieldGet(Value("DATAEND")).asDate(), core::Date());

    // A refused page: nothing written, no row copied.
    refusing() = {"POSPAGE3"};
    // Validation comes before the number and the rows, so the refusal leaves a pending record, and
    // the next OK can do the whole save without copying twice.
    EXPECT_TRUE(w->okButton());
    EXPECT_EQ(selected(), "POSPAGE3");
    EXPECT_TRUE(server->appendPending());
    refusing().clear();
    EXPECT_TRUE(w->okButton());
    const double n = number();
    EXPECT_GT(n, 0);
    EXPECT_FALSE(server->appendPending());
    for (const std::string& t : data::copiedRowTables()) {
        // Equal counts on both sides: each row was copied, and none was moved away from the
        // source.
        EXPECT_EQ(rowsOf(t, n), sourceRows[t]) << t;
        EXPECT_EQ(rowsOf(t, src), sourceRows[t]) << t;
    }
    // The first save stamps the date of entry and leaves the date of change empty; storing a copy
    // is no change to it.
    EXPECT_EQ(server->fieldGet(Value("DATAEND")).asDate(), core::Date());
    EXPECT_EQ(server->fieldGet(Value("DATERF")).asDate(), core::Date::today());
    // The next OK closes the window and copies nothing more.
    EXPECT_TRUE(w->okButton());
    EXPECT_TRUE(w->isHidden());
    for (const std::string& t : data::copiedRowTables()) EXPECT_EQ(rowsOf(t, n), sourceRows[t]);
}

TEST_F(NewPlanTest, TheCategoryQuestionsNoKeepsTheDrawnNumber) {
    const double src = PlanFixture::kFullPlan;
    // The source plan says "ELEK" while its firm has "BAU". This mismatch brings up the question
    // when the copy is saved.
    fixture.updatePlan(src, {{"FIRMKAT", Value("ELEK")}});
    auto w = open<PosDuplicate>(src);
    // The type is M here, so the copy is no system plan.
    EXPECT_FALSE(server->fieldGet(Value("SYSTEM")).asLogical()) << "type M";
    rec->answer(core::kReplyNo);
    EXPECT_TRUE(w->okButton());
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_EQ(rec->boxes.back().text,
              "Baustelle eines 'Elektriker' . Der Auftragnehmer ist aber ein(e) 'Baufirma'!\r\n"
              "Weitermachen ?");
    EXPECT_EQ(rec->boxes.back().defaultButton, 2);
    // The number was drawn before the question came up. After No it stays in the pending record,
    // and no row has been copied yet.
    const double drawn = number();
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(server->appendPending());
    EXPECT_EQ(rowsOf("POSARB", drawn), 0u);

    rec->answer(core::kReplyYes);
    EXPECT_TRUE(w->okButton());
    // Yes goes on with the number already there; drawing again would leave a gap in the numbering.
    EXPECT_EQ(number(), drawn) << "no second number";
    EXPECT_EQ(text("FIRMKAT"), "BAU");
    EXPECT_FALSE(server->appendPending());
    // The category becomes "BAU", for which the catalogue has three hazards, but a copy takes its
    // rows from the source alone, so the counts must be equal.
    EXPECT_EQ(rowsOf("POSALLG", drawn), rowsOf("POSALLG", src)) << "no standard hazards";
}

}  // namespace
}  // namespace kb::plan
