// The hazard search of the work-section edit window: the offer (the category's and the general
// hazards, each once, in a stable order by short text), the choice dialog's size, and the
// insertion in front of or behind the texts of one page or of all three, started by the "..."
// buttons and by F5 in the hazard fields.

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <functional>

#include "WorkSectionFixture.h"
#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "data/CatalogueTables.h"
#include "data/WorkSectionHazards.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/gui/GuiTypes.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// The hazard search is tested at three levels: the offer read straight from the hazard table, the
// joining of an old and a new text as plain strings, and the whole way through the edit window.
// There SEARCHGEFAHR opens the choice, asks whether all languages are meant and writes into the
// page fields, which reach the table only with OK. Hazards must be stored before a search, and the
// modal hook and the prepared reply must be in place before the command is sent. Record numbers,
// the server, the edited row and the last offer are kept in the fixture.
const char* const kPages[] = {"ARBABPAGE1", "ARBABPAGE2", "ARBABPAGE3"};

class WorkSectionHazardsTest : public WorkSectionFixture {
  protected:
    // The Italian and English measures are derived from the short texts, so "Folgorazione" gets
    // the measure "M Folgorazione"; an expected text thus shows which language it came from.
    // Returns the record number, by which the tests name the hazard.
    uint32_t hazard(const char* cat, const char* d, const char* i, const char* e,
                    const char* schutzD = "", const char* beschrD = "") {
        return addRow("GEFAHR", {{"FIRMKAT", Value(cat)},
                                 {"ZUORDNUNGD", Value(d)},
                                 {"ZUORDNUNGI", Value(i)},
                                 {"ZUORDNUNGE", Value(e)},
                                 {"BESCHRD", Value(beschrD)},
                                 {"SCHUTZMD", Value(schutzD)},
                                 {"SCHUTZMI", Value(std::string("M ") + i)},
                                 {"SCHUTZME", Value(std::string("M ") + e)}});
    }
    // Two equal short texts, one of the category and one general, a hazard of another
    // category, a measure that begins with "*".
    void catalogue() {
        // The description contains a line break so that the offer can be checked for turning it
        // into a single space.
        shock = hazard("EL", "Stromschlag", "Folgorazione", "Electric shock", "Freischalten",
                       "Arbeiten unter\r\nSpannung");
        // Its number is not kept because no expected list of records contains it: it must stay out
        // of the offer unless the category is HB.
        hazard("HB", "Absturz Hochbau", "Caduta", "Fall");
        noise = hazard("", "Lärm", "Rumore", "Noise", "*Gehörschutz");
        fall = hazard("", "Absturz", "Caduta dall'alto", "Fall from height", "Gurt");
        // Stored after the general "Lärm" on purpose: the offer for EL must still put this one
        // first, which plain record order would not do.
        elNoise = hazard("EL", "Lärm", "Rumore EL", "Noise EL");
    }
    // A stored row with some texts already on the pages, and its edit window.
    std::shared_ptr<EntityEdit> editStored() {
        // The row and the server are made on the first call and reused afterwards, so a test that
        // saves through the window has to restore the row before it calls this again.
        if (!row)
            row = section("EL", 105, "Leitungen", false,
                          {{"SCHUTZMD", Value("Helm")}, {"GEFAHRI", Value("Rischio")}});
        if (!server) server = openServer("ARBAB");
        // ARBABEDIT edits the current row of the server, which an earlier window may have moved.
        EXPECT_TRUE(server->goTo(row));
        return openEditor("ARBABEDIT", server);
    }
    // Answers the hazard choice: picks the row whose short text is pick, with "Vorne
    // einfügen" when front; records the offer.
    gui::ModalHook choose(const std::string& pick, bool front) {
        // pick and front are captured by value, since the hook runs after this method has
        // returned; the fixture itself is captured by pointer and has to outlive the hook.
        return [this, pick, front](gui::ModalRequest& r) {
            auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window);
            if (!d || d->className() != Symbol("ARBABLVCHOICEDIALOG")) {
                ADD_FAILURE() << "unexpected " << r.caption;
                return 0;
            }
            ++choices;
            ui::EnhListView* lv = d->listView();
            // Emptied at each call, so offered holds the latest choice only.
            offered.clear();
            int at = 0;
            for (int i = 1; i <= lv->itemCount(); ++i) {
                offered.push_back(core::allTrim(lv->getText(i, Symbol("ZUORDNUNG"))));
                // The last match wins. With "Lärm" offered at 2 for the category and at 3 for the
                // general hazard, at ends as 3, and the general one is picked.
                if (offered.back() == pick) at = i;
            }
            // A pick that is not in the offer cancels the dialog. Tests pass an empty pick when
            // they want only the offer recorded.
            if (at == 0) {
                d->cancelButton();
                return d->result();
            }
            // getText counts rows from 1 but selectItemAt from 0, hence the minus one.
            lv->selectItemAt(at - 1);
            if (front)
                d->modifyButton();
            else
                d->okButton();
            return d->result();
        };
    }
    std::string field(EntityEdit& w, int page, const std::string& name) {
        gui::Window* p = w.getTabPage(Symbol(kPages[page]));
        gui::Control* c = p ? p->control(Symbol(name)) : nullptr;
        return c ? c->textValue() : "<none>";
    }

    // Zero means not stored yet; editStored relies on this for row.
    uint32_t shock = 0, noise = 0, fall = 0, elNoise = 0, row = 0;
    std::shared_ptr<data::BufferServer> server;
    std::vector<std::string> offered;
    int choices = 0;
};

