// The persons through their list: numbering past numbers in use, the name check, the copy, the
// general data page with its choices and the fiscal code, program type "E", the documents.
#include "MasterDataTestSupport.h"
#include "data/DocumentTables.h"
#include "data/MasterTables.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::masterdata::test {
namespace {

using core::Symbol;
using core::Value;

// Drives the persons' list and editor as a user would and checks the stored rows, the message
// boxes and the page's controls. Each test adds its own rows, opens a server on PERSONEN and
// reaches the editor through a list command or openEditor; edits on the general page go through
// the window that page returns. Program type, language, qualification names and document
// management come from the shared appState, so a test sets them before the step that reads them.
// SetUp starts from type "M" and gives the two languages different qualification names.
class PersonenTest : public MasterDataTest {
  protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        appstate::appState().cTyp = "M";
        // The position in the array decides which caption a name goes to: the first belongs to
        // SC_QUALIF1, the second to SC_QUALIF2. The German and Italian lists share no entry, so a
        // caption read from the wrong list shows up.
        appstate::appState().aQualifD = {"Erste Hilfe", "Brandschutz", "Q3", "Q4", "Q5",
                                         "Q6",          "Q7",          "Q8", "Q9", "Q10"};
        appstate::appState().aQualifI = {
            "Pronto soccorso", "Antincendio", "I3", "I4", "I5", "I6", "I7", "I8", "I9", "I10"};
    }
};

