// The plan editor end to end on a fresh data folder with a small catalogue, every answer given
// through the modal hook: a plan made from the plan list with rows on every page, reopened,
// copied, the original deleted, the copy's work sections edited again with the row dialogs off;
// then our driver finds every row through every index, and an independent xBase reader
// (Debian's python3-dbf) reads what the tables hold.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>

#include <sstream>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "PlanPageTestSupport.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "data/KeyNumbering.h"
#include "plan/PosBrowser.h"
#include "plan/PosEdit.h"
#include "plan/PosPage1.h"
#include "plan/PosPage3.h"
#include "plan/PosPage4.h"
#include "plan/PosPage5.h"
#include "plan/PosPage5N.h"
#include "plan/PosPage6.h"
#include "plan/PosPage7.h"
#include "plan/PosPage8.h"
#include "plan/PosPage9.h"
#include "plan/PosRowDialogs.h"
#include "support/Python.h"

namespace kb::plan {
namespace {

using core::Symbol;
using core::Value;
using kb::test::PlanFixture;

using Lines = std::vector<std::string>;

// Prints the live rows of the plans given after the folder, one line per row, sorted per table:
// the table's name, then the plan number and the fields joined by "|" (lines ends as "/").
constexpr const char* kReadBack = R"PY(import dbf, sys
folder, original, copy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def text(v):
    if v is None:
        return ''
    if isinstance(v, float) and v == int(v):
        v = int(v)
    return str(v).strip().replace('\r\n', '/')
def dump(name, plans, fields):
    t = dbf.Table(folder + name + '.DBF')
    t.open(dbf.READ_ONLY)
    lines = []
    for r in t:
        if not dbf.is_deleted(r) and int(r['baustnr'] or 0) in plans:
            lines.append(name + ' ' + '|'.join(text(r[f]) for f in ['baustnr'] + fields))
    t.close()
    for line in sorted(lines):
        print(line)
both = (original, copy)
t = dbf.Table(folder + 'NUMMERN.DBF')
t.open(dbf.READ_ONLY)
print('NUMMERN', text(t[0]['baustnr']))
t.close()
dump('POS', both, ['aufgeber', 'bbeschr', 'schutza'])
dump('POSPERS', both, ['personennr', 'pname'])
dump('POSSUB', both, ['posnr', 'fname'])
dump('POSARB', both, ['posnr', 'arbab', 'gefahr', 'schutzm'])
dump('POSALLG', both, ['posnr', 'beschr', 'schutzm'])
# A deleted plan's substances stay (plan numbers are never given twice): the copy's only.
dump('POSGEFST', (copy,), ['posnr', 'beschr', 'verwend'])
)PY";

// Drives a single plan from the list window through the editor and back to the table files. The
// blocks of the test cannot be reordered, because each works on what the ones before it stored:
// the number read after the first save is used to reopen, copy and delete the plan, and the copy's
// number is used for the last edits and both read-backs. The list and the editors share one
// server, and the row it stands on is the one a list command takes. Dialogs are answered by hooks
// that last for one block.
class PlanEndToEndTest : public PlanPageTest {
  protected:
    static void SetUpTestSuite() { test::registerPlanEditorClasses(); }
    // The base has to set up the data folder and its tables first; the catalogue rows are then
    // written before a window is opened on them.
    void SetUp() override {
        PlanPageTest::SetUp();
        addCatalogue();
    }
    // Closes the list before the base's own teardown. A test that ended before openList has no
    // list, hence the null check.
    void TearDown() override {
        if (list) list->close();
        list.reset();
        PlanPageTest::TearDown();
    }

