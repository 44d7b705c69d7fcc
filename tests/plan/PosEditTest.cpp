// The plan window and its new and copy windows on the plan fixture, with stand-in pages that
// record the calls of the page protocol and a recording POSPRINT.

#include "plan/PosEdit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "GuiTestSupport.h"
#include "PlanTestSupport.h"
#include "TableTestSupport.h"
#include "app/base/EnhancedAppState.h"
#include "data/KeyNumbering.h"
#include "data/PlanRows.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/gui/DialogTemplate.h"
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
    static std::vector<std::string> log;
    return log;
}
std::set<std::string>& refusing() {
    static std::set<std::string> pages;
    return pages;
}

const gui::DialogTemplate& pageTemplate() {
    static const gui::DialogTemplate t = *gui::DialogTemplate::parse(
        "DIALOG _PAGESTANDIN 0 0 200 80\nCAPTION \"Seite\"\nSTYLE WS_CHILD\n"
        "FONT 8 \"MS Shell Dlg\"\n"
        "CONTROL 100 ENHANCEDSLE 5 5 80 12 WS_TABSTOP \"\" AUFGEBER\n"
        "CONTROL 101 ENHANCEDSLE 5 20 80 12 WS_TABSTOP \"\" FIRMENNR\n");
    return t;
}

class PageStandIn : public ui::GeneralDataWindow {
    KB_OBJECT(PageStandIn)
  public:
    PageStandIn(gui::Window* owner, std::string name)
        : ui::GeneralDataWindow(owner, pageTemplate(), nullptr, Placement::Page),
          name_(std::move(name)) {
        note("CREATE");
    }
    void note(const std::string& what) { pageLog().push_back(name_ + ":" + what); }
    bool performValidations() override {
        note("PERFORMVALIDATIONS");
        return !refusing().count(name_);
    }
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override {}
    void resizeWith(const Value& dim) { note("RESIZEWINDOW"); }
    void disablePage() { note("DISABLE"); }
    void disableAll() { note("DISABLEALLCONTROLS"); }
    void gridRefresh() { note("GRIDREFRESH"); }
    void setDokumente() { note("SETDOKUMENTE"); }
    void setFocusTo(const Value& name) { note("SETFOCUSTOCONTROL " + name.toText()); }

  private:
    std::string name_;
};

}  // namespace

KB_DEFINE_CLASS(PageStandIn, ui::GeneralDataWindow, KB_METHOD(PageStandIn, performValidations),
                KB_METHOD_AS(PageStandIn, "RESIZEWINDOW", resizeWith),
                KB_METHOD_AS(PageStandIn, "DISABLE", disablePage),
                KB_METHOD_AS(PageStandIn, "DISABLEALLCONTROLS", disableAll),
                KB_METHOD(PageStandIn, gridRefresh), KB_METHOD(PageStandIn, setDokumente),
                KB_METHOD_AS(PageStandIn, "SETFOCUSTOCONTROL", setFocusTo))

