// The noise measurements: a new row's presets in each program type, the three required fields
// in their order, values stored as typed, the firm's name for known and unknown numbers, the
// maintenance of the kinds of activity from the page ("Pflege"), the copy, the documents of the
// row's firm and the list's start record.
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/CbLookupSle.h"
#include "browse/QbBrowser.h"
#include "data/AppDbServer.h"
#include "data/DocumentTables.h"
#include "documents/DocumentRegistration.h"
#include "platform/core/Date.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;

const Symbol kPage("LAERMESSPAGE1");

// Works on two firms and one kind of activity. The tests rely on their order: firm 3 is record 1
// and firm 7 is record 2 of FIRMA, and BOH is the only kind until a test adds another.
class NoiseMeasurementTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        auto& state = appstate::appState();
        // Both kept value lists are dropped before the rows are written, so that the lookups are
        // filled from this test's firms and kinds and not from those of an earlier test.
        state.aArtTaetArray.reset();
        state.aFirmaArray.reset();
        addRow("FIRMA", {{"FIRMENNR", Value(3)}, {"FNAME", Value("Eigenbau")}});
        addRow("FIRMA", {{"FIRMENNR", Value(7)}, {"FNAME", Value("Andere")}});
        addRow("ARTTAET", {{"ARTTAET", Value("BOH")}, {"BESCHRD", Value("Bohren")}});
    }
    // Dropped once more at the end, because the application state lives longer than the test's
    // tables.
    void TearDown() override {
        CatalogueTest::TearDown();
        auto& state = appstate::appState();
        state.aArtTaetArray.reset();
        state.aFirmaArray.reset();
    }
    // Writes the row straight into the table, past the editor. The number is the caller's and the
    // counter in NUMMERN does not move, which the copy test relies on.
    uint32_t measurement(int nr, int firm, const char* kind = "BOH") {
        return addRow("LAERMESS", {{"LAERMESSNR", Value(nr)},
                                   {"FIRMENNR", Value(firm)},
                                   {"ARTTAET", Value(kind)},
                                   {"DATUM", Value(Date::fromYmd(2026, 3, 1))},
                                   {"ERGEBNIS", Value(87.5)},
                                   {"DURCHGEF", Value("Huber")}});
    }
    // Result, measurer, date and kind of activity sit on this page, while the firm's number and
    // name belong to the editor window itself. That is why the tests type into both *p and *w.
    gui::Window* page(EntityEdit& w) {
        gui::Window* p = w.getTabPage(kPage);
        EXPECT_NE(p, nullptr);
        return p;
    }
    // Compares without the blanks at either end, so an empty field and one filled with blanks both
    // read as "".
    static std::string text(gui::Window& w, const char* control) {
        return core::allTrim(w.control(Symbol(control))->textValue());
    }
    // The entries of the page that a save needs.
    void fill(EntityEdit& w, const char* result, const char* by) {
        // Only two of the three required fields are typed: a new row already has yesterday as its
        // date, and a stored one has its own.
        gui::Window* p = page(w);
        type(*p, "ERGEBNIS", result);
        type(*p, "DURCHGEF", by);
    }
    // The last number given out for a measurement. NUMMERN may still have no row, and reading its
    // record 1 would then fail, so that case counts as 0.
    double counter() {
        return liveRows("NUMMERN") ? stored("NUMMERN", 1, "LAERMESSNR").asNumber() : 0;
    }
    // The length of the value list behind the field. A field of another class, or a list that is
    // no array, gives 0 and so fails the callers, who expect 1 or 2.
    size_t offeredKinds(gui::Window& p) {
        auto* e = dynamic_cast<browse::CbLookupSle*>(p.control(Symbol("ARTTAET")));
        return e && e->valueList().isArray() ? e->valueList().asArray()->size() : 0;
    }
    // The list of the kinds of activity that "Pflege" opened.
    EntityBrowser* kindsList() {
        // The shell may own other windows, among them lists of other tables and windows already
        // destroyed, so the list is recognised by its class, its state and its table. The result
        // is null when there is none, which callers assert against.
        for (gui::Window* w : shell->ownedWindows())
            if (auto* b = dynamic_cast<EntityBrowser*>(w);
                b && !b->destroyed() && b->member().table == Symbol("ARTTAET"))
                return b;
        return nullptr;
    }
};

