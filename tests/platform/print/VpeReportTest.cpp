#include "platform/print/VpeReport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/print/VpeMetrics.h"

namespace kb::print {
namespace {

const std::string kShipped = std::string(KB_SOURCE_DIR) + "/resources/print/";

TEST(VpeReport, ShippedTemplatesAreReadable) {
    for (const char* name : {"POS.vor", "DokumentListe.VOR", "Etikette.VOR"}) {
        VpeReport r(kShipped + name);
        EXPECT_FALSE(r.error()) << name << ": " << r.errorText();
    }
    VpeReport pos(kShipped + "pos.VOR");  // the name in another case finds the file
    EXPECT_FALSE(pos.error());
    EXPECT_TRUE(pos.setPageFormat("A4"));
    EXPECT_EQ(pos.vpeDoc().nLeftMargin(), 180);
}

TEST(VpeReport, MissingOrBrokenTemplateSetsError) {
    kb::test::TempDir dir;
    EXPECT_TRUE(VpeReport(dir.file("none.vor")).error());
    EXPECT_TRUE(VpeReport(dir.file("no/folder/x.vor")).error());
    const char* broken[] = {
        "BAND HEADER\nTEXT 1 2 3 \"x\"\nEND\n",  // a coordinate missing
        "BAND HEADER\nTEXT 1 2 3 4 \"x\n",       // unclosed quote
        "BAND HEADER\nLINE 1 2 3 4\n",           // band not closed
        "POSSTART many\n",                       // not a number
        "BAND FOOTER\nEND\n",                    // unknown band
        "BAND POSITION\nCIRCLE 1 2 3 4\nEND\n",  // unknown instruction
    };
    for (const char* t : broken) {
        SCOPED_TRACE(t);
        kb::test::spit(dir.file("b.vor"), t);
        VpeReport r(dir.file("b.vor"));
        EXPECT_TRUE(r.error());
        EXPECT_FALSE(r.errorText().empty());
    }
}

// Numbers outside a sane range are refused when the template is read, each with its line: a
// coordinate's numbers beyond 10 m (once an unbounded rounding that overflowed the sums of the
// layout), settings and margins, PEN, BKGMODE and the parts of BKGCOLOR (once shifted past the
// range of a long). The bounds themselves are taken.
TEST(VpeReport, NumbersOutsideASaneRangeAreRefusedWhenTheTemplateIsRead) {
    kb::test::TempDir dir;
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"BAND POSITION\nTEXT 3000000000000000000080 AKTPOS+5 1955 FREE \"x\"\nEND\n", false},
        {"BAND POSITION\nLINE 180 AKTPOS+100001 1955 5\nEND\n", false},
        {"BAND POSITION\nBOX 1e300 1 2 3\nEND\n", false},
        {"BAND POSITION\nBOX 1 NAN 2 3\nEND\n", false},
        {"BAND POSITION\nBOX -100000 AKTPOS-100000+100000 100000 FREE\nEND\n", true},
        {"MARGINS 180 110 1955 99999999999999999999\n", false},
        {"MARGINS 180 110 1955 -1\n", false},
        {"POSSTART 100001\n", false},
        {"POSHEIGHT -5\n", false},
        {"ANZPOS 10001\n", false},
        {"ANZPOS 10000\nPOSSTART 100000\n", true},
        {"BAND HEADER\nBKGCOLOR 230 230 99999999999999\nEND\n", false},
        {"BAND HEADER\nBKGCOLOR 256 0 0\nEND\n", false},
        {"BAND HEADER\nBKGCOLOR 255 0 255\nEND\n", true},
        {"BAND HEADER\nPEN 101\nEND\n", false},
        {"BAND HEADER\nPEN 100\nBKGMODE 1\nEND\n", true},
        {"BAND HEADER\nBKGMODE 2\nEND\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kb::test::spit(dir.file("t.vor"), c.text);
        VpeReport r(dir.file("t.vor"));
        EXPECT_EQ(r.error(), !c.taken) << r.errorText();
        if (!c.taken) {
            EXPECT_NE(r.errorText().find("line "), std::string::npos) << r.errorText();
        }
    }
    // The reproducers of the fuzz target lay out without a fault, refused or bounded.
    for (const char* name : {"huge-coordinate.vor", "huge-font-size.vor"}) {
        VpeReport r(std::string(KB_SOURCE_DIR) + "/fuzz/corpus/report/" + name);
        r.vpeDoc().setMetrics(std::make_shared<FixedMetrics>());
        r.setVariable("AKTPOS", core::Value(2960));
        r.executeHeader();
        r.renderPosition();
        EXPECT_LT(r.renderHeight(), 100000000) << name;
    }
}

// A variable that the program set from outside data counts as at most the coordinate bound,
// so a logo of an absurd shape still gives coordinates a layout can add up.
TEST(VpeReport, AVariableInACoordinateIsBounded) {
    kb::test::TempDir dir;
    kb::test::spit(dir.file("t.vor"),
                   "BAND POSITION\nLINE 1955-LOGOBREITE AKTPOS 1955 AKTPOS+AKTPOSHEIGHT\nEND\n");
    VpeReport r(dir.file("t.vor"));
    ASSERT_FALSE(r.error()) << r.errorText();
    r.setVariable("LOGOBREITE", core::Value(1e300));
    r.setVariable("AKTPOS", core::Value(100));
    r.setVariable("AKTPOSHEIGHT", core::Value(std::string("inf")));
    r.renderPosition();
    EXPECT_EQ(r.renderHeight(), kMaxTemplateCoordinate);
}

TEST(VpeReport, VariablesWithPicturesAndLiteralValues) {
    kb::test::TempDir dir;
    kb::test::spit(dir.file("t.vor"),
                   "BAND HEADER\nTEXT 100 100 FREE FREE \"[N 'Arial' S 10 B]<{S}>{NAME}\"\nEND\n");
    VpeReport r(dir.file("t.vor"));
    ASSERT_FALSE(r.error()) << r.errorText();
    r.setVariable("S", core::Value(7), "999");
    EXPECT_EQ(r.variableText("s"), "  7");
    r.setVariable("POS", core::Value(12), "99999");
    EXPECT_EQ(r.variableText("POS"), "   12");
    r.setVariable("X", core::Value(2.5));
    EXPECT_EQ(r.variableText("X"), "2.5");
    r.setVariable("NAME", core::Value(std::string("[S 30]Mayr & Co")));
    r.executeHeader();
    const auto& op = std::get<VpeTextOp>(r.vpeDoc().pageAt(1).ops.at(0));
    ASSERT_EQ(op.lines.size(), 1u);
    EXPECT_EQ(op.lines[0].text.toStdString(), "<  7>[S 30]Mayr & Co");  // the value stays literal
    EXPECT_TRUE(op.style.bold);
    EXPECT_EQ(op.style.pointSize, 10);
}

// The document list as the plan's list command runs it: head, rows, a new page when a row
// does not fit, saved as PDF.
TEST(VpeReport, HeaderAndPositionsOverSeveralPages) {
    kb::test::TempDir dir;
    VpeReport r(kShipped + "DokumentListe.VOR", "Dokumente");
    ASSERT_FALSE(r.error());
    r.setPageFormat("A4");
    r.setVariable("FNAME", core::Value(std::string("Muster Bau GmbH")));
    r.setVariable("BAUSTELLE", core::Value(std::string("Baustelle Hauptstraße 12")));
    r.setVariable("SPR", core::Value(std::string("D")));
    r.setVariable("DRUCKDATUM", core::Value(std::string("21/12/2026")));
    r.setVariable("LOGO", core::Value(std::string()));
    int page = 1;
    r.setVariable("S", core::Value(page), "999");
    const long limit = r.posStart() + r.posHeight() * r.anzPos();
    ASSERT_GT(limit, 0);
    r.executeHeader();
    long y = r.posStart() + r.posHeight();
    std::vector<long> heights;
    const int rows = 60;
    for (int i = 1; i <= rows; ++i) {
        r.setVariable("AKTPOS", core::Value(100));
        r.setVariable("AKTPOSHEIGHT", core::Value(10));
        r.setVariable("POS", core::Value(i), "99999");
        std::string text = "Dokument " + std::to_string(i);
        if (i == 3)
            text +=
                " mit einer sehr langen Beschreibung, die in der Spalte auf eine zweite Zeile "
                "umbrochen werden muss, weil sie nicht auf eine passt";
        r.setVariable("DOKBESCHR", core::Value(text));
        r.renderPosition();
        long rh = std::max(r.renderHeight(), r.posHeight());
        heights.push_back(rh);
        if (y + rh >= limit) {
            r.closePage();
            r.setVariable("S", core::Value(++page), "999");
            r.executeHeader();
            y = r.posStart() + r.posHeight();
        }
        r.setVariable("AKTPOS", core::Value(y));
        r.setVariable("AKTPOSHEIGHT", core::Value(rh));
        r.executePosition();
        y += rh;
    }
    EXPECT_EQ(heights[0], r.posHeight());
    EXPECT_GT(heights[2], r.posHeight());  // the long description takes two lines
    EXPECT_EQ(r.vpeDoc().pageCount(), 2);
    EXPECT_EQ(page, 2);
    const std::string pdf = dir.file("liste.pdf");
    ASSERT_TRUE(r.saveToFile(pdf)) << r.vpeDoc().lastError();
    const std::string text = test::pdfText(pdf);
    size_t p1 = text.find("Seite 1"), p2 = text.find("Seite 2"), last = text.find("Dokument 60");
    ASSERT_NE(p1, std::string::npos) << text;
    ASSERT_NE(p2, std::string::npos);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, last);
    EXPECT_NE(text.find("Liste der Dokumente"), std::string::npos);
    EXPECT_NE(text.find("Hauptstraße"), std::string::npos);
    EXPECT_EQ(text.find("Elenco"), std::string::npos);  // the other language's heading
    EXPECT_FALSE(r.saveToFile(dir.file("missing/x.pdf")));
}

