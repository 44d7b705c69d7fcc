// The kinds of activity: the typed code of a new row (capitals, in use, a prefix, the copy's
// blank code), the stored code fixed, shipped rows in each program type, the descriptions
// chosen from the persons' functions, and the lookup array emptied by every save.
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/ChoiceDialog.h"
#include "catalogues/CatalogueMembers.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "ui/controls/LookupControl.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// Builds on the catalogue fixture so that a test starts with one live kind, "BOH" / "Bohren", in
// record 1 and with no lookup array held. Tests count on this: the first row they add is record 2,
// the next record 3.
class ActivityKindTest : public CatalogueTest {
  protected:
    // The base set-up has to come first, since addRow writes into the tables it prepares. The
    // array sits in the application state, which is shared between tests, so it is emptied here as
    // well as afterwards.
    void SetUp() override {
        CatalogueTest::SetUp();
        appstate::appState().aArtTaetArray.reset();
        addRow("ARTTAET", {{"ARTTAET", Value("BOH")}, {"BESCHRD", Value("Bohren")}});
    }
    // Emptying the array after the base has finished means that nothing filled during its
    // tear-down reaches the next test.
    void TearDown() override {
        CatalogueTest::TearDown();
        appstate::appState().aArtTaetArray.reset();
    }
    // Trims both ends, so a code of blanks reads as "". A test that must tell blanks from an empty
    // text has to look at the server's field instead.
    std::string text(gui::Window& w, const char* control) {
        return core::allTrim(w.control(Symbol(control))->textValue());
    }
    // Trims the padding on the right only; a leading blank in the stored field would still show up
    // in a comparison.
    std::string storedText(uint32_t rec, const char* field) {
        return core::rTrim(stored("ARTTAET", rec, field).asString());
    }
    // The name is made from the number, 1 giving "P1". An empty function or Italian text is
    // allowed, and the choice tests depend on both.
    void person(int nr, const char* function, const char* italian) {
        addRow("PERSONEN", {{"PERSONENNR", Value(nr)},
                            {"PNAME", Value("P" + std::to_string(nr))},
                            {"FUNKTION", Value(function)},
                            {"FUNKTIONI", Value(italian)}});
    }
};

TEST_F(ActivityKindTest, TheCodeOfANewRowIsRequiredUniqueAndTheGermanDescriptionToo) {
    // A case gives the code, the German description, the expected message and the field it
    // concerns. Blanks alone count as no code. "SAE" is free, so the last case gets past the key
    // checks and fails on the missing description.
    expectKeyRefusals("ARTTAET", "ARTTAET",
                      {
                          {"", "Sägen", "Ein Schlüssel muß angegeben werden!", "ARTTAET"},
                          {"  ", "Sägen", "Ein Schlüssel muß angegeben werden!", "ARTTAET"},
                          {"BOH", "Sägen", "Schlüssel bereits vergeben!", "ARTTAET"},
                          // Typed in small letters, the code is the stored one in capitals.
                          {"boh", "Sägen", "Schlüssel bereits vergeben!", "ARTTAET"},
                          {"SAE", "", "Das Feld muss eingegeben werden!", "BESCHRD"},
                      });
}