TEST_F(WorkSectionHazardsTest, TheOfferHoldsTheCategorysAndTheGeneralHazardsEachOnceSorted) {
    catalogue();
    auto gefahr = data::openTable<data::Gefahr>(true);
    // An empty, blank or unknown category gets the general hazards alone, each once. The order
    // follows the short text of the language asked for: in Italian, "Caduta dall'alto",
    // "Folgorazione", "Rumore" and "Rumore EL" give fall, shock, noise, elNoise, so the two noises
    // change places against the German list.
    struct Case {
        const char* cat;
        const char* lang;
        std::vector<uint32_t> records;
    } cases[] = {
        // Equal short texts keep the order of reading: the category's before the general one.
        {"EL", "D", {fall, elNoise, noise, shock}},
        {"", "D", {fall, noise}},
        {"  ", "D", {fall, noise}},
        {"XX", "D", {fall, noise}},
        {"EL", "I", {fall, shock, noise, elNoise}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.cat + "' " + c.lang);
        std::vector<uint32_t> got;
        for (const auto& e : data::workSectionHazards(*gefahr, c.cat, c.lang))
            got.push_back(e.recNo);
        EXPECT_EQ(got, c.records);
    }
    const auto entries = data::workSectionHazards(*gefahr, "EL", "D");
    // Stops the test here if the count is wrong, because entries[3] is read next.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(core::allTrim(entries[3].zuordnung), "Stromschlag");
    EXPECT_EQ(entries[3].beschr, "Arbeiten unter Spannung");
    gefahr->close();
}

TEST_F(WorkSectionHazardsTest, AHazardTextGoesInFrontOrBehindWithOneLineBreakNothingTrimmed) {
    // One line break always goes between the two texts, even if the old one is empty, and blanks
    // stay: " alt " with "*B" behind gives " alt ", the break, "*B". The break therefore leads the
    // result when added behind an empty text and ends it when added in front.
    struct Case {
        const char* old;
        const char* added;
        bool front;
        const char* result;
    } cases[] = {
        {"", "* A\r\n\r\n", false, "\r\n* A\r\n\r\n"},
        {"", "* A\r\n\r\n", true, "* A\r\n\r\n\r\n"},
        {" alt ", "*B", false, " alt \r\n*B"},
        {" alt ", "*B", true, "*B\r\n alt "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::insertHazardText(c.old, c.added, c.front), c.result)
            << c.old << "|" << c.front;
}

TEST_F(WorkSectionHazardsTest, AnEmptyOfferSaysSoAndChangesNothing) {
    // The only hazard belongs to HB while the edited row belongs to EL, so nothing is left to
    // offer. No modal hook is set, as the search has to end with the message before any choice
    // opens.
    hazard("HB", "Absturz Hochbau", "Caduta", "Fall");
    auto w = editStored();
    EXPECT_FALSE(w->send(Symbol("SEARCHGEFAHR")).asLogical());
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Keine Gefahren vorhanden!"});
    EXPECT_EQ(field(*w, 0, "SCHUTZMD"), "Helm");
    // The early way out has to give back the normal pointer too, not just the successful one.
    EXPECT_EQ(w->pointer(), gui::POINTER_ARROW);
    w->cancelButton();
}

TEST_F(WorkSectionHazardsTest, TheChoiceIsAsWideAsTheOwnersCanvasAndOffersByCategory) {
    catalogue();
    shell->widget()->resize(900, 600);
    shell->widget()->show();
    runPostedEvents();
    auto w = editStored();
    const int width = shell->canvasArea().extent.width;
    // Makes sure the shell has been laid out at its new size; the width comparison further down
    // would say little about a canvas that is still tiny.
    ASSERT_GT(width, 700);
    gui::Dimension size;
    std::string fourth;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window);
            if (!d) return 0;
            // Size and text are copied out while the dialog is open, and compared after the search
            // has returned.
            size = d->size();
            ui::EnhListView* lv = d->listView();
            // For EL the German offer is "Absturz", "Lärm" twice and then "Stromschlag", so the
            // fourth row is the one whose description had the line break.
            fourth = lv->getText(4, Symbol("BESCHR"));
            EXPECT_EQ(d->okControl()->caption(), "Hinten anfügen");
            EXPECT_EQ(d->modifyControl()->caption(), "Vorne einfügen");
            gui::test::saveScreenshot(d->widget(), "catalogues_arbab_hazard_choice");
            d->cancelButton();
            return d->result();
        });
        EXPECT_FALSE(w->send(Symbol("SEARCHGEFAHR")).asLogical());
        EXPECT_EQ(hook.calls, 1);
    }
    EXPECT_EQ(size.width, width);
    EXPECT_EQ(size.height, 400);
    EXPECT_EQ(fourth, "Arbeiten unter Spannung");
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(field(*w, 0, "GEFAHRD"), "");
    w->cancelButton();
    runPostedEvents();

    // A new row before its category is typed: the general hazards only.
    auto add = openEditor("ARBABADD", server);
    {
        kb::test::ScopedModalHook hook(choose("", false));
        EXPECT_FALSE(add->send(Symbol("SEARCHGEFAHR")).asLogical());
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"Absturz", "Lärm"}));
    // The offer is built anew from the category typed at that moment, not from a stored one: with
    // HB, "Absturz Hochbau" joins between the two general hazards.
    type(*add, "FIRMKAT", "HB");
    {
        kb::test::ScopedModalHook hook(choose("", false));
        add->send(Symbol("SEARCHGEFAHR"));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"Absturz", "Absturz Hochbau", "Lärm"}));
    add->cancelButton();
}