    // The contractor firm of category BAU and a catalogue row or two of each kind: some of
    // its category, some of every category, some of another one.
    void addCatalogue() {
        auto& f = fixture.data();
        using data::test::addRow;
        // The category decides what the pages offer later: rows marked BAU and rows without a
        // category fit this firm's plan, rows marked ELEK do not. The ELEK rows below exist to be
        // missing from the offered lists.
        fixture.updateFirm(PlanFixture::kFirm, {{"FIRMKAT", Value("BAU")}});
        addRow(f, "FIRMKAT", {{"FIRMKAT", Value("BAU")}, {"BESCHRD", Value("Baufirma")}});
        // No step of the test picks this row. Page 8 and the final POS line still expect "Helm",
        // so the text has to reach the new plan through the firm's category.
        addRow(f, "SCHUTZA",
               {{"FIRMKAT", Value("BAU")}, {"SCHUTZAD", Value("Helm")}, {"BEMERKD", Value("S3")}});
        addRow(f, "ALLGEF",
               {{"ALLGEFNR", Value(1)},
                {"FIRMKAT", Value("BAU")},
                {"BESCHRD", Value("Kran")},
                {"SCHUTZMD", Value("Abstand")}});
        // Has no category and is the hazard the test picks by hand. Kran above is picked by
        // nobody, yet the finished plan is expected to hold it at position 1, with Absturz at
        // position 2.
        addRow(
            f, "ALLGEF",
            {{"ALLGEFNR", Value(2)}, {"BESCHRD", Value("Absturz")}, {"SCHUTZMD", Value("Gurt")}});
        addRow(f, "ALLGEF",
               {{"ALLGEFNR", Value(3)}, {"FIRMKAT", Value("ELEK")}, {"BESCHRD", Value("Strom")}});
        // Gets its extra hazard in the row dialog, which appends: "Staub" and the chosen "Lärm"
        // are expected as "Staub", a line break and "* Lärm". Mauerwerk below gets the same hazard
        // on page 6, which puts it on top with an empty line after it.
        addRow(f, "ARBAB",
               {{"ARBABNR", Value(7)},
                {"POSNR", Value(100)},
                {"ARBABD", Value("Erdarbeiten")},
                {"BESCHRD", Value("Aushub\r\nmit Bagger")},
                {"GEFAHRD", Value("Staub")},
                {"SCHUTZMD", Value("Maske")}});
        addRow(f, "ARBAB",
               {{"ARBABNR", Value(8)},
                {"POSNR", Value(200)},
                {"FIRMKAT", Value("BAU")},
                {"ARBABD", Value("Mauerwerk")},
                {"GEFAHRD", Value("Absturz")},
                {"SCHUTZMD", Value("Geländer")}});
        addRow(f, "ARBAB",
               {{"ARBABNR", Value(9)}, {"FIRMKAT", Value("ELEK")}, {"ARBABD", Value("Leitungen")}});
        // Carries no category, so it can be offered for both work sections. ZUORDNUNGD goes into
        // the hazards and SCHUTZMD into the measures, each with "* " in front.
        addRow(f, "GEFAHR",
               {{"ZUORDNUNGD", Value("Lärm")},
                {"BESCHRD", Value("laute\r\nMaschinen")},
                {"SCHUTZMD", Value("Gehörschutz")}});
        addRow(
            f, "GEFSTOFF",
            {{"GEFSTOFFNR", Value(1)}, {"BESCHRD", Value("Zement")}, {"VERWENDD", Value("Beton")}});
        addRow(
            f, "GEFSTOFF",
            {{"GEFSTOFFNR", Value(2)}, {"FIRMKAT", Value("ELEK")}, {"BESCHRD", Value("Lötzinn")}});
        // INHALT lists personnel numbers separated by a bar. Choosing this one entry adds two
        // people, 11 Anna Eins and 13 Walter Zwei; their own records come from the fixture and not
        // from this catalogue.
        addRow(f, "PERSONGR",
               {{"FIRMENNR", Value(PlanFixture::kFirm)},
                {"BESCHRD", Value("Maurertrupp")},
                {"INHALT", Value("11|13")}});
        addRow(f, "SUBUNTER", {{"SUBUNTERNR", Value(7)}, {"FNAME", Value("Maler Bunt")}});
    }