// One run through the life of a person, where later steps build on earlier ones. Records 1 and 2
// are Maier (5) and Huber (6); the new person becomes record 3 with number 7 and the copy record 4
// with number 8.
TEST_F(PersonenTest, PersonsAreNumberedPastNumbersInUseCheckedByNameCopiedAndDeleted) {
    addRow("FIRMA", {{"FIRMENNR", Value(1)}, {"FNAME", Value("Bau AG")}, {"FIRMKAT", Value("EL")}});
    // The counter lags behind the table on purpose: after 4 come 5 and 6, both in use, so the new
    // person must get 7 and the counter must then stand at 7.
    addRow("NUMMERN", {{"PERSONENNR", Value(4)}});
    addRow("PERSONEN", {{"PERSONENNR", Value(5)}, {"PNAME", Value("Maier")}});
    addRow("PERSONEN", {{"PERSONENNR", Value(6)}, {"PNAME", Value("Huber")}});
    auto persons = openServer("PERSONEN");
    auto list = openList("PERSONENBROWSER", persons);
    EXPECT_EQ(list->caption(), "Personen");
    EXPECT_EQ(columnFields(*list), (std::vector<std::string>{"PERSONENNR", "PNAME", "TELEFON",
                                                             "TELEFON2", "FNAME", "FUNKTION"}));

    EntityEdit* w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Person anlegen");
    // The name is required and may not be one that the first seek hit holds (trailing blanks
    // aside, case kept).
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Ein Schlüssel muß angegeben werden!");
    // The two blanks at the end do not make it a different name, so it is refused like "Maier".
    // "MAIER" below differs in case and is accepted.
    type(*w, "PNAME", "Maier  ");
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Person bereits angelegt!");
    type(*w, "PNAME", "MAIER");
    gui::Window* p = page(*w, "PERSONENPAGE1");
    // No firm is chosen yet, so the caption is the general word. After the firm choice below, the
    // captions come from aQualifD.
    EXPECT_EQ(p->control(Symbol("SC_QUALIF1"))->caption(), "Qualifikation");
    // A sample of the qualification fields. QUALI10 is spelled without the F of the others, so
    // code that builds these names from a number has to treat it apart.
    for (const char* date : {"QUALIF1", "QUALIF5", "QUALIF9", "QUALI10"}) {
        auto* e = dynamic_cast<gui::SingleLineEdit*>(p->control(Symbol(date)));
        ASSERT_NE(e, nullptr) << date;
        EXPECT_EQ(e->overwrite(), gui::SingleLineEdit::kOverwriteAlways) << date;
        EXPECT_EQ(e->focusSelect(), 2) << date;
    }
    {
        // The choice answers dialogs only while it lives, so the block ends right after the
        // search. Picking item 1 must fill the firm's name and category on the page, and the save
        // below must store its number 1.
        ScriptedChoice choice(1);
        EXPECT_TRUE(p->send("SEARCHFIRMA").asLogical());
        EXPECT_EQ(choice.texts, (std::vector<std::string>{"Bau AG\t"}));
    }
    EXPECT_EQ(p->control(Symbol("FNAME"))->textValue(), "Bau AG");
    EXPECT_EQ(core::allTrim(p->control(Symbol("FIRMKAT"))->textValue()), "EL");
    EXPECT_EQ(p->control(Symbol("SC_QUALIF2"))->caption(), "Brandschutz");
    shoot(*w, "masterdata_personen_edit_page1");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("PERSONEN", 3, "PERSONENNR"), 7);
    EXPECT_EQ(number("PERSONEN", 3, "FIRMENNR"), 1);
    EXPECT_EQ(number("NUMMERN", 1, "PERSONENNR"), 7);
    EXPECT_EQ(shell->broadcasts.back(), "PERSONEN");

    // Edit: the page's tab is selected; the fiscal code is checked.
    persons->setOrder(Value(0));
    ASSERT_TRUE(persons->goTo(1));
    w = command(*list, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Änderung Person");
    // Only the general page is there, since document management is off; the test of the dropped
    // files sees two tabs.
    EXPECT_EQ(w->tabControl()->tabCount(), 1);
    EXPECT_EQ(w->tabControl()->selectedTab(), Symbol("PERSONENPAGE1"));
    EXPECT_FALSE(w->control(Symbol("PERSONENNR"))->isEnabled());
    p = page(*w, "PERSONENPAGE1");
    // The same code as the accepted one below except for its last letter. The weighted sum of the
    // first fifteen characters is 122, and 122 modulo 26 is 18, which is S when A counts as 0, so
    // X is refused.
    type(*p, "STNR", "RSSMRA85T10A562X");
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Ungültige Steuernummer!");
    type(*p, "STNR", "rssmra85t10a562s");
    type(*p, "MATRIKEL", "42");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    // Small letters pass the check and are stored as typed, not turned into capitals.
    EXPECT_EQ(text("PERSONEN", 1, "STNR"), "rssmra85t10a562s");

    // The copy keeps every field and is refused until renamed; then it gets a new number.
    ASSERT_TRUE(persons->goTo(1));
    w = command(*list, "DUPLICATERECORD");
    ASSERT_NE(w, nullptr);
    // The copy starts with the name of its source, so saving it unchanged runs into the check for
    // names in use.
    EXPECT_EQ(w->controlText(Symbol("PNAME")), "Maier");
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Person bereits angelegt!");
    type(*w, "PNAME", "Maier Zwei");
    w->okButton();
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("PERSONEN", 4, "PERSONENNR"), 8);
    // The number 42 was typed into record 1 in the edit above, so finding it here shows that the
    // copy took the saved values. Record 1 must keep its own number 5.
    EXPECT_EQ(text("PERSONEN", 4, "MATRIKEL"), "42");
    EXPECT_EQ(number("PERSONEN", 1, "PERSONENNR"), 5);

    // Record 2 is Huber. Its number 6 is missing from the rows read back below, and three live
    // rows remain.
    ASSERT_TRUE(persons->goTo(2));
    EXPECT_TRUE(deleteCurrent(*list));
    EXPECT_EQ(liveRows("PERSONEN"), 3u);
    shoot(*list, "masterdata_personen_list");
    list->close();
    persons->close();

    // The checks above have already run by now; without the Python module only the comparison with
    // the independent reader is left out, and the test is reported as skipped.
    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    // The firm number of a row written without one is blank (None to the other reader).
    EXPECT_EQ(readBack({{"PERSONEN", "personennr', 'pname', 'firmennr', 'stnr"},
                        {"NUMMERN", "personennr"}}),
              "PERSONEN 5|Maier|None|rssmra85t10a562s\n"
              "PERSONEN 7|MAIER|1|\n"
              "PERSONEN 8|Maier Zwei|None|rssmra85t10a562s\n"
              "NUMMERN 8\n");
}

