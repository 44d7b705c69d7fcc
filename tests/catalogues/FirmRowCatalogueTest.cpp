// The hazardous substances and the machines, two catalogues of one shape, each test run on
// both: the presets of a new row by program type, the SYSTEM click switching the firm-category
// and contractor lookups, the first save keeping only the owner of its kind, the numbering past
// rows in use, the copy of a System row outside type "S", the read-only System row whose
// documents page still works, the System guard in each type, lock failures; then the machine
// cache emptied by every successful save and by nothing else.
#include <QAbstractButton>

#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/QbBrowser.h"
#include "data/ClsMaschGer.h"
#include "data/DocumentTables.h"
#include "data/KeyNumbering.h"
#include "documents/DocumentRegistration.h"
#include "documents/DokumenteLV.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// One catalogue as the tests need it. The table name is also the start of its window class names
// and the name of its flag in DOKUMENT; the key is also the name of its counter field in NUMMERN;
// the kind is what ARTLINK holds in its links.
struct Catalogue {
    const char* table;
    const char* key;
    const char* kind;
    const char* editCaption;
    const char* question;  // before documents go to a row never stored
};

// The order matters: the cache tests at the end take the machines by their index 1.
const Catalogue kCatalogues[] = {
    {"GEFSTOFF", "GEFSTOFFNR", "GS", "Änderung Gefahrenstoff",
     "Gefahrstoff ist noch nicht gespeichert - jetzt speichern?"},
    {"MASCHGER", "MASCHGERNR", "MG", "Maschine oder Gerät ändern",
     "Maschine/Gerät ist noch nicht gespeichert - jetzt speichern?"},
};

