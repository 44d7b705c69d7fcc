// The machines of a work section: the list or free-text form of the German page by document
// management and the German machine text, the empty machine texts of the other pages, the
// list of a record naming a deleted machine and one of another category, and the machine
// choice (offered rows, ticks, the refused empty choice, what OK and Cancel write), with the
// stored memo read back by another reader.
#include <QPushButton>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "platform/core/StringFunctions.h"
#include "platform/gui/Controls.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;
using Texts = std::vector<std::string>;

// Two categories and four machines are in place before each test. A test adds its section row with
// section(), opens it with edit(), and reaches the controls through page() and list(). Each test
// sets lMitDokumentVerwaltung itself, before it opens the window.
class WorkSectionMachinesTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        addRow("FIRMKAT", {{"FIRMKAT", Value("EL")}, {"BESCHRD", Value("Elektro")}});
        addRow("FIRMKAT", {{"FIRMKAT", Value("HB")}, {"BESCHRD", Value("Hochbau")}});
        // Out of number order in the file: lists follow the number.
        machine(40, "", "Verdichter", "Rüttler", "Boden verdichten");
        // Sections made by section() belong to "EL", so 12 is of their own category and 30 is
        // foreign; 7 and 40, with an empty category, are the general machines.
        machine(12, "EL", "Erdbau", "Bagger", "Aushub");
        machine(30, "HB", "Beton", "Mischer", "Beton mischen");
        machine(7, "", "Hebezeug", "Kran", "Lasten heben");
    }
    // Returns the record number, which follows the order of the calls and not nr: machine 7 is
    // added fourth and is record 4. BESCHRI is the German text plus " (I)", so an expected text
    // tells which language column was read.
    uint32_t machine(int nr, const char* cat, const char* gruppe, const char* beschr,
                     const char* verwend) {
        return addRow("MASCHGER", {{"MASCHGERNR", Value(nr)},
                                   {"FIRMKAT", Value(cat)},
                                   {"GRUPPE", Value(gruppe)},
                                   {"BESCHRD", Value(beschr)},
                                   {"BESCHRI", Value(std::string(beschr) + " (I)")},
                                   {"VERWENDD", Value(verwend)}});
    }
    // The number is counted up first, so the first section of a test is 701. The fields of the
    // test are appended to the fixed ones.
    uint32_t section(const Fields& texts) {
        Fields f = {{"ARBABNR", Value(++next_)},
                    {"FIRMKAT", Value("EL")},
                    {"POSNR", Value(105)},
                    {"ARBABD", Value("Aushub")}};
        f.insert(f.end(), texts.begin(), texts.end());
        return addRow("ARBAB", f);
    }
    // The server is opened on the first call and reused when a window is reopened. The move comes
    // before openEditor because the window edits the server's current record.
    std::shared_ptr<EntityEdit> edit(uint32_t rec) {
        if (!server) server = openServer("ARBAB");
        EXPECT_TRUE(server->goTo(rec));
        return openEditor("ARBABEDIT", server);
    }
    // Page 1 holds the German fields, 2 the Italian and 3 the English ones.
    static gui::Window& page(EntityEdit& w, int n) {
        gui::Window* p = w.getTabPage(Symbol("ARBABPAGE" + std::to_string(n)));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    static ui::EnhListView& list(gui::Window& page1) {
        auto* lv = dynamic_cast<ui::EnhListView*>(page1.control(Symbol("MASCHINEN")));
        EXPECT_NE(lv, nullptr);
        return *lv;
    }
    // Rows count from 1, so the last one is itemCount() itself. The texts come in row order, so a
    // comparison checks the order too.
    static Texts column(ui::EnhListView& lv, const char* name) {
        Texts out;
        for (int i = 1; i <= lv.itemCount(); ++i) out.push_back(lv.getText(i, Symbol(name)));
        return out;
    }
    std::string storedList(uint32_t rec) {
        return core::allTrim(stored("ARBAB", rec, "MASCHINEN").asString());
    }
    // Goes through the real Qt button, so the button's connection is tested as well. The posted
    // events run before the caller looks at the result.
    void clickSearch(gui::Window& page1) {
        auto* b = dynamic_cast<gui::PushButton*>(page1.control(Symbol("SEARCHMASCHINEN")));
        ASSERT_NE(b, nullptr);
        b->button()->click();
        runPostedEvents();
    }
    void shoot(EntityEdit& w, int n, const std::string& name) {
        w.selectTab(Symbol("ARBABPAGE" + std::to_string(n)));
        runPostedEvents();
        gui::test::saveScreenshot(w.widget(), name);
    }

    std::shared_ptr<data::BufferServer> server;
    // A member, so the count starts again with each test's own fixture object.
    int next_ = 700;
};