// Runs list and new row once for each program type. The type decides two things here: whether the
// list has the firm's columns, and whether the new row starts with the own firm or with number 0.
TEST_F(NoiseMeasurementTest, ANewRowStartsYesterdayWithTheOwnFirmOnlyInTypeE) {
    struct Case {
        const char* type;
        double firm;
        const char* name;
        std::vector<std::string> columns;
    };
    const std::vector<std::string> always = {"DATUM", "DURCHGEF", "ARTTAET", "ERGEBNIS"};
    // The two firm columns go in front of the four common ones, so the list has six columns in
    // types M and S and four in E. The comparison below also checks their order.
    std::vector<std::string> withFirm = {"FIRMENNR", "FNAME"};
    withFirm.insert(withFirm.end(), always.begin(), always.end());
    const Case cases[] = {
        {"E", 3, "Eigenbau", always}, {"M", 0, "", withFirm}, {"S", 0, "", withFirm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Set before the windows open, since columns and presets are settled when they are built.
        appstate::appState().cTyp = c.type;
        auto server = openServer("LAERMESS");
        auto list = openList("LAERMESSBROWSER", server);
        std::vector<std::string> columns;
        for (const auto& col : list->browser()->grid()->columns())
            columns.push_back(col->fieldSym().name());
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(list->caption(), "Lärmmessungen");
        list->close();

        auto w = openEditor("LAERMESSADD", server);
        EXPECT_EQ(w->caption(), "Anlegen Lärmessungsdaten");
        EXPECT_EQ(server->fieldGet(Value("FIRMENNR")).asNumber(), c.firm);
        EXPECT_EQ(text(*w, "FNAME"), c.name);
        // The name only follows the number: it cannot be typed in any of the types, while the
        // number stays open to change even in type E.
        EXPECT_FALSE(w->control(Symbol("FNAME"))->isEnabled());
        EXPECT_TRUE(w->control(Symbol("FIRMENNR"))->isEnabled());
        // The preset is checked in the record and again as the page shows it. It is a calendar
        // step: on 1 January it gives 31 December of the year before.
        EXPECT_EQ(server->fieldGet(Value("DATUM")).asDate(), Date::today().addDays(-1));
        EXPECT_EQ(text(*page(*w), "DATUM"), Date::today().addDays(-1).toText());
        w->cancelButton();
        runPostedEvents();
    }
    // Three new rows were begun and cancelled, and none of them may be left in the table.
    EXPECT_EQ(liveRows("LAERMESS"), 0u);
}

// One editor serves all refused cases, because a refusal has to leave it open. The same window
// then saves a complete row.
TEST_F(NoiseMeasurementTest, AZeroResultNoMeasurerAndNoDateAreRefusedInThatOrder) {
    struct Case {
        const char* result;
        const char* by;
        const char* date;
        const char* focus;
    };
    // "0" and an empty result are refused alike. The last case leaves all three fields empty and
    // expects the focus on the result, so that check comes before the other two.
    const Case cases[] = {
        {"0", "Huber", "01/03/2026", "ERGEBNIS"},
        {"", "Huber", "01/03/2026", "ERGEBNIS"},
        {"85", "", "01/03/2026", "DURCHGEF"},
        {"85", "Huber", "", "DATUM"},
        {"", "", "", "ERGEBNIS"},
    };
    auto server = openServer("LAERMESS");
    auto w = openEditor("LAERMESSADD", server);
    gui::Window* p = page(*w);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.result) + "/" + c.by + "/" + c.date);
        // All three fields are typed each time, since the window still holds the entries of the
        // case before.
        type(*p, "ERGEBNIS", c.result);
        type(*p, "DURCHGEF", c.by);
        type(*p, "DATUM", c.date);
        w->okButton();
        runPostedEvents();
        // The message is the same for every field, so only the focus tells which one was refused.
        // Comparing the whole list also proves that a single box came up, even with three fields
        // missing.
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Das Feld muss eingegeben werden!"});
        EXPECT_TRUE(isOpen(*w));
        EXPECT_EQ(focusName(*p), c.focus);
        EXPECT_EQ(liveRows("LAERMESS"), 0u);
        // A refused save must not use up a number: the counter moves only once the checks have
        // passed.
        EXPECT_EQ(counter(), 0);
    }
    // Filled, the row saves with its number; a code and a firm outside the value lists are
    // stored as typed, and nothing is shown beside them.
    type(*w, "FIRMENNR", "42");
    // The code is typed in small letters and stored as "XY".
    type(*p, "ARTTAET", "xy");
    // Typed with a decimal comma, stored as the number 85.5.
    type(*p, "ERGEBNIS", "85,5");
    type(*p, "DURCHGEF", "Huber");
    type(*p, "DATUM", "01/03/2026");
    // Leaving a field is what makes it look up the text beside it. Without these two steps the
    // empty texts checked below could simply mean that no lookup had run yet.
    gui::test::loseFocus(w->control(Symbol("FIRMENNR"))->widget());
    gui::test::loseFocus(p->control(Symbol("ARTTAET"))->widget());
    w->control(Symbol("OKBUTTON"))->setFocus();
    runPostedEvents();
    EXPECT_EQ(text(*p, "ARTTAETBESCHR"), "");
    EXPECT_EQ(text(*w, "FNAME"), "");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    ASSERT_EQ(liveRows("LAERMESS"), 1u);
    // The five refusals before it took no number, so the first saved row gets 1.
    EXPECT_EQ(stored("LAERMESS", 1, "LAERMESSNR").asNumber(), 1);
    EXPECT_EQ(stored("LAERMESS", 1, "FIRMENNR").asNumber(), 42);
    EXPECT_EQ(core::rTrim(stored("LAERMESS", 1, "ARTTAET").asString()), "XY");
    EXPECT_EQ(stored("LAERMESS", 1, "ERGEBNIS").asNumber(), 85.5);
    EXPECT_EQ(stored("LAERMESS", 1, "DATUM").asDate(), Date::fromYmd(2026, 3, 1));
    EXPECT_EQ(counter(), 1);
    // One announcement for the one save; the refused attempts sent none.
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>{"LAERMESS"});
}

