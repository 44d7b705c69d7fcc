// The print run: initialisation, the parts called, footers and contents page numbers over
// pages of both orientations, saving and handing over, the failure paths.

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>

#include "PrintTestSupport.h"
#include "appstate/ErrorSys.h"
#include "appstate/PrintTexts.h"
#include "data/PlanTables.h"
#include "platform/core/Error.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeInfo.h"
#include "platform/print/VpeReport.h"
#include "support/TempDir.h"

namespace kb::planprint::test {
namespace {

using core::Value;
using kb::test::PlanFixture;

// Catches what the run hands over in place of the preview.
class HandOver {
  public:
    // The handler holds this object's address, so the object must stay where it is and outlive the
    // runs it watches. Returning true reports the document as taken.
    HandOver() {
        print::setVpePrintHandler([this](std::shared_ptr<print::VpeDoc> d, bool show) {
            docs.push_back(std::move(d));
            shows.push_back(show);
            return true;
        });
    }
    // An empty handler replaces the one above, so that a later run cannot call into a destroyed
    // object.
    ~HandOver() { print::setVpePrintHandler({}); }
    // Both lists grow together: shows[i] is the flag passed with docs[i]. The shared pointers keep
    // the documents readable after their printer is gone.
    std::vector<std::shared_ptr<print::VpeDoc>> docs;
    std::vector<bool> shows;
};

// Part printers that print the given number of pages in the given orientation, each with the
// firm head, as the real ones will.
class PagePrinter : public PosPrint {
  public:
    using PosPrint::PosPrint;
    struct Part {
        int pages = 0;
        bool landscape = false;
    };
    // Keyed by the kPart constants. A part without an entry counts as zero pages and prints
    // nothing.
    std::map<int, Part> parts;
    bool coverStartsFooters = true;
    // Called in the middle of a run, when the cover is printed and the tables are open, so that a
    // test can disturb the run from there.
    std::function<void(PosPrint&)> duringInform;

    // The substitute cover counts its page, prints the head and closes the page like a part, but
    // does not call startFussZeile(). The first footer is then left to a later page.
    void printDeckblatt() override {
        if (coverStartsFooters) return PosPrint::printDeckblatt();
        ++nPage;
        printFirmenKopf();
        oReport->closePage();
    }
    void printInform() override {
        if (duringInform) duringInform(*this);
        part(kPartInform);
    }
    void printMitarbeiter() override { part(kPartMitarbeiter); }
    void printSubunternehmen() override { part(kPartSubunternehmen); }
    void printArbAb() override { part(kPartArbAb); }
    void printAllgef() override { part(kPartAllgef); }
    void printLaermGefahr() override { part(kPartLaermGefahr); }
    void printPsa() override { part(kPartPsa); }

  private:
    // Stands in for a part and keeps the run's page bookkeeping: it counts the page, starts the
    // footer and registers the page for the contents. With zero pages it registers a count of 0
    // and opens nothing, which leaves the contents row blank.
    void part(int key) {
        const Part p = parts[key];
        if (p.pages == 0) return addPage(key, 0, nPage);
        for (int i = 0; i < p.pages; ++i) {
            // Pages are closed between two pages, not before the first. A part of two pages closes
            // one here and the other after the loop.
            if (i > 0) oReport->closePage();
            if (p.landscape) {
                // Orientation and margins are set anew for each page, because the part before may
                // have left the other format behind.
                oDoc->setLandscape();
                oDoc->nLeftMargin(150);
                oDoc->nRightMargin(2800);
                oDoc->nTopMargin(110);
                // printFussZeile(false) is used for its height, which is taken off the lower limit
                // of 1980 so that the text ends above the footer. The portrait branch does the
                // same with 2770.
                oDoc->nBottomMargin(1980 - printFussZeile(Value(false)));
            } else {
                oDoc->setPortrait();
                oDoc->nLeftMargin(180);
                oDoc->nRightMargin(1955);
                oDoc->nTopMargin(110);
                oDoc->nBottomMargin(2770 - printFussZeile(Value(false)));
            }
            // Counted first, because addPage() registers nPage as the number of the page now being
            // printed.
            ++nPage;
            startFussZeile();
            addPage(key, 1, nPage);
            printFirmenKopf();
        }
        // The last part leaves its page open for the run to finish. The others close theirs so
        // that the next part begins on a new one.
        if (key != kPartPsa) oReport->closePage();
    }
};

// The fixed text measures make positions independent of the fonts installed, which the tests
// comparing exact coordinates need. The printer is returned uninitialised; process() does that
// itself.
std::shared_ptr<PagePrinter> pagePrinter(const PlanFixture& fixture, double plan) {
    auto p = std::make_shared<PagePrinter>(nullptr, fixture.openPlan(plan));
    p->setTextMetrics(std::make_shared<print::FixedMetrics>(20, 40));
    return p;
}

// Keeps the order of the lines. The break takes a line once even if several prefixes match it, and
// rfind(p, 0) == 0 tests the start of the line alone.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        for (const auto& p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                break;
            }
    return out;
}

