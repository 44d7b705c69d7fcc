// The work-section catalogue: the position rule in program type "S" and outside, the question
// before a taken position (Yes moves the following rows, No writes nothing), a reopened row
// that keeps its position, the read-only shipped row, the copy, and the whole round through the
// list window as another reader sees the files.
#include <cstdlib>

#include <gtest/gtest.h>

#include "documents/DocumentRegistration.h"

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "platform/core/Services.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// Each test starts with two categories and no sections; it adds rows with section() and checks
// their stored positions with pos().
class WorkSectionTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        addRow("FIRMKAT", {{"FIRMKAT", Value("EL")}, {"BESCHRD", Value("Elektro")}});
        addRow("FIRMKAT", {{"FIRMKAT", Value("HB")}, {"BESCHRD", Value("Hochbau")}});
    }
    // With nr 0 the number comes from a counter that runs on through all tests of the process, so
    // it depends on which tests ran before; the checks compare numbers with each other or with 0.
    // A true system marks a shipped row.
    uint32_t section(const char* cat, int pos, const char* name, bool system = false, int nr = 0) {
        static int next = 500;
        return addRow("ARBAB", {{"ARBABNR", Value(nr ? nr : ++next)},
                                {"FIRMKAT", Value(cat)},
                                {"POSNR", Value(pos)},
                                {"SYSTEM", Value(system)},
                                {"ARBABD", Value(name)}});
    }
    double pos(uint32_t rec) { return stored("ARBAB", rec, "POSNR").asNumber(); }
};

// Outside type "S" the last two digits must not both be 0: 300 and 0 are refused, 301 is saved. In
// type "S" a shipped row needs a full hundred above 0, so 150 and 0 are refused and 400 is saved,
// while the row not marked as shipped is saved at 200.
TEST_F(WorkSectionTest, ThePositionRuleInTypeSAndOutside) {
    struct Case {
        const char* type;
        bool system;
        const char* pos;
        const char* box;  // empty: saved
    } cases[] = {
        {"E", false, "300", "Position muss eine Zahl in den letzten 2 Stellen enthalten! z.B 301"},
        {"E", false, "0", "Position muss eine Zahl in den letzten 2 Stellen enthalten! z.B 1"},
        {"E", false, "301", ""},
        {"S", true, "150", "Position darf nur im 100-Schritt eingegeben werden!"},
        {"S", true, "0", "Das Feld muss eingegeben werden!"},
        {"S", false, "200", ""},
        {"S", true, "400", ""},
    };
    auto server = openServer("ARBAB");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.pos);
        appstate::appState().cTyp = c.type;
        // Counted anew for each case, since every saved case leaves a row behind.
        const size_t before = liveRows("ARBAB");
        auto w = openEditor("ARBABADD", server);
        type(*w, "FIRMKAT", "EL");
        // The positions that are saved, 301, 200 and 400, all differ, so the question about a
        // taken position does not come between.
        type(*w, "POSNR", c.pos);
        if (gui::Control* s = w->control(Symbol("SYSTEM"))) s->setValue(Value(c.system));
        w->okButton();
        runPostedEvents();
        const std::vector<std::string> boxes = takeBoxes();
        if (*c.box) {
            EXPECT_EQ(boxes, std::vector<std::string>{c.box});
            EXPECT_TRUE(isOpen(*w));
            // The refused field has the focus again, ready to be corrected.
            EXPECT_EQ(focusName(*w), "POSNR");
            EXPECT_EQ(liveRows("ARBAB"), before);
            // The refused window is still open and has to go before the next case opens one on the
            // same server.
            w->cancelButton();
        } else {
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
            EXPECT_FALSE(isOpen(*w));
            EXPECT_EQ(liveRows("ARBAB"), before + 1);
        }
        runPostedEvents();
    }
}

TEST_F(WorkSectionTest, ATakenPositionAsksAndYesMovesTheFollowingRowsUpToTheFirstGap) {
    const uint32_t a = section("EL", 105, "A");
    const uint32_t b = section("EL", 106, "B");
    // 107 is left free on purpose: it is the gap that ends the moving.
    const uint32_t c = section("EL", 108, "C");
    const uint32_t other = section("HB", 105, "Andere Kategorie");
    auto server = openServer("ARBAB");

    // No: nothing is written and the window stays open.
    auto w = openEditor("ARBABADD", server);
    type(*w, "FIRMKAT", "EL");
    type(*w, "POSNR", "105");
    type(*w->getTabPage(Symbol("ARBABPAGE1")), "ARBABD", "Neu");
    // The answer is set before OK, because the question comes up while the save is running.
    rec->answer(core::kReplyNo);
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Nachfolgende Positionen neu numerieren ?"});
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(liveRows("ARBAB"), 4u);

    // Yes: saved at 105, the rows at 105 and 106 move, 108 stays behind the gap.
    rec->answer(core::kReplyYes);
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes().size(), 1u);
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(liveRows("ARBAB"), 5u);
    // 105 moves to 106 and pushes 106 to 107, which was free, so 108 need not move.
    EXPECT_EQ(pos(a), 106);
    EXPECT_EQ(pos(b), 107);
    EXPECT_EQ(pos(c), 108);
    // Positions count within a category: the row of "HB" keeps its 105.
    EXPECT_EQ(pos(other), 105);
    // The new row is record 5, after the four set up above. The test typed no number, so the save
    // has given it one.
    const Value nr = stored("ARBAB", 5, "ARBABNR");
    EXPECT_TRUE(nr.isNumber() && nr.asNumber() > 0);

    // The same position in another category does not ask.
    w = openEditor("ARBABADD", server);
    type(*w, "FIRMKAT", "HB");
    type(*w, "POSNR", "110");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
}