// Runs on one catalogue at a time, taken from the parameter. Its page, text, number and shoot hide
// the base helpers of the same name, so calls in these tests get the versions below.
class FirmRowTest : public CatalogueTest, public ::testing::WithParamInterface<Catalogue> {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        documents::registerDocumentClasses();
        // The base set-up does not clear the firm array or the machine cache, so values from an
        // earlier test are dropped here.
        appstate::appState().aFirmaArray.reset();
        appstate::appState().oMaschGer.reset();
        addRow("FIRMKAT", {{"FIRMKAT", Value("EL")}, {"BESCHRD", Value("Elektro")}});
        addRow("FIRMKAT", {{"FIRMKAT", Value("HB")}, {"BESCHRD", Value("Hochbau")}});
        // Firm 7 is stored before firm 3 on purpose: the preset of type "E" has to be firm 3, and
        // taking the first record would give 7.
        addRow("FIRMA", {{"FIRMENNR", Value(7)}, {"FNAME", Value("Zweite Firma")}});
        addRow("FIRMA", {{"FIRMENNR", Value(3)}, {"FNAME", Value("Eigenbau GmbH")}});
    }
    void TearDown() override {
        CatalogueTest::TearDown();
        appstate::appState().aFirmaArray.reset();
    }
    std::string table() const { return GetParam().table; }
    std::string cls(const char* suffix) const { return table() + suffix; }
    // A row of the catalogue: shipped rows belong to category EL, own ones to firm 3.
    uint32_t row(double nr, const char* text, bool system) {
        return addRow(table(), {{GetParam().key, Value(nr)},
                                {"BESCHRD", Value(text)},
                                {"SYSTEM", Value(system)},
                                {"FIRMKAT", Value(system ? "EL" : "")},
                                {"FIRMENNR", Value(system ? 0 : 3)}});
    }
    // Adds the suffix to the table name, so "EDIT" opens GEFSTOFFEDIT or MASCHGEREDIT. The server
    // must already stand on the row to edit or copy.
    std::shared_ptr<EntityEdit> open(const char* suffix, std::shared_ptr<data::BufferServer> s) {
        auto w = openEditor(cls(suffix), s);
        runPostedEvents();
        return w;
    }
    // Does not select the tab, unlike the base helper; it relies on the editor having made its
    // first page when it opened.
    gui::Window* page(EntityEdit& w) { return w.getTabPage(Symbol(cls("PAGE1"))); }
    // The German description typed, then OK: the boxes it brought.
    std::vector<std::string> saveAs(EntityEdit& w, const std::string& beschrD) {
        // The description is on the page, while the OK button belongs to the editor window. An
        // empty result means that no message came up, and the text stays typed if the save is
        // refused.
        type(*page(w), "BESCHRD", beschrD);
        w.okButton();
        runPostedEvents();
        return takeBoxes();
    }
    static bool enabled(gui::Window& w, const char* control) {
        gui::Control* c = w.control(Symbol(control));
        // A control that is missing fails the test and then counts as disabled.
        EXPECT_NE(c, nullptr) << control;
        return c && c->isEnabled();
    }
    // Both lookups as {category open, firm open}.
    static std::pair<bool, bool> lookups(EntityEdit& w) {
        return {enabled(w, "FIRMKAT"), enabled(w, "FIRMENNR")};
    }
    void click(EntityEdit& w, const char* control) {
        gui::Control* c = page(w)->control(Symbol(control));
        ASSERT_NE(c, nullptr);
        // Clicks the Qt button itself, so the box changes its value and reports the click as it
        // does for a user. Qt ignores this on a disabled button, which is why the test of the
        // disabled box sends the message directly.
        auto* box = qobject_cast<QAbstractButton*>(c->widget());
        ASSERT_NE(box, nullptr);
        box->click();
        runPostedEvents();
    }
    // Reads the editor's buffer, so it shows values not saved yet; stored, text and number read
    // the table.
    Value field(EntityEdit& w, const char* name) { return w.buffer()->fieldGet(Value(name)); }
    std::string text(const std::string& t, uint32_t r, const char* f) {
        const Value v = stored(t, r, f);
        // Trimmed on the right only, so a wrong blank in front still shows as a difference.
        return v.isString() ? core::rTrim(v.asString()) : std::string();
    }
    double number(const std::string& t, uint32_t r, const char* f) {
        return stored(t, r, f).asNumber();
    }
    // A saved document of the firm (or, with firm 0, of the category) at a new file.
    std::string registerDocument(const std::string& name, double firm, const char* category) {
        const std::string path = tmp.put(name, "x");
        auto docs = data::openTable<data::Dokument>(false);
        EXPECT_TRUE(docs->append());
        docs->fieldPut(Value("DOKPFAD"), Value(path));
        docs->fieldPut(Value("DOKBESCHR"), Value(name));
        docs->fieldPut(Value("FIRMENNR"), Value(firm));
        docs->fieldPut(Value("FIRMKAT"), Value(category));
        // The flag field of DOKUMENT that carries the catalogue's table name marks the document as
        // one for this catalogue. DOKNR is not put here; the tests expect 1 and 2 in the order of
        // registration.
        docs->fieldPut(Value(table()), Value(true));
        EXPECT_TRUE(docs->commit());
        docs->unlock();
        docs->close();
        return path;
    }
    void dropOn(EntityEdit& w, const std::string& file) {
        // For rows already stored. A row never stored brings up a question, which the check for no
        // boxes would report, so that case calls drop itself.
        w.drop({file});
        runPostedEvents();
        EXPECT_TRUE(takeBoxes().empty());
    }
    // A DOKULINK row as "kind owner document".
    std::string link(uint32_t r) {
        // For the substances, document 2 linked to row 20 reads "GS 20 2", so one comparison
        // covers all three fields.
        return text("DOKULINK", r, "ARTLINK") + " " +
               data::numberText(number("DOKULINK", r, "DOKLINKNR")) + " " +
               data::numberText(number("DOKULINK", r, "DOKNR"));
    }
    void shoot(gui::Window& w, const std::string& name) {
        if (dynamic_cast<EntityBrowser*>(&w)) w.widget()->resize(760, 260);
        runPostedEvents();
        gui::test::saveScreenshot(w.widget(), name);
    }
};

// GoogleTest finds this by its name and prints the table in failure messages instead of the bytes
// of the struct.
void PrintTo(const Catalogue& c, std::ostream* os) {
    *os << c.table;
}

// Becomes the end of the test names, so each value must be unique and made of letters, digits or
// underscores; the table names are.
std::string catalogueName(const ::testing::TestParamInfo<Catalogue>& info) {
    return info.param.table;
}

INSTANTIATE_TEST_SUITE_P(Catalogues, FirmRowTest, ::testing::ValuesIn(kCatalogues), catalogueName);