TEST(PlanPrintRun, TemplateVariablesAndTheLanguageOfThePrintTexts) {
    PlanFixture fixture;
    // spr and mitteilung are the expected template variables, textLanguage the language of the
    // printed texts. The notice plan is the one case with a filled MITTEILUNG.
    struct Case {
        double plan;
        const char* spr;
        const char* mitteilung;
        char textLanguage;
    };
    for (const Case& c : {Case{PlanFixture::kEnglishPlan, "I", "", 'I'},
                          Case{PlanFixture::kItalianPlan, "I", "", 'I'},
                          Case{PlanFixture::kNoticePlan, "D", "XX", 'D'}}) {
        SCOPED_TRACE(c.plan);
        auto p = initializedPrinter(fixture, c.plan);
        EXPECT_EQ(p->oReport->variableText(core::Symbol("SPR")), c.spr);
        EXPECT_EQ(p->oReport->variableText(core::Symbol("MITTEILUNG")), c.mitteilung);
        EXPECT_EQ(p->oReport->reportTitle(), "Kerbato");
        // The title in the print language.
        EXPECT_EQ(p->oDoc->vpeGetDevJobName().rfind(
                      c.textLanguage == 'I' ? "Piano di sicurezza " : "Sicherheitsplan ", 0),
                  0u);
        // Created anew for each case, so that exactly one document is expected and docs[0] belongs
        // to this plan.
        HandOver handOver;
        p->process(Value(true));
        ASSERT_EQ(handOver.docs.size(), 1u);
        EXPECT_TRUE(
            findText(*handOver.docs[0], 1, appstate::printTextDefault(8, c.textLanguage) + " 1"));
    }
}

TEST(PlanPrintRun, TheNoticePlanCallsTheFirstPrintersOnlyAndEveryPartRegisters) {
    PlanFixture fixture;
    const std::vector<std::string> prefixes = {"vor ", "nach ", "Abschnitt: "};
    // Parts 1 to 4 print a page each for the notice plan (part 2 its heading only); the full
    // plan's persons run onto a second page of part 2.
    const std::vector<std::string> common = {
        "vor PrintDeckblatt:0",
        "nach PrintDeckblatt, vor PrintInform:1",
        "Abschnitt: 1: Anzahl 1, Gesamt:2",
        "nach PrintInform, vor PrintMitarbeiter:2",
        "Abschnitt: 2: Anzahl 1, Gesamt:3",
        "nach PrintMitarbeiter, vor PrintSubunternehmen:3",
        "Abschnitt: 3: Anzahl 1, Gesamt:4",
        "nach PrintSubunternehmen, vor PrintArbAb:4",
        "Abschnitt: 4: Anzahl 1, Gesamt:5",
        "nach PrintArbAb, vor PrintAllgef:5",
    };
    // Not checked here; it takes the finished documents in place of the preview.
    HandOver handOver;
    {
        kb::test::ScopedRecordingServices rec;
        makePrinter(fixture, PlanFixture::kNoticePlan)->process(Value(true));
        EXPECT_EQ(linesStartingWith(rec->debugLines, prefixes), common);
    }
    {
        kb::test::ScopedRecordingServices rec;
        makePrinter(fixture, PlanFixture::kFullPlan)->process(Value(true));
        // Part 2 registers twice, at 3 and 4, which moves each later total up by one against the
        // notice plan: section 4 ends at 6 instead of 5. The section numbers go from 4 to 6, with
        // no 5 registered.
        const std::vector<std::string> full = {
            "vor PrintDeckblatt:0",
            "nach PrintDeckblatt, vor PrintInform:1",
            "Abschnitt: 1: Anzahl 1, Gesamt:2",
            "nach PrintInform, vor PrintMitarbeiter:2",
            "Abschnitt: 2: Anzahl 1, Gesamt:3",
            "Abschnitt: 2: Anzahl 1, Gesamt:4",
            "nach PrintMitarbeiter, vor PrintSubunternehmen:4",
            "Abschnitt: 3: Anzahl 1, Gesamt:5",
            "nach PrintSubunternehmen, vor PrintArbAb:5",
            "Abschnitt: 4: Anzahl 1, Gesamt:6",
            "nach PrintArbAb, vor PrintAllgef:6",
            "Abschnitt: 6: Anzahl 1, Gesamt:7",
            "Abschnitt: 7: Anzahl 1, Gesamt:8",
            "Abschnitt: 8: Anzahl 1, Gesamt:9",
        };
        EXPECT_EQ(linesStartingWith(rec->debugLines, prefixes), full);
    }
}