TEST_F(NoiseMeasurementTest, TheFirmNameIsEmptyForFirmZeroAndForANumberNoFirmHas) {
    // In type M the list shows the firm's columns, which the check of the grid's second column
    // needs.
    appstate::appState().cTyp = "M";
    struct Case {
        int firm;
        const char* name;
    };
    const Case cases[] = {{7, "Andere"}, {0, ""}, {99, ""}};
    int nr = 0;
    // The rows are written in the order of the cases, so record n belongs to cases[n - 1]: record
    // 3 has firm 99, which is not in FIRMA.
    for (const Case& c : cases) measurement(++nr, c.firm);
    auto server = openServer("LAERMESS");
    auto list = openList("LAERMESSBROWSER", server);
    for (int row = 1; row <= 3; ++row) {
        const Case& c = cases[row - 1];
        SCOPED_TRACE(c.firm);
        // Columns count from 1 here: FIRMENNR is the first and FNAME the second.
        EXPECT_EQ(list->browser()->grid()->cellText(row, 2).trimmed().toStdString(), c.name);
        ASSERT_TRUE(server->goTo(static_cast<uint32_t>(row)));
        auto w = openEditor("LAERMESSEDIT", server);
        EXPECT_EQ(w->caption(), "Änderung Lärmmessungsdaten");
        EXPECT_EQ(text(*w, "FNAME"), c.name);
        // The activity's description appears for every one of the three firms: an unknown firm
        // does not disturb the other lookup.
        EXPECT_EQ(text(*page(*w), "ARTTAETBESCHR"), "Bohren");
        w->cancelButton();
        runPostedEvents();
    }
}