TEST_P(FirmRowTest, ANewRowStartsByProgramTypeAndIsSavedSo) {
    struct Case {
        const char* type;
        bool system;
        std::pair<bool, bool> open;
        double firm;
        const char* firmName;
        bool systemBox;
    } cases[] = {
        {"S", true, {true, false}, 0, "", true},
        {"E", false, {false, false}, 3, "Eigenbau GmbH", false},
        {"M", false, {false, true}, 0, "", false},
    };
    // One server serves all three cases, so each editor starts from the record the save before it
    // left behind.
    auto server = openServer(table());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        appstate::appState().cTyp = c.type;
        auto w = open("ADD", server);
        EXPECT_EQ(field(*w, "SYSTEM").asLogical(), c.system);
        EXPECT_EQ(page(*w)->control(Symbol("SYSTEM"))->value().asLogical(), c.system);
        // Type "S" opens the category, type "M" the firm and type "E" neither, because there the
        // firm is already set to 3.
        EXPECT_EQ(lookups(*w), c.open);
        EXPECT_EQ(enabled(*page(*w), "SYSTEM"), c.systemBox);
        EXPECT_EQ(field(*w, "FIRMENNR").asNumber(), c.firm);
        EXPECT_EQ(w->control(Symbol("FNAME"))->textValue(), c.firmName);
        EXPECT_FALSE(enabled(*w, "FIRMKATBESCHR"));
        EXPECT_FALSE(enabled(*w, "FNAME"));
        if (*c.type == 'S') shoot(*w, "catalogues_" + table() + "_add");
        // Only a lookup that is open is filled in. Type "E" is saved with nothing but its
        // description, so its firm can only come from the preset.
        if (c.open.first) type(*w, "FIRMKAT", "EL");
        if (c.open.second) type(*w, "FIRMENNR", "7");
        EXPECT_TRUE(saveAs(*w, std::string("Neu ") + c.type).empty());
        EXPECT_FALSE(isOpen(*w));
        // No row is deleted in this test, so the number of live rows is the record number of the
        // row just saved.
        const uint32_t r = static_cast<uint32_t>(liveRows(table()));
        EXPECT_EQ(text(table(), r, "BESCHRD"), std::string("Neu ") + c.type);
        EXPECT_EQ(stored(table(), r, "SYSTEM").asLogical(), c.system);
        EXPECT_EQ(text(table(), r, "FIRMKAT"), c.system ? "EL" : "");
        // Type "M" stores the 7 typed above; type "S" keeps 0 and type "E" its preset 3.
        EXPECT_EQ(number(table(), r, "FIRMENNR"), c.open.second ? 7 : c.firm);
        // The table starts empty and NUMMERN has no counter record, so numbers run from 1 in step
        // with the records: 1, 2 and 3.
        EXPECT_EQ(number(table(), r, GetParam().key), r);
    }
    EXPECT_EQ(shell->broadcasts, std::vector<std::string>(3, table()));
}

TEST_P(FirmRowTest, InTypeSTheSystemClickSwitchesTheLookupsByTheRecordsNewValue) {
    appstate::appState().cTyp = "S";
    const uint32_t own = row(5, "Eigener", false);
    auto server = openServer(table());
    auto w = open("ADD", server);
    using Open = std::pair<bool, bool>;
    // A new row in type "S" starts with SYSTEM set, so this first click clears it and hands the
    // choice from the category to the firm.
    click(*w, "SYSTEM");
    EXPECT_FALSE(field(*w, "SYSTEM").asLogical());
    EXPECT_EQ(lookups(*w), (Open{false, true}));
    click(*w, "SYSTEM");
    EXPECT_TRUE(field(*w, "SYSTEM").asLogical());
    EXPECT_EQ(lookups(*w), (Open{true, false}));
    // Only SYSTEM switches: another control's click leaves the lookups as they are, even
    // with the record changed behind them.
    w->buffer()->fieldPut(Value("SYSTEM"), Value(false));
    for (const char* other : {"BESCHRD", "HERSTELLER"}) {
        // The message goes straight to the window with the other control as its source. The record
        // now says false, so a handler that did not look at the source would switch to the firm.
        w->send(Symbol("BUTTONCLICK"),
                {Value(page(*w)->control(Symbol(other))->shared_from_this())});
        EXPECT_EQ(lookups(*w), (Open{true, false})) << other;
    }
    w->cancelButton();
    runPostedEvents();

    // A stored row opens with both lookups; the first click sets them by the new value.
    ASSERT_TRUE(server->goTo(own));
    w = open("EDIT", server);
    // Opening alone does not choose between the lookups for a stored row in type "S", even though
    // this one belongs to a firm.
    EXPECT_EQ(lookups(*w), (Open{true, true}));
    click(*w, "SYSTEM");
    EXPECT_TRUE(field(*w, "SYSTEM").asLogical());
    EXPECT_EQ(lookups(*w), (Open{true, false}));
    w->cancelButton();
    runPostedEvents();

    // Outside type "S" the box is disabled and a click that reaches the window does nothing.
    appstate::appState().cTyp = "M";
    ASSERT_TRUE(server->goTo(own));
    w = open("EDIT", server);
    EXPECT_FALSE(enabled(*page(*w), "SYSTEM"));
    // The record is set to true first, so a handler that acted here would close the firm lookup
    // and give true and false. Both staying open shows that it did nothing.
    w->buffer()->fieldPut(Value("SYSTEM"), Value(true));
    w->send(Symbol("BUTTONCLICK"),
            {Value(page(*w)->control(Symbol("SYSTEM"))->shared_from_this())});
    EXPECT_EQ(lookups(*w), (Open{true, true}));
    w->cancelButton();
}