TEST(PlanPrintRun, SavedOrHandedOverAsAsked) {
    PlanFixture fixture;
    kb::test::TempDir out;
    HandOver handOver;
    const std::string pdf = out.file("plan.pdf");
    // With a file name the run writes the file, returns nil and does not call the handler,
    // although the first argument is true.
    EXPECT_TRUE(makePrinter(fixture, PlanFixture::kFullPlan)
                    ->process(Value(true), Value(true), Value(pdf))
                    .isNil());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(handOver.docs.empty());

    makePrinter(fixture, PlanFixture::kFullPlan)->process(Value(true));
    // An empty file name counts as none, so the document is handed over, here with the first
    // argument's false as the show flag.
    makePrinter(fixture, PlanFixture::kFullPlan)->process(Value(false), Value(false), Value(""));
    // A first argument that is not a logical counts as true, which gives the third entry below.
    makePrinter(fixture, PlanFixture::kFullPlan)->process(Value("no logical"));
    EXPECT_EQ(handOver.shows, (std::vector<bool>{true, false, true}));
    // One entry in the folder: the PDF of the first run. The runs without a file name left nothing
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 1);
    expectPrinterTablesClosed(fixture);

    // A spent printer does nothing more.
    auto spent = makePrinter(fixture, PlanFixture::kFullPlan);
    spent->process(Value(true));
    const Value again = spent->process(Value(true));
    EXPECT_TRUE(again.isLogical() && !again.asLogical());
    // Three documents from the runs above and one from the spent printer's first run; its second
    // run added none.
    EXPECT_EQ(handOver.docs.size(), 4u);
}

TEST(PlanPrintRun, TheContractorInThePrintLanguageOrEmptyWhenMissing) {
    PlanFixture fixture;
    HandOver handOver;
    makePrinter(fixture, PlanFixture::kEnglishPlan)->process(Value(true));
    makePrinter(fixture, PlanFixture::kFullPlan)->process(Value(true));
    makePrinter(fixture, PlanFixture::kBarePlan)->process(Value(true));
    // The documents are in the order of the runs: 0 the English plan, 1 the full plan, 2 the bare
    // plan. The English one shows the contractor's Italian name and address, in line with its
    // print language.
    ASSERT_EQ(handOver.docs.size(), 3u);
    for (const char* text : {"Costruzioni Uno Srl", "Via Principale 1", "39100 Bolzano"})
        EXPECT_TRUE(findText(*handOver.docs[0], 1, text)) << text;
    for (const char* text : {"Bau Eins GmbH", "Hauptstraße 1", "39100 Bozen"})
        EXPECT_TRUE(findText(*handOver.docs[1], 1, text)) << text;
    // No contractor record: empty contractor lines, the print goes on.
    EXPECT_TRUE(findText(*handOver.docs[2], 1, "Mwstnr. "));
    // The cover, part 1 (the information texts are the firm's, not the plan's) and part 7.
    EXPECT_TRUE(findText(*handOver.docs[2], 1, "Seite 1 von 3"));
}

TEST(PlanPrintRun, ASaveThatFailsIsSaidAndNothingIsHandedOver) {
    PlanFixture fixture;
    HandOver handOver;
    kb::test::ScopedRecordingServices rec;
    kb::test::TempDir out;
    // The folder "fehlt" is not created, so writing the file has to fail.
    const std::string pdf = out.file("fehlt/plan.pdf");
    makePrinter(fixture, PlanFixture::kFullPlan)->process(Value(true), Value(false), Value(pdf));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Die Datei " + pdf + " konnte nicht geschrieben werden!");
    // A failed save does not fall back to handing the document over, and the tables are closed as
    // after a good run.
    EXPECT_TRUE(handOver.docs.empty());
    expectPrinterTablesClosed(fixture);
}