TEST_F(WorkSectionHazardsTest, InsertionIntoOnePageOrAllThreeInFrontOrBehind) {
    catalogue();
    const std::string crlf = "\r\n";
    // Each inserted text is "* ", the hazard's text and two line breaks; joining adds one more
    // break. So "Helm" with "Freischalten" behind becomes "Helm", a break, "* Freischalten" and
    // two breaks, while in front there are three breaks before "Helm". With all false, only the
    // page the search starts from changes, in its own language.
    struct Case {
        int page;  // the page the search starts from
        bool all;  // the answer to "in allen Sprachen"
        bool front;
        const char* pick;
        // GEFAHR and SCHUTZM of the German, Italian and English page afterwards.
        std::string texts[3][2];
    } cases[] = {
        {0,
         false,
         false,
         "Stromschlag",
         {{crlf + "* Stromschlag\r\n\r\n", "Helm" + crlf + "* Freischalten\r\n\r\n"},
          {"Rischio", ""},
          {"", ""}}},
        {1,
         true,
         true,
         "Stromschlag",
         {{"* Stromschlag\r\n\r\n" + crlf, "* Freischalten\r\n\r\n" + crlf + "Helm"},
          {"* Folgorazione\r\n\r\n" + crlf + "Rischio", "* M Folgorazione\r\n\r\n" + crlf},
          {"* Electric shock\r\n\r\n" + crlf, "* M Electric shock\r\n\r\n" + crlf}}},
        {0,
         true,
         false,
         "Stromschlag",
         {{crlf + "* Stromschlag\r\n\r\n", "Helm" + crlf + "* Freischalten\r\n\r\n"},
          {"Rischio" + crlf + "* Folgorazione\r\n\r\n", crlf + "* M Folgorazione\r\n\r\n"},
          {crlf + "* Electric shock\r\n\r\n", crlf + "* M Electric shock\r\n\r\n"}}},
        {1,
         false,
         false,
         "Stromschlag",
         {{"", "Helm"},
          {"Rischio" + crlf + "* Folgorazione\r\n\r\n", crlf + "* M Folgorazione\r\n\r\n"},
          {"", ""}}},
        // A measure that begins with "*" goes in as it stands (the general "Lärm", offered
        // after the category's).
        {0,
         false,
         true,
         "Lärm",
         {{"* Lärm\r\n\r\n" + crlf, "*Gehörschutz" + crlf + "Helm"}, {"Rischio", ""}, {"", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kPages[c.page]) + (c.all ? " all" : " one") +
                     (c.front ? " front " : " back ") + c.pick);
        // Each case starts from the same row: "Helm" as the German measure, "Rischio" as the
        // Italian hazard, the other four texts empty.
        auto w = editStored();
        w->selectTab(Symbol(kPages[c.page]));
        runPostedEvents();
        // The cases start from the first or second page only, so the third must not exist yet;
        // otherwise the check after the search would prove nothing.
        EXPECT_FALSE(w->tabControl()->isCreated(Symbol("ARBABPAGE3")));
        // Has to be set beforehand, because the question comes up inside the send below.
        rec->answer(c.all ? core::kReplyYes : core::kReplyNo);
        {
            kb::test::ScopedModalHook hook(choose(c.pick, c.front));
            EXPECT_TRUE(w->send(Symbol("SEARCHGEFAHR")).asLogical());
        }
        EXPECT_EQ(takeBoxes(),
                  std::vector<std::string>{"Soll die Gefahr in allen Sprachen eingefügt werden?"});
        // The English page is made only to take the texts.
        EXPECT_EQ(w->tabControl()->isCreated(Symbol("ARBABPAGE3")), c.all);
        const char* letters[] = {"D", "I", "E"};
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(field(*w, p, std::string("GEFAHR") + letters[p]), c.texts[p][0]) << p;
            EXPECT_EQ(field(*w, p, std::string("SCHUTZM") + letters[p]), c.texts[p][1]) << p;
        }
        if (c.page == 0) {
            runPostedEvents();
            // The focus returns to the hazard field of the page the search began on, but only
            // after the posted events have run.
            EXPECT_EQ(focusName(*w->getTabPage(Symbol("ARBABPAGE1"))), "GEFAHRD");
        }
        if (c.all) {
            // The texts reach the table with the save, the English page's too.
            w->okButton();
            runPostedEvents();
            EXPECT_TRUE(takeBoxes().empty());
            EXPECT_EQ(text(row, "GEFAHRE"), c.texts[2][0]);
            EXPECT_EQ(text(row, "SCHUTZMD"), c.texts[0][1]);
            // Back to the row as it was for the next case.
            ASSERT_TRUE(server->goTo(row));
            server->fieldPut(Value("GEFAHRD"), Value(""));
            server->fieldPut(Value("GEFAHRI"), Value("Rischio"));
            server->fieldPut(Value("GEFAHRE"), Value(""));
            server->fieldPut(Value("SCHUTZMD"), Value("Helm"));
            server->fieldPut(Value("SCHUTZMI"), Value(""));
            server->fieldPut(Value("SCHUTZME"), Value(""));
            // The direct write follows lock, commit, unlock; the lock is released so that the next
            // edit window finds the row free.
            ASSERT_TRUE(server->lockCurrentRecord());
            ASSERT_TRUE(server->commit());
            server->unlock();
        } else {
            // Cancel drops what went in.
            w->cancelButton();
            runPostedEvents();
            EXPECT_EQ(text(row, "SCHUTZMD"), "Helm");
        }
    }
}

