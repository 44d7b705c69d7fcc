// The hazard catalogue: the page rule (also on pages never shown), the firm-category check and
// its description, shipped rows in program types "E" and "S" with their copies, and the
// language columns of the list.
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/QbBrowser.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// Each test starts with one category, EL, described in German and Italian and without English
// text. Rows that a test adds to FIRMKAT itself therefore begin at record 2.
class HazardTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        addRow("FIRMKAT", {{"FIRMKAT", Value("EL")},
                           {"BESCHRD", Value("Elektro")},
                           {"BESCHRI", Value("Elettrico")}});
    }
    // Falls back to an empty Symbol when the window has no tab control, so a comparison with a
    // page name fails as a normal assertion instead of dereferencing null.
    static Symbol currentTab(EntityEdit& w) {
        ui::DynamicTabControl* tc = w.tabControl();
        return tc ? tc->selectedTab() : Symbol();
    }
    // SYSTEM set to true is what marks the row as shipped. The category EL has to exist already,
    // which SetUp sees to. Both callers add this row to an empty table and then address it as
    // record 1.
    uint32_t shippedHazard() {
        return addRow("GEFAHR", {{"FIRMKAT", Value("EL")},
                                 {"SYSTEM", Value(true)},
                                 {"ZUORDNUNGD", Value("Stromschlag")},
                                 {"BESCHRD", Value("Arbeiten an Leitungen")}});
    }
};

TEST_F(HazardTest, ADescriptionWithoutShortTextRefusesOnItsPageEvenWhenNeverShown) {
    auto server = openServer("GEFAHR");
    auto w = openEditor("GEFAHRADD", server);
    ASSERT_EQ(currentTab(*w), Symbol("GEFAHRPAGE1"));
    // Guards the premise of the test: page 2 has not been built yet, so the refusal below can't
    // come from a control on a page the user has visited.
    ASSERT_FALSE(w->tabControl()->isCreated(Symbol("GEFAHRPAGE2")));
    // Written through the server because the page that holds this field has no controls yet.
    // ZUORDNUNGI stays empty, so the Italian description has no Italian short text beside it.
    server->fieldPut(Value("BESCHRI"), Value("Lavori su linee elettriche"));
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Das Feld muss eingegeben werden!"});
    // The refusal also brings the offending page to the front, although it was never opened by
    // hand. The editor stays open and nothing is stored.
    EXPECT_EQ(currentTab(*w), Symbol("GEFAHRPAGE2"));
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(liveRows("GEFAHR"), 0u);
    // A short text without a description passes.
    server->fieldPut(Value("BESCHRI"), Value(""));
    // The Italian description was emptied first, so this English short text without BESCHRE is the
    // only one-sided pair left.
    server->fieldPut(Value("ZUORDNUNGE"), Value("Electric shock"));
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(liveRows("GEFAHR"), 1u);
    // The whole list is compared, so a broadcast sent by the refused first attempt would fail here
    // as well.
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"GEFAHR"});
}

TEST_F(HazardTest, AnUnknownCategoryRefusesAndAKnownOneShowsItsDescription) {
    auto server = openServer("GEFAHR");
    auto w = openEditor("GEFAHRADD", server);
    type(*w, "FIRMKAT", "XX");
    w->okButton();
    runPostedEvents();
    const std::vector<std::string> boxes = takeBoxes();
    // An assertion that stops the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(boxes.empty());
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // rest of the message may vary.
    EXPECT_EQ(boxes.front().rfind("Ungültiger Feld-Wert!", 0), 0u) << boxes.front();
    EXPECT_EQ(liveRows("GEFAHR"), 0u);
    type(*w, "FIRMKAT", "EL");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    ASSERT_EQ(liveRows("GEFAHR"), 1u);
    // Opened again, the category's description stands beside it in the program language.
    appstate::appState().cLanguage = "I";
    // Puts the server on the one saved row before the editor opens on it. The language is switched
    // beforehand too, so the description is read as BESCHRI, not BESCHRD.
    server->goTop();
    auto edit = openEditor("GEFAHREDIT", server);
    EXPECT_EQ(edit->control(Symbol("FKBESCHR"))->textValue(), "Elettrico");
    EXPECT_FALSE(edit->control(Symbol("FKBESCHR"))->isEnabled());
    edit->cancelButton();
}