TEST(PlanPrintRun, ARunAfterTheInitialisationDoesNotInitialiseAgain) {
    PlanFixture fixture;
    auto p = initializedPrinter(fixture, PlanFixture::kFullPlan);
    // A second initialisation would fail now.
    std::filesystem::remove(fixture.data().file("POSALLG.DBF"));
    HandOver handOver;
    p->process(Value(true));
    // Had process() initialised again, the removed table would have ended the run with false and
    // no document.
    EXPECT_EQ(handOver.docs.size(), 1u);
}

TEST(PlanPrintRun, ALogoThatCannotBeMeasuredIsDroppedWithADebugLine) {
    PlanFixture fixture;
    kb::test::TempDir dir;
    // This file exists but holds no picture, so it gets as far as being measured and fails there.
    const std::string bad = dir.put("kaputt.png", "not a picture");
    struct Case {
        std::string logo;
        bool lLogo;
        bool debugLine;
    };
    std::string upper = fixture.logoFile();
    // Puts the last 8 characters of the path, the length of "LOGO.PNG", in capitals, so the stored
    // name differs from the one on disk in case alone.
    upper.replace(upper.size() - 8, 8, "LOGO.PNG");
    // The debug line is expected just for the file that exists but cannot be measured. An empty
    // name, a file that is not there and a drive path drop the logo without a word.
    for (const Case& c :
         {Case{bad, false, true}, Case{"", false, false}, Case{dir.file("fehlt.png"), false, false},
          Case{"C:\\Firma\\logo.bmp", false, false}, Case{upper, true, false}}) {
        SCOPED_TRACE(c.logo);
        fixture.updateFirm(PlanFixture::kFirm, {{"LOGO", Value(c.logo)}});
        // A new recorder for each case, so that a debug line from the case before cannot be taken
        // for this one's. The check for empty below has to come before back(), which needs at
        // least one line.
        kb::test::ScopedRecordingServices rec;
        auto p = initializedPrinter(fixture, PlanFixture::kFullPlan);
        EXPECT_EQ(p->lLogo, c.lLogo);
        const bool line = !rec->debugLines.empty() &&
                          rec->debugLines.back() == "Error reading dimensions from file " + c.logo;
        EXPECT_EQ(line, c.debugLine);
        if (c.debugLine) {
            EXPECT_EQ(p->cLogo, "");
        }
        if (c.lLogo) {
            EXPECT_EQ(p->cLogo, fixture.logoFile()) << "found whatever the case";
        }
    }
}

TEST(PlanPrintRun, FootersOnEveryPageWithItsOwnFrameAndTheContentsNumbers) {
    PlanFixture fixture;
    HandOver handOver;
    auto p = pagePrinter(fixture, PlanFixture::kFullPlan);
    // With the cover as page 1 this gives part 1 on page 2, the subcontractors on 3 and 4, the
    // work sections on 5, the noise part on 6 and the last part on 7. Pages 2, 5 and 7 are
    // landscape.
    p->parts = {{kPartInform, {1, true}},
                {kPartSubunternehmen, {2, false}},
                {kPartArbAb, {1, true}},
                {kPartLaermGefahr, {1, false}},
                {kPartPsa, {1, true}}};
    p->process(Value(true));
    ASSERT_EQ(handOver.docs.size(), 1u);
    const print::VpeDoc& d = *handOver.docs[0];
    ASSERT_EQ(d.pageCount(), 7);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const auto* footer = findText(d, n, "Seite " + std::to_string(n) + " von 7");
        ASSERT_TRUE(footer);
        const print::VpePage& page = d.pageAt(n);
        const bool land = page.orientation == print::Orientation::Landscape;
        EXPECT_EQ(land, n == 2 || n == 5 || n == 7);
        // Each footer must use the margins of its own page, although the total of 7 is known only
        // after the last page: the right edge is 2800 or 1955 as part() set it, and the top lies
        // 10 below that page's lower margin.
        EXPECT_EQ(long(footer->box.right()), land ? 2800 : 1955);
        EXPECT_EQ(long(footer->box.top()), page.bottomMargin + 10);
        EXPECT_LT(footer->box.bottom(), page.height);
    }
    // The contents: all seven rows with their numbers and titles; the page column at page 1's
    // left margin + 1530, rows 48 + 40 apart from 1520, blank after the label for a part that
    // printed nothing.
    const char* const pages[] = {"2", "", "3+", "5", "", "6", "7"};
    std::vector<const print::VpeTextOp*> rows;
    // The footer of page 1 also begins with "Seite", so the left edge of 1710 tells the contents
    // rows from it.
    for (const auto* op : texts(d, 1))
        if (opText(*op).rfind("Seite", 0) == 0 && op->box.left() == 180 + 1530) rows.push_back(op);
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        // Both sides are trimmed because a part without pages leaves the label followed by blanks.
        // For i = 2 the text is "Seite  3+", the plus standing for a second page, at 1520 + 176 =
        // 1696.
        EXPECT_EQ(core::rTrim(opText(*rows[size_t(i)])),
                  core::rTrim(std::string("Seite  ") + pages[i]));
        EXPECT_EQ(long(rows[size_t(i)]->box.top()), 1520 + i * 88) << i;
        const auto* part = findText(d, 1, "Teil " + std::to_string(i + 1));
        ASSERT_TRUE(part) << i;
        EXPECT_EQ(part->box.topLeft(), QPointF(180, 1520 + i * 88));
    }
    EXPECT_TRUE(findText(d, 1, "Subunternehmen"));
    EXPECT_TRUE(findText(d, 1, "Zuständigkeiten, Ausbildung Mitarbeiter"));
}

