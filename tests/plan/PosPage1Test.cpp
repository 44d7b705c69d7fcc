// The site-data page in the plan window on a fresh data folder: opening, the checks before a
// save, the look-ups in the master tables, the copy buttons, the standard descriptions, the
// resizing and the import from an administration program, with the dialogs answered through
// the modal hook.

#include "plan/PosPage1.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>

#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "PlanTestSupport.h"
#include "PosInterfaceFixture.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/ChoiceDialog.h"
#include "browse/LvChoiceDialog.h"
#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "plan/PosEdit.h"
#include "platform/core/Globals.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogTemplate.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/controls/LookupControl.h"

namespace kb::plan {
namespace {

using core::Symbol;
using core::Value;
using data::test::addRow;
using data::test::Fields;

// The workers page as far as a change of contractor uses it: its plan-person server and the
// grid refresh.
class WorkersStandIn : public ui::GeneralDataWindow {
    // Stands in for the workers page under the class name POSPAGE3. It keeps a plan-person server
    // of its own and counts how often the site-data page asks for it and for a refresh, so a test
    // can tell which calls a change of contractor made.
    KB_OBJECT(WorkersStandIn)
  public:
    explicit WorkersStandIn(gui::Window* owner)
        : ui::GeneralDataWindow(owner, pageTemplate(), nullptr, Placement::Page) {
        persons = data::openTable<data::PosPers>(false);
        // In the order by plan number the persons of one plan stand together. The same server goes
        // out through posPers, so its order belongs to what the site-data page receives.
        persons->setOrder(Value("BAUSTNR"));
    }
    ~WorkersStandIn() override {
        // A server that was already closed elsewhere is left alone, so closing is not attempted
        // twice.
        if (persons->used()) persons->close();
    }
    static const gui::DialogTemplate& pageTemplate() {
        // Parsed on the first call and kept for the whole run, so the reference handed to the base
        // constructor outlives each window. The parse result is dereferenced at once, so the text
        // must stay a valid template.
        static const gui::DialogTemplate t = *gui::DialogTemplate::parse(
            "DIALOG _WORKERSSTANDIN 0 0 100 40\nCAPTION \"\"\nSTYLE WS_CHILD\n"
            "FONT 8 \"MS Shell Dlg\"\n");
        return t;
    }
    Value posPers() {
        ++serverAsked;
        return Value(std::static_pointer_cast<core::Object>(persons));
    }
    void refreshBrowser() { ++refreshed; }
    std::shared_ptr<data::PosPers> persons;
    int serverAsked = 0;
    int refreshed = 0;
};

}  // namespace

// The macro stands outside the unnamed namespace, which is closed before it and opened again
// below. It ties the names to the methods: posPers answers to POSPERS, and refreshBrowser to its
// own name. Renaming a method here changes what a call by name finds.
KB_DEFINE_CLASS(WorkersStandIn, ui::GeneralDataWindow,
                KB_METHOD_AS(WorkersStandIn, "POSPERS", posPers),
                KB_METHOD(WorkersStandIn, refreshBrowser))

namespace {

// The registry is shared by the whole process, so this holds for each later test until someone
// replaces the class again. A test that puts another factory under POSPAGE3 has to call this
// function before it ends.
void registerWorkersStandIn() {
    core::ClassRegistry::instance().replace(Symbol("POSPAGE3"), [](core::Args args) {
        // The first argument is taken as the owner. No argument, a value that is not an object, or
        // an object that is not a window gives a page without an owner instead of a failure.
        gui::Window* owner = args.empty() || !args[0].isObject()
                                 ? nullptr
                                 : dynamic_cast<gui::Window*>(args[0].asObject().get());
        auto w = std::make_shared<WorkersStandIn>(owner);
        // The window is created after make_shared has returned and not in the constructor, so a
        // shared pointer already owns the object when create runs.
        w->create();
        return std::static_pointer_cast<core::Object>(w);
    });
}

void gainFocus(QWidget* w) {
    // sendEvent delivers the event directly, so the focus handlers have run when this function
    // returns. The widget need not really get the keyboard focus, which a test run cannot count
    // on.
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Makes values of different kinds comparable as text: a string loses the blanks at both ends, nil
// becomes empty and the rest goes through toText, so a contractor number 1 compares as "1".
// Because leading blanks vanish too, it cannot show whether the code under test trimmed them.
std::string trimmedText(const Value& v) {
    return v.isString() ? core::allTrim(v.asString()) : v.isNil() ? std::string() : v.toText();
}

class PosPage1Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::registerPlanEditorClasses();
        registerWorkersStandIn();
    }
    void SetUp() override {
        // The settings, the data path, the type and the language have to be in place before the
        // server and the windows are made, because those work from the global state. Setting the
        // language or type later in a test therefore counts for windows opened after it.
        ini = std::make_shared<files::IniFileSpec>(tmp.file("USER.INI"));
        core::setGlobal(Symbol("INIFILE"), Value(ini));
        shell = std::make_shared<test::ShellStandIn>();
        shell->create();
        auto& state = appstate::appState();
        // Kept so that TearDown can put the path back, since the temporary folder goes with the
        // test.
        oldDataPath = state.cDataPath;
        state.cDataPath = data.folder();
        state.cTyp = "M";
        data::test::AppStateGuard::setLanguage("D");
        state.lMitPosArbEditDialog = true;
        state.lMitDokumentVerwaltung = false;
        // One server is shared by the fixture and the window. Tests position it before opening and
        // read its buffer afterwards, which is how a value on the page is compared with the value
        // in the record.
        server = std::make_shared<data::Pos>();
        server->setOrder(Value("BAUSTNR"));
    }
    void TearDown() override {
        // The recorded boxes hold their owners, the page among them.
        rec->boxes.clear();
        // Many tests end the window themselves, and such a window is hidden by now, so it is not
        // ended a second time. The window goes before the server that it works on is closed.
        if (window && !window->isHidden()) window->endWindow();
        window.reset();
        if (server->used()) server->close();
        shell.reset();
        core::setGlobal(Symbol("INIFILE"), Value());
        appstate::appState().cDataPath = oldDataPath;
    }