TEST_P(FirmRowTest, TheFirstSaveInTypeSKeepsOnlyTheOwnerOfTheRowsKind) {
    appstate::appState().cTyp = "S";
    struct Case {
        bool systemAtSave;
        const char* category;
        double firm;
    } cases[] = {{true, "EL", 0}, {false, "", 7}};
    auto server = openServer(table());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemAtSave);
        auto w = open("ADD", server);
        // Category and firm are both filled in before the save, so that it has one owner to drop
        // whichever way SYSTEM stands.
        type(*w, "FIRMKAT", "EL");
        click(*w, "SYSTEM");  // cleared: the firm can be chosen
        type(*w, "FIRMENNR", "7");
        type(*page(*w), "BESCHRD", "Stoff");
        // With the second click SYSTEM is true again and the save keeps "EL" and stores firm 0.
        // Without it the category is emptied and firm 7 stays.
        if (c.systemAtSave) click(*w, "SYSTEM");
        w->okButton();
        runPostedEvents();
        EXPECT_TRUE(takeBoxes().empty());
        const uint32_t r = static_cast<uint32_t>(liveRows(table()));
        EXPECT_EQ(stored(table(), r, "SYSTEM").asLogical(), c.systemAtSave);
        EXPECT_EQ(text(table(), r, "FIRMKAT"), c.category);
        EXPECT_EQ(number(table(), r, "FIRMENNR"), c.firm);
    }
}

TEST_P(FirmRowTest, NumbersAlreadyInUseAreSkippedAndARefusedSaveTakesNone) {
    struct Case {
        double counter;
        std::vector<double> inUse;
        double expected;
    } cases[] = {{41, {42, 43}, 44}, {9, {10}, 11}};
    // A single counter record is used by both cases and set anew at the start of each.
    const uint32_t counter = addRow("NUMMERN", {});
    auto server = openServer(table());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto nummern = openServer("NUMMERN");
        nummern->goTo(counter);
        // The record is locked for the change and released before the editor opens, because the
        // save has to lock the same record to draw its number.
        EXPECT_TRUE(nummern->lockCurrentRecord());
        nummern->fieldPut(Value(GetParam().key), Value(c.counter));
        EXPECT_TRUE(nummern->commit());
        nummern->unlock();
        nummern->close();
        // Counter 41 with 42 and 43 in use: both are skipped and the new row gets 44. In the
        // second case 9 leads to 10, which is taken, and so to 11. Rows of the first case stay in
        // the table but lie above that range.
        for (double n : c.inUse) row(n, "In Gebrauch", false);
        // An empty (blank) German description: the page's message, nothing written.
        auto w = open("ADD", server);
        EXPECT_EQ(saveAs(*w, "   "), std::vector<std::string>{"Das Feld muss eingegeben werden!"});
        EXPECT_TRUE(isOpen(*w));
        EXPECT_EQ(focusName(*page(*w)), "BESCHRD");
        // The page is checked before a number is drawn, so the refused save leaves the counter
        // where it was.
        EXPECT_EQ(number("NUMMERN", counter, GetParam().key), c.counter);
        const size_t before = liveRows(table());
        // The same window saves after the refusal, so the user only has to fill in the missing
        // text.
        EXPECT_TRUE(saveAs(*w, "Neu").empty());
        ASSERT_EQ(liveRows(table()), before + 1);
        EXPECT_EQ(number(table(), static_cast<uint32_t>(before + 1), GetParam().key), c.expected);
        // The counter ends on the number given out, past those skipped, so the next save does not
        // have to try them again.
        EXPECT_EQ(number("NUMMERN", counter, GetParam().key), c.expected);
    }
}