TEST_F(WorkSectionHazardsTest, TheDotsButtonAndF5InTheHazardFieldStartTheSameSearch) {
    catalogue();
    auto w = editStored();
    std::vector<std::pair<const char*, const char*>> starts = {
        {"ARBABPAGE1", "GEFAHRD"}, {"ARBABPAGE2", "GEFAHRI"}, {"ARBABPAGE3", "GEFAHRE"}};
    for (const auto& [p, hazardField] : starts) {
        SCOPED_TRACE(p);
        w->selectTab(Symbol(p));
        runPostedEvents();
        gui::Window* page = w->getTabPage(Symbol(p));
        ASSERT_NE(page, nullptr);
        // The button's click goes on to the edit window.
        gui::Control* dots = page->control(Symbol("SEARCHGEFAHR"));
        ASSERT_NE(dots, nullptr);
        // The page itself must not know the command: the click works only because it is passed on,
        // and a handler on the page would hide a break in that path.
        EXPECT_FALSE(page->respondsTo(Symbol("SEARCHGEFAHR")));
        gui::Control* field = page->control(Symbol(hazardField));
        ASSERT_NE(field, nullptr);
        // Created anew for each page, so its call count starts at zero. The empty pick cancels
        // each choice, which leaves the texts untouched between the two starts.
        kb::test::ScopedModalHook hook(choose("", false));
        auto* button = qobject_cast<QAbstractButton*>(dots->widget());
        ASSERT_NE(button, nullptr);
        button->click();
        runPostedEvents();
        // The key is sent to the field's own widget, and the field gets the focus first, since the
        // button was used just before.
        field->setFocus();
        runPostedEvents();
        gui::test::pressKey(field->widget(), gui::VK_F5);
        runPostedEvents();
        // One call from the button and one from F5; a start that did nothing or searched twice
        // would change the count.
        EXPECT_EQ(hook.calls, 2);
    }
    w->cancelButton();
}

}  // namespace
}  // namespace kb::catalogues::test