    void openList() {
        // Held in a member so that TearDown can close the list even when an assertion ends the
        // test early.
        list = gui::makeWindow<PosBrowser>(shell.get(), server, Value());
        list->show();
        test::runPostedEvents();
        shell->receivers = {list.get()};
    }
    // The plan window that the list opened last and that is still shown.
    template <class W>
    W& editor() {
        // Lets queued events finish before looking. The loop does not stop at the first match, so
        // the last visible window of the type wins; editors closed earlier are hidden and drop
        // out. Storing the result in window keeps it alive behind the returned reference. The next
        // call replaces it, so a reference from an earlier call should not be used after that.
        test::runPostedEvents();
        std::shared_ptr<W> found;
        for (gui::Window* w : shell->ownedWindows())
            if (auto* typed = dynamic_cast<W*>(w); typed && !typed->isHidden())
                found = std::dynamic_pointer_cast<W>(typed->shared_from_this());
        EXPECT_TRUE(found);
        window = found;
        return *found;
    }
    // The seek needs the number as key text of width 10, not as a number. List commands then act
    // on the row it lands on, so this comes before every edit, copy and delete of the test.
    void goToPlan(double plan) { ASSERT_TRUE(server->seek(Value(data::keyText(plan, 10)))); }
    // Reads the row the shared server stands on, so it gives a new plan's number only straight
    // after the save that created it.
    double number() { return server->fieldGet(Value("BAUSTNR")).asNumber(); }
    // Reads the stored table and not a window. The value is the last number given: a new plan is
    // expected to get this value plus 1.
    double counter() {
        return data::test::storedValue(fixture.data(), "NUMMERN", 1, "BAUSTNR").asNumber();
    }
    // The text typed into the page's edit, which then loses the focus.
    static void type(gui::Window& page, const char* name, const std::string& text) {
        gui::Control& c = ctl(page, name);
        // Sent straight to the widget, so the entry does not depend on an active window. The rest
        // keeps the order of a real entry: text, changed flag, focus lost. The flag is set by hand
        // because the text comes from code and not from the keyboard.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(c.widget(), &in);
        c.setValue(Value(text));
        c.setModified(true);
        gui::test::loseFocus(c.widget());
        test::runPostedEvents();
    }
    // The grid's texts of the column on the field.
    static Lines columnOf(PosPage3Form& p, const char* field) {
        // Columns count from 1. Looking them up by field keeps the tests free of the column order.
        // A field without a column is reported by name and gives an empty list, so the caller's
        // comparison fails too.
        grid::Grid& g = *p.browser()->grid();
        for (int i = 1; i <= g.columnCount(); ++i)
            if (g.getColumn(i)->fieldSym() == Symbol(field)) return column(p, i);
        ADD_FAILURE() << field;
        return {};
    }
    // Every index of the table finds each live row of the plan by that row's own key.
    static void expectEverySeekFinds(const std::string& table, double plan) {
        auto t = data::test::openByName(table);
        // Order 0 walks the records without an index, so the rows to look for do not depend on the
        // indexes being checked.
        t->setOrder(Value(0));
        std::vector<uint32_t> rows;
        for (t->goTop(); !t->eof(); t->skip())
            if (t->fieldGet(Value("BAUSTNR")).asNumber() == plan) rows.push_back(t->recNo());
        // With no rows the loops below would check nothing and pass, so that counts as a failure.
        // The tag count at the end guards in the same way against a table without an index.
        EXPECT_FALSE(rows.empty()) << table;
        int tags = 0;
        for (int n = 1; t->orderInfo(5, Value(), Value(n)).isString(); ++n, ++tags) {
            ASSERT_TRUE(t->setOrder(Value(n))) << table << " " << n;
            for (uint32_t r : rows) {
                // The key is worked out for the row the table stands on, so the table has to be on
                // row r before it is asked.
                ASSERT_TRUE(t->goTo(r));
                const std::string key = t->orderInfo(38).toText();
                bool found = t->seek(t->orderInfo(38));
                // Rows may share a key, and the seek stops at one of them. The walk goes on while
                // the key stays the same and ends at row r, at another key or at the end of the
                // table; only row r is a pass.
                while (found && !t->eof() && t->recNo() != r && t->orderInfo(38).toText() == key)
                    t->skip();
                EXPECT_TRUE(found && !t->eof() && t->recNo() == r)
                    << table << " tag " << t->orderInfo(5).toText() << " row " << r;
            }
        }
        EXPECT_GT(tags, 0) << table;
        t->close();
    }

