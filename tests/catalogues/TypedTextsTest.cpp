// The information and miscellaneous texts: the key and type rules (message and focus), the
// type choice, the copies, the caption of a stored row's type and the SYSTEM box.
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/ChoiceDialog.h"
#include "platform/core/StringFunctions.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// The tests drive the edit windows of the INFORM and VERSCH texts as a user would: a server is
// opened, an editor is opened on it, fields are typed, OK is pressed and the posted events are
// run. Only then do they compare the message boxes, the focus and the stored rows. Every test
// starts from one information text (ALLG, point 3) and the category EL, so the record numbers and
// row counts expected below rest on these two rows.
class TypedTextsTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Being record 1 of INFORM, this row is both the taken key for the duplicate case and the
        // source of the copy, whose saved row is therefore record 2.
        addRow("INFORM", {{"TYP", Value("ALLG")},
                          {"PUNKT", Value(3)},
                          {"BESCHRD", Value("Allgemeines")},
                          {"TEXTD", Value("Erster Text")}});
        // Supplies the caption "Elektro" that the window of a miscellaneous text with category EL
        // shows in FKBESCHR.
        addRow("FIRMKAT", {{"FIRMKAT", Value("EL")}, {"BESCHRD", Value("Elektro")}});
    }
};

TEST_F(TypedTextsTest, InformationKeyRulesRefuseInTheirOrderWithMessageAndFocus) {
    struct Case {
        const char* typ;
        const char* punkt;
        const char* message;
        const char* focus;
        // The record refuses a number too wide for its field first.
        const char* fieldMessage = nullptr;
    };
    // A point of 0 counts as missing, just like an empty one. ALLG with 3 passes the first two
    // rules and fails only because the stored row already has that pair.
    const Case cases[] = {
        {"", "3", "Das Feld muss eingegeben werden!", "TYP"},
        {"ALLG", "", "Das Feld muss eingegeben werden!", "PUNKT"},
        {"ALLG", "0", "Das Feld muss eingegeben werden!", "PUNKT"},
        // Checked only once type and point are both there.
        {"XYZ", "3", "Schlüssel ist nicht gemeldet!", "TYP"},
        {"ALLG", "3", "Schlüssel bereits vergeben!", "PUNKT"},
        // A number too wide for its field is refused alone, before the record's rules.
        {"ALLG", "100", "Zahl ist zu groß", "PUNKT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + c.punkt);
        auto server = openServer("INFORM");
        auto w = openEditor("INFORMADD", server);
        type(*w, "TYP", c.typ);
        type(*w, "PUNKT", c.punkt);
        w->okButton();
        runPostedEvents();
        // The whole list of boxes is compared, so a second message after the first refusal fails
        // the case as well.
        std::vector<std::string> expected{c.message};
        if (c.fieldMessage) expected.insert(expected.begin(), c.fieldMessage);
        EXPECT_EQ(takeBoxes(), expected);
        EXPECT_EQ(focusName(*w), c.focus);
        EXPECT_TRUE(isOpen(*w));
        w->cancelButton();
        runPostedEvents();
        // An edit holding a number too wide for its field says so again as it loses the focus.
        takeBoxes();
        // Still the one row from SetUp: neither the refused OK nor the cancel may leave a new
        // record behind.
        EXPECT_EQ(liveRows("INFORM"), 1u);
    }
    auto server = openServer("INFORM");
    auto w = openEditor("INFORMADD", server);
    // Point 3 is taken under ALLG but free under AUFW, so what has to be unique is the pair of
    // type and point, not the point alone.
    type(*w, "TYP", "AUFW");
    type(*w, "PUNKT", "3");
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(liveRows("INFORM"), 2u);
    // One entry after six refused attempts and one save: a refusal must not announce a change of
    // the table.
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"INFORM"});
}

TEST_F(TypedTextsTest, TheInformationCopyClearsOnlyThePointAndSavesAsASecondText) {
    auto server = openServer("INFORM");
    auto w = openEditor("INFORMDUPLICATE", server);
    EXPECT_EQ(core::rTrim(server->fieldGet(Value("TYP")).asString()), "ALLG");
    // Read from the server, not from the control: the copy's record already holds point 0, a value
    // the key rules refuse, so a new point has to be typed before it can be saved.
    EXPECT_EQ(server->fieldGet(Value("PUNKT")).asNumber(), 0);
    EXPECT_TRUE(w->control(Symbol("PUNKT"))->isEnabled());
    type(*w, "PUNKT", "6");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_EQ(liveRows("INFORM"), 2u);
    EXPECT_EQ(stored("INFORM", 1, "PUNKT").asNumber(), 3);
    EXPECT_EQ(stored("INFORM", 2, "PUNKT").asNumber(), 6);
    EXPECT_EQ(core::rTrim(stored("INFORM", 2, "TEXTD").asString()), "Erster Text");
    // A stored text shows its type's caption and keeps its key fields.
    server->goTo(2);
    auto edit = openEditor("INFORMEDIT", server);
    EXPECT_EQ(edit->control(Symbol("TYPTEXT"))->textValue(), "Allgemeine Informationen");
    EXPECT_FALSE(edit->control(Symbol("TYP"))->isEnabled());
    EXPECT_FALSE(edit->control(Symbol("PUNKT"))->isEnabled());
    edit->cancelButton();
}