TEST_F(WorkSectionTest, ReopeningWithoutAPositionChangeNeverAsks) {
    section("EL", 105, "A");
    // Two rows already share 105, so a save that merely looked for the position would find it
    // taken; left unchanged, it must not ask.
    const uint32_t twin = section("EL", 105, "Zwilling");
    auto server = openServer("ARBAB");
    ASSERT_TRUE(server->goTo(twin));
    auto w = openEditor("ARBABEDIT", server);
    runPostedEvents();
    EXPECT_EQ(focusName(*w), "POSNR");
    EXPECT_FALSE(w->control(Symbol("FIRMKAT"))->isEnabled());
    type(*w->getTabPage(Symbol("ARBABPAGE1")), "ARBABD", "Zwilling neu");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    // rfind from position 0 tests for a prefix, so blanks that pad the stored text do not matter.
    EXPECT_EQ(stored("ARBAB", twin, "ARBABD").asString().rfind("Zwilling neu", 0), 0u);
}

TEST_F(WorkSectionTest, AStoredOwnRowHasItsDocumentsPage) {
    documents::registerDocumentClasses();  // the page's document list
    // Set before the window opens, as the page depends on it.
    appstate::appState().lMitDokumentVerwaltung = true;
    const uint32_t own = section("EL", 105, "Eigener");
    auto server = openServer("ARBAB");
    ASSERT_TRUE(server->goTo(own));
    auto w = openEditor("ARBABEDIT", server);
    runPostedEvents();
    // A missing page gives an index below 0.
    ASSERT_GE(w->tabControl()->qGetIndexFromSymbol(Symbol("ARBABDOKUMENTE")), 0);
    w->tabControl()->selectTab(Symbol("ARBABDOKUMENTE"));
    runPostedEvents();
    EXPECT_NE(w->getTabPage(Symbol("ARBABDOKUMENTE")), nullptr);
    shoot(*w, "catalogues_arbab_documents");
    w->cancelButton();
    runPostedEvents();
}

TEST_F(WorkSectionTest, AShippedRowIsReadOnlyOutsideTypeSWithoutDocumentsAndTheCopyIsOpen) {
    appstate::appState().lMitDokumentVerwaltung = true;
    const uint32_t shipped = section("EL", 200, "Geliefert", true);
    auto server = openServer("ARBAB");
    ASSERT_TRUE(server->goTo(shipped));
    auto w = openEditor("ARBABEDIT", server);
    runPostedEvents();
    EXPECT_FALSE(w->control(Symbol("OKBUTTON"))->isEnabled());
    // Cancel is disabled along with OK, not just the fields.
    EXPECT_FALSE(w->control(Symbol("CANCELBUTTON"))->isEnabled());
    EXPECT_FALSE(w->control(Symbol("POSNR"))->isEnabled());
    // One field of each language page stands for its page.
    const std::pair<const char*, const char*> pages[] = {
        {"ARBABPAGE1", "BEMERKD"}, {"ARBABPAGE2", "BEMERKI"}, {"ARBABPAGE3", "BEMERKE"}};
    for (const auto& [p, field] : pages) {
        gui::Window* page = w->getTabPage(Symbol(p));
        ASSERT_NE(page, nullptr) << p;
        gui::Control* c = page->control(Symbol(field));
        ASSERT_NE(c, nullptr) << field;
        EXPECT_FALSE(c->isEnabled()) << field;
    }
    // Document management is on, so the page is missing because the row is a shipped one.
    EXPECT_LT(w->tabControl()->qGetIndexFromSymbol(Symbol("ARBABDOKUMENTE")), 0);
    w->cancelButton();
    runPostedEvents();

    // The copy: position 0, not shipped, a new number on its save.
    ASSERT_TRUE(server->goTo(shipped));
    auto copy = openEditor("ARBABDUPLICATE", server);
    runPostedEvents();
    // Read through the server before the save: these are the values the window starts from, not a
    // stored row.
    EXPECT_EQ(server->fieldGet(Value("POSNR")).asNumber(), 0);
    EXPECT_FALSE(server->fieldGet(Value("SYSTEM")).asLogical());
    EXPECT_EQ(focusName(*copy), "FIRMKAT");
    // 0 would be refused and so would 200; 201 satisfies the rule outside type "S".
    type(*copy, "POSNR", "201");
    copy->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*copy));
    ASSERT_EQ(liveRows("ARBAB"), 2u);
    // The copy is record 2. Its number must differ from the original's, or two sections would
    // share one number.
    EXPECT_NE(stored("ARBAB", 2, "ARBABNR").asNumber(),
              stored("ARBAB", shipped, "ARBABNR").asNumber());
    EXPECT_EQ(pos(2), 201);
}

