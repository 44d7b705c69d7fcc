// View and print of a selection: the column set-up of every list printer as a table, the
// question "Report drucken?" declined, a list laid out by the engine into a PDF and read back,
// and the path without the engine.
#include <QProcess>

#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "SelectionTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ModalHook.h"
#include "platform/print/DbServerRecordSource.h"
#include "platform/print/VpeDataPrinter.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "resources/Resources.h"
#include "selection/SelectionPrint.h"
#include "support/PageTextCheck.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"
#include "ui/controls/ControlsRegistration.h"

namespace kb::selection::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;

// Returns the PDF's text in page layout, so that the order of the finds follows the rows. The
// result is empty if pdftotext cannot be started or needs more than 20 seconds.
std::string pdfText(const std::string& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return {};
    return p.readAllStandardOutput().toStdString();
}

// Fixture with three customers, of whom Anton (10) and Dora (30) have AKTIV set and Berger has
// not. A handler takes the engine's finished documents, so nothing reaches a printer.
class PrintTest : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        add({"Anton", "Bozen", 10, Date::fromYmd(2012, 3, 1), true});
        add({"Berger", "Meran", 20.25, Date::fromYmd(2012, 3, 2), false});
        add({"Dora", "Zirl", 30, Date::fromYmd(2012, 3, 3), true});
        s = model();
        // The handler captures this fixture, therefore TearDown has to take it off. It notes
        // whether a preview was asked for, and writes a file only in tests that set pdf first.
        print::setVpePrintHandler([this](std::shared_ptr<print::VpeDoc> doc, bool preview) {
            handedOver.emplace_back(preview);
            if (!pdf.empty()) doc->writePdf(pdf);
            return true;
        });
    }
    // Handler and engine test are global and would otherwise act on later tests, the handler
    // through a fixture that is gone.
    void TearDown() override {
        print::setVpePrintHandler({});
        setEngineClassTest({});
        SelectionTest::TearDown();
    }
    kb::test::ScopedRecordingServices rec;
    DataSelectionPtr s;
    // One entry for each document handed over, true for a preview; empty proves that the engine
    // path was not taken.
    std::vector<bool> handedOver;
    std::string pdf;
};

TEST_F(PrintTest, TheColumnSetUpOfEveryListPrinter) {
    s->aSelected = {{"NAME", "NAME"},   {"BETRAG", "BETRAG"}, {"Firmenname", "FNAME"},
                    {"AKTIV", "AKTIV"}, {"DATUM", "DATUM"},   {"ORT", "ORT"}};
    // WEG is not among the columns, so its total must leave no trace; only BETRAG gets the total
    // flag.
    s->aSummen = std::vector<std::string>{"BETRAG", "WEG"};
    // The sign chooses the unit on the engine's path: -40 becomes 40 millimetres, 12 stays 12
    // characters.
    s->aBreite = {{"NAME", -40}, {"BETRAG", 12}, {"FNAME", 30}};
    // "R" is right, both "Z" and "C" are centred, the unknown "X" and the empty text fall back to
    // left. FNAME has no entry and so gets no alignment at all.
    s->aAusrichtung = {{"NAME", "R"}, {"BETRAG", "Z"}, {"AKTIV", "C"}, {"DATUM", "X"}, {"ORT", ""}};
    // The title for FNAME is there to be ignored: a computed column keeps its own description.
    s->aTitel = {{"NAME", "Kunde"}, {"FNAME", "wird nicht genommen"}};
    const Symbol left("LEFT"), right("RIGHT"), center("CENTER"), none;
    using C = ListColumnSetup;
    const std::vector<C> engine{
        {"NAME", "Kunde", false, "", 0, 40, right},
        {"BETRAG", "BETRAG", true, "", 12, 0, center},
        {"FNAME", "Firmenname", false, "@!", 30, 0, none},
        {"AKTIV", "AKTIV", false, "", 0, 0, center},
        {"DATUM", "DATUM", false, "", 0, 0, left},
        {"ORT", "ORT", false, "", 0, 0, left},
    };
    EXPECT_EQ(listColumnSetup(*s, ListPath::Engine), engine);
    std::vector<C> printer = engine;
    printer[0].nWidthMm = 0;
    printer[0].nLen = -40;  // the own printer counts characters only
    EXPECT_EQ(listColumnSetup(*s, ListPath::Printer), printer);
    // Built from the printer's table, so the preview also expects the width of -40 as a length.
    std::vector<C> preview = printer;
    for (C& c : preview)
        if (c.field != "FNAME") c.caption.clear();  // the fields' own headings
    EXPECT_EQ(listColumnSetup(*s, ListPath::Preview), preview);

    // Without a stored width a computed column takes the longer of description and picture.
    s->aBreite.clear();
    // Index 2 is FNAME: "Firmenname" has 10 characters and the picture "@!" has 2, so 10 wins.
    EXPECT_EQ(listColumnSetup(*s, ListPath::Engine)[2].nLen, 10);
}