    void firm(double nr, const std::string& name, const std::string& ort, Fields more = {}) {
        // The three basic fields are put in front and the caller's extra ones follow, so a test
        // names just what matters to it, for example the roles or the hours.
        more.insert(more.begin(),
                    {{"FIRMENNR", Value(nr)}, {"FNAME", Value(name)}, {"ORT", Value(ort)}});
        addRow(data, "FIRMA", more);
    }
    void plan(double nr, Fields more = {}) {
        more.insert(more.begin(), {"BAUSTNR", Value(nr)});
        addRow(data, "POS", more);
    }
    template <class W>
    PosPage1& open(double nr = 0) {
        // The number 0 stands for a new plan and leaves the server where it is. Any positive
        // number is looked up with a key ten characters wide, and the window then opens on the
        // record found.
        if (nr > 0) {
            EXPECT_TRUE(server->seek(Value(data::keyText(nr, 10))));
        }
        // W has to derive from PosEdit, since the window is kept in a PosEdit pointer. Storing it
        // drops the previous one, so a test that opens several windows ends each before opening
        // the next.
        auto w = gui::makeWindow<W>(shell.get(), server, Value());
        w->show();
        // Work that showing the window has posted runs here, before the page is fetched, so tests
        // start from a settled page.
        test::runPostedEvents();
        window = w;
        auto* p = dynamic_cast<PosPage1*>(w->getPage(Symbol("POSPAGE1")));
        EXPECT_TRUE(p);
        return *p;
    }
    PosPage1& openPlan(double nr) { return open<PosEdit>(nr); }
    // Plan 7 with its firm, client and site, shown in a window of 1000 x 640.
    void showFilledPlan();
    PosPage1& openNew() { return open<PosAdd>(); }
    // Finds the control on the page of the current window at each call. A reference kept from an
    // earlier window must not be used once another window has been opened.
    gui::Control& ctl(const char* name) {
        gui::Control* c = page().control(Symbol(name));
        EXPECT_TRUE(c) << name;
        return *c;
    }
    PosPage1& page() { return *dynamic_cast<PosPage1*>(window->getPage(Symbol("POSPAGE1"))); }
    // Reads the control on the page, while buffered below reads the field in the server's record
    // buffer. Tests that check both prove that a value reached the screen and the record.
    std::string shown(const char* name) { return trimmedText(ctl(name).value()); }
    std::string buffered(const char* name) { return trimmedText(server->fieldGet(Value(name))); }
    // Puts the text into the control without key strokes and without marking the field as
    // modified. Where the loss of focus has to see a user's change, the tests call
    // setModified(true) as well.
    void type(const char* name, const std::string& text) { ctl(name).setValue(Value(text)); }
    std::string lastBox() { return rec->boxes.empty() ? std::string() : rec->boxes.back().text; }
    // Names the control that the page wants to focus next, or gives an empty text if there is
    // none. It has to be read before the posted events run, since they may carry out the focus
    // change.
    std::string pendingFocus() {
        gui::Control* c = page().pendingFocus();
        return c ? c->nameSym().name() : std::string();
    }

    // Members are destroyed in reverse order, so the data folder, declared first, outlasts the
    // window and the server that use files in it.
    data::test::DataFolder data;
    data::test::AppStateGuard guard;
    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<files::IniFileSpec> ini;
    std::shared_ptr<test::ShellStandIn> shell;
    std::shared_ptr<data::Pos> server;
    std::shared_ptr<PosEdit> window;
    std::string oldDataPath;
};

// Answers an array choice with the entry n (0: Cancel) and records its texts and caption.
struct ArrayChoice {
    explicit ArrayChoice(int n) : entry(n) {}
    int entry = 0;
    std::vector<std::string> texts;
    std::string caption;
    // Called in place of the modal loop with the dialog already built. It reads the entries first,
    // then presses the dialog's own button, so the caller gets the same result as after a click. A
    // window of another class fails the test and returns 0.
    int operator()(gui::ModalRequest& r) {
        auto* d = dynamic_cast<browse::ChoiceDialog*>(r.window);
        EXPECT_TRUE(d) << r.kind;
        if (!d) return 0;
        caption = d->caption();
        // One object may answer several dialogs in a row, so the entries of the previous one are
        // dropped first. After a test the members describe the latest dialog.
        texts.clear();
        for (int i = 1; i <= d->grid()->itemCount(); ++i) texts.push_back(d->grid()->item(i));
        if (entry == 0) {
            d->cancelButton();
        } else {
            d->grid()->setCurrentItemNo(entry);
            d->okButton();
        }
        return d->result();
    }
};

// Answers a list-view choice with the row n (1-based; 0: Cancel), recording the texts of a
// column and the caption.
struct ListChoice {
    ListChoice(int n, Symbol c) : row(n), column(std::move(c)) {}
    int row = 0;
    Symbol column;
    std::vector<std::string> texts;
    std::string caption;
    std::string screenshot;
    int operator()(gui::ModalRequest& r) {
        auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window);
        EXPECT_TRUE(d) << r.kind;
        if (!d) return 0;
        caption = d->caption();
        texts.clear();
        for (int i = 1; i <= d->listView()->itemCount(); ++i)
            texts.push_back(d->listView()->getText(i, column));
        // The picture is taken before the answer, while the list still stands as the user would
        // see it. The name stays set, so later calls with the same object take a picture too.
        if (!screenshot.empty()) gui::test::saveScreenshot(d->widget(), screenshot);
        if (row == 0) {
            d->cancelButton();
        } else {
            // Rows are counted from 1 here so that 0 can mean Cancel, while the list view's index
            // starts at 0. Row 3 therefore selects index 2.
            d->selectItemByIndex(row - 1);
            d->okButton();
        }
        return d->result();
    }
};

TEST_F(PosPage1Test, ANewPlanWithOneFirmTakesItWithRolesAndHours) {
    // The blanks around the name, the telephone number and the hours are there on purpose, to show
    // that they are removed while being copied to the plan.
    firm(1, "Bau Eins GmbH", "Bozen",
         {{"NRARBEITGE", Value(11)},
          {"ARBEITGEBE", Value("  Anna Eins ")},
          {"ARBGEBTEL", Value(" 0471 1")},
          {"NRERSTHILF", Value(13)},
          {"ERSTHILFEB", Value("Walter Zwei")},
          {"ARBZEIT", Value("  7-12 Uhr ")}});
    PosPage1& p = openNew();
    EXPECT_EQ(p.caption(), "Baustelle");
    EXPECT_EQ(shown("FIRMENNR"), "1");
    EXPECT_FALSE(ctl("FIRMENNR").isEnabled());
    EXPECT_EQ(shown("FNAME"), "Bau Eins GmbH");
    // Cuts off just the trailing blanks, which pad a stored field. A leading blank would remain
    // and fail the comparison, so this proves that "  Anna Eins " was trimmed on the left, which
    // the helper buffered would hide.
    EXPECT_EQ(core::rTrim(server->fieldGet(Value("ARBEITGEBE")).asString()), "Anna Eins");
    EXPECT_EQ(core::rTrim(server->fieldGet(Value("ARBGEBTEL")).asString()), "0471 1");
    EXPECT_EQ(server->fieldGet(Value("NRARBEITGE")).asNumber(), 11);
    EXPECT_EQ(buffered("ERSTHILFEB"), "Walter Zwei");
    EXPECT_EQ(shown("ARBZEIT"), "7-12 Uhr");
    EXPECT_EQ(server->fieldGet(Value("NRTECHLEIT")).asNumber(), 0) << "the further roles stay";
    EXPECT_EQ(p.nFirmenNr(), 1);
    EXPECT_TRUE(ctl("SPR").isEnabled());
    EXPECT_EQ(ctl("SPR").value().asString(), "D");
    for (const char* name : {"BAUSTNR", "FNAME", "DATERF", "DATAEND", "SYSTEM"})
        EXPECT_FALSE(ctl(name).isEnabled()) << name;
    // The dates' "..." buttons go with their fields.
    for (const char* name : {"DATERF", "DATAEND"}) {
        auto* date = dynamic_cast<ui::LookupSLE*>(&ctl(name));
        ASSERT_TRUE(date && date->lookupButton()) << name;
        EXPECT_FALSE(date->lookupButton()->isEnabled()) << name;
    }
    EXPECT_FALSE(ctl("SYSTEM").value().asLogical());
    // Empty registers and no import file: the three search buttons and the import are hidden.
    for (const char* name : {"BAUHERRSUCHENBUTTON", "AUFGEBERSUCHENBUTTON", "BAUSTELLESUCHENBUTTON",
                             "AUSVERWALTUNGBUTTON"})
        EXPECT_FALSE(ctl(name).isVisible()) << name;
    // The string table's captions in place of the template's.
    EXPECT_EQ(p.control(122)->caption(), "PLZ-Ort");
    EXPECT_EQ(p.control(151)->caption(), "Bauauftragsbeschreibung");
    EXPECT_EQ(ctl("MITTEILUNG").caption(), "nur Mitteilung Bau-Weitervergabe");
    window->endWindow();

    // Type S ticks System; the language follows the program's.
    appstate::appState().cTyp = "S";
    // Type and language are changed while no plan window is open, because the next page takes both
    // when it is built.
    data::test::AppStateGuard::setLanguage("I");
    openNew();
    EXPECT_TRUE(ctl("SYSTEM").value().asLogical());
    EXPECT_FALSE(ctl("SYSTEM").isEnabled());
    EXPECT_EQ(ctl("SPR").value().asString(), "I");
}