// Answers the machine choice with the function.
gui::ModalHook answerChoice(std::function<void(browse::LvChoiceDialog&)> act) {
    // The function is captured by value because the hook runs after answerChoice has returned and
    // its parameter is gone.
    return [act](gui::ModalRequest& r) {
        // A modal window of another kind, such as an unexpected message, fails the test with its
        // caption and is answered 0 without running the function.
        auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window);
        if (!d) {
            ADD_FAILURE() << "unexpected " << r.caption;
            return 0;
        }
        act(*d);
        // Read after the function has run, since that is what presses OK or Cancel.
        return d->result();
    };
}

// The cases expect the list only when document management is on and MASCHINEND is blank. The
// Italian and English texts are enabled when it is off, or when that page has a text of its own:
// in the fourth case "Escavatore" keeps page 2 open while page 3, without text, is disabled.
// Blanks and a line break count as no text.
TEST_F(WorkSectionMachinesTest, TheFormFollowsDocumentManagementAndEachPagesOwnMachineText) {
    struct Case {
        bool documents;
        Fields texts;
        bool listForm;
        bool italianEnabled, englishEnabled;
        const char* shot;  // empty: no screenshot
    } cases[] = {
        {false, {}, false, true, true, "text"},
        {false, {{"MASCHINEN", Value("12|7")}}, false, true, true, ""},
        {true, {{"MASCHINEN", Value("12|7")}}, true, false, false, "list"},
        // Given while document management was off: the text stays, each page by its own.
        {true,
         {{"MASCHINEND", Value("Bagger")}, {"MASCHINENI", Value("Escavatore")}},
         false,
         true,
         false,
         ""},
        {true,
         {{"MASCHINEND", Value("  \r\n")}, {"MASCHINEN", Value("12|7")}},
         true,
         false,
         false,
         ""},
    };
    for (const Case& c : cases) {
        // The index comes from the address, so c has to stay a reference into the array.
        SCOPED_TRACE(std::to_string(&c - cases));
        appstate::appState().lMitDokumentVerwaltung = c.documents;
        auto w = edit(section(c.texts));
        runPostedEvents();
        gui::Window& p1 = page(*w, 1);
        gui::Control* text = p1.control(Symbol("MASCHINEND"));
        ui::EnhListView& lv = list(p1);
        EXPECT_EQ(lv.isVisible(), c.listForm);
        EXPECT_EQ(p1.control(Symbol("SEARCHMASCHINEN"))->isVisible(), c.listForm);
        EXPECT_EQ(text->isVisible(), !c.listForm);
        if (c.listForm) {
            // The list stands exactly where the text control is, so the page looks the same in
            // both forms.
            EXPECT_EQ(lv.size(), text->size());
            EXPECT_EQ(lv.origin(), text->origin());
            // "12|7" is shown in its stored order, not in number order.
            EXPECT_EQ(column(lv, "BESCHR"), (Texts{"Bagger", "Kran"}));
        } else {
            EXPECT_EQ(text->size().width, p1.control(Symbol("BESCHRD"))->size().width);
        }
        EXPECT_EQ(page(*w, 2).control(Symbol("MASCHINENI"))->isEnabled(), c.italianEnabled);
        EXPECT_EQ(page(*w, 3).control(Symbol("MASCHINENE"))->isEnabled(), c.englishEnabled);
        if (*c.shot)
            for (int n = 1; n <= 3; ++n)
                shoot(*w, n,
                      "catalogues_arbab_machines_" + std::string(c.shot) + "_page" +
                          std::to_string(n));
        // Closed before the next round, which moves the same server to another section.
        w->cancelButton();
        runPostedEvents();
    }
}