TEST_F(PrintTest, DecliningReportDruckenPrintsNothing) {
    setEngineClassTest([] { return true; });
    s->aSelected = {{"NAME", "NAME"}};
    s->addKriterium(Symbol("NAME"));
    // A multiple criterion with only its lower bound set; the check of uBis below shows that a
    // declined print leaves the upper bound untouched.
    s->aKriterien[0]->lAktiv = s->aKriterien[0]->lMultiple = true;
    s->aKriterien[0]->setVon(Value("Anton"));
    // The answer has to be queued before print, which asks and goes on within the same call.
    rec->answer(core::kReplyNo);
    const Value r = s->print(Value(false));
    // Declining returns a logical false, while a list that was printed returns Nil; the two
    // results have to stay distinct.
    ASSERT_TRUE(r.isLogical());
    EXPECT_FALSE(r.asLogical());
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Report drucken?");
    EXPECT_EQ(rec->boxes[0].defaultButton, 1);
    EXPECT_TRUE(handedOver.empty());
    EXPECT_TRUE(s->aKriterien[0]->uBis.isNil());

    rec->answer(core::kReplyYes);
    EXPECT_TRUE(s->print(Value(false)).isNil());
    EXPECT_EQ(handedOver, std::vector<bool>{false});
    EXPECT_TRUE(s->view().isNil());  // the same list in the preview, no question
    EXPECT_EQ(handedOver, (std::vector<bool>{false, true}));
    // Two questions for two prints; the preview added none.
    EXPECT_EQ(rec->boxes.size(), 2u);
    DataSelection local(nullptr, server);  // owned by no shared pointer
    local.aSelected = {{"NAME", "NAME"}};
    EXPECT_TRUE(local.view().isNil());
    EXPECT_EQ(handedOver.size(), 3u);
}