TEST_F(NoiseMeasurementTest, AFirmChosenFromTheContractorsFillsNumberAndName) {
    auto server = openServer("LAERMESS");
    auto w = openEditor("LAERMESSADD", server);
    auto firms = openServer("FIRMA");
    // The choice hands over a server and not a number, so it has to stand on the chosen firm
    // first; record 2 is firm 7.
    ASSERT_TRUE(firms->goTo(2));
    // The message a contractors' list sends back: the server on the chosen row and the field to
    // take from it. The editor puts the number into its own record and shows the matching name.
    w->send("FIRMASELECT", {Value(firms), Value(Symbol("FIRMENNR"))});
    EXPECT_EQ(server->fieldGet(Value("FIRMENNR")).asNumber(), 7);
    EXPECT_EQ(text(*w, "FNAME"), "Andere");
    // Anything else is ignored.
    w->send("FIRMASELECT", {Value(openServer("ARTTAET"))});
    // A server of another table came in, and the number chosen before is still there.
    EXPECT_EQ(server->fieldGet(Value("FIRMENNR")).asNumber(), 7);
    w->cancelButton();
}

// Follows the whole round trip: the editor gives way to the list of kinds, a kind is added there
// and chosen, and the editor comes back with it and saves.
TEST_F(NoiseMeasurementTest, PflegeAddsAKindThatIsChosenAndOfferedWithItsDescription) {
    auto server = openServer("LAERMESS");
    auto w = openEditor("LAERMESSADD", server);
    gui::Window* p = page(*w);
    // Typed before "Pflege" so that the return can show that unsaved entries survive it.
    fill(*w, "90", "Huber");
    EXPECT_EQ(offeredKinds(*p), 1u);
    p->send("ARTTAETBUTTON");
    runPostedEvents();
    // Not open, yet not destroyed either: the editor is only out of sight while the list is up, so
    // w and p stay valid and are used again after the choice.
    EXPECT_FALSE(isOpen(*w));
    EntityBrowser* list = kindsList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(isOpen(*list));
    // The list was opened for choosing; selectRecord further down depends on that.
    EXPECT_TRUE(list->isSelectEnabled());
    EXPECT_EQ(list->dbServer()->recNo(), 1u);

    // A new kind in the list, then chosen.
    list->addRecord();
    runPostedEvents();
    EntityEdit* add = newestEditor();
    ASSERT_NE(add, nullptr);
    // Makes sure that the newest editor is the one for the kinds and not the waiting noise editor,
    // before anything is typed into it.
    ASSERT_EQ(add->member().table, Symbol("ARTTAET"));
    type(*add, "ARTTAET", "sae");
    type(*add, "BESCHRD", "Sägen");
    add->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    // Saving a kind drops the kept value list. Otherwise the noise page could go on offering the
    // old one, without the new kind.
    EXPECT_FALSE(appstate::appState().aArtTaetArray.has_value());
    ASSERT_TRUE(isOpen(*list));
    // The kind was typed as "sae" and is found as "SAE". The seek also places the server on it,
    // and selectRecord passes on the current record.
    ASSERT_TRUE(list->dbServer()->seek(Value("SAE")));
    list->selectRecord();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*list));
    EXPECT_TRUE(isOpen(*w));
    // BOH and the new SAE: the choice has renewed the page's value list.
    EXPECT_EQ(offeredKinds(*p), 2u);
    EXPECT_EQ(text(*p, "ARTTAET"), "SAE");
    EXPECT_EQ(text(*p, "ARTTAETBESCHR"), "Sägen");
    EXPECT_EQ(text(*p, "DURCHGEF"), "Huber");

    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    ASSERT_EQ(liveRows("LAERMESS"), 1u);
    EXPECT_EQ(core::rTrim(stored("LAERMESS", 1, "ARTTAET").asString()), "SAE");
    EXPECT_EQ(core::rTrim(stored("LAERMESS", 1, "DURCHGEF").asString()), "Huber");
}