namespace {

const std::vector<std::string> kAllPages = {"POSPAGE1",  "POSPAGE2", "POSPAGE3",    "POSPAGE4",
                                            "POSPAGE5N", "POSPAGE5", "POSPAGE6",    "POSPAGE7",
                                            "POSPAGE8",  "POSPAGE9", "POSDOKUMENTE"};

void registerPages() {
    for (const std::string& name : kAllPages) {
        core::ClassRegistry::instance().add(Symbol(name), [name](core::Args args) {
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

class PosEditTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::registerPlanEditorClasses();
        registerPages();
    }
    void SetUp() override {
        pageLog().clear();
        refusing().clear();
        test::printCalls().clear();
        ini = std::make_shared<files::IniFileSpec>(tmp.file("USER.INI"));
        core::setGlobal(Symbol("INIFILE"), Value(ini));
        shell = std::make_shared<test::ShellStandIn>();
        shell->create();
        app::appState().lMitPosArbEditDialog = true;
        app::appState().lMitDokumentVerwaltung = false;
        app::appState().lPdfZusammenfassen = false;
        ASSERT_TRUE(data::checkNummernTabelle());
        server = std::make_shared<data::Pos>();
        server->setOrder(Value("BAUSTNR"));
    }
    void TearDown() override {
        if (window && !window->isHidden()) window->endWindow();
        window.reset();
        server->close();
        shell.reset();
        core::setGlobal(Symbol("INIFILE"), Value());
        app::appState().cTyp = "M";
    }
    template <class W = PosEdit>
    std::shared_ptr<W> open(double plan) {
        EXPECT_TRUE(server->seek(Value(data::keyText(plan, 10))));
        auto w = gui::makeWindow<W>(shell.get(), server, Value());
        w->show();
        test::runPostedEvents();
        window = w;
        return w;
    }
    ui::DynamicTabControl& tabs() { return *window->tabControl(); }
    std::string selected() { return tabs().selectedTab().name(); }
    gui::Control& ctl(int id) { return *window->control(id); }
    bool asked(const std::string& entry) {
        return std::find(pageLog().begin(), pageLog().end(), entry) != pageLog().end();
    }
    Value stored(double plan, const char* field) {
        auto pos = fixture.openPlan(plan);
        Value v = pos->fieldGet(Value(field));
        pos->close();
        return v;
    }
    static size_t rowsOf(const std::string& table, double plan) {
        return test::rowsOf(table, plan);
    }

    PlanFixture fixture;
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<files::IniFileSpec> ini;
    std::shared_ptr<test::ShellStandIn> shell;
    std::shared_ptr<data::Pos> server;
    std::shared_ptr<PosEdit> window;
};

TEST_F(PosEditTest, TabsAndPageListFollowTheSwitchesAndTheDocuments) {
    struct Case {
        bool combined, documents, merge;
        std::vector<std::string> pages;
    };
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
        app::appState().lMitPosArbEditDialog = c.combined;
        app::appState().lMitDokumentVerwaltung = c.documents;
        app::appState().lPdfZusammenfassen = c.merge;
        open(PlanFixture::kFullPlan);
        EXPECT_EQ(names(window->aPageList()), c.pages);
        ASSERT_EQ(tabs().tabCount(), static_cast<int>(c.pages.size()));
        for (size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(tabs().tabSymbol(static_cast<int>(i) + 1).name(), c.pages[i]);
        EXPECT_EQ(selected(), "POSPAGE1");
        EXPECT_EQ(window->caption(), "Änderung Sicherheits-Plan");
        EXPECT_EQ(ctl(PosEdit::kDruckDok).isVisible(), c.documents);
        EXPECT_EQ(ctl(PosEdit::kListeDok).isVisible(), c.documents);
        EXPECT_EQ(ctl(PosEdit::kZusFassen).isVisible(), c.merge);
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
    for (size_t i = 1; i < pages.size(); ++i) {
        window->nextTab();
        EXPECT_EQ(selected(), pages[i]);
        EXPECT_EQ(ctl(PosEdit::kNext).isEnabled(), i + 1 < pages.size()) << pages[i];
        EXPECT_TRUE(ctl(PosEdit::kPrevious).isEnabled()) << pages[i];
    }
    window->nextTab();
    EXPECT_EQ(selected(), pages.back()) << "next on the last page stays";
    for (size_t i = pages.size() - 1; i-- > 0;) {
        window->previousTab();
        EXPECT_EQ(selected(), pages[i]);
        EXPECT_EQ(ctl(PosEdit::kPrevious).isEnabled(), i > 0);
        EXPECT_TRUE(ctl(PosEdit::kNext).isEnabled());
    }
    // A tab chosen directly sets the buttons as well.
    tabs().selectTab(Symbol("POSPAGE8"));
    EXPECT_TRUE(ctl(PosEdit::kPrevious).isEnabled());
    EXPECT_TRUE(ctl(PosEdit::kNext).isEnabled());
    tabs().selectTab(Symbol("POSPAGE9"));
    EXPECT_FALSE(ctl(PosEdit::kNext).isEnabled());
}

TEST_F(PosEditTest, FirstVisitFlagsKeepTheFirstOfTheTwoPages) {
    app::appState().lMitPosArbEditDialog = false;
    for (bool sixFirst : {true, false}) {
        open(PlanFixture::kFullPlan);
        tabs().selectTab(Symbol(sixFirst ? "POSPAGE6" : "POSPAGE5"));
        tabs().selectTab(Symbol(sixFirst ? "POSPAGE5" : "POSPAGE6"));
        tabs().selectTab(Symbol("POSPAGE6"));
        EXPECT_EQ(window->lPage6Selected(), sixFirst);
        EXPECT_EQ(window->lPage5Selected(), !sixFirst);
        EXPECT_TRUE(asked("POSPAGE6:GRIDREFRESH"));
        window->endWindow();
        window.reset();
    }
}

TEST_F(PosEditTest, ValidationStopsAtTheFirstRefusalWithItsTabSelected) {
    const Value before = stored(PlanFixture::kFullPlan, "DATAEND");
    open(PlanFixture::kFullPlan);
    refusing() = {"POSPAGE7", "POSPAGE8"};
    pageLog().clear();
    EXPECT_TRUE(window->okButton());
    EXPECT_EQ(selected(), "POSPAGE7");
    EXPECT_TRUE(asked("POSPAGE1:PERFORMVALIDATIONS"));
    EXPECT_TRUE(asked("POSPAGE5N:PERFORMVALIDATIONS"));
    EXPECT_TRUE(asked("POSPAGE7:PERFORMVALIDATIONS"));
    EXPECT_FALSE(asked("POSPAGE8:PERFORMVALIDATIONS"));
    EXPECT_FALSE(asked("POSPAGE2:PERFORMVALIDATIONS"));
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(stored(PlanFixture::kFullPlan, "DATAEND").asDate(), before.asDate());
    EXPECT_TRUE(shell->broadcasts.empty());
}

TEST_F(PosEditTest, OkStampsTheChangeDateCancelLeavesTheFile) {
    open(PlanFixture::kFullPlan);
    server->fieldPut(Value("AUFGEBER"), Value("Geändert"));
    window->cancelButton();
    EXPECT_NE(stored(PlanFixture::kFullPlan, "AUFGEBER").toText().substr(0, 8), "Geändert");
    EXPECT_TRUE(shell->broadcasts.empty());

    open(PlanFixture::kFullPlan);
    server->fieldPut(Value("AUFGEBER"), Value("Geändert"));
    EXPECT_TRUE(window->okButton());
    EXPECT_EQ(stored(PlanFixture::kFullPlan, "DATAEND").asDate(), core::Date::today());
    EXPECT_EQ(core::allTrim(stored(PlanFixture::kFullPlan, "AUFGEBER").asString()), "Geändert");
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"POS"});
}

TEST_F(PosEditTest, ALockHeldElsewhereKeepsTheWindowOpen) {
    open(PlanFixture::kFullPlan);
    auto other = fixture.openPlan(PlanFixture::kFullPlan);
    ASSERT_TRUE(other->lockCurrentRecord());
    EXPECT_TRUE(window->okButton());
    EXPECT_EQ(rec->texts().back(), "Kann Satz nicht sperren!");
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(shell->broadcasts.empty());
    window->printButton();
    EXPECT_TRUE(test::printCalls().empty()) << "nothing printed when the save failed";
    other->unlock();
    other->close();
}

TEST_F(PosEditTest, PrintSavesThenPrintsWithPreview) {
    open(PlanFixture::kFullPlan);
    EXPECT_TRUE(window->printButton());
    EXPECT_EQ(stored(PlanFixture::kFullPlan, "DATAEND").asDate(), core::Date::today());
    ASSERT_EQ(test::printCalls().size(), 1u);
    EXPECT_TRUE(test::printCalls()[0].lShow.asLogical());
    EXPECT_EQ(test::printCalls()[0].baustNr, PlanFixture::kFullPlan);
    EXPECT_FALSE(window->isHidden());
}

TEST_F(PosEditTest, ASystemPlanIsLockedOutsideTypeS) {
    fixture.updatePlan(PlanFixture::kNoticePlan, {{"SYSTEM", Value(true)}});
    app::appState().lMitDokumentVerwaltung = true;
    open(PlanFixture::kNoticePlan);
    EXPECT_EQ(window->aPageList().size(), 8u) << "no documents page for a system plan";
    for (const char* p : {"POSPAGE1", "POSPAGE2", "POSPAGE8"})
        EXPECT_TRUE(asked(std::string(p) + ":DISABLEALLCONTROLS")) << p;
    for (const char* p : {"POSPAGE3", "POSPAGE4", "POSPAGE5N", "POSPAGE7", "POSPAGE9"})
        EXPECT_TRUE(asked(std::string(p) + ":DISABLE")) << p;
    EXPECT_FALSE(ctl(PosEdit::kPrint).isEnabled());
    EXPECT_FALSE(ctl(PosEdit::kDruckDok).isVisible());
    EXPECT_TRUE(window->okButton());
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"POS"});
    window.reset();
    pageLog().clear();

    app::appState().cTyp = "S";
    open(PlanFixture::kNoticePlan);
    EXPECT_EQ(window->aPageList().size(), 8u);
    EXPECT_FALSE(asked("POSPAGE1:DISABLEALLCONTROLS"));
    EXPECT_FALSE(asked("POSPAGE3:DISABLE"));
    EXPECT_TRUE(ctl(PosEdit::kPrint).isEnabled());
}

}  // namespace
}  // namespace kb::plan