TEST_F(PersonenTest, TheFiscalCodeIsEmptyOrSixteenCharactersWithItsCheckLetter) {
    auto persons = openServer("PERSONEN");
    auto w = openEditor("PERSONENADD", persons);
    type(*w, "PNAME", "Neu");
    gui::Window* p = page(*w, "PERSONENPAGE1");
    struct Case {
        const char* code;
        const char* message;  // empty: accepted
    };
    // A blank at the end does not count, so fifteen characters and a blank are incomplete, not
    // invalid. A hyphen, a blank or an accented letter in the middle leaves sixteen characters,
    // and the code is then refused as invalid. The accented letter is written as two UTF-8 bytes,
    // and its literal is split there because the digits and the A that follow would otherwise be
    // read as part of the hex escape.
    const Case cases[] = {
        {"", ""},
        {"rssmra85t10a562s", ""},
        {"RSSMRA85T10A562 ", "Unvollständige Steuernummer!"},
        {"RSSMRA85T10A56", "Unvollständige Steuernummer!"},
        {"RSSMRA85T10A562T", "Ungültige Steuernummer!"},
        {"RSSMRA85-10A562S", "Ungültige Steuernummer!"},
        {"RSSMRA85 10A562S", "Ungültige Steuernummer!"},
        {"RSSMRA85\xC3\xA0"
         "10A562S",
         "Ungültige Steuernummer!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        type(*p, "STNR", c.code);
        // The text was typed without leaving the field, so the page is told to take it over before
        // expectValidation asks for the check. That helper empties the message boxes first, so one
        // case does not see the message of the case before.
        p->send("UPDATECURRENTCONTROL");
        expectValidation(*p, c.message);
    }
    w->cancelButton();
}

// Of the two VERSCH rows only the one of type FUNK may be offered. The list shows its Italian
// text, yet picking it fills the German and the Italian field from the same row.
TEST_F(PersonenTest, TheFunctionChoiceFillsBothLanguagesFromTheProgramLanguagesList) {
    addRow(
        "VERSCH",
        {{"TYP", Value("FUNK")}, {"BESCHRD", Value("Polier")}, {"BESCHRI", Value("Capocantiere")}});
    addRow("VERSCH", {{"TYP", Value("BAU")}, {"BESCHRD", Value("Hochbau")}});
    auto persons = openServer("PERSONEN");
    auto w = openEditor("PERSONENADD", persons);
    gui::Window* p = page(*w, "PERSONENPAGE1");
    // The language changes after the editor has opened, so the choice has to read it when it is
    // called.
    appstate::appState().cLanguage = "I";
    {
        ScriptedChoice choice(1);
        p->send("SELECTFUNKTION");
        EXPECT_EQ(choice.caption, "Funktion wählen");
        EXPECT_EQ(choice.texts, (std::vector<std::string>{"Capocantiere"}));
    }
    EXPECT_EQ(core::allTrim(p->control(Symbol("FUNKTION"))->textValue()), "Polier");
    EXPECT_EQ(core::allTrim(p->control(Symbol("FUNKTIONI"))->textValue()), "Capocantiere");
    w->cancelButton();
}

// A row that plans name by its number (a person as a role or a worker, a subcontractor, a work
// section) is deleted only after the question that counts and names its uses; a row no plan
// uses gets the plain question.
TEST_F(PersonenTest, ARowThatPlansUseIsDeletedOnlyAfterTheQuestionNamingTheUses) {
    // Person 9 holds two roles in this one row and is a worker in plan 1001, which makes three
    // uses in two plans: the question counts places, not plans. The numbers 10, 4 and 8 of the
    // unused rows below appear in no plan.
    addRow("POS", {{"BAUSTNR", Value(1000)}, {"NRSK", Value(9)}, {"NRBAULEIT", Value(9)}});
    addRow("POS", {{"BAUSTNR", Value(1001)}});
    addRow("POSPERS", {{"BAUSTNR", Value(1001)}, {"PERSONENNR", Value(9)}});
    addRow("POSSUB", {{"BAUSTNR", Value(1001)}, {"POSNR", Value(1)}, {"SUBUNTERNR", Value(3)}});
    addRow("POSARB", {{"BAUSTNR", Value(1000)}, {"POSNR", Value(1)}, {"ARBABNR", Value(7)}});
    struct Case {
        const char* table;
        const char* list;
        data::test::Fields used;
        data::test::Fields unused;
        // The middle of the expected question, put between its fixed beginning and end; the number
        // in front is the count of uses.
        std::string uses;
    };
    const Case cases[] = {
        {"PERSONEN",
         "PERSONENBROWSER",
         {{"PERSONENNR", Value(9)}, {"PNAME", Value("Maier")}},
         {{"PERSONENNR", Value(10)}, {"PNAME", Value("Huber")}},
         "3 Stellen verwendet (Plan 1000: Vorarbeiter, Plan 1000: Sicherheitskoordinator, "
         "Plan 1001: Mitarbeiter)"},
        {"SUBUNTER",
         "SUBUNTERBROWSER",
         {{"SUBUNTERNR", Value(3)}, {"FNAME", Value("Sub A")}},
         {{"SUBUNTERNR", Value(4)}, {"FNAME", Value("Sub B")}},
         "1 Stellen verwendet (Plan 1001: Subunternehmen)"},
        {"ARBAB",
         "ARBABBROWSER",
         {{"ARBABNR", Value(7)}, {"FIRMKAT", Value("EL")}, {"POSNR", Value(101)}},
         {{"ARBABNR", Value(8)}, {"FIRMKAT", Value("EL")}, {"POSNR", Value(102)}},
         "1 Stellen verwendet (Plan 1000: Arbeitsabschnitte)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // addRow gives back the record number, which goTo needs; it is not the PERSONENNR,
        // SUBUNTERNR or ARBABNR of the row.
        const uint32_t used = addRow(c.table, c.used);
        const uint32_t unused = addRow(c.table, c.unused);
        auto rows = openServer(c.table);
        auto list = openList(c.list, rows);
        takeBoxes();
        ASSERT_TRUE(rows->goTo(used));
        rec->answer(core::kReplyNo);
        // deleteRecord returns true even when the answer is No, so its result does not tell
        // whether the row is gone. The count of live rows does.
        EXPECT_TRUE(list->deleteRecord());
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Dieser Satz wird an " + c.uses +
                                                        " - soll er wirklich gelöscht werden?"});
        EXPECT_EQ(liveRows(c.table), 2u) << "No keeps the row";
        ASSERT_TRUE(rows->goTo(used));
        EXPECT_TRUE(deleteCurrent(*list));
        // The question that names the uses replaces the plain one. If both came, a user would have
        // to agree twice.
        EXPECT_EQ(takeBoxes().size(), 1u) << "one question, not two";
        EXPECT_EQ(liveRows(c.table), 1u);
        ASSERT_TRUE(rows->goTo(unused));
        EXPECT_TRUE(deleteCurrent(*list));
        EXPECT_EQ(takeBoxes(),
                  std::vector<std::string>{"Soll dieser Satz wirklich gelöscht werden??"});
        EXPECT_EQ(liveRows(c.table), 0u);
        list->close();
        rows->close();
    }
}