TEST_F(NoiseMeasurementTest, PflegeClosedWithoutAChoiceLeavesTheEntriesAndTheValueList) {
    measurement(1, 3);
    auto server = openServer("LAERMESS");
    auto w = openEditor("LAERMESSEDIT", server);
    gui::Window* p = page(*w);
    // Replaces the stored "Huber" without saving, so a reload of the record during the detour
    // would be noticed.
    type(*p, "DURCHGEF", "Moser");
    p->send("ARTTAETBUTTON");
    runPostedEvents();
    EntityBrowser* list = kindsList();
    ASSERT_NE(list, nullptr);
    // A kind added meanwhile is not offered before the next choice.
    addRow("ARTTAET", {{"ARTTAET", Value("SAE")}, {"BESCHRD", Value("Sägen")}});
    // Done by hand because addRow goes past the editor that would do it. With the kept list gone,
    // a page that refreshed on return would offer two kinds, so the 1 below shows that it did not.
    appstate::appState().aArtTaetArray.reset();
    list->closeButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*list));
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(text(*p, "DURCHGEF"), "Moser");
    EXPECT_EQ(text(*p, "ARTTAET"), "BOH");
    EXPECT_EQ(offeredKinds(*p), 1u);
    // A select callback with no kind of activity changes nothing either.
    p->send("ARTTAETSELECT", {Value(openServer("FIRMA"))});
    // The callback came with a server of firms, and neither the value list nor the code has
    // changed.
    EXPECT_EQ(offeredKinds(*p), 1u);
    EXPECT_EQ(text(*p, "ARTTAET"), "BOH");
    w->cancelButton();
}

// The copy takes over the source's date as well, 1 March 2026, instead of the preset of a new row.
TEST_F(NoiseMeasurementTest, ACopyKeepsEveryValueAndGetsItsOwnNumber) {
    measurement(5, 7);
    auto server = openServer("LAERMESS");
    auto w = openEditor("LAERMESSDUPLICATE", server);
    EXPECT_EQ(server->fieldGet(Value("FIRMENNR")).asNumber(), 7);
    EXPECT_EQ(text(*w, "FNAME"), "Andere");
    EXPECT_EQ(server->fieldGet(Value("DATUM")).asDate(), Date::fromYmd(2026, 3, 1));
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    ASSERT_EQ(liveRows("LAERMESS"), 2u);
    // Compared as text, so that one loop serves numbers, dates and strings. The measurement's own
    // number is left out, because it has to differ.
    for (const char* field : {"FIRMENNR", "ARTTAET", "DATUM", "ERGEBNIS", "DURCHGEF"})
        EXPECT_EQ(stored("LAERMESS", 2, field).toText(), stored("LAERMESS", 1, field).toText())
            << field;
    EXPECT_EQ(stored("LAERMESS", 1, "LAERMESSNR").asNumber(), 5);
    // The source was written with number 5 past the counter, so the counter's first number, 1,
    // goes to the copy. A number taken from the highest row would have been 6.
    EXPECT_EQ(stored("LAERMESS", 2, "LAERMESSNR").asNumber(), 1);
}