TEST_F(PosPage1Test, WithTwoFirmsTheNumberHasTheSortedFirmList) {
    // The firm with the later name is stored first, so the expected list differs from the order of
    // the records. In the sorted list the second entry is firm 2; by record it would be firm 1.
    firm(2, "Zweite Bau KG", "Meran");
    firm(1, "Bau Eins GmbH", "Bozen");
    openNew();
    EXPECT_TRUE(ctl("FIRMENNR").isEnabled());
    EXPECT_EQ(shown("FNAME"), "");
    ArrayChoice choice(2);
    // std::ref makes the hook work on this very object. With a copy the recorded texts would stay
    // empty here, and setting entry to 0 further down would have no effect on the next dialog.
    kb::test::ScopedModalHook hook(std::ref(choice));
    gui::test::pressKey(ctl("FIRMENNR").widget(), gui::VK_F5);
    test::runPostedEvents();
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(choice.texts,
              (std::vector<std::string>{"Bau Eins GmbH\tBozen", "Zweite Bau KG\tMeran"}));
    EXPECT_EQ(shown("FIRMENNR"), "2");
    EXPECT_EQ(shown("FNAME"), "Zweite Bau KG");
    EXPECT_EQ(page().nFirmenNr(), 2);
    // Cancel changes nothing.
    choice.entry = 0;
    page().searchFirma();
    EXPECT_EQ(shown("FIRMENNR"), "2");
}

TEST_F(PosPage1Test, WithoutFirmsTheListStaysClosed) {
    openNew();
    auto* number = dynamic_cast<ui::LookupSLE*>(&ctl("FIRMENNR"));
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->isEnabled());
    EXPECT_TRUE(number->lookupValue().isBlock());
    // The number of open work areas before and after shows that the tables opened for the look-up
    // are closed again, even when there is nothing to offer.
    const int areas = dbserver::DbServer::workAreas().count();
    page().searchFirma();  // no modal window: the failing hook would report one
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas);
    EXPECT_EQ(shown("FIRMENNR"), "0");
}

TEST_F(PosPage1Test, ExistingPlansCopiesAndTheButtonsThatTheTablesAllow) {
    firm(1, "Bau Eins GmbH", "Bozen");
    firm(2, "Zweite Bau KG", "Meran");
    plan(7, {{"FIRMENNR", Value(1)}, {"SPR", Value("I")}, {"AUFGEBER", Value("Land")}});
    addRow(data, "KUNDEN", {{"KUNDENNR", Value(1)}, {"KNAME", Value("Alpha")}});
    addRow(data, "BAUSTELL", {{"BAUSTELLNR", Value(1)}, {"BAUSTELLE", Value("Neubau")}});
    tmp.put("x", "");
    // The file name is written in other letter case than in the tests further down, and the import
    // button is expected all the same. Its TablePath entry need not lead to a table for that,
    // since no import is run here.
    const std::string iniFile = data.file("posinterface.INI");
    files::IniFileSpec(iniFile).writeString("General", "TablePath", "x");
    struct Case {
        const char* typ;
        bool copy;
        bool numberEnabled;
    };
    // There are two firms, so a locked number in the second case comes from type E alone. A copy
    // is built by another window class but has to behave like the plan of type M.
    for (const Case& c : {Case{"M", false, true}, Case{"E", false, false}, Case{"M", true, true}}) {
        appstate::appState().cTyp = c.typ;
        if (c.copy)
            open<PosDuplicate>(7);
        else
            openPlan(7);
        EXPECT_EQ(ctl("FIRMENNR").isEnabled(), c.numberEnabled) << c.typ << c.copy;
        auto* number = dynamic_cast<ui::LookupSLE*>(&ctl("FIRMENNR"));
        ASSERT_TRUE(number);
        EXPECT_EQ(number->lookupValue().isBlock(), c.numberEnabled);
        EXPECT_EQ(page().nFirmenNr(), 1) << "the copy's contractor too";
        EXPECT_FALSE(ctl("SPR").isEnabled()) << "a plan's language is fixed";
        EXPECT_EQ(ctl("SPR").value().asString(), "I");
        for (const char* name : {"BAUHERRSUCHENBUTTON", "AUFGEBERSUCHENBUTTON",
                                 "BAUSTELLESUCHENBUTTON", "AUSVERWALTUNGBUTTON"})
            EXPECT_TRUE(ctl(name).isVisible()) << name;
        window->endWindow();
    }
}