    std::shared_ptr<PosBrowser> list;
};

// Answers the work-section choice with the section, the row dialog with a hazard put behind
// its hazards ("Hinten anfügen"), then OK.
int sectionWithHazard(gui::ModalRequest& r, LvAnswer& section, Lines& hazards) {
    // Dialogs nest here: the row dialog's hazard search opens this choice while the hook is still
    // answering the row dialog, so the function is entered a second time. Both special dialogs are
    // tested for first, because the last line hands whatever is left to answerLv.
    if (auto* h = dynamic_cast<ArbAbLvChoiceDialog*>(r.window)) {
        for (int i = 1; i <= h->listView()->itemCount(); ++i)
            hazards.push_back(core::allTrim(h->listView()->getText(i, Symbol("ZUORDNUNG"))));
        // Counts from 0, while getText above counts from 1. It picks the first hazard, which with
        // this catalogue is "Lärm".
        h->listView()->selectItemAt(0);
        h->okButton();
        return h->result();
    }
    if (auto* d = dynamic_cast<PosArbDialog*>(r.window)) {
        // Does not return before the hazard choice has been answered by the branch above. OK comes
        // after it, so the row is saved with the added hazard.
        EXPECT_TRUE(d->searchGefahren());
        d->okButton();
        return d->result();
    }
    return answerLv(r, section);
}

TEST_F(PlanEndToEndTest, APlanMadeFromTheListIsReopenedCopiedDeletedAndReadByAnotherReader) {
    // Taken before anything is opened. The numbers expected later count from here: before + 1 for
    // the plan, before + 2 for the copy.
    const double before = counter();
    openList();

    // --- a new plan from the list, with rows on every page (row dialogs on)
    list->addRecord();
    auto& add = editor<PosAdd>();
    auto& site = page<PosPage1>("POSPAGE1");
    ChoiceAnswer firm;
    // Entries count from 1, so this is "Bau Eins GmbH".
    firm.entry = 1;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerChoice(r, firm); });
        gui::test::pressKey(ctl(site, "FIRMENNR").widget(), gui::VK_F5);
        // Stays inside the block, while the hook is still there to answer a choice that a queued
        // event opens.
        test::runPostedEvents();
    }
    EXPECT_EQ(firm.offered, (Lines{"Bau Eins GmbH\tBozen", "Zweite Bau KG\tMeran"}));
    type(site, "AUFGEBER", "Gemeinde Bozen");
    type(site, "BBESCHR", "Neubau Schule");
    // The first OK of a new plan saves it and leaves the window open. It has to come before the
    // other pages are used, since they take no rows for a plan that is not saved yet. The recorded
    // message texts show why a save was refused.
    ASSERT_TRUE(add.okButton()) << ::testing::PrintToString(rec->texts());
    ASSERT_TRUE(add.lFirstSaved()) << ::testing::PrintToString(rec->texts());
    const double plan = number();
    EXPECT_EQ(plan, before + 1);

    select("POSPAGE3");
    auto& workers = page<PosPage3>("POSPAGE3");
    LvAnswer person{Symbol("PNAME"), {"Sara Koordinator"}};
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, person); });
        workers.addRecord();
    }
    ChoiceAnswer group;
    group.entry = 1;
    {
        kb::test::ScopedModalHook hook(
            [&](gui::ModalRequest& r) { return answerChoice(r, group); });
        workers.zusatzButton();
    }
    EXPECT_EQ(group.offered, Lines{"Maurertrupp"});

    select("POSPAGE4");
    LvAnswer sub{Symbol("FNAME"), {"Maler Bunt"}};
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, sub); });
        page<PosPage4>("POSPAGE4").addRecord();
    }

    select("POSPAGE5N");
    LvAnswer section{Symbol("ARBAB"), {"Erdarbeiten"}};
    Lines hazards;
    {
        // A single addRecord leads to three dialogs: the section choice, the row dialog and, from
        // inside that one, the hazard choice.
        kb::test::ScopedModalHook hook(
            [&](gui::ModalRequest& r) { return sectionWithHazard(r, section, hazards); });
        page<PosPage5N>("POSPAGE5N").addRecord();
    }
    EXPECT_EQ(section.offered, (Lines{"Erdarbeiten", "Mauerwerk"}));
    EXPECT_EQ(hazards, Lines{"Lärm"});

    select("POSPAGE7");
    ChoiceAnswer general;
    // The offer is sorted by text, so entry 1 is Absturz although Kran has the lower catalogue
    // number.
    general.entry = 1;
    {
        kb::test::ScopedModalHook hook(
            [&](gui::ModalRequest& r) { return answerChoice(r, general); });
        page<PosPage7>("POSPAGE7").addRecord();
    }
    EXPECT_EQ(general.offered, (Lines{"Absturz", "Kran"}));

    select("POSPAGE9");
    LvAnswer substance{Symbol("GEFSTOFF"), {"Zement"}};
    {
        kb::test::ScopedModalHook hook(
            [&](gui::ModalRequest& r) { return answerLv(r, substance); });
        page<PosPage9>("POSPAGE9").addRecord();
    }
    EXPECT_EQ(substance.offered, Lines{"Zement"});
    // The second OK closes the window.
    add.okButton();
    test::runPostedEvents();
    ASSERT_TRUE(add.isHidden()) << ::testing::PrintToString(rec->texts());
    EXPECT_FALSE(list->isHidden());

    // --- reopened: every page shows its rows
    goToPlan(plan);
    list->editRecord();
    auto& edit = editor<PosEdit>();
    // Matches the order of adding: Sara was picked first, the group came after. The read-back at
    // the end sorts its lines, so the same three people appear there by number, as 11, 13 and 14.
    EXPECT_EQ(columnOf(page<PosPage3>("POSPAGE3"), "PNAME"),
              (Lines{"Sara Koordinator", "Anna Eins", "Walter Zwei"}));
    select("POSPAGE4");
    EXPECT_EQ(columnOf(page<PosPage4>("POSPAGE4"), "FNAME"), Lines{"Maler Bunt"});
    select("POSPAGE5N");
    EXPECT_EQ(columnOf(page<PosPage5N>("POSPAGE5N"), "ARBAB"), Lines{"Erdarbeiten"});
    select("POSPAGE7");
    EXPECT_EQ(columnOf(page<PosPage7>("POSPAGE7"), "BESCHR"), (Lines{"Kran", "Absturz"}));
    select("POSPAGE8");
    EXPECT_EQ(core::allTrim(ctl(page<PosPage8>("POSPAGE8"), "SCHUTZA").value().toText()), "Helm");
    select("POSPAGE9");
    EXPECT_EQ(columnOf(page<PosPage9>("POSPAGE9"), "BESCHR"), Lines{"Zement"});
    edit.cancelButton();
    test::runPostedEvents();
    EXPECT_FALSE(list->isHidden()) << "Cancel brings the list back too";

    // --- copied, then the original deleted
    goToPlan(plan);
    list->duplicateRecord();
    auto& copyWindow = editor<PosDuplicate>();
    // Works like the first save of a new plan: this OK stores the copy under the next number, the
    // one further down closes the window.
    EXPECT_TRUE(copyWindow.okButton());
    const double copy = number();
    EXPECT_EQ(copy, plan + 1);
    copyWindow.okButton();
    test::runPostedEvents();
    EXPECT_TRUE(copyWindow.isHidden());
    // The server was last on the copy, and the delete takes the current row. The answer is queued
    // before the call because the question comes up inside it.
    goToPlan(plan);
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(list->send(Symbol("DELETERECORD")).asLogical());
    EXPECT_EQ(test::rowsOf("POS", plan), 0u);

    // --- the copy's work sections with the row dialogs off: pages 5 and 6
    appstate::appState().lMitPosArbEditDialog = false;
    goToPlan(copy);
    list->editRecord();
    auto& again = editor<PosEdit>();
    select("POSPAGE5");
    auto& five = page<PosPage5>("POSPAGE5");
    LvAnswer wall{Symbol("ARBAB"), {"Mauerwerk"}};
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, wall); });
        five.addRecord();
    }
    select("POSPAGE6");
    auto& six = page<PosPage6>("POSPAGE6");
    // Both pages work on the same server object, which is why the section added on page 5 shows up
    // on page 6 without a reload.
    EXPECT_EQ(six.rowServer(), five.rowServer());
    EXPECT_EQ(columnOf(six, "ARBAB"), (Lines{"Erdarbeiten", "Mauerwerk"}));
    standOn(six, "POSNR", "2");
    {
        // Given to the cell editor as its parent widget, so it must live as long as begin is used.
        // The editor is asked for directly and its calendar opened, without a click in the grid.
        QWidget parent;
        auto* begin = dynamic_cast<PosPageCombo*>(beforeCreate(six, "BEGINN", parent).control);
        ASSERT_NE(begin, nullptr);
        DateAnswer day(core::Date::fromYmd(2027, 3, 1));
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return day(r); });
        begin->onChoiceOpen();
    }
    HazardTextAnswer hazard;
    // Picks count from 1. "Lärm" goes above the "Absturz" already there, and its measure above
    // "Geländer"; the read-back shows this as "* Lärm//Absturz" and "* Gehörschutz//Geländer".
    hazard.picks = {1};
    onColumn(six, "GEFAHR");
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return hazard(r); });
        six.cellDoubleClickByName();
    }
    again.okButton();
    test::runPostedEvents();
    EXPECT_TRUE(again.isHidden()) << ::testing::PrintToString(rec->texts());
    const Lines begins = test::storedRows("POSARB", copy, "BEGINN");
    ASSERT_EQ(begins.size(), 2u);
    // Index 1 is Mauerwerk, the second section. The expected text is made from the same kind of
    // value, so the check does not depend on how dates are written out.
    EXPECT_EQ(begins[1], core::allTrim(Value(core::Date::fromYmd(2027, 3, 1)).toText()));

    // --- our driver: every index finds the copy's rows
    for (const char* table : {"POS", "POSPERS", "POSSUB", "POSARB", "POSALLG", "POSGEFST"})
        expectEverySeekFinds(table, copy);

    // --- another reader: the copy's rows under its number, none of the original's
    if (auto why = kb::test::pythonModuleMissing("dbf", "python3-dbf")) GTEST_SKIP() << *why;
    const std::string script = tmp.file("readback.py");
    kb::test::spit(script, kReadBack);
    const std::string log = tmp.file("readback.log");
    // Numbers are doubles here; without the cast they would print with decimals, which the
    // script's int() does not accept and the expected lines do not have.
    const auto n = [](double v) { return std::to_string(static_cast<long long>(v)); };
    // The script joins the folder and the table name directly, so the folder has to end with a
    // separator. Its output goes to the log, which also serves as the failure text.
    const int status =
        kb::test::runPython({script, fixture.data().folder(), n(plan), n(copy)}, log);
    const std::string out = kb::test::slurp(log);
    ASSERT_EQ(status, 0) << out;
    Lines read;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) read.push_back(line);
    const std::string c = n(copy);
    // The script prints rows of both plans for every table but POSGEFST, so a row left over from
    // the deleted original would appear as an extra line. The counter stands at before + 2 because
    // the delete gives no number back. A "/" is a line break, hence "//" for an empty line between
    // two texts.
    EXPECT_EQ(read,
              (Lines{"NUMMERN " + n(before + 2), "POS " + c + "|Gemeinde Bozen|Neubau Schule|Helm",
                     "POSPERS " + c + "|11|Anna Eins", "POSPERS " + c + "|13|Walter Zwei",
                     "POSPERS " + c + "|14|Sara Koordinator", "POSSUB " + c + "|1|Maler Bunt",
                     "POSARB " + c + "|1|Erdarbeiten|Staub/* Lärm|Maske/* Gehörschutz",
                     "POSARB " + c + "|2|Mauerwerk|* Lärm//Absturz|* Gehörschutz//Geländer",
                     "POSALLG " + c + "|1|Kran|Abstand", "POSALLG " + c + "|2|Absturz|Gurt",
                     "POSGEFST " + c + "|1|Zement|Beton"}));
}

}  // namespace
}  // namespace kb::plan