TEST_F(PersonenTest, TypeEHidesTheContractorColumnAndPresetsTheFirstFirm) {
    // The type is set before the list opens because the columns depend on it: five here against
    // six with type "M".
    appstate::appState().cTyp = "E";
    // The firm has number 3 but is record 1, so a preset that took the record number by mistake
    // would show.
    addRow("FIRMA", {{"FIRMENNR", Value(3)}, {"FNAME", Value("Eigen")}, {"FIRMKAT", Value("HB")}});
    auto persons = openServer("PERSONEN");
    auto list = openList("PERSONENBROWSER", persons);
    EXPECT_EQ(columnFields(*list).size(), 5u);
    EntityEdit* w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    gui::Window* p = page(*w, "PERSONENPAGE1");
    EXPECT_FALSE(p->control(Symbol("FIRMENNR"))->isEnabled());
    // The firm is already in the new record before anything is saved. With its field disabled the
    // user cannot type another one, so the preset has to be right.
    EXPECT_EQ(persons->fieldGet(Value("FIRMENNR")).asNumber(), 3);
    EXPECT_EQ(p->control(Symbol("FNAME"))->textValue(), "Eigen") << "the preset firm's name";
    EXPECT_EQ(core::allTrim(persons->fieldGet(Value("FIRMKAT")).toText()), "HB");
    EXPECT_EQ(p->control(Symbol("SC_QUALIF1"))->caption(), "Erste Hilfe");
    appstate::appState().cLanguage = "I";
    // The captions were set from the German list when the page opened; INITQUALIF sets them again
    // from the list of the language that now holds.
    p->send("INITQUALIF");
    EXPECT_EQ(p->control(Symbol("SC_QUALIF1"))->caption(), "Pronto soccorso");
    w->cancelButton();
}