TEST_F(PosPage1Test, TheChecksBeforeASaveInTheirOrder) {
    firm(1, "Bau Eins GmbH", "Bozen");
    // The second firm matters: with a single one the new plan would take it by itself, and the
    // check for a missing contractor could not be reached.
    firm(2, "Zweite Bau KG", "Meran");
    PosPage1& p = openNew();
    struct Step {
        const char* field;  // typed before the check
        const char* value;
        std::string message;
        const char* focus;
    };
    const std::string required = "Das Feld muss eingegeben werden!";
    // The steps build on each other, since a value typed in one step stays for the next. With
    // number 0 and later with the unknown 9 the contractor is refused first. After firm 2 is
    // typed, the missing client is reported, then the missing description, and the last step
    // leaves nothing to refuse.
    const std::vector<Step> steps = {
        {"AUFGEBER", "", "AuftragnehmerNr. ist falsch!", "FIRMENNR"},
        {"FIRMENNR", "9", "AuftragnehmerNr. ist falsch!", "FIRMENNR"},
        {"FIRMENNR", "2", required, "AUFGEBER"},
        {"AUFGEBER", "Land Tirol", required, "BBESCHR"},
        {"BBESCHR", "Neubau", "", ""},
    };
    for (const Step& s : steps) {
        rec->boxes.clear();
        type(s.field, s.value);
        EXPECT_EQ(p.performValidations(), s.message.empty()) << s.field << "=" << s.value;
        EXPECT_EQ(lastBox(), s.message);
        if (!s.message.empty()) {
            EXPECT_EQ(rec->boxes.back().owner.get(), &p) << "owned by the page";
            EXPECT_EQ(pendingFocus(), s.focus);
        }
    }
    window->endWindow();
    // An existing plan's contractor is not looked up; its empty language is refused.
    plan(7, {{"FIRMENNR", Value(99)}, {"AUFGEBER", Value("Land")}, {"BBESCHR", Value("Text")}});
    // Contractor 99 is in no firm record, yet the check gets past it and stops at the language,
    // which this plan was stored without.
    PosPage1& existing = openPlan(7);
    rec->boxes.clear();
    EXPECT_FALSE(existing.performValidations());
    EXPECT_EQ(lastBox(), required);
    EXPECT_EQ(pendingFocus(), "SPR");
}

TEST_F(PosPage1Test, F12OnThePageSavesThePlanAndEscKeepsItOpen) {
    plan(7, {{"FIRMENNR", Value(1)}, {"BBESCHR", Value("Text")}, {"SPR", Value("D")}});
    openPlan(7);
    // Written to the server's buffer and not to the control. The next check shows that the page
    // follows the buffer.
    server->fieldPut(Value("AUFGEBER"), Value("Land Tirol"));
    EXPECT_EQ(shown("AUFGEBER"), "Land Tirol");
    gui::test::pressKey(ctl("BHNAME").widget(), gui::VK_ESCAPE);
    test::runPostedEvents();
    EXPECT_FALSE(window->isHidden()) << "Esc does not close the page or the window";
    // The key goes to an entry field on the page, not to the window, so the save happens only if
    // the page passes F12 on. The shell then has to receive exactly one broadcast, for POS.
    gui::test::pressKey(ctl("BHNAME").widget(), gui::VK_F12);
    test::runPostedEvents();
    EXPECT_EQ(shell->broadcasts, (std::vector<std::string>{"POS"}));
    // A second server reads the record from the table. The window's own buffer would hold the new
    // text even if nothing had been saved.
    auto stored = std::make_shared<data::Pos>();
    ASSERT_TRUE(stored->seek(Value(data::keyText(7, 10))));
    EXPECT_EQ(trimmedText(stored->fieldGet(Value("AUFGEBER"))), "Land Tirol");
    stored->close();
}

TEST_F(PosPage1Test, TaxNumbersByTrimmedLengthWithTheQuestionForAWrongOne) {
    // The client, the description and the language are filled so that the general checks pass and
    // the tax numbers alone decide the outcome.
    plan(7, {{"FIRMENNR", Value(1)},
             {"AUFGEBER", Value("Land")},
             {"BBESCHR", Value("Text")},
             {"SPR", Value("D")}});
    PosPage1& p = openPlan(7);
    const std::string neither =
        "Diese Nummer ist weder eine Steuer- noch eine Mehrwertsteuer-Nummer!";
    const std::string client =
        "Die Steuernummer des Aufftraggebers ist nicht korrekt!\r"
        "Trotzdem akzeptieren?";
    const std::string owner =
        "Die Steuernummer des Bauherrn ist nicht korrekt!\r"
        "Trotzdem akzeptieren?";
    struct Case {
        const char* astnr;
        const char* bhstnr;
        std::vector<int> answers;
        bool ok;
        std::vector<std::string> boxes;
        const char* focus;
    };
    // Trimmed, a number must have 11 or 16 characters, or it is refused outright. With 11 digits
    // the last one is a check digit: for 0123456789 the digits at odd places add up to 20 and the
    // doubled ones at even places, less 9 when above 9, to 23. The sum 43 needs a 7, so
    // 01234567897 is right and 01234567890 leads to the question.
    const std::vector<Case> cases = {
        {"", "", {}, true, {}, ""},
        {"  01234567897 ", "rssmra85t10a562s", {}, true, {}, ""},
        {"RSSMRA85T10A562", "", {}, false, {neither}, "ASTNR"},  // 15 characters
        {"0123 4567897", "", {}, false, {neither}, "ASTNR"},     // 12 with the blank
        {"", "12345678903X", {}, false, {neither}, "BHSTNR"},
        {"01234567890", "", {core::kReplyNo}, false, {client}, "ASTNR"},
        {"01234567890", "", {core::kReplyYes}, true, {client}, ""},
        // Both wrong: the commissioning party's first, the owner's after a Yes.
        {"01234567890", "RSSMRA85T10A562X", {core::kReplyNo}, false, {client}, "ASTNR"},
        {"01234567890",
         "RSSMRA85T10A562X",
         {core::kReplyYes, core::kReplyNo},
         false,
         {client, owner},
         "BHSTNR"},
        {"01234567890",
         "RSSMRA85T10A562X",
         {core::kReplyYes, core::kReplyYes},
         true,
         {client, owner},
         ""},
    };
    for (const Case& c : cases) {
        rec->boxes.clear();
        type("ASTNR", c.astnr);
        type("BHSTNR", c.bhstnr);
        // The replies are queued before the check runs. If one is left over afterwards, a question
        // that should have been asked was not, which the count of unanswered replies reveals.
        for (int a : c.answers) rec->answer(a);
        EXPECT_EQ(p.performValidations(), c.ok) << c.astnr << " / " << c.bhstnr;
        EXPECT_EQ(rec->unansweredScript(), 0u);
        EXPECT_EQ(rec->texts(), c.boxes) << c.astnr << " / " << c.bhstnr;
        for (const auto& box : rec->boxes) {
            EXPECT_EQ(box.owner.get(), window.get()) << "owned by the plan window";
            if (box.buttons != core::BoxButtons::Ok) {
                EXPECT_EQ(box.caption, "Kontrolle Steuernummer");
                EXPECT_EQ(box.defaultButton, 2) << "No preselected";
            }
        }
        if (*c.focus) {
            EXPECT_EQ(pendingFocus(), c.focus);
        }
        // Lets a focus change that the refused case has asked for take place, so that the next
        // case does not find it still pending.
        test::runPostedEvents();
    }
}