TEST_F(PrintTest, TheEngineListsThePassingRowsIntoAPdf) {
    setEngineClassTest([] { return true; });
    // Added last, so it has to come after Dora: the list follows the record order, not the
    // alphabet.
    add({"Cäsar", "Bozen", 5, Date::fromYmd(2012, 3, 4), true});
    // The trailing blanks are part of the test data; the title is looked up without them.
    s->cCaption = "Kunden mit Haken  ";
    s->lAnzahl = true;
    s->aSelected = {{"NAME", "NAME"}, {"Firmenname", "FNAME"}, {"BETRAG", "BETRAG"}};
    s->aSummen = std::vector<std::string>{"BETRAG"};
    s->setSpaltenTitel(Value("NAME"), Value("Kundenname"));
    s->addKriterium(Symbol("AKTIV"));
    s->aKriterien[0]->lAktiv = true;
    // Lets Anton, Dora and Cäsar through and keeps Berger out, which makes the count 3 and the
    // total 10 + 30 + 5 = 45.
    s->aKriterien[0]->setVon(Value(true));
    // Set before view, because the handler writes the file while view is running.
    pdf = dataDir.file("liste.pdf");
    EXPECT_TRUE(s->view().isNil());
    const std::string text = pdfText(pdf);
    // Empty text is taken as the tool missing; the test is then skipped, as the list itself has
    // already run.
    if (text.empty()) GTEST_SKIP() << "pdftotext is missing";
    const size_t title = text.find("Kunden mit Haken"), heading = text.find("Kundenname"),
                 anton = text.find("F-ANTON"), dora = text.find("F-DORA"),
                 caesar = text.find("F-CÄSAR");  // the computed column's picture @!
    EXPECT_NE(title, std::string::npos);
    ASSERT_NE(heading, std::string::npos);
    ASSERT_NE(anton, std::string::npos);
    ASSERT_NE(dora, std::string::npos);
    ASSERT_NE(caesar, std::string::npos);
    EXPECT_LT(heading, anton);
    EXPECT_LT(anton, dora);
    EXPECT_LT(dora, caesar);
    EXPECT_EQ(text.find("Berger"), std::string::npos);
    // Searched from the last row on, so that a 45 further up the page cannot pass for the total.
    EXPECT_NE(text.find("45", caesar), std::string::npos);  // the total
    const size_t count = text.find("Anzahl");
    ASSERT_NE(count, std::string::npos);
    // Both searches start at the word, and they meet where the first digit after it is the 3 of
    // the three listed rows.
    EXPECT_EQ(text.find_first_of("0123456789", count), text.find('3', count));
    // The list has to lift each suspension of the server's notifications that it makes, or its
    // windows would no longer follow the table.
    EXPECT_EQ(server->notificationsSuspended(), 0);
}

// The engine's list of persons with every field at its full width: person numbers of ten
// digits under a heading wider than they are, names and places of 40 characters with umlauts,
// tax codes of 16 capitals, hours of many digits with their total. Every heading and value
// prints whole, and the page check finds nothing.
TEST_F(PrintTest, TheEngineListPrintsEveryHeadingAndValueWhole) {
    setEngineClassTest([] { return true; });
    const std::string path = dataDir.file("PERSONEN.DBF");
    ASSERT_TRUE(dbserver::DbServer::create(
        path,
        Value::array({Value::array({"PERSONENNR", "N", 10, 0}), Value::array({"PNAME", "C", 40, 0}),
                      Value::array({"STNR", "C", 16, 0}), Value::array({"ORT", "C", 40, 0}),
                      Value::array({"STUNDEN", "N", 12, 2})})));
    auto personen = std::make_shared<data::VirtFieldDbServer>(Value(path));
    ASSERT_TRUE(personen->used());
    personen->dict2Server();
    const char* names[] = {"Müller-Lüdenscheidt Hansjörg Maximilian",
                           "Wolfsteiner-Mayrhöfer Wendelin Walther M"};
    const char* places[] = {"39057 Eppan an der Weinstraße – St. Mich",
                            "Sankt Ulrich in Gröden / Ortisei Südtiro"};
    const char* codes[] = {"MWMWMW85T10A562W", "WWWMMM99W99W999W"};
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(personen->append());
        // Counts down from 9876543210, so each number keeps ten digits; the last of the 40 rows
        // has 9876543171, looked for below.
        personen->fieldPut(Value("PERSONENNR"), Value(9876543210.0 - i));
        personen->fieldPut(Value("PNAME"), Value(std::string(names[i % 2])));
        personen->fieldPut(Value("STNR"), Value(std::string(codes[i % 2])));
        personen->fieldPut(Value("ORT"), Value(std::string(places[i % 2])));
        // 123456789.25 fills the 12 places of the field. The 40 rows add up to 4938272350.00, one
        // place longer than the field, so the column has to be wide enough for the total as well.
        personen->fieldPut(Value("STUNDEN"), Value(123456789.25 + i));
        ASSERT_TRUE(personen->commit());
    }
    personen->setOrder(Value(0));
    DataSelection sel(nullptr, personen);
    sel.cCaption = "Personen mit Steuernummer";
    sel.lAnzahl = true;
    sel.aSelected = {{"PERSONENNR", "PERSONENNR"},
                     {"PNAME", "PNAME"},
                     {"STNR", "STNR"},
                     {"ORT", "ORT"},
                     {"STUNDEN", "STUNDEN"}};
    sel.aSummen = std::vector<std::string>{"STUNDEN"};
    // 13 characters over a column of 10 digits, and further down 25 over the 12 places of the
    // hours: here the heading decides the width. ORT gets no title.
    sel.setSpaltenTitel(Value("PERSONENNR"), Value("Nummer Person"));
    sel.setSpaltenTitel(Value("PNAME"), Value("Name der Person"));
    sel.setSpaltenTitel(Value("STNR"), Value("Steuernummer"));
    sel.setSpaltenTitel(Value("STUNDEN"), Value("Geleistete Arbeitsstunden"));
    std::shared_ptr<print::VpeDoc> doc;
    // Replaces the fixture's handler and keeps the document for the checks. It refers to a local
    // variable, and TearDown removes it before another list can run.
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> d, bool) {
        doc = std::move(d);
        return true;
    });
    EXPECT_TRUE(sel.view().isNil());
    // The table is closed before the document is examined, so the document has to hold its texts
    // itself.
    personen->close();
    ASSERT_TRUE(doc);
    EXPECT_EQ(kb::test::faultLines(kb::test::documentTextFaults(*doc)), "");
    const std::vector<std::string> texts = kb::test::documentTexts(*doc);
    // Compares with whole texts, not parts of them, so a value that is cut off or split over two
    // texts is not found.
    auto printed = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    for (const char* t :
         {"Personen mit Steuernummer", "Nummer Person", "Name der Person", "Steuernummer",
          "Geleistete Arbeitsstunden", "9876543210", "9876543171", names[0], names[1], places[0],
          places[1], codes[0], codes[1], "Anzahl: 40"})
        EXPECT_TRUE(printed(t)) << t;
    // The digits before and after the decimal sign are looked for separately, which leaves open
    // the sign that the list prints.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("123456789") != std::string::npos && t.find("25") != std::string::npos;
    }));
}