TEST_F(HazardTest, TheCategoryListInSelectModeOnItsOwnServerFillsTheLookup) {
    // EL from SetUp is record 1, so HB becomes record 2, the number used by both goTo calls below.
    addRow("FIRMKAT", {{"FIRMKAT", Value("HB")}, {"BESCHRD", Value("Hochbau")}});
    auto server = openServer("GEFAHR");
    auto w = openEditor("GEFAHRADD", server);
    gui::Control* edit = w->control(Symbol("FIRMKAT"));
    // As the lookup edit opens it: no server, the edit as caller, select mode, its text.
    auto list = openList("FIRMKATBROWSER", nullptr, Value(edit->shared_from_this()), Value(true),
                         Value("HB"));
    ASSERT_TRUE(list->dbServer() && list->dbServer()->used());
    EXPECT_TRUE(list->isSelectEnabled());
    // HB stands in record 2. Had the passed text been used to position the list, recNo would be 2
    // here.
    EXPECT_EQ(list->dbServer()->recNo(), 1u);  // a text is no start record
    ASSERT_TRUE(list->dbServer()->goTo(2));
    list->selectRecord();
    runPostedEvents();
    EXPECT_EQ(core::allTrim(edit->textValue()), "HB");
    // The description follows the selected category at once, without saving the hazard.
    EXPECT_EQ(w->control(Symbol("FKBESCHR"))->textValue(), "Hochbau");
    // F2 in the lookup opens the category's edit window on a server of its own.
    auto cats = openServer("FIRMKAT");
    ASSERT_TRUE(cats->goTo(2));
    auto catEdit = openEditor("FIRMKATEDIT", cats);
    type(*catEdit, "BESCHRD", "Hochbau und Tiefbau");
    catEdit->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*catEdit));
    EXPECT_EQ(core::rTrim(stored("FIRMKAT", 2, "BESCHRD").asString()), "Hochbau und Tiefbau");
    w->cancelButton();
}

TEST_F(HazardTest, AShippedRowIsReadOnlyAndUndeletableOutsideTypeSButItsCopyIsNot) {
    shippedHazard();
    auto server = openServer("GEFAHR");
    auto list = openList("GEFAHRBROWSER", server);
    auto w = openEditor("GEFAHREDIT", server, Value(list));
    EXPECT_FALSE(w->control(Symbol("OKBUTTON"))->isEnabled());
    EXPECT_FALSE(w->control(Symbol("SYSTEM"))->isEnabled());
    // Page 3 is fetched without being selected, to show that the lock reaches the controls on the
    // pages and not just those of the main window.
    gui::Window* page3 = w->getTabPage(Symbol("GEFAHRPAGE3"));
    ASSERT_NE(page3, nullptr);
    EXPECT_FALSE(page3->control(Symbol("ZUORDNUNGE"))->isEnabled());
    w->cancelButton();

    EXPECT_FALSE(list->deleteRecord());
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"System-Satz darf nicht gelöscht werden!"});
    EXPECT_EQ(liveRows("GEFAHR"), 1u);

    // The server still stands on the shipped row, so that row is the source of the copy.
    auto copy = openEditor("GEFAHRDUPLICATE", server, Value(list));
    EXPECT_TRUE(copy->control(Symbol("OKBUTTON"))->isEnabled());
    EXPECT_EQ(copy->control(Symbol("FKBESCHR"))->textValue(), "Elektro");
    copy->okButton();
    runPostedEvents();
    ASSERT_EQ(liveRows("GEFAHR"), 2u);
    // The copy takes over the texts but not the flag: record 1 has SYSTEM true, record 2 false.
    EXPECT_FALSE(stored("GEFAHR", 2, "SYSTEM").asLogical());
    EXPECT_EQ(core::rTrim(stored("GEFAHR", 2, "ZUORDNUNGD").asString()), "Stromschlag");
    // The copy is the user's own: it can be deleted.
    ASSERT_TRUE(server->goTo(2));
    // The reply has to be queued first, because deleteRecord asks its question before it returns.
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(list->deleteRecord());
    EXPECT_EQ(liveRows("GEFAHR"), 1u);
}