TEST_F(PosPage1Test, AChangeOfContractorDeletesThePlansPersons) {
    firm(1, "Bau Eins GmbH", "Bozen", {{"SICHERSPR", Value(" Sara ")}, {"ARBZEIT", Value("8-17")}});
    firm(2, "Zweite Bau KG", "Meran", {{"SICHERSPR", Value("Otto")}});
    plan(7, {{"FIRMENNR", Value(1)}, {"TECHLEIT", Value("Tom")}, {"SKNAME", Value("Koord")}});
    plan(8, {{"FIRMENNR", Value(1)}});
    // Two persons for plan 7 and one for plan 8, which has the same contractor. The row of plan 8
    // shows that the deletion goes by plan number and not by contractor.
    for (double p : {7.0, 7.0, 8.0})
        addRow(data, "POSPERS", {{"BAUSTNR", Value(p)}, {"PERSONENNR", Value(13)}});
    PosPage1& p = openPlan(7);
    auto* workers = dynamic_cast<WorkersStandIn*>(window->getPage(Symbol("POSPAGE3")));
    ASSERT_TRUE(workers);
    auto firms = data::openTable<data::Firma>(true);
    firms->setOrder(Value("FIRMENNR"));
    auto take = [&](double nr, bool force = false) {
        // The key of a firm is four characters wide, unlike the ten of a plan number. selectFirma
        // then works from the record on which this server stands, so the seek has to come first.
        ASSERT_TRUE(firms->seek(Value(data::keyText(nr, 4))));
        p.selectFirma(Value(std::static_pointer_cast<core::Object>(firms)), Value(force));
    };
    // The same firm again: the persons stay, the role holders and hours are copied again.
    take(1);
    EXPECT_EQ(test::rowsOf("POSPERS", 7), 2u);
    EXPECT_EQ(workers->refreshed, 0);
    EXPECT_EQ(buffered("SICHERSPR"), "Sara");
    EXPECT_EQ(shown("ARBZEIT"), "8-17");
    // Another firm: the plan's persons go at once, the other plan's stay; the page refreshes.
    take(2);
    EXPECT_EQ(test::rowsOf("POSPERS", 7), 0u);
    EXPECT_EQ(test::rowsOf("POSPERS", 8), 1u);
    EXPECT_EQ(workers->serverAsked, 1);
    EXPECT_EQ(workers->refreshed, 1);
    EXPECT_EQ(buffered("SICHERSPR"), "Otto");
    EXPECT_EQ(shown("ARBZEIT"), "") << "the firm's empty hours too";
    EXPECT_EQ(buffered("TECHLEIT"), "Tom") << "the further roles stay";
    EXPECT_EQ(buffered("SKNAME"), "Koord");
    firms->close();

    // A typed number is taken when the number leaves the focus (forced: the persons go).
    addRow(data, "POSPERS", {{"BAUSTNR", Value(7)}, {"PERSONENNR", Value(13)}});
    QWidget* number = ctl("FIRMENNR").widget();
    gainFocus(number);
    // The plan stands at firm 2 by now, so 1 is a real change. The value is set first and marked
    // as modified afterwards, between gaining and losing the focus, which makes it look like the
    // user's typing.
    ctl("FIRMENNR").setValue(Value(1));
    ctl("FIRMENNR").setModified(true);
    gui::test::loseFocus(number);
    EXPECT_EQ(p.nFirmenNr(), 1);
    EXPECT_EQ(shown("FNAME"), "Bau Eins GmbH");
    EXPECT_EQ(buffered("SICHERSPR"), "Sara");
    EXPECT_EQ(test::rowsOf("POSPERS", 7), 0u);
    // The same number typed again, or one that no firm has, takes nothing.
    ctl("FNAME").setValue(Value(""));
    gainFocus(number);
    ctl("FIRMENNR").setValue(Value(1));
    ctl("FIRMENNR").setModified(true);
    gui::test::loseFocus(number);
    EXPECT_EQ(shown("FNAME"), "Bau Eins GmbH") << "the empty name is filled from the number";
    // One refresh came from take(2) and one from the number typed after it. The repeated number
    // adds none, so the count stays at 2.
    EXPECT_EQ(workers->refreshed, 2);
}

// The site-data page whose contractor number loses the focus while the page is being built,
// as it does when the page takes the focus from a window that goes: the number shows the plan's
// contractor then, and the plan's values are not yet all on the page.
class PageLosingFocusWhileBuilt : public PosPage1 {
  public:
    using PosPage1::PosPage1;

  protected:
    // The base class finishes its own part first, then the number gets a value, gains the focus
    // and loses it, all before the window has completed the page. The modified flag is left alone,
    // since no user has typed anything.
    void postInit() override {
        PosPage1::postInit();
        gui::Control* number = control(Symbol("FIRMENNR"));
        ASSERT_TRUE(number);
        number->setValue(Value(1));
        gainFocus(number->widget());
        gui::test::loseFocus(number->widget());
    }
};

TEST_F(PosPage1Test, AFocusLossWhileThePageIsBuiltKeepsThePlansContractorData) {
    // The firm's safety person, its number and the hours all differ from those stored in the plan.
    // If the loss of focus took the contractor again, the firm's values would replace the plan's
    // and the checks below would show it.
    firm(1, "Bau Eins GmbH", "Bozen",
         {{"SICHERSPR", Value("Sara")}, {"NRSICHERSP", Value(5)}, {"ARBZEIT", Value("8-17")}});
    plan(7, {{"FIRMENNR", Value(1)},
             {"SICHERSPR", Value("Mario Rossi")},
             {"NRSICHERSP", Value(2)},
             {"ARBZEIT", Value("7-12 und 13-17 Uhr")}});
    for (double nr : {13.0, 14.0})
        addRow(data, "POSPERS", {{"BAUSTNR", Value(7)}, {"PERSONENNR", Value(nr)}});
    core::ClassRegistry::instance().add(Symbol("POSPAGE1"), [](core::Args args) {
        auto w = std::make_shared<PageLosingFocusWhileBuilt>(args);
        w->create();
        return std::static_pointer_cast<core::Object>(w);
    });
    PosPage1& p = openPlan(7);
    // Puts the ordinary page class back. It has to wait until the window is open, because the page
    // is built from the registered class while the window opens, and it must not be left out,
    // since later tests share the registry.
    registerSiteDataPage();
    EXPECT_EQ(p.nFirmenNr(), 1);
    EXPECT_EQ(buffered("ARBZEIT"), "7-12 und 13-17 Uhr");
    EXPECT_EQ(shown("ARBZEIT"), "7-12 und 13-17 Uhr");
    EXPECT_EQ(buffered("SICHERSPR"), "Mario Rossi");
    EXPECT_EQ(buffered("NRSICHERSP"), "2");
    EXPECT_EQ(test::rowsOf("POSPERS", 7), 2u) << "the plan's workers stay";
}