TEST(PlanPrintRun, FootersStartOnThePageThatFirstAskedForThem) {
    PlanFixture fixture;
    HandOver handOver;
    auto p = pagePrinter(fixture, PlanFixture::kFullPlan);
    p->coverStartsFooters = false;
    // Pages 2 and 3 are part 1 and page 4 is the last part. The cover without a footer still
    // counts, so the first footer reads "Seite 2 von 4".
    p->parts = {{kPartInform, {2, false}}, {kPartPsa, {1, true}}};
    p->process(Value(true));
    const print::VpeDoc& d = *handOver.docs.at(0);
    EXPECT_FALSE(findTextContaining(d, 1, "von 4"));
    for (int n = 2; n <= 4; ++n)
        EXPECT_TRUE(findText(d, n, "Seite " + std::to_string(n) + " von 4")) << n;
}

TEST(PlanPrintRun, TheNoticeContentsShowThreeRowsWorkersAndSubcontractorsTogether) {
    PlanFixture fixture;
    HandOver handOver;
    struct Case {
        std::map<int, PagePrinter::Part> parts;
        std::vector<std::string> rows;
    };
    // The second row joins workers and subcontractors. In the first case they print on pages 3 and
    // 4, so the row shows "3+" although each part has a single page. In the second the workers
    // print nothing and the row shows the subcontractors' page 2.
    const Case cases[] = {
        {{{kPartInform, {1, false}},
          {kPartMitarbeiter, {1, true}},
          {kPartSubunternehmen, {1, false}}},
         {"Seite  2", "Seite  3+", "Seite"}},
        {{{kPartSubunternehmen, {1, false}}, {kPartArbAb, {2, true}}},
         {"Seite", "Seite  2", "Seite  3+"}},
        {{{kPartMitarbeiter, {1, false}}}, {"Seite", "Seite  2", "Seite"}},
    };
    for (const Case& c : cases) {
        auto p = pagePrinter(fixture, PlanFixture::kNoticePlan);
        p->parts = c.parts;
        p->process(Value(true));
        // The handler lives through the whole loop, so the newest document is the one of this
        // case.
        const print::VpeDoc& d = *handOver.docs.back();
        std::vector<std::string> rows;
        for (const auto* op : texts(d, 1))
            if (opText(*op).rfind("Seite", 0) == 0 && op->box.left() == 180 + 1530)
                rows.push_back(core::rTrim(opText(*op)));
        EXPECT_EQ(rows, c.rows) << "three rows, the page blank for a part that printed nothing";
        if (c.parts.count(kPartArbAb)) {
            EXPECT_TRUE(findText(d, 1, "Daten des Subunternehmens"));
            EXPECT_TRUE(findText(d, 1, "Beschreibung des Bauauftrages"));
            EXPECT_TRUE(findText(d, 1, "Teil 3"));
            EXPECT_TRUE(findText(d, 1, "Allgemeine Informationen")) << "its row stays";
        }
    }
}