TEST_F(ActivityKindTest, ASmallLetterCodeIsStoredInCapitalsAndAPrefixIsAnotherCode) {
    auto& state = appstate::appState();
    auto server = openServer("ARTTAET");
    // "sae" shows the change to capitals. "BO" is the beginning of the stored "BOH", so a check
    // for duplicates that matched on a prefix would wrongly refuse it.
    for (const char* code : {"sae", "BO"}) {
        SCOPED_TRACE(code);
        // Fills the array before the save; otherwise the check below that it is empty would pass
        // without the save having done anything.
        state.getArtTaetArray();
        auto w = openEditor("ARTTAETADD", server);
        EXPECT_EQ(w->caption(), "Tätigkeitsart anlegen");
        EXPECT_EQ(focusName(*w), "ARTTAET");
        type(*w, "ARTTAET", code);
        type(*w, "BESCHRD", std::string("Neu ") + code);
        w->okButton();
        runPostedEvents();
        EXPECT_TRUE(takeBoxes().empty());
        EXPECT_FALSE(isOpen(*w));
        EXPECT_FALSE(state.aArtTaetArray.has_value());
    }
    // Record 1 is the fixture's row, so the two saves landed in records 2 and 3 in the order of
    // the loop.
    EXPECT_EQ(storedText(2, "ARTTAET"), "SAE");
    EXPECT_EQ(storedText(3, "ARTTAET"), "BO");
    EXPECT_FALSE(stored("ARTTAET", 2, "SYSTEM").asLogical());
    EXPECT_EQ(shell->broadcasts, (std::vector<std::string>{"ARTTAET", "ARTTAET"}));
    // The array read again holds the new kinds, in the order of the description.
    const appstate::ChoiceArray kinds = state.getArtTaetArray();
    // Must stop the test on failure, because the next lines index into the array.
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].first, "Bohren");
    // Sorted by description the array runs "Bohren", "Neu BO", "Neu sae", so "BO" comes second
    // although it was saved last. The pair holds the description first and the code second.
    EXPECT_EQ(kinds[1].second.asString(), "BO");
}

TEST_F(ActivityKindTest, AStoredCodeIsFixedAndAnEditSaveEmptiesTheArray) {
    auto& state = appstate::appState();
    state.getArtTaetArray();
    auto server = openServer("ARTTAET");
    auto w = openEditor("ARTTAETEDIT", server);
    runPostedEvents();
    EXPECT_EQ(w->caption(), "Änderung Art Tätigkeit");
    // The code is locked for a stored row, so the focus goes to the German description instead.
    EXPECT_FALSE(w->control(Symbol("ARTTAET"))->isEnabled());
    EXPECT_EQ(focusName(*w), "BESCHRD");
    type(*w, "BESCHRI", "Forare");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(storedText(1, "BESCHRI"), "Forare");
    EXPECT_FALSE(state.aArtTaetArray.has_value());
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"ARTTAET"});
}

TEST_F(ActivityKindTest, TheCopyStartsWithABlankCodeAndIsRefusedUntilOneIsTyped) {
    auto server = openServer("ARTTAET");
    auto w = openEditor("ARTTAETDUPLICATE", server);
    // Looks at the server's field, not the control, because text() trims and could not tell a
    // blanked code from an empty one.
    EXPECT_EQ(server->fieldGet(Value("ARTTAET")).asString().substr(0, 1), " ");
    EXPECT_EQ(text(*w, "ARTTAET"), "");
    EXPECT_EQ(text(*w, "BESCHRD"), "Bohren");
    EXPECT_TRUE(w->control(Symbol("ARTTAET"))->isEnabled());
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Ein Schlüssel muß angegeben werden!"});
    // The refused OK has added no row; the window stays open and the same copy is completed below.
    EXPECT_EQ(liveRows("ARTTAET"), 1u);
    type(*w, "ARTTAET", "BO2");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(storedText(2, "ARTTAET"), "BO2");
    EXPECT_EQ(storedText(2, "BESCHRD"), "Bohren");
    // The source row keeps its code, so the copy went into a record of its own.
    EXPECT_EQ(storedText(1, "ARTTAET"), "BOH");
}