TEST_F(PosPage1Test, ANewPlanLosesNoPersonsAndALockedPersonStays) {
    firm(1, "Bau Eins GmbH", "Bozen");
    firm(2, "Zweite Bau KG", "Meran");
    plan(7, {{"FIRMENNR", Value(1)}});
    for (int i = 0; i < 3; ++i)
        addRow(data, "POSPERS", {{"BAUSTNR", Value(7)}, {"PERSONENNR", Value(13 + i)}});
    // A new plan still has the number 0. A deletion by plan number would hit this row, so its
    // survival shows that a new plan deletes nobody.
    addRow(data, "POSPERS", {{"BAUSTNR", Value(0)}, {"PERSONENNR", Value(13)}});
    // No workers page class: the page opens POSPERS itself and closes it again.
    core::ClassRegistry::instance().replace(Symbol("POSPAGE3"),
                                            [](core::Args) { return core::ObjectPtr(); });
    auto firms = data::openTable<data::Firma>(true);
    firms->setOrder(Value("FIRMENNR"));
    const Value firmServer(std::static_pointer_cast<core::Object>(firms));
    // A new plan gets its first contractor: nobody is deleted.
    PosPage1& fresh = openNew();
    // The server stays on firm 2 for the rest of the test, and both calls of selectFirma below
    // read their contractor from this position.
    ASSERT_TRUE(firms->seek(Value(data::keyText(2, 4))));
    fresh.selectFirma(firmServer);
    EXPECT_EQ(test::rowsOf("POSPERS", 0), 1u);
    window->endWindow();

    // Another contractor for plan 7 while another workstation holds one of its persons.
    auto other = data::openTable<data::PosPers>(false);
    // Without an index order the rows stand as they were added, so record 2 is the second of the
    // three persons of plan 7.
    other->setOrder(Value(0));
    ASSERT_TRUE(other->goTo(2));
    ASSERT_TRUE(other->lockCurrentRecord());
    PosPage1& p = openPlan(7);
    // Counted after the window has opened, so the window's own tables are included and a table
    // left open by the change would show up as one more.
    const int areas = dbserver::DbServer::workAreas().count();
    p.selectFirma(firmServer);
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas);
    // Of the three persons of plan 7 the two that are not locked go. The lock on one row neither
    // stops the deletion of the others nor raises an error here.
    EXPECT_EQ(test::rowsOf("POSPERS", 7), 1u) << "the locked person stays";
    EXPECT_EQ(test::rowsOf("POSPERS", 0), 1u);
    other->unlock();
    other->close();
    firms->close();
    // The empty factory set above would otherwise remain for the tests that follow and need the
    // workers page.
    registerWorkersStandIn();
}

TEST_F(PosPage1Test, ClientsFillTheirFieldsWithTheTaxNumberAndSitesTheirOwner) {
    // The plan starts with tax numbers that fit neither client, so the checks below prove that the
    // selection overwrites them and does not just fill empty fields.
    plan(7, {{"FIRMENNR", Value(1)}, {"BHSTNR", Value("X0")}, {"ASTNR", Value("X1")}});
    addRow(data, "KUNDEN",
           {{"KUNDENNR", Value(12)},
            {"KNAME", Value("Zeta Bau  ")},
            {"STR", Value("Weg 1")},
            {"PLZ", Value("39100")},
            {"ORT", Value("Bozen")},
            {"TELEFON", Value("1")},
            {"TELEFAX", Value("2")},
            {"EMAIL", Value("z@b.it")},
            {"STNR", Value("01234567897")}});
    addRow(data, "KUNDEN",
           {{"KUNDENNR", Value(13)}, {"KNAME", Value("Alpha")}, {"STNR", Value("02345678906")}});
    addRow(data, "BAUSTELL",
           {{"BAUSTELLNR", Value(1)},
            {"BAUSTELLE", Value("Neubau Schule")},
            {"STR", Value("Schulweg")},
            {"PLZ", Value("39012")},
            {"ORT", Value("Meran")},
            {"BAUHERRNR", Value(12)},
            {"AUFGEBERNR", Value(0)}});
    openPlan(7);
    // The list is sorted by name, so row 2 is Zeta Bau although it was stored first.
    ListChoice choice(2, Symbol("KNAME"));
    kb::test::ScopedModalHook hook(std::ref(choice));
    QAbstractButton* button = qobject_cast<QAbstractButton*>(ctl("BAUHERRSUCHENBUTTON").widget());
    ASSERT_TRUE(button);
    // Goes through the button itself, which also proves that the click reaches the page's method.
    // The later look-ups call the methods directly.
    button->click();
    EXPECT_EQ(choice.caption, "Bauherren wählen");
    EXPECT_EQ(choice.texts, (std::vector<std::string>{"Alpha", "Zeta Bau"}));
    const std::vector<std::pair<const char*, const char*>> owner = {
        {"BHNAME", "Zeta Bau"}, {"BHSTR", "Weg 1"},       {"BHPLZ", "39100"},
        {"BHORT", "Bozen"},     {"BHTELEFON", "1"},       {"BHTELEFAX", "2"},
        {"BHEMAIL", "z@b.it"},  {"BHSTNR", "01234567897"}};
    for (const auto& [field, value] : owner) {
        EXPECT_EQ(shown(field), value) << field;
        EXPECT_EQ(buffered(field), value) << field;
    }
    choice.row = 1;
    page().aufgeberSuchenButton();
    EXPECT_EQ(choice.caption, "Auftraggeber wählen");
    EXPECT_EQ(shown("AUFGEBER"), "Alpha");
    EXPECT_EQ(shown("ASTR"), "");
    EXPECT_EQ(shown("ASTNR"), "02345678906");
    EXPECT_EQ(buffered("ASTNR"), "02345678906");
    // Cancel leaves everything.
    choice.row = 0;
    page().bauherrSuchenButton();
    EXPECT_EQ(shown("BHNAME"), "Zeta Bau");

    // The site: its four fields, the owner from its number, the party of number 0 untouched.
    type("BHNAME", "anders");
    // A new answer is assigned to the same object, which the hook refers to, so the hook itself
    // need not be set up again.
    choice = ListChoice(1, Symbol("BAUSTELLE"));
    page().baustelleSuchenButton();
    EXPECT_EQ(choice.caption, "Baustelle wählen");
    EXPECT_EQ(choice.texts, (std::vector<std::string>{"Neubau Schule"}));
    EXPECT_EQ(buffered("BAUSTELLE"), "Neubau Schule");
    EXPECT_EQ(buffered("STR"), "Schulweg");
    EXPECT_EQ(buffered("PLZ"), "39012");
    EXPECT_EQ(buffered("ORT"), "Meran");
    EXPECT_EQ(shown("BHNAME"), "Zeta Bau");
    EXPECT_EQ(shown("AUFGEBER"), "Alpha");
    // Four lists were opened: the owner, the client, the cancelled owner and the site. The owner
    // that came with the site was therefore looked up without asking.
    EXPECT_EQ(hook.calls, 4);
}