TEST_F(HazardTest, InTypeSShippedRowsAreEditableNewRowsShippedAndCopiesKeepTheFlag) {
    // Set before the editors open, so that they are all built under type S.
    appstate::appState().cTyp = "S";
    shippedHazard();
    auto server = openServer("GEFAHR");
    auto edit = openEditor("GEFAHREDIT", server);
    EXPECT_TRUE(edit->control(Symbol("OKBUTTON"))->isEnabled());
    EXPECT_TRUE(edit->control(Symbol("SYSTEM"))->isEnabled());
    edit->cancelButton();
    auto copy = openEditor("GEFAHRDUPLICATE", server);
    copy->okButton();
    runPostedEvents();
    auto add = openEditor("GEFAHRADD", server);
    // Checked before anything is typed, so the flag comes from the new row's defaults.
    EXPECT_TRUE(add->control(Symbol("SYSTEM"))->value().asLogical());
    type(*add, "FIRMKAT", "EL");
    add->okButton();
    runPostedEvents();
    // Record 1 is the shipped row, 2 its copy and 3 the new one.
    ASSERT_EQ(liveRows("GEFAHR"), 3u);
    EXPECT_TRUE(stored("GEFAHR", 2, "SYSTEM").asLogical());
    EXPECT_TRUE(stored("GEFAHR", 3, "SYSTEM").asLogical());
}

TEST_F(HazardTest, F12OnAPageSavesAndEscCancelsTheWholeEdit) {
    addRow("GEFAHR", {{"FIRMKAT", Value("EL")}, {"ZUORDNUNGD", Value("Sturz")}});
    auto server = openServer("GEFAHR");
    auto w = openEditor("GEFAHREDIT", server);
    EXPECT_EQ(w->caption(), "Änderung Gefahr");
    gui::Window* page = w->getTabPage(Symbol("GEFAHRPAGE2"));
    w->selectTab(Symbol("GEFAHRPAGE2"));
    runPostedEvents();
    type(*page, "ZUORDNUNGI", "Caduta");
    // The key goes to a control on the page, not to the editor window, so the page has to pass it
    // on for the whole edit to be saved.
    gui::test::keyUp(page->control(Symbol("ZUORDNUNGI"))->widget(), gui::VK_F12);
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(core::rTrim(stored("GEFAHR", 1, "ZUORDNUNGI").asString()), "Caduta");

    auto again = openEditor("GEFAHREDIT", server);
    // The pointer must be fetched anew, since the old one belongs to the editor that has just
    // closed.
    page = again->getTabPage(Symbol("GEFAHRPAGE1"));
    type(*page, "ZUORDNUNGD", "verworfen");
    // Esc asks about the typed change; "No" lets it go.
    rec->answer(core::kReplyNo);
    gui::test::pressKey(page->control(Symbol("ZUORDNUNGD"))->widget(), gui::VK_ESCAPE);
    runPostedEvents();
    EXPECT_EQ(rec->texts().back(),
              "Die Änderungen an diesem Datensatz sind noch nicht "
              "gespeichert. Sollen sie gespeichert werden?");
    EXPECT_FALSE(isOpen(*again));
    EXPECT_EQ(core::rTrim(stored("GEFAHR", 1, "ZUORDNUNGD").asString()), "Sturz");
    // The server is checked as well as the table, so that the discarded text doesn't linger in the
    // open record.
    EXPECT_EQ(core::rTrim(server->fieldGet(Value("ZUORDNUNGD")).asString()), "Sturz");
}

TEST_F(HazardTest, TheListShowsTheLanguageColumnsOfTheProgramLanguage) {
    struct Case {
        const char* language;
        const char* letter;
    };
    for (const Case& c : {Case{"D", "D"}, Case{"I", "I"}, Case{"E", "E"}, Case{"X", "D"}}) {
        SCOPED_TRACE(c.language);
        appstate::appState().cLanguage = c.language;
        auto list = openList("GEFAHRBROWSER", openServer("GEFAHR"));
        std::vector<std::string> fields, captions;
        for (const auto& col : list->browser()->grid()->columns()) {
            fields.push_back(col->fieldSym().name());
            captions.push_back(col->caption());
        }
        const std::string l(c.letter);
        EXPECT_EQ(fields, (std::vector<std::string>{"FIRMKAT", "SYSTEM", "ZUORDNUNG" + l,
                                                    "BESCHR" + l, "SCHUTZM" + l}));
        // Only the fields change with the language. The captions stay German in all four cases.
        EXPECT_EQ(captions, (std::vector<std::string>{"Firmen-Kategorie", "System", "Gefährdung",
                                                      "Beschreibung", "Schutzmassnahme"}));
        EXPECT_EQ(list->caption(), "Gefahren");
        list->close();
    }
}

}  // namespace
}  // namespace kb::catalogues::test