TEST_F(ActivityKindTest, ShippedRowsAreGuardedOutsideTypeSAndEditableInIt) {
    // The record number is kept because the add and copy windows move the server, which must be
    // put back on this row several times in a round.
    const uint32_t shipped = addRow(
        "ARTTAET",
        {{"ARTTAET", Value("SYS")}, {"SYSTEM", Value(true)}, {"BESCHRD", Value("Geliefert")}});
    struct Case {
        const char* type;
        bool guarded;
    };
    for (const Case& c : {Case{"E", true}, Case{"M", true}, Case{"S", false}}) {
        SCOPED_TRACE(c.type);
        appstate::appState().cTyp = c.type;
        auto server = openServer("ARTTAET");
        // The shipped row: read-only and not deletable outside type "S".
        ASSERT_TRUE(server->goTo(shipped));
        auto w = openEditor("ARTTAETEDIT", server);
        // The guard covers the buttons too, which is why the two branches below close the window
        // in different ways.
        for (const char* name :
             {"BESCHRD", "BESCHRI", "BESCHRE", "SYSTEM", "OKBUTTON", "CANCELBUTTON"})
            EXPECT_EQ(w->control(Symbol(name))->isEnabled(), !c.guarded) << name;
        if (c.guarded) {
            // Esc still closes it.
            gui::test::pressKey(w->control(Symbol("BESCHRD"))->widget(), gui::VK_ESCAPE);
            runPostedEvents();
            EXPECT_FALSE(isOpen(*w));
        } else {
            w->cancelButton();
        }
        auto list = openList("ARTTAETBROWSER", server);
        ASSERT_TRUE(server->goTo(shipped));
        // In type "S" the deletion asks first. The answer No has to be queued before the call, and
        // it keeps the row alive for the rest of the round. Outside "S" no question is asked, so
        // no answer is queued.
        if (!c.guarded) rec->answer(core::kReplyNo);
        const bool deleted = list->deleteRecord();
        if (c.guarded) {
            EXPECT_FALSE(deleted);
        }
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{
                                   c.guarded ? "System-Satz darf nicht gelöscht werden!"
                                             : "Soll dieser Satz wirklich gelöscht werden??"});
        list->close();
        // A new row: ticked as System only in type "S"; the box usable only there.
        auto add = openEditor("ARTTAETADD", server);
        EXPECT_EQ(server->fieldGet(Value("SYSTEM")).asLogical(), !c.guarded);
        EXPECT_EQ(add->control(Symbol("SYSTEM"))->isEnabled(), !c.guarded);
        add->cancelButton();
        // A copy of the shipped row is an ordinary row outside type "S".
        ASSERT_TRUE(server->goTo(shipped));
        auto copy = openEditor("ARTTAETDUPLICATE", server);
        // The mark follows the program type, not the source: the shipped row has it set, yet its
        // copy in type "E" starts without it.
        EXPECT_EQ(server->fieldGet(Value("SYSTEM")).asLogical(), !c.guarded);
        EXPECT_TRUE(copy->control(Symbol("BESCHRD"))->isEnabled());
        EXPECT_TRUE(copy->control(Symbol("OKBUTTON"))->isEnabled());
        copy->cancelButton();
        runPostedEvents();
    }
    // "BOH" and "SYS" are left: no deletion went through, and the cancelled new rows and copies
    // left nothing behind.
    EXPECT_EQ(liveRows("ARTTAET"), 2u);
}

// The choice of a description from the persons' functions, answered by the test.
class FunctionChoiceTest : public ActivityKindTest {
  protected:
    // Runs the lookup of the control; the choice shows `shown`, and `pick` (0: Cancel) is
    // chosen.
    void lookUp(EntityEdit& w, const char* control, int pick,
                std::vector<std::string>* shown = nullptr) {
        // The hook stands in for the user while the modal dialog runs; its return value is the
        // dialog's result, 1 for OK and 2 for Cancel. A wrong window is reported with EXPECT and a
        // return, since a fatal ASSERT cannot be used in a function that returns a value.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = dynamic_cast<browse::ChoiceDialog*>(r.window);
            EXPECT_NE(d, nullptr) << r.kind;
            if (!d) return 0;
            EXPECT_EQ(d->caption(), "Funktion wählen");
            if (shown) {
                for (const Value& item : d->items()) shown->push_back(item.toText());
                if (!d->items().empty()) {
                    EXPECT_EQ(d->visibleList()->currentItemNo(), 1);
                }
            }
            if (pick == 0) return 2;
            // Items are numbered from 1, which leaves 0 free to mean Cancel.
            d->visibleList()->setCurrentItemNo(pick);
            d->okButton();
            return 1;
        });
        auto* edit = dynamic_cast<ui::LookupSLE*>(w.control(Symbol(control)));
        ASSERT_NE(edit, nullptr) << control;
        edit->lookup();
        runPostedEvents();
        // Without this count, a lookup that opened no dialog would skip the checks inside the hook
        // unnoticed.
        EXPECT_EQ(hook.calls, 1);
    }
};