TEST_P(FirmRowTest, TheCopyOfASystemRowOutsideTypeSIsAnOwnRowOfItsType) {
    struct Case {
        const char* type;
        bool system;
        const char* category;
        double firm;
        const char* firmName;
        std::pair<bool, bool> open;
    } cases[] = {
        {"E", false, "", 3, "Eigenbau GmbH", {false, false}},
        {"M", false, "", 0, "", {false, true}},
        {"S", true, "EL", 0, "", {true, false}},
    };
    // The source of every copy: number 20, SYSTEM set, category "EL" and no firm.
    const uint32_t shipped = row(20, "Geliefert", true);
    auto server = openServer(table());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        appstate::appState().cTyp = c.type;
        // Each save leaves the server on the new copy, so it goes back to the shipped row before
        // the next case.
        ASSERT_TRUE(server->goTo(shipped));
        auto w = open("DUPLICATE", server);
        // In "E" and "M" the copy loses SYSTEM and the category. "E" then gets its own firm 3,
        // while "M" starts with firm 0 and an open lookup. Only "S" copies the row as it is.
        EXPECT_EQ(field(*w, "SYSTEM").asLogical(), c.system);
        EXPECT_EQ(core::rTrim(field(*w, "FIRMKAT").asString()), c.category);
        EXPECT_EQ(field(*w, "FIRMENNR").asNumber(), c.firm);
        EXPECT_EQ(w->control(Symbol("FNAME"))->textValue(), c.firmName);
        EXPECT_EQ(lookups(*w), c.open);
        // The source is read-only for "E" and "M", but that must not carry over to its copy, or
        // the copy could not be saved.
        EXPECT_TRUE(enabled(*w, "OKBUTTON"));
        w->okButton();
        runPostedEvents();
        EXPECT_TRUE(takeBoxes().empty());
        const uint32_t r = static_cast<uint32_t>(liveRows(table()));
        EXPECT_EQ(text(table(), r, "BESCHRD"), "Geliefert");
        EXPECT_EQ(text(table(), r, "FIRMKAT"), c.category);
        EXPECT_EQ(number(table(), r, "FIRMENNR"), c.firm);
        // The key is never copied; the new row draws its own number.
        EXPECT_NE(number(table(), r, GetParam().key), 20);
    }
    EXPECT_EQ(number(table(), shipped, GetParam().key), 20);
    EXPECT_TRUE(stored(table(), shipped, "SYSTEM").asLogical());
}

TEST_P(FirmRowTest, TheSystemGuardAndTheReadOnlyRowInEachType) {
    struct Case {
        const char* type;
        bool system;
        bool readOnly;
        bool deleted;
    } cases[] = {
        {"E", true, true, false},  {"M", true, true, false},  {"S", true, false, true},
        {"E", false, false, true}, {"M", false, false, true},
    };
    auto server = openServer(table());
    // The list shares the server with the editors, so its deletion acts on the record the server
    // stands on.
    auto list = openList(cls("BROWSER"), server);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.system ? " System" : " own"));
        appstate::appState().cTyp = c.type;
        // The row count plus 100 gives a number that no live row has; r is the record number,
        // which is what the server is moved to.
        const uint32_t r = row(static_cast<double>(liveRows(table()) + 100), "Satz", c.system);
        ASSERT_TRUE(server->goTo(r));
        auto w = open("EDIT", server);
        EXPECT_EQ(w->widget()->windowTitle().toStdString(), GetParam().editCaption);
        // Cancel is disabled too on a read-only row. The test still closes the window, because it
        // calls cancelButton itself instead of clicking.
        for (const char* control : {"FIRMKAT", "FIRMENNR", "OKBUTTON", "CANCELBUTTON"})
            EXPECT_EQ(enabled(*w, control), !c.readOnly) << control;
        for (const char* control : {"BESCHRD", "HERSTELLER"})
            EXPECT_EQ(enabled(*page(*w), control), !c.readOnly) << control;
        // The SYSTEM box follows the program type alone: type "S" has it open, and an own row in
        // "E" or "M" still has it closed.
        EXPECT_EQ(enabled(*page(*w), "SYSTEM"), std::string(c.type) == "S");
        w->cancelButton();
        runPostedEvents();
        // Set again because the editor used the same server in between, and the deletion must meet
        // this row.
        ASSERT_TRUE(server->goTo(r));
        const size_t before = liveRows(table());
        rec->answer(core::kReplyYes);
        EXPECT_EQ(list->deleteRecord(), c.deleted);
        runPostedEvents();
        EXPECT_EQ(liveRows(table()), c.deleted ? before - 1 : before);
        if (!c.deleted) {
            // The refusal is the only box, so the question whether to delete is not asked at all
            // for such a row.
            EXPECT_EQ(takeBoxes(),
                      std::vector<std::string>{"System-Satz darf nicht gelöscht werden!"});
        }
        // Drops the question of an allowed deletion, which would otherwise appear among the boxes
        // of the next case.
        takeBoxes();
    }
}