TEST_F(PrintTest, WithoutTheEngineTheOwnPrinterAndTheCharacterPreviewList) {
    // Sends print and view down the path without the engine, where neither may call the document
    // handler.
    setEngineClassTest([] { return false; });
    s->aSelected = {{"NAME", "NAME"}, {"BETRAG", "BETRAG"}};
    s->aSummen = std::vector<std::string>{"BETRAG"};
    // The trailing blanks must not reach the preview window, whose caption is compared without
    // them.
    s->cCaption = "Kundenliste   ";
    // Only the records that the criteria let through: Anton and Dora.
    s->addKriterium(Symbol("AKTIV"));
    s->aKriterien[0]->lAktiv = true;
    s->aKriterien[0]->setVon(Value(true));
    pdf = dataDir.file("own.pdf");
    // Puts a PDF file in place of the printer. The setting is global and therefore taken back
    // right after the print.
    setOwnListDevice([&] { return gui::PrintingDevice::pdfFile(pdf); });
    EXPECT_TRUE(s->print(Value(false)).isNil());  // no question on this path
    setOwnListDevice({});
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Kundenliste"), std::string::npos) << text;
    EXPECT_NE(text.find("Anton"), std::string::npos) << text;
    EXPECT_NE(text.find("Dora"), std::string::npos) << text;
    EXPECT_EQ(text.find("Berger"), std::string::npos) << text;
    // 10 for Anton and 30 for Dora; with Berger's 20.25 the sum would be 60.25.
    EXPECT_NE(text.find("40"), std::string::npos) << "the sum of the two: " << text;
    EXPECT_TRUE(handedOver.empty());

    ui::registerControlClasses();  // the preview window's template and list box
    resources::registerDialogTemplates();
    std::vector<std::string> shown;
    // Runs in place of the preview's modal loop: it copies the lines of list box 100, whose items
    // count from 1, and returns at once so that view can finish.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* w = dynamic_cast<gui::Window*>(r.window);
        if (!w) return 0;
        EXPECT_EQ(w->caption(), "Kundenliste");
        if (auto* lb = w->controlAs<gui::ListBox>(100))
            for (int i = 1; i <= lb->itemCount(); ++i) shown.push_back(lb->item(i));
        return 0;
    });
    EXPECT_TRUE(s->view().isNil());
    const auto has = [&](const char* name) {
        return std::any_of(shown.begin(), shown.end(), [&](const std::string& line) {
            return line.find(name) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("Anton"));
    EXPECT_TRUE(has("Dora"));
    EXPECT_FALSE(has("Berger"));
    // Neither the print nor the preview raised a message or a question on this path.
    EXPECT_TRUE(rec->boxes.empty());
    setEngineClassTest({});
    EXPECT_TRUE(engineClassTest());  // the engine is linked in
}

}  // namespace
}  // namespace kb::selection::test