TEST_F(PosPage1Test, CopyButtonsFillOnlyEmptyFieldsExceptInACopy) {
    // The owner is complete, while the client has a name and the site a street of its own. These
    // two filled targets show the difference between the plan itself and a copy.
    plan(7, {{"FIRMENNR", Value(1)},
             {"BHNAME", Value("Bauherr")},
             {"BHSTR", Value("Gasse 2")},
             {"BHPLZ", Value("39100")},
             {"BHORT", Value("Bozen")},
             {"BHTELEFON", Value("0471")},
             {"BHTELEFAX", Value("0472")},
             {"BHEMAIL", Value("b@h.it")},
             {"BHSTNR", Value("01234567897")},
             {"AUFGEBER", Value("Schon da")},
             {"STR", Value("Eigene Strasse")}});
    openPlan(7);
    // The question is first answered with No, and the client's street has to stay empty. The same
    // button is then used with Yes.
    rec->answer(core::kReplyNo);
    page().aufgeberButton();
    EXPECT_EQ(shown("ASTR"), "");
    EXPECT_EQ(rec->boxes.back().caption, "Daten Bauherr übernehmen");
    EXPECT_EQ(rec->boxes.back().text, "Sollen die Daten des Bauherren übernommen werden?");
    EXPECT_EQ(rec->boxes.back().owner.get(), &page());
    rec->answer(core::kReplyYes);
    page().aufgeberButton();
    EXPECT_EQ(shown("AUFGEBER"), "Schon da");
    for (const auto& [target, value] :
         std::vector<std::pair<const char*, const char*>>{{"ASTR", "Gasse 2"},
                                                          {"APLZ", "39100"},
                                                          {"AORT", "Bozen"},
                                                          {"ATELEFON", "0471"},
                                                          {"ATELEFAX", "0472"},
                                                          {"AEMAIL", "b@h.it"},
                                                          {"ASTNR", "01234567897"}})
        EXPECT_EQ(buffered(target), value) << target;
    rec->answer(core::kReplyYes);
    page().baustelleButton();
    EXPECT_EQ(buffered("BAUSTELLE"), "Bauherr");
    EXPECT_EQ(buffered("STR"), "Eigene Strasse");
    EXPECT_EQ(buffered("PLZ"), "39100");
    EXPECT_EQ(buffered("ORT"), "Bozen");
    window->endWindow();

    // In a copy every listed target is overwritten.
    open<PosDuplicate>(7);
    // The copy starts with the same filled client name and street as the plan, yet here both give
    // way to the owner's data.
    rec->answer(core::kReplyYes);
    page().aufgeberButton();
    EXPECT_EQ(buffered("AUFGEBER"), "Bauherr");
    rec->answer(core::kReplyYes);
    page().baustelleButton();
    EXPECT_EQ(buffered("STR"), "Gasse 2");
    EXPECT_EQ(rec->unansweredScript(), 0u);
}

TEST_F(PosPage1Test, TheStandardDescriptionsOfTheCategoryAndTheGeneralOnes) {
    firm(1, "Bau Eins GmbH", "Bozen", {{"FIRMKAT", Value("TB")}});
    plan(7, {{"FIRMENNR", Value(1)},
             {"FIRMKAT", Value("HO")},
             {"SPR", Value("D")},
             {"BBESCHR", Value("alt")}});
    plan(8, {{"FIRMENNR", Value(1)}, {"SPR", Value("I")}, {"BBESCHR", Value("alt")}});
    // Each row tests one rule. Plan 7 gets the HO texts and the one without a category, in German
    // and sorted, so B and A change places. TB drops out by its category and FUNK by its TYP. Plan
    // 8 has no category and takes TB from its firm, with the Italian texts: Generale and Tiefbau.
    const Fields rows[] = {
        {{"TYP", Value("BAU")}, {"FIRMKAT", Value("HO")}, {"BESCHRD", Value("Hochbau B")}},
        {{"TYP", Value("BAU")}, {"FIRMKAT", Value("HO")}, {"BESCHRD", Value("Hochbau A")}},
        {{"TYP", Value("BAU")}, {"BESCHRD", Value("Allgemein")}, {"BESCHRI", Value("Generale")}},
        {{"TYP", Value("BAU")}, {"FIRMKAT", Value("TB")}, {"BESCHRI", Value("Tiefbau")}},
        {{"TYP", Value("FUNK")}, {"BESCHRD", Value("Maurer")}},
    };
    for (const Fields& f : rows) addRow(data, "VERSCH", f);
    openPlan(7);
    ArrayChoice choice(0);
    kb::test::ScopedModalHook hook(std::ref(choice));
    // Taken before the first list opens. The comparison is made after Cancel and again after a
    // selection, since the table of texts has to be closed on both ways out.
    const int areas = dbserver::DbServer::workAreas().count();
    QAbstractButton* button = qobject_cast<QAbstractButton*>(ctl("SEARCHBBESCHR").widget());
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(choice.caption, "Bauauftragsbeschreibung");
    EXPECT_EQ(choice.texts, (std::vector<std::string>{"Allgemein", "Hochbau A", "Hochbau B"}));
    EXPECT_EQ(shown("BBESCHR"), "alt") << "Cancel";
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas) << "the texts closed on Cancel";
    choice.entry = 2;
    // Started through the window this time and not by the button on the page; the text still has
    // to arrive in the page's field and in the record.
    EXPECT_TRUE(window->searchBBeschr());
    EXPECT_EQ(shown("BBESCHR"), "Hochbau A");
    EXPECT_EQ(buffered("BBESCHR"), "Hochbau A");
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas);
    window->endWindow();
    // No category on the plan: the contractor's, in the plan's language.
    openPlan(8);
    choice.entry = 1;
    EXPECT_TRUE(window->searchBBeschr());
    EXPECT_EQ(choice.texts, (std::vector<std::string>{"Generale", "Tiefbau"}));
    EXPECT_EQ(shown("BBESCHR"), "Generale");
}

TEST_F(PosPage1Test, WideningTheWindowWidensTheDescriptionWithinTheCaps) {
    plan(7, {{"FIRMENNR", Value(1)}, {"BAUSTELLE", Value("Neubau")}});
    openPlan(7);
    // The fax field serves as the unit for the caps: site name and hours may grow to four times
    // its width. It is measured once, before any widening.
    const int fax = ctl("ATELEFAX").size().width;
    const int before = ctl("BBESCHR").size().width;
    const gui::Dimension size = window->canvasArea().extent;
    // Both values are added to the size measured at the start, so the second round is 1200 wider
    // than that and not 1350. The small step tests the growth, the large one takes the site name
    // to its cap.
    for (int extra : {150, 1200}) {
        // The layout that the window's resize event runs.
        window->setSize({size.width + extra, size.height});
        window->resizeWindow(gui::Dimension{size.width + extra, size.height});
        test::runPostedEvents();
        gui::Control& beschr = ctl("BBESCHR");
        // More than half of the extra width has to go to the description, for example over 600 of
        // 1200.
        EXPECT_GT(beschr.size().width, before + extra / 2) << extra;
        const int right = beschr.origin().x + beschr.size().width;
        // The site name ends where the description ends, unless that would make it wider than its
        // cap. The smaller of the two widths holds.
        EXPECT_EQ(ctl("BAUSTELLE").size().width,
                  std::min(right - ctl("BAUSTELLE").origin().x, 4 * fax))
            << extra;
        EXPECT_EQ(ctl("ARBZEIT").size().width, std::min(beschr.size().width, 4 * fax)) << extra;
    }
    EXPECT_EQ(ctl("BAUSTELLE").size().width, 4 * fax) << "capped when wide";
}