TEST_P(FirmRowTest, AReadOnlySystemRowKeepsAWorkingDocumentsPage) {
    appstate::appState().lMitDokumentVerwaltung = true;
    registerDocument("linked.pdf", 0, "EL");
    const std::string dropped = registerDocument("dropped.pdf", 0, "EL");
    // Links document 1 to the shipped row by its number 20, not by its record number, so the page
    // has something to list before the drop.
    addRow("DOKULINK",
           {{"DOKNR", Value(1)}, {"ARTLINK", Value(GetParam().kind)}, {"DOKLINKNR", Value(20)}});
    const uint32_t shipped = row(20, "Geliefert", true);
    auto server = openServer(table());
    // The drop comes last (in "M"), so that the list shows the one link before.
    for (const char* t : {"E", "S", "M"}) {
        SCOPED_TRACE(t);
        appstate::appState().cTyp = t;
        ASSERT_TRUE(server->goTo(shipped));
        auto w = open("EDIT", server);
        const Symbol docs(cls("DOKUMENTE"));
        ASSERT_GE(w->tabControl()->qGetIndexFromSymbol(docs), 0);
        // The OK button is closed outside type "S", while the documents page must have all its
        // buttons open in each of the three types.
        EXPECT_EQ(enabled(*w, "OKBUTTON"), std::string(t) == "S");
        if (std::string(t) == "E") shoot(*w, "catalogues_" + table() + "_readonly");
        EXPECT_TRUE(w->selectTab(docs));
        runPostedEvents();
        gui::Window* p = w->getTabPage(docs);
        ASSERT_NE(p, nullptr);
        for (const char* b : {"NEUBUTTON", "VIEWBUTTON", "DETAILBUTTON", "DELETEBUTTON"})
            EXPECT_TRUE(enabled(*p, b)) << b;
        documents::DokumenteLV* grid = w->getDokumenteGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->isEnabled());
        EXPECT_EQ(grid->artLink(), GetParam().kind);
        EXPECT_EQ(grid->dokLinkNr(), 20);
        // A shipped row has no firm, so the grid works with firm 0 and its documents are those of
        // category "EL".
        EXPECT_EQ(grid->firmenNr(), 0);
        EXPECT_EQ(grid->listedNumbers(), std::vector<double>{1});
        if (std::string(t) == "E") shoot(*w, "catalogues_" + table() + "_readonly_documents");
        if (std::string(t) == "M") {
            // A drop on the read-only row links a document of its category.
            dropOn(*w, dropped);
            ASSERT_EQ(liveRows("DOKULINK"), 2u);
            // The document dropped was registered second, so the new link carries document number
            // 2 and the owner number 20.
            EXPECT_EQ(link(2), std::string(GetParam().kind) + " 20 2");
        }
        w->cancelButton();
        runPostedEvents();
    }
}

TEST_P(FirmRowTest, AnOwnRowsDocumentsAreThoseOfItsFirm) {
    appstate::appState().lMitDokumentVerwaltung = true;
    // Document 1 belongs to firm 7 and document 2 to the row's firm 3, so the list must show 2 and
    // leave out 1.
    registerDocument("anderer.pdf", 7, "");
    const std::string own = registerDocument("eigen.pdf", 3, "");
    const uint32_t r = row(30, "Eigener", false);
    auto server = openServer(table());
    ASSERT_TRUE(server->goTo(r));
    auto w = open("EDIT", server);
    dropOn(*w, own);
    ASSERT_EQ(liveRows("DOKULINK"), 1u);
    EXPECT_EQ(link(1), std::string(GetParam().kind) + " 30 2");
    documents::DokumenteLV* grid = w->getDokumenteGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->firmenNr(), 3);
    EXPECT_EQ(grid->listedNumbers(), std::vector<double>{2});
    w->cancelButton();
    runPostedEvents();

    // A new row asks first; Yes stores it (the own firm's, number 1) and keeps the window open
    // until the next OK.
    auto add = open("ADD", server);
    type(*page(*add), "BESCHRD", "Neu");
    rec->answer(core::kReplyYes);
    // drop is called directly because this row has never been stored and a question is expected.
    add->drop({own});
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{GetParam().question});
    EXPECT_TRUE(isOpen(*add));
    ASSERT_EQ(liveRows("DOKULINK"), 2u);
    // The link needs the number of its row, so the row is stored first and gets number 1, as no
    // counter record exists. The link then holds that number and document 2.
    EXPECT_EQ(link(2), std::string(GetParam().kind) + " 1 2");
    add->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*add));
    // The second OK writes the same row again: the row with number 30 and the new one make two,
    // not three.
    EXPECT_EQ(liveRows(table()), 2u);
    EXPECT_EQ(number(table(), 2, "FIRMENNR"), 3);
}