TEST_F(FunctionChoiceTest, FunctionsDifferingOnlyInCaseAreListedOnceWithTheFirstItalianText) {
    // Persons 1 and 2 collapse into "Maurer" with the Italian text of the first, person 3 drops
    // out for lack of a function, and "Polier" stays although it has no Italian text.
    person(1, "Maurer", "Muratore");
    person(2, "MAURER", "Muratore capo");
    person(3, "", "Nessuno");
    person(4, "Polier", "");
    auto server = openServer("ARTTAET");
    auto w = openEditor("ARTTAETADD", server);
    // Old texts are typed in so that the cancelled choice can be seen to leave them alone.
    type(*w, "BESCHRD", "alt");
    type(*w, "BESCHRI", "vecchio");

    std::vector<std::string> shown;
    lookUp(*w, "BESCHRD", 0, &shown);
    EXPECT_EQ(shown, (std::vector<std::string>{"Maurer", "Polier"}));
    EXPECT_EQ(text(*w, "BESCHRD"), "alt");
    EXPECT_EQ(text(*w, "BESCHRI"), "vecchio");

    // From the German description: both descriptions.
    lookUp(*w, "BESCHRD", 1);
    EXPECT_EQ(text(*w, "BESCHRD"), "Maurer");
    EXPECT_EQ(text(*w, "BESCHRI"), "Muratore");
    EXPECT_EQ(focusName(*w), "BESCHRD");
    // From the Italian description: only the Italian one, empty when the person has none.
    lookUp(*w, "BESCHRI", 2);
    EXPECT_EQ(text(*w, "BESCHRD"), "Maurer");
    EXPECT_EQ(text(*w, "BESCHRI"), "");
    EXPECT_EQ(text(*w, "BESCHRE"), "");

    type(*w, "ARTTAET", "MAU");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(storedText(2, "BESCHRD"), "Maurer");
    EXPECT_EQ(storedText(2, "BESCHRI"), "");
}

TEST_F(FunctionChoiceTest, WithoutFunctionsTheEmptyChoiceRefusesOkAndChangesNothing) {
    person(1, "", "Nessuno");
    auto server = openServer("ARTTAET");
    ASSERT_TRUE(server->goTo(1));
    auto w = openEditor("ARTTAETEDIT", server);
    bool stayed = false;
    {
        // Uses its own hook instead of lookUp, because here OK must fail and the dialog then be
        // left by Cancel.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = dynamic_cast<browse::ChoiceDialog*>(r.window);
            EXPECT_NE(d, nullptr) << r.kind;
            if (!d) return 0;
            EXPECT_TRUE(d->items().empty());
            const int beeps = rec->beeps;
            d->okButton();
            // A refused OK shows as exactly one more beep with nothing selected. The flag starts
            // as false, so the check after the block also fails if the dialog never opened.
            stayed = rec->beeps == beeps + 1 && d->selected().asNumber() == 0;
            return 2;
        });
        // Called directly to see its result: false when the choice ends without a selection.
        EXPECT_FALSE(artTaetSelectFunktion(*w, Symbol("BESCHRD")));
    }
    EXPECT_TRUE(stayed);
    EXPECT_EQ(text(*w, "BESCHRD"), "Bohren");
    EXPECT_EQ(text(*w, "BESCHRI"), "");
    w->cancelButton();
}

TEST_F(ActivityKindTest, Screenshot) {
    auto server = openServer("ARTTAET");
    auto w = openEditor("ARTTAETEDIT", server);
    // Pending events are handled before the picture is taken, so that it shows the window in its
    // settled state.
    runPostedEvents();
    gui::test::saveScreenshot(w->widget(), "catalogues_arttaet_edit");
    w->cancelButton();
}

}  // namespace
}  // namespace kb::catalogues::test