TEST(VpeReport, LabelsArePlacedAtTheirPositions) {
    VpeReport r(kShipped + "Etikette.VOR");
    ASSERT_FALSE(r.error());
    r.setVariable("VERPOS", core::Value(495));
    r.setVariable("HORPOS", core::Value(1050));
    r.setVariable("HORPOSEND", core::Value(2080));
    r.setVariable("ZEILE1", core::Value(std::string("Herr")));
    r.setVariable("ZEILE2",
                  core::Value(std::string(
                      "Max Mustermann mit einem sehr langen Namen, der abgeschnitten wird")));
    r.executePosition();
    const auto& ops = r.vpeDoc().pageAt(1).ops;
    ASSERT_EQ(ops.size(), 5u);
    const auto& first = std::get<VpeTextOp>(ops[0]);
    EXPECT_EQ(first.box.left(), 1100);
    EXPECT_EQ(first.box.top(), 545);
    EXPECT_EQ(first.box.right(), 2080);
    EXPECT_TRUE(std::get<VpeTextOp>(ops[1]).clip);  // a long line does not run into the next
}

TEST(VpeReport, PrintGoesToTheInstalledHandler) {
    VpeReport r(kShipped + "POS.vor", "Plan");
    r.vpeDoc().writeSp(180, 110, 1955, COORDFREE, "x");
    int calls = 0;
    bool shown = false;
    std::shared_ptr<VpeDoc> kept;
    setVpePrintHandler([&](std::shared_ptr<VpeDoc> d, bool show) {
        ++calls;
        shown = show;
        kept = d;
        return d->pageCount() == 1;
    });
    EXPECT_TRUE(r.print(true));
    setVpePrintHandler({});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(shown);
    // A modeless preview keeps the document after the report let it go.
    r.cleanup();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pageAt(1).ops.size(), 1u);
    EXPECT_TRUE(r.vpeDoc().pageAt(1).ops.empty());
}

}  // namespace
}  // namespace kb::print