TEST_P(FirmRowTest, LockFailuresWriteNothingAndDrawNoNumber) {
    // The save waits for the counter's lock only up to this limit. With 50 milliseconds the
    // refusal below comes at once; the last line sets 10000 again for the tests that follow.
    data::setCounterLockTimeout(std::chrono::milliseconds(50));
    const uint32_t counter = addRow("NUMMERN", {{GetParam().key, Value(5)}});
    const uint32_t r = row(3, "Alt", false);
    auto server = openServer(table());
    // A second server on the same table plays the other workstation: a lock it holds refuses the
    // first server.
    auto other = openServer(table());
    ASSERT_TRUE(other->goTo(r));
    ASSERT_TRUE(other->lockCurrentRecord());
    ASSERT_TRUE(server->goTo(r));
    auto w = open("EDIT", server);
    EXPECT_EQ(saveAs(*w, "Gesperrt").size(), 1u);
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(text(table(), r, "BESCHRD"), "Alt");
    other->unlock(r);
    w->cancelButton();
    runPostedEvents();

    auto nummern = openServer("NUMMERN");
    ASSERT_TRUE(nummern->goTo(counter));
    ASSERT_TRUE(nummern->lockCurrentRecord());
    // The counter is locked here, not the catalogue table, so what fails is the drawing of the
    // number. The message names the number table, and no row is written.
    auto add = open("ADD", server);
    EXPECT_EQ(saveAs(*add, "Neu"), std::vector<std::string>{"kann Nummerntabelle nicht sperren!"});
    EXPECT_TRUE(isOpen(*add));
    EXPECT_EQ(liveRows(table()), 1u);
    nummern->unlock(counter);
    nummern->close();
    // Read after the lock is gone: a save that failed on the counter has not moved it from 5.
    EXPECT_EQ(number("NUMMERN", counter, GetParam().key), 5);
    add->cancelButton();
    data::setCounterLockTimeout(std::chrono::milliseconds(10000));
}

TEST_P(FirmRowTest, TheListShowsTheSameColumnsInEveryLanguageAndStartsOnARecordNumber) {
    row(1, "Erster", true);
    const uint32_t second = row(2, "Zweiter", false);
    auto server = openServer(table());
    for (const char* language : {"D", "I"}) {
        data::test::AppStateGuard::setLanguage(language);
        // The last argument is the record the list starts on; caller and selection stay empty.
        auto list = openList(cls("BROWSER"), server, {}, {}, Value(2));
        std::vector<std::string> columns;
        for (const auto& col : list->browser()->grid()->columns())
            columns.push_back(col->caption() + ":" + col->fieldSym().name());
        // The captions stay German with language "I" as well, and all three description columns
        // are shown in both languages.
        EXPECT_EQ(columns,
                  (std::vector<std::string>{"System:SYSTEM", "Beschreibung in deutsch:BESCHRD",
                                            "Beschreibung in italienisch:BESCHRI",
                                            "Beschreibung in englisch:BESCHRE"}))
            << language;
        EXPECT_EQ(server->recNo(), second);
        if (*language == 'D') shoot(*list, "catalogues_" + table() + "_list");
        list->close();
    }
}

TEST_P(FirmRowTest, EveryEditOfThePageIsSavedToItsField) {
    appstate::appState().cTyp = "M";
    appstate::appState().lMitDokumentVerwaltung = true;
    const uint32_t own = row(4, "Eigener Eintrag", false);
    auto server = openServer(table());
    ASSERT_TRUE(server->goTo(own));
    auto w = open("EDIT", server);
    // Each edit gets its field's name as text (KODEX and TYP among the machines' fields).
    std::vector<std::string> fields;
    for (const auto& c : page(*w)->controls())
        if (c->isInstanceOf("SINGLELINEEDIT") && !c->fieldSym().empty()) {
            fields.push_back(c->fieldSym().name());
            type(*page(*w), fields.back().c_str(), fields.back());
        }
    // Without this count a page that offered no edits would pass, since the loops would have
    // nothing to compare.
    EXPECT_EQ(fields.size(), table() == "MASCHGER" ? 9u : 7u);
    shoot(*w, "catalogues_" + table() + "_edit");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    for (const std::string& f : fields) EXPECT_EQ(text(table(), own, f.c_str()), f);
}

// --- the machine cache ------------------------------------------------------------------------

class MachineCacheTest : public FirmRowTest {
  protected:
    void SetUp() override {
        FirmRowTest::SetUp();
        // The test and the app state share one cache object, so the test can count its rows after
        // the editors have emptied it.
        cache = std::make_shared<data::ClsMaschGer>();
        appstate::appState().oMaschGer = cache;
    }
    // The description the cache answers, which it then holds.
    std::string cached(double nr) { return cache->getBeschr(nr, Value("D")); }
    std::shared_ptr<data::ClsMaschGer> cache;
};