TEST_F(WorkSectionMachinesTest, TheListSkipsADeletedMachineAndKeepsOneOfAnotherCategory) {
    appstate::appState().lMitDokumentVerwaltung = true;
    const uint32_t rec = section({{"MASCHINEN", Value("12|7|30")}});
    {
        auto machines = openServer("MASCHGER");
        ASSERT_TRUE(machines->goTo(4));  // machine 7
        ASSERT_TRUE(machines->lockCurrentRecord());
        ASSERT_TRUE(machines->deleteRecord());
        machines->unlock();
        machines->close();
    }
    auto w = edit(rec);
    runPostedEvents();
    ui::EnhListView& lv = list(page(*w, 1));
    EXPECT_EQ(column(lv, "BESCHR"), (Texts{"Bagger", "Mischer"}));
    EXPECT_EQ(column(lv, "GRUPPE"), (Texts{"Erdbau", "Beton"}));
    // The text of the column is "Beton", but the value behind the row is the machine number, 30.
    EXPECT_EQ(lv.getValue(2, Symbol("GRUPPE")).asNumber(), 30);
    // Saved without a choice, the stored list is left as it was.
    type(page(*w, 1), "BEMERKD", "geändert");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    // 7 is still stored although no row showed it; a save that rebuilt the field from the visible
    // rows would have left "12|30".
    EXPECT_EQ(storedList(rec), "12|7|30");
}

TEST_F(WorkSectionMachinesTest, TheChoiceOffersTheCategorysAndGeneralMachinesAndWritesTheTicks) {
    appstate::appState().lMitDokumentVerwaltung = true;
    // Out of number order and with a foreign machine, so the stored order, the offered order and
    // the written order can be told apart.
    const uint32_t rec = section({{"MASCHINEN", Value("30|12")}});
    Texts offered, ticked, uses;
    std::string caption;
    // Copies what the dialog shows into the test's variables, since the checks run after the
    // choice has been closed.
    auto look = [&](browse::LvChoiceDialog& d) {
        ui::EnhListView* lv = d.listView();
        caption = d.caption();
        offered = column(*lv, "BESCHR");
        uses = column(*lv, "VERWEND");
        ticked.clear();
        for (int i = 1; i <= lv->itemCount(); ++i)
            if (lv->checked(i)) ticked.push_back(lv->getText(i, Symbol("BESCHR")));
    };

    // Cancelled in the choice, then in the window: nothing is written.
    auto w = edit(rec);
    gui::Window& p1 = page(*w, 1);
    {
        // Installed before the click because the choice is modal and is answered while the click
        // is still running. The block ends the hook with this one choice.
        kb::test::ScopedModalHook hook(answerChoice([&](browse::LvChoiceDialog& d) {
            look(d);
            d.cancelButton();
        }));
        clickSearch(p1);
        EXPECT_EQ(hook.calls, 1);
    }
    EXPECT_EQ(caption, "Maschinen und Geräte wählen");
    // In number order: 7, 12, 40.
    EXPECT_EQ(offered, (Texts{"Kran", "Bagger", "Rüttler"}));  // not Mischer of "HB"
    EXPECT_EQ(uses, (Texts{"Lasten heben", "Aushub", "Boden verdichten"}));
    // 30 is stored as well, but it is not offered and so has no row to tick.
    EXPECT_EQ(ticked, (Texts{"Bagger"}));
    EXPECT_EQ(column(list(p1), "BESCHR"), (Texts{"Mischer", "Bagger"}));
    {
        kb::test::ScopedModalHook hook(answerChoice([&](browse::LvChoiceDialog& d) {
            ui::EnhListView* lv = d.listView();
            // Row 1 is Kran; Bagger in row 2 is still ticked from the stored list, so OK gives
            // both.
            lv->setChecked(1, true);
            gui::test::saveScreenshot(d.widget(), "catalogues_arbab_machine_choice");
            d.okButton();
        }));
        // The same choice opened by its message instead of the button; confirmed with OK, it
        // answers true.
        EXPECT_TRUE(p1.send(Symbol("SEARCHMASCHINEN")).asLogical());
    }
    EXPECT_EQ(column(list(p1), "BESCHR"), (Texts{"Kran", "Bagger"}));
    w->cancelButton();
    runPostedEvents();
    // The confirmed choice had already changed the list on the page, but cancelling the window
    // keeps it out of the file.
    EXPECT_EQ(storedList(rec), "30|12");

    // Nothing ticked is refused; confirmed, the ticks in number order replace the list and the
    // machine of the other category is gone.
    w = edit(rec);
    // A new reference, since p1 belongs to the window that was cancelled.
    gui::Window& again = page(*w, 1);
    {
        kb::test::ScopedModalHook hook(answerChoice([&](browse::LvChoiceDialog& d) {
            ui::EnhListView* lv = d.listView();
            for (int i = 1; i <= lv->itemCount(); ++i) lv->setChecked(i, false);
            d.okButton();
            // The refused OK leaves the result at 0, and the same dialog goes on to take the ticks
            // below.
            EXPECT_EQ(d.result(), 0);
            // Ticked in the order 40, 12, while "12|40" is expected: the order of ticking does not
            // count.
            lv->setChecked(3, true);
            lv->setChecked(2, true);
            d.okButton();
        }));
        clickSearch(again);
    }
    EXPECT_EQ(takeBoxes(), Texts{"ein Satz muß gewählt werden!"});
    EXPECT_EQ(column(list(again), "BESCHR"), (Texts{"Bagger", "Rüttler"}));
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(storedList(rec), "12|40");
}