namespace kb::selection::test {
namespace {

// The engine's lists of the persons of the dictionary plans, a selection's and a browse
// window's: every character field of PERSONEN that a list shows, at its full width with words,
// 25 rows over more than one page. Every text prints whole, in German and in Italian.
class DictionaryList : public ::testing::TestWithParam<const char*> {};

// This suite has no TearDown of its own, so the test itself has to take back the global handler
// and the engine test.
TEST_P(DictionaryList, PrintsEveryFieldWhole) {
    kb::test::PlanFixture fixture;
    fixture.addDictionaryPlans();
    // Set before the list is made, since the document takes its language from here; the check on
    // doc->language() relies on it.
    appstate::appState().cLanguage = GetParam();
    setEngineClassTest([] { return true; });
    auto personen = data::openTable<data::Personen>(true);
    ASSERT_TRUE(personen->used());
    personen->setOrder(Value("PERSONENNR"));
    DataSelection sel(nullptr, personen);
    sel.cCaption = "Personen";
    sel.lAnzahl = true;
    const tools::mkdict::TableDef* def = data::test::DataFolder::dictionary().table("PERSONEN");
    ASSERT_TRUE(def);
    // The columns come from the dictionary, so a character field added there is tested without a
    // change here.
    for (const tools::mkdict::FieldDef& f : def->fields)
        if (f.type == 'C' && f.name != "FIRMKAT" && f.name != "UNTERSCHR")
            sel.aSelected.push_back({f.name, f.name});
    std::shared_ptr<print::VpeDoc> doc;
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> d, bool) {
        doc = std::move(d);
        return true;
    });
    EXPECT_TRUE(sel.view().isNil());
    // The handler refers to the local doc and has to go before that variable does.
    print::setVpePrintHandler({});
    setEngineClassTest({});
    personen->close();
    ASSERT_TRUE(doc);
    // More than one page is required, so that the text check also covers what follows a page
    // break.
    EXPECT_GT(doc->pageCount(), 1);
    EXPECT_EQ(doc->language(), GetParam());
    EXPECT_EQ(kb::test::faultLines(kb::test::documentTextFaults(*doc)), "");

    // A browse window's list print: the engine's list printer over the table, every column.
    personen = data::openTable<data::Personen>(true);
    ASSERT_TRUE(personen->used());
    // The source works on the open table and the printer on the source, so the table is closed
    // only after the last check.
    print::DbServerRecordSource source(*personen);
    print::VpeDataPrinter list(source, "Personen", true);
    // Only the names are taken over from the selection; its captions play no part in this list.
    for (const auto& [caption, name] : sel.aSelected)
        list.addColumn(std::make_shared<print::VpeDataPrinterColumn>(source, name));
    list.lCount = true;
    // No handler is set any more; the finished document is read from the printer itself.
    ASSERT_TRUE(list.start());
    EXPECT_GT(list.doc().pageCount(), 1);
    EXPECT_EQ(kb::test::faultLines(kb::test::documentTextFaults(list.doc())), "");
    personen->close();
}

// Each value is set as the program's language and then expected back from the document.
INSTANTIATE_TEST_SUITE_P(GermanAndItalian, DictionaryList, ::testing::Values("D", "I"));

}  // namespace
}  // namespace kb::selection::test