TEST_F(NoiseMeasurementTest, DocumentsAreLinkedAsLmWithTheRowsFirm) {
    // The document classes are looked up by name in the registry, so they have to be there before
    // a file is dropped.
    documents::registerDocumentClasses();
    appstate::appState().lMitDokumentVerwaltung = true;
    std::vector<std::string> files;
    {
        // Both documents are recorded before any window opens. The table has a block of its own
        // and is closed there, so the windows do not meet it still open.
        auto docs = data::openTable<data::Dokument>(false);
        for (int i = 1; i <= 2; ++i) {
            files.push_back(tmp.put("laerm" + std::to_string(i) + ".pdf", "x"));
            EXPECT_TRUE(docs->append());
            // The stored path is exactly the one dropped later, and the firm stored with it is the
            // one typed into the new row.
            docs->fieldPut(Value("DOKPFAD"), Value(files.back()));
            docs->fieldPut(Value("DOKBESCHR"), Value("Messbericht " + std::to_string(i)));
            docs->fieldPut(Value("FIRMENNR"), Value(7));
            EXPECT_TRUE(docs->commit());
            docs->unlock();
        }
        docs->close();
    }
    auto server = openServer("LAERMESS");
    // A new row of that firm: the question, Yes numbers it once and the window stays open.
    auto w = openEditor("LAERMESSADD", server);
    // The page and the documents tab; the setting above has to be on before the editor is built.
    ASSERT_EQ(w->tabControl()->tabCount(), 2);
    type(*w, "FIRMENNR", "7");
    fill(*w, "80", "Huber");
    // The reply is laid ready first, because the question comes up inside drop.
    rec->answer(core::kReplyYes);
    w->drop({files[0]});
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{
                               "Lärmmessung ist noch nicht gespeichert - jetzt speichern?"});
    EXPECT_TRUE(isOpen(*w));
    ASSERT_EQ(liveRows("LAERMESS"), 1u);
    EXPECT_EQ(stored("LAERMESS", 1, "LAERMESSNR").asNumber(), 1);
    w->drop({files[1]});
    runPostedEvents();
    // No second question: the first drop has saved the row, so this file is linked at once.
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_EQ(liveRows("DOKULINK"), 2u);
    for (uint32_t r = 1; r <= 2; ++r) {
        EXPECT_EQ(core::rTrim(stored("DOKULINK", r, "ARTLINK").asString()), "LM") << r;
        // Both links carry number 1, so the two drops went to the same measurement.
        EXPECT_EQ(stored("DOKULINK", r, "DOKLINKNR").asNumber(), 1) << r;
    }
    gui::test::saveScreenshot(w->widget(), "catalogues_laermess_documents");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    // OK after the drops writes to the row already saved: there is still one row and one number
    // used.
    EXPECT_EQ(liveRows("LAERMESS"), 1u);
    EXPECT_EQ(counter(), 1);
}

TEST_F(NoiseMeasurementTest, TheListStartsOnTheRecordNumberItIsGivenElseOnTheFirst) {
    measurement(1, 3);
    measurement(2, 3);
    struct Case {
        // Held as a Value because its type matters: the number 2 leads to record 2, while the text
        // "2" and the number 0 both lead to the first record.
        Value start;
        uint32_t rec;
    };
    for (const Case& c : {Case{Value(2), 2}, Case{Value("2"), 1}, Case{Value(0), 1}}) {
        SCOPED_TRACE(c.start.toText());
        auto server = openServer("LAERMESS");
        // The server starts on record 2 on purpose. In the two cases that expect 1, the list must
        // have moved it there itself.
        ASSERT_TRUE(server->goTo(2));
        auto list = openList("LAERMESSBROWSER", server, {}, {}, c.start);
        EXPECT_EQ(server->recNo(), c.rec);
        list->close();
    }
}

TEST_F(NoiseMeasurementTest, Screenshot) {
    measurement(1, 3);
    auto server = openServer("LAERMESS");
    auto w = openEditor("LAERMESSEDIT", server);
    runPostedEvents();
    gui::test::saveScreenshot(w->widget(), "catalogues_laermess_edit");
    w->cancelButton();
}

}  // namespace
}  // namespace kb::catalogues::test