TEST_F(PersonenTest, DroppedFilesOnAPersonLinkTheFirstTenWithOwnerAndFirm) {
    // This must be on before the editor opens, since the documents tab depends on it.
    appstate::appState().lMitDokumentVerwaltung = true;
    addRow("PERSONEN",
           {{"PERSONENNR", Value(9)}, {"PNAME", Value("Maier")}, {"FIRMENNR", Value(2)}});
    auto persons = openServer("PERSONEN");
    const std::vector<std::string> files = registerDocuments("p", 12, 2);
    auto w = openEditor("PERSONENEDIT", persons);
    EXPECT_EQ(w->tabControl()->tabCount(), 2);
    page(*w, "PERSONENDOKUMENTE");
    shoot(*w, "masterdata_personen_edit_documents");
    // Twelve files are dropped at once. One message names the limit, and the first ten are still
    // linked to person 9, so the drop is cut short rather than refused.
    w->drop(files);
    runPostedEvents();
    EXPECT_EQ(
        takeBoxes(),
        (std::vector<std::string>{"maximal 10 Dokumente können auf einmal eingefügt werden!"}));
    expectLinks(10, "PS", 9);
    w->cancelButton();

    // A new person: No stores nothing; without document management no tab and no drop.
    auto add = openEditor("PERSONENADD", persons);
    type(*add, "PNAME", "Neu");
    // A person not yet stored has to be saved before files can be linked to it, and the drop asks
    // first. With No the table keeps its single row, person 9.
    rec->answer(core::kReplyNo);
    add->drop({files[0]});
    EXPECT_EQ(liveRows("PERSONEN"), 1u);
    add->cancelButton();
    appstate::appState().lMitDokumentVerwaltung = false;
    add = openEditor("PERSONENADD", persons);
    // Empties the boxes left by the question above, so that the check after the next drop sees
    // only what that drop brings up.
    takeBoxes();
    EXPECT_EQ(add->tabControl()->tabCount(), 1);
    type(*add, "PNAME", "Neu");
    // Here the drop is ignored without a question. No answer is prepared for one, and the empty
    // list of boxes shows that none was asked.
    add->drop({files[0]});
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(liveRows("PERSONEN"), 1u);
    add->cancelButton();
}

}  // namespace
}  // namespace kb::masterdata::test