TEST(PlanPrintRun, ARunTimeErrorEndsTheRunWithItsMessageAndReleasesEverything) {
    PlanFixture fixture;
    // Long enough for the text to lie in the memo file beyond its first 512 bytes, which are all
    // that is left after the cut below.
    fixture.updatePlan(PlanFixture::kFullPlan, {{"BBESCHR", Value(std::string(3000, 'b'))}});
    const std::string fpt = fixture.data().file("POS.FPT");

    kb::test::ScopedRecordingServices rec;
    // Installs the program's own error handler for this scope, so that the error takes the same
    // way as in a real run.
    core::ErrorHandlerScope handler(appstate::qDefError);
    HandOver handOver;
    kb::test::TempDir out;
    auto p = pagePrinter(fixture, PlanFixture::kFullPlan);
    // A part reads the plan's record again after its memo's blocks were cut off the file.
    p->duringInform = [&](PosPrint& printer) {
        std::filesystem::resize_file(fpt, 512);
        // Going to the same record again makes the table read it anew. The memo read that follows
        // then asks for blocks that are gone and raises the error.
        printer.oPos->goTo(uint32_t(printer.oPos->recNo()));
        printer.posField("BBESCHR");
    };
    // Queued before the run, as the error's message box is answered while process() is still
    // working.
    rec->answer(core::kReplyCancel);
    p->process(Value(true), Value(false), Value(out.file("plan.pdf")));
    ASSERT_FALSE(rec->boxes.empty());
    // The last box is the run's own message with the plan's number; boxes from the error handler
    // may come before it.
    EXPECT_EQ(rec->boxes.back().text, "Fehler beim Druck der Baustelle 1!");
    EXPECT_EQ(rec->boxes.back().caption, "");
    EXPECT_TRUE(handOver.docs.empty());
    EXPECT_FALSE(std::filesystem::exists(out.file("plan.pdf")));
    // The printer object is still alive here, so the report must have been released by the run
    // itself and not by the destructor.
    EXPECT_EQ(p->oReport, nullptr);
    expectPrinterTablesClosed(fixture);
}

TEST(PlanPrintRun, TheSavedPdfHoldsTheCoverTextsInOrder) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    PlanFixture fixture;
    kb::test::TempDir out;
    const std::string pdf = out.file("plan.pdf");
    // No fixed text measures are set here, unlike in pagePrinter(), so the page totals need not
    // match those of the other tests.
    PosPrint(nullptr, fixture.openPlan(PlanFixture::kFullPlan))
        .process(Value(true), Value(true), Value(pdf));
    // The cover as a picture beside the other screenshots, to be looked at.
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (!pdftoppm.isEmpty()) {
        QProcess render;
        render.start(pdftoppm,
                     {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
                      QString::fromStdString(pdf), QString(KB_TEST_BIN_DIR) + "/planprint-cover"});
        // Waits so that the PDF is not removed with its temporary folder while it is being read.
        // The result is not checked, as the picture is there for viewing.
        render.waitForFinished(30000);
    }
    QProcess run;
    // The -raw option gives the texts in the order they were written to the page, which is the
    // order checked below; the default output follows the layout instead.
    run.start(pdftotext, {"-raw", "-f", "1", "-l", "1", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(run.waitForFinished(30000));
    const std::string text = run.readAllStandardOutput().toStdString();
    size_t at = 0;
    for (const char* part :
         {"Wohnanlage Sonnenhof", "Bau Eins GmbH", "POS", "Einsatz-Sicherheitsplan",
          "Auftragnehmer", "Hauptstraße 1", "39100 Bozen", "Mwstnr. IT01234567890", "Baustelle",
          "Auftraggeber", "Bauherr", "Sicherheitskoordinator", "Gemeinde Bozen",
          "St.Nr. 00389240219", "Bauherr Huber", "Sara Koordinator",
          "Sicherheits- und Koordinierungsplan", "Inhalt", "Arbeitgeber", "Anna Eins",
          "Der vorliegende Plan ist", "14/05/2012", "erstellt mit Kerbato2", "Seite 1 von 8",
          // The contents rows are written last, once the parts printed.
          "Teil 1", "Allgemeine Informationen", "Teil 7", "Seite 8"}) {
        // Each search starts after the start of the last match, so the list proves the order and a
        // repeated word needs a later place. "Bauherr Huber" cannot be found at the spot that
        // matched "Bauherr".
        const size_t next = text.find(part, at);
        ASSERT_NE(next, std::string::npos) << part << " after position " << at << "\n" << text;
        at = next + 1;
    }
}

}  // namespace
}  // namespace kb::planprint::test