// Only the machines run here, and only the tests written for this class; those of FirmRowTest are
// not repeated.
INSTANTIATE_TEST_SUITE_P(Machines, MachineCacheTest, ::testing::Values(kCatalogues[1]),
                         catalogueName);

TEST_P(MachineCacheTest, EverySuccessfulSaveEmptiesTheCacheAndNothingElse) {
    const uint32_t bagger = row(10, "Bagger", false);
    row(11, "Kran", false);
    auto server = openServer("MASCHGER");
    auto list = openList("MASCHGERBROWSER", server);
    // Each question loads one description, so after these two lines the cache holds two rows and
    // any emptying shows as a lower count.
    EXPECT_EQ(cached(10), "Bagger");
    EXPECT_EQ(cached(11), "Kran");

    // A refused save, a Cancel: the cache keeps its rows.
    ASSERT_TRUE(server->goTo(bagger));
    auto w = open("EDIT", server);
    // An empty description refuses the save. The one box also shows that the attempt got as far as
    // the check.
    EXPECT_EQ(saveAs(*w, "").size(), 1u);
    EXPECT_EQ(cache->cachedRows(), 2u);
    w->cancelButton();
    runPostedEvents();
    EXPECT_EQ(cache->cachedRows(), 2u);

    // A lock held elsewhere: nothing written, the cache kept.
    auto other = openServer("MASCHGER");
    // The second server locks the machine's record, so the save fails at the lock and not at the
    // page's check.
    ASSERT_TRUE(other->goTo(bagger));
    ASSERT_TRUE(other->lockCurrentRecord());
    ASSERT_TRUE(server->goTo(bagger));
    w = open("EDIT", server);
    EXPECT_EQ(saveAs(*w, "Bagger neu").size(), 1u);
    EXPECT_EQ(cache->cachedRows(), 2u);
    other->unlock(bagger);
    other->close();

    // The save: the next description comes from the table.
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(cache->cachedRows(), 0u);
    // With the cache empty the description is read from the table again, which also puts one row
    // back into the cache.
    EXPECT_EQ(cached(10), "Bagger neu");

    // A new row: emptied by its first save, also one kept open for documents, and again by
    // the OK after it.
    for (bool keptOpen : {false, true}) {
        SCOPED_TRACE(keptOpen);
        // Filled again in each round, because an empty cache could not show that the save emptied
        // it.
        cached(11);
        ASSERT_GT(cache->cachedRows(), 0u);
        auto add = open("ADD", server);
        type(*page(*add), "BESCHRD", "Neue Maschine");
        // The argument says whether the window closes after the save: true in the first round,
        // false in the second, as when documents are to be added to a new row.
        add->okButton(Value(!keptOpen));
        runPostedEvents();
        EXPECT_EQ(cache->cachedRows(), 0u);
        if (!keptOpen) continue;
        EXPECT_TRUE(isOpen(*add));
        // The first save has already emptied the cache, so it is filled once more to show that the
        // following OK empties it too.
        cached(11);
        add->okButton();
        runPostedEvents();
        EXPECT_FALSE(isOpen(*add));
        EXPECT_EQ(cache->cachedRows(), 0u);
    }

    // A cancelled copy and a deletion from the list leave the cache alone.
    cached(11);
    // Record 2 is machine 11, "Kran", the one row now in the cache. It is first copied with Cancel
    // and then deleted.
    ASSERT_TRUE(server->goTo(2));
    auto copy = open("DUPLICATE", server);
    copy->cancelButton();
    runPostedEvents();
    ASSERT_TRUE(server->goTo(2));
    rec->answer(core::kReplyYes);
    ASSERT_TRUE(list->deleteRecord());
    runPostedEvents();
    EXPECT_EQ(cache->cachedRows(), 1u);
    // The row is deleted by now and the cache still answers "Kran": a deletion from the list does
    // not empty it.
    EXPECT_EQ(cached(11), "Kran");
}

TEST_P(MachineCacheTest, ASaveWithoutACacheCreatesNone) {
    // Takes away the cache that the set-up put into the app state. The save must do without it and
    // must not make one.
    appstate::appState().oMaschGer.reset();
    auto server = openServer("MASCHGER");
    auto add = open("ADD", server);
    EXPECT_TRUE(saveAs(*add, "Ohne Cache").empty());
    EXPECT_FALSE(isOpen(*add));
    EXPECT_EQ(liveRows("MASCHGER"), 1u);
    EXPECT_EQ(appstate::appState().oMaschGer, nullptr);
}

}  // namespace
}  // namespace kb::catalogues::test