void PosPage1Test::showFilledPlan() {
    // The client, site and interface entries made here are also what brings up the search and
    // import buttons, so that the pictures show the page with all four of them.
    firm(1, "Bau Eins GmbH", "Bozen", {{"ARBZEIT", Value("7-12 und 13-17 Uhr")}});
    addRow(data, "FIRMKAT", {{"FIRMKAT", Value("HO")}, {"BESCHRD", Value("Hochbau")}});
    plan(7, {{"FIRMENNR", Value(1)},
             {"SPR", Value("D")},
             {"ARBZEIT", Value("7-12 und 13-17 Uhr")},
             {"BHNAME", Value("Gemeinde Bozen")},
             {"BHSTR", Value("Rathausplatz 5")},
             {"BHPLZ", Value("39100")},
             {"BHORT", Value("Bozen")},
             {"BHSTNR", Value("00123456789")},
             {"BHTELEFON", Value("0471 997111")},
             {"AUFGEBER", Value("Land Südtirol")},
             {"ASTR", Value("Silvius-Magnago-Platz 1")},
             {"APLZ", Value("39100")},
             {"AORT", Value("Bozen")},
             {"BAUSTELLE", Value("Neubau Grundschule")},
             {"BBESCHR", Value("Errichtung einer Grundschule mit Turnhalle\r\nRohbau und "
                               "Ausbau")},
             {"STR", Value("Schulweg 3")},
             {"PLZ", Value("39100")},
             {"ORT", Value("Bozen")},
             {"FIRMKAT", Value("HO")}});
    addRow(data, "KUNDEN", {{"KUNDENNR", Value(1)}, {"KNAME", Value("Gemeinde Bozen")}});
    addRow(data, "BAUSTELL", {{"BAUSTELLNR", Value(1)}, {"BAUSTELLE", Value("Grundschule")}});
    files::IniFileSpec(data.file("POSinterface.ini")).writeString("General", "TablePath", "x");
    openPlan(7);
    window->setSize({1000, 640});
    // The layout is run for the canvas that the window really got, which may be smaller than the
    // requested size because of the frame.
    window->resizeWindow(window->canvasArea().extent);
    test::runPostedEvents();
}

TEST_F(PosPage1Test, TheFilledPage) {
    showFilledPlan();
    // The plan stores just the code HO. The text comes from the category table, in the language of
    // the program.
    EXPECT_EQ(shown("FIRMKATBESCHR"), "Hochbau");
    EXPECT_EQ(shown("FNAME"), "Bau Eins GmbH");
    const std::string path = gui::test::saveScreenshot(window->widget(), "plan_site_data_page");
    EXPECT_FALSE(path.empty());
}

// The plan window with the shipped Italian table, as a picture to look at for German texts
// left and texts cut off.
TEST_F(PosPage1Test, TheFilledPageInItalian) {
    // The Italian texts have to be loaded before the window is built, since the page takes its
    // captions then. The object lives until the end of the test, so the texts stay in force while
    // the picture is taken.
    const test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    showFilledPlan();
    EXPECT_EQ(shown("FNAME"), "Bau Eins GmbH");
    EXPECT_FALSE(gui::test::saveScreenshot(window->widget(), "italian_plan_window").empty());
    // Besides the picture for the eye, this checks by program that no text in the window is cut
    // off.
    EXPECT_TRUE(kb::test::showsItsTextsWhole(window->widget()));
}

TEST_F(PosPage1Test, TheImportFromTheAdministrationTables) {
    test::AdminTables admin;
    admin.make();
    plan(7, {{"FIRMENNR", Value(1)}, {"STR", Value("alt")}, {"BHNAME", Value("alt")}});
    const std::string iniFile = data.file("POSinterface.ini");
    kb::test::TempDir().put("unused", "");
    {
        std::FILE* f = std::fopen(iniFile.c_str(), "w");
        // The mapping covers the different kinds of source: NAME1,NAME2 joins two fields, PLZORT
        // serves both postcode and town and is split into 39100 and Bozen, kunden.KNAME comes from
        // the customer table, and STR=LEER empties the street that the plan had.
        const std::string text =
            admin.ini("Order=BAUSTELLE\nKundenPath=" + admin.customerPath() +
                          "\nKundenOrder=KUNDENNR\nKundenField=KUNDE\n",
                      "BAUSTELLE=BAUSTELLE\nBHNAME=NAME1,NAME2\nBHPLZ=PLZORT\nBHORT=PLZORT\n"
                      "AUFGEBER=kunden.KNAME\nSTR=LEER\n");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    PosPage1& p = openPlan(7);
    window->setSize({1000, 640});
    window->resizeWindow(window->canvasArea().extent);
    test::runPostedEvents();
    EXPECT_TRUE(ctl("AUSVERWALTUNGBUTTON").isVisible());
    ListChoice choice(0, Symbol("BAUSTELLE"));
    kb::test::ScopedModalHook hook(std::ref(choice));
    // Both the administration table and the customer table are opened for an import. The count has
    // to be the same after Cancel, after a completed import and after a refused one.
    const int areas = dbserver::DbServer::workAreas().count();
    p.ausVerwaltungButton();
    EXPECT_EQ(choice.caption, "Daten aus Verwaltung übernehmen");
    EXPECT_EQ(choice.texts, (std::vector<std::string>{"Brücke", "Halle", "Schule"}));
    EXPECT_EQ(buffered("STR"), "alt") << "Cancel";
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas);
    // The list is sorted by site name, so row 3 is Schule.
    choice.row = 3;
    choice.screenshot = "plan_import_list";
    QAbstractButton* button = qobject_cast<QAbstractButton*>(ctl("AUSVERWALTUNGBUTTON").widget());
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas) << "both tables closed";
    EXPECT_EQ(shown("BAUSTELLE"), "Schule");
    EXPECT_EQ(shown("BHNAME"), "Gemeinde Bozen");
    EXPECT_EQ(shown("BHPLZ"), "39100");
    EXPECT_EQ(shown("BHORT"), "Bozen");
    EXPECT_EQ(shown("AUFGEBER"), "Kunde Eins");
    EXPECT_EQ(buffered("STR"), "");
    EXPECT_TRUE(rec->boxes.empty());

    // A refused target: its message, owned by the page, and nothing written.
    files::IniFileSpec(iniFile).writeString("TransferFields", "SPR", "NAME1");
    choice.row = 2;
    p.ausVerwaltungButton();
    EXPECT_EQ(lastBox(),
              "Das Feld SPR des Plans kann nicht aus der Verwaltung übernommen "
              "werden (POSinterface.ini, [TransferFields] SPR=NAME1)!");
    EXPECT_EQ(rec->boxes.back().owner.get(), &p);
    // Row 2 is Halle, but the site name remains Schule. A single refused target keeps the
    // permitted fields of the same import from being written too.
    EXPECT_EQ(shown("BAUSTELLE"), "Schule");
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas);
    // A table that does not exist: its message, no list.
    files::IniFileSpec(iniFile).writeString("General", "TablePath", "c:\\xxx\\yyy.dbf");
    p.ausVerwaltungButton();
    EXPECT_EQ(lastBox(), "die Datei c:\\xxx\\yyy.dbf ist nicht vorhanden!");
    // Cancel, the completed import and the refused one each opened the list. The missing table was
    // reported before a list could open, so there is no fourth call.
    EXPECT_EQ(hook.calls, 3);
}

}  // namespace
}  // namespace kb::plan