TEST_F(WorkSectionTest, ThroughTheListWindowAsAnotherReaderSeesTheFiles) {
    const uint32_t shipped = section("EL", 100, "Geliefert", true);
    auto server = openServer("ARBAB");
    auto list = openList("ARBABBROWSER", server);
    list->send(Symbol("ADDRECORD"));
    runPostedEvents();
    // The list opened this window itself, so the test has to look it up.
    EntityEdit* w = newestEditor();
    ASSERT_NE(w, nullptr);
    type(*w, "FIRMKAT", "EL");
    type(*w, "POSNR", "101");
    type(*w->getTabPage(Symbol("ARBABPAGE1")), "ARBABD", "Schalungsarbeiten");
    type(*w->getTabPage(Symbol("ARBABPAGE1")), "BESCHRD", "Schalung\r\nstellen");
    shoot(*w, "catalogues_arbab_page1");
    const std::pair<const char*, const char*> pages[] = {{"ARBABPAGE2", "ARBABI"},
                                                         {"ARBABPAGE3", "ARBABE"}};
    for (const auto& [p, field] : pages) {
        w->selectTab(Symbol(p));
        runPostedEvents();
        gui::Window* page = w->getTabPage(Symbol(p));
        ASSERT_NE(page, nullptr);
        // The text carries the field's name, so a value saved into the wrong language shows up in
        // the final comparison.
        type(*page, field, std::string("Text ") + field);
        shoot(*w, std::string("catalogues_arbab_") + p);
    }
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_EQ(liveRows("ARBAB"), 2u);
    shoot(*list, "catalogues_arbab_list");

    // The shipped row's delete is refused in type "E".
    ASSERT_TRUE(server->goTo(shipped));
    EXPECT_FALSE(list->deleteRecord());
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"System-Satz darf nicht gelöscht werden!"});
    EXPECT_EQ(liveRows("ARBAB"), 2u);
    // List and server are closed before the other reader opens the files.
    list->close();
    server->close();

    const auto out =
        readBack("ARBAB", "r.firmkat, r.posnr, r.arbabd, r.arbabi, r.arbabe, r.arbabnr > 0");
    if (!out) GTEST_SKIP() << "python3-dbf is not installed";
    // One line per row, the columns joined by "|". The shipped row has no Italian or English text,
    // hence the three bars in a row.
    EXPECT_EQ(*out,
              "EL|100|Geliefert|||True\nEL|101|Schalungsarbeiten|Text ARBABI|Text ARBABE|True\n");
}

TEST_F(WorkSectionTest, AFailedLockLeavesTheWindowOpenWithItsButtons) {
    const uint32_t a = section("EL", 105, "A");
    auto server = openServer("ARBAB");
    // A second server on the same table plays the other workstation and holds the record lock
    // during the save.
    auto other = openServer("ARBAB");
    ASSERT_TRUE(other->goTo(a));
    ASSERT_TRUE(other->lockCurrentRecord());
    ASSERT_TRUE(server->goTo(a));
    auto w = openEditor("ARBABEDIT", server);
    type(*w->getTabPage(Symbol("ARBABPAGE1")), "ARBABD", "Gesperrt");
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes().size(), 1u);
    EXPECT_TRUE(isOpen(*w));
    // Both buttons must work again after the failed save, so that the user can retry or give up.
    EXPECT_TRUE(w->control(Symbol("OKBUTTON"))->isEnabled());
    EXPECT_TRUE(w->control(Symbol("CANCELBUTTON"))->isEnabled());
    // The old text "A" is still stored; "Gesperrt" would not begin with it.
    EXPECT_EQ(stored("ARBAB", a, "ARBABD").asString().rfind("A", 0), 0u);
    // Released after the checks, so the lock was held through the whole attempt.
    other->unlock(a);
    other->close();
}

}  // namespace
}  // namespace kb::catalogues::test