TEST_F(TypedTextsTest, TheTypeChoiceSetsTheCodeAndTheCaption) {
    auto server = openServer("INFORM");
    auto w = openEditor("INFORMADD", server);
    int shown = 0;
    {
        // The hook stands in for the user while the dialog is modal. It picks the second entry,
        // which the checks below expect to be AUFW, and its return value of 1 lets searchTyp
        // succeed.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = dynamic_cast<browse::ChoiceDialog*>(r.window);
            EXPECT_NE(d, nullptr) << r.kind;
            if (!d) return 0;
            ++shown;
            d->visibleList()->setCurrentItemNo(2);
            d->okButton();
            return 1;
        });
        EXPECT_TRUE(w->searchTyp());
    }
    // Shows that the dialog really came up, and once only; without it a search that never asked
    // could go unnoticed.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w->control(Symbol("TYP"))->textValue(), "AUFW");
    EXPECT_EQ(w->control(Symbol("TYPTEXT"))->textValue(), "Informationen Auftragsweitergabe");
    {
        // A modal result of 2 without any pick makes searchTyp return false, and the code chosen
        // before has to survive.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest&) { return 2; });
        EXPECT_FALSE(w->searchTyp());
    }
    EXPECT_EQ(w->control(Symbol("TYP"))->textValue(), "AUFW");
    w->cancelButton();
}

TEST_F(TypedTextsTest, MiscellaneousTypeRulesAndACopiedBauTextSaves) {
    struct Case {
        const char* typ;
        const char* message;
    };
    for (const Case& c : {Case{"", "Das Feld muss eingegeben werden!"},
                          Case{"XYZ", "Schlüssel ist nicht gemeldet!"}}) {
        SCOPED_TRACE(c.typ);
        auto server = openServer("VERSCH");
        auto w = openEditor("VERSCHADD", server);
        type(*w, "TYP", c.typ);
        w->okButton();
        runPostedEvents();
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(focusName(*w), "TYP");
        w->cancelButton();
        // This test has stored no miscellaneous text yet, so a refused and cancelled entry must
        // leave the table empty.
        EXPECT_EQ(liveRows("VERSCH"), 0u);
    }
    // Stored padded ("BAU "), the type still passes in the copy.
    addRow("VERSCH", {{"TYP", Value("BAU")},
                      {"FIRMKAT", Value("EL")},
                      {"SYSTEM", Value(true)},
                      {"BESCHRD", Value("Rohbau")}});
    auto server = openServer("VERSCH");
    auto edit = openEditor("VERSCHEDIT", server);
    EXPECT_EQ(edit->control(Symbol("TYPTEXT"))->textValue(), "Beschreibung des Bauauftrages");
    EXPECT_EQ(edit->control(Symbol("FKBESCHR"))->textValue(), "Elektro");
    // The row was stored with SYSTEM set, and its edit window opens with OK disabled, so it can
    // only be cancelled.
    EXPECT_FALSE(edit->control(Symbol("OKBUTTON"))->isEnabled());
    edit->cancelButton();
    auto copy = openEditor("VERSCHDUPLICATE", server);
    EXPECT_FALSE(copy->control(Symbol("SYSTEM"))->isEnabled());
    // Nothing is typed into the copy, so the type check meets the value exactly as it came from
    // the table, trailing blank included.
    copy->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_EQ(liveRows("VERSCH"), 2u);
    // The source row has SYSTEM true; the copy is saved with false although its box is disabled
    // and nobody could have cleared it.
    EXPECT_FALSE(stored("VERSCH", 2, "SYSTEM").asLogical());
    // Compared without trimming on purpose: "BAU" comes back filled up to four characters.
    EXPECT_EQ(stored("VERSCH", 2, "TYP").asString(), "BAU ");
}

TEST_F(TypedTextsTest, InTypeSANewMiscellaneousTextIsShippedAndTheBoxStaysDisabled) {
    appstate::appState().cTyp = "S";
    auto server = openServer("VERSCH");
    auto w = openEditor("VERSCHADD", server);
    // With the box disabled, the true found in the stored row at the end can only have been set by
    // the program, not by the user.
    EXPECT_FALSE(w->control(Symbol("SYSTEM"))->isEnabled());
    type(*w, "TYP", "FUNK");
    type(*w, "BESCHRD", "Polier");
    w->okButton();
    runPostedEvents();
    ASSERT_EQ(liveRows("VERSCH"), 1u);
    EXPECT_TRUE(stored("VERSCH", 1, "SYSTEM").asLogical());
}

}  // namespace
}  // namespace kb::catalogues::test