TEST_F(WorkSectionMachinesTest, ANewSectionWithoutCategoryIsOfferedTheGeneralMachinesOnly) {
    appstate::appState().lMitDokumentVerwaltung = true;
    appstate::appState().cLanguage = "I";
    // Opened here because edit() needs an existing record to move to.
    server = openServer("ARBAB");
    auto w = openEditor("ARBABADD", server);
    Texts offered;
    {
        kb::test::ScopedModalHook hook(answerChoice([&](browse::LvChoiceDialog& d) {
            offered = column(*d.listView(), "BESCHR");
            d.cancelButton();
        }));
        clickSearch(page(*w, 1));
    }
    // The language "I" takes the texts from BESCHRI. Bagger and Mischer belong to categories and
    // are left out while the section has none.
    EXPECT_EQ(offered, (Texts{"Kran (I)", "Rüttler (I)"}));
    w->cancelButton();
    runPostedEvents();
}

TEST_F(WorkSectionMachinesTest, AChoiceOfManyMachinesIsStoredWholeAsAnotherReaderSeesIt) {
    appstate::appState().lMitDokumentVerwaltung = true;
    std::string expected;
    // 150 general machines, 1000 to 1149, make a stored list of 757 characters together with the
    // three short numbers.
    for (int nr = 1000; nr < 1150; ++nr) {
        machine(nr, "", "Gruppe", ("Maschine " + std::to_string(nr)).c_str(), "");
        expected += (expected.empty() ? "" : "|") + std::to_string(nr);
    }
    // 7, 12 and 40 come first by number; sorted as text, "1000" would stand before "12".
    expected = "7|12|40|" + expected;
    const uint32_t rec = section({});
    auto w = edit(rec);
    {
        kb::test::ScopedModalHook hook(answerChoice([&](browse::LvChoiceDialog& d) {
            d.selectAll();
            d.okButton();
        }));
        clickSearch(page(*w, 1));
    }
    // The 150 new machines plus 7, 12 and 40; Mischer of "HB" is not among them.
    EXPECT_EQ(list(page(*w, 1)).itemCount(), 153);
    w->okButton();
    runPostedEvents();
    ASSERT_FALSE(isOpen(*w));
    server->close();
    EXPECT_EQ(storedList(rec), expected);

    // Asked last, so without the Python module the checks above have still run and just the
    // outside reader is skipped.
    if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-dbf is not installed";
    const std::string out = runPython(R"(import dbf, sys
t = dbf.Table(sys.argv[1] + 'ARBAB.DBF')
t.open(dbf.READ_ONLY)
print(t[0]['maschinen'].strip())
t.close()
)");
    // The line break is the one print adds.
    EXPECT_EQ(out, expected + "\n");
}

}  // namespace
}  // namespace kb::catalogues::test
