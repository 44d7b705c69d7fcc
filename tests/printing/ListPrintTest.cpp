// The line-oriented printer's measures at 600 dpi in both modes and orientations, its rebuild
// rules, EOP and the print error texts; the list printout of a fixture table into a PDF: block
// rows, scope, check block, page limit, sums, an empty table and the record put back.

#include "printing/DataPrinter.h"

#include <QImage>
#include <QProcess>

#include <cmath>

#include "../platform/print/PrintTestSupport.h"
#include "ListFixture.h"
#include "platform/core/StringFunctions.h"
#include "printing/EnhancedPrinter.h"

namespace kb::printing {
namespace {

using core::Symbol;
using core::Value;
using print::PrintingDevice;

// Takes the tables, the temporary folder and the recorded messages from ListFixture and adds a PDF
// target for the printers.
class EnhancedPrinterTest : public kb::test::ListFixture {
  protected:
    // The orientation is set on the device before a printer is built from it, as the measures
    // depend on it. Each device made here writes to the same path, so a test has to read one
    // printout before it starts the next.
    PrintingDevice pdfDevice(bool landscape = false) {
        PrintingDevice d = PrintingDevice::pdfFile(pdf);
        if (landscape) d.setOrientation(PrintingDevice::LANDSCAPE);
        return d;
    }
    // Can use dir in its initializer because the members of the base class are constructed first.
    std::string pdf = dir.file("list.pdf");
};

TEST_F(EnhancedPrinterTest, MeasuresInBothModesAndOrientations) {
    EnhancedPrinter portrait("", pdfDevice(), 600);
    ASSERT_TRUE(portrait.isValid());
    EXPECT_EQ(portrait.horizontalResolution(), 600);
    EXPECT_EQ(portrait.fontName(), "Courier New");
    // 10 cpi and 6 lpi: a 60 x 100 cell; portrait takes 2 pixels off the measured line height.
    ASSERT_TRUE(portrait.enhancedFont());
    EXPECT_EQ(portrait.enhancedFont()->width(), 60);
    EXPECT_EQ(portrait.enhancedFont()->height(), 100);
    // fontName() keeps the name asked for, while faceName() tells the face that was really found
    // for it.
    EXPECT_EQ(portrait.enhancedFont()->faceName(), "Liberation Mono");
    const int measured = portrait.fontLineHeight();
    EXPECT_EQ(portrait.lineHeight(), measured - 2);
    EXPECT_EQ(portrait.charsPerLine(), portrait.canvasSize().width() / portrait.textWidth("W"));
    // Positions count downwards: top() is the full canvas height, and a new printer already stands
    // one line height below it.
    EXPECT_EQ(portrait.linePos(), portrait.canvasSize().height() - portrait.lineHeight());
    EXPECT_EQ(portrait.top(), portrait.canvasSize().height());
    // back() is the trace of the font built last, so this check has to stand before the next
    // printer is made.
    EXPECT_NE(rec->debugLines.back().find("HorRes:600, CPI:10, HorSize:60, VerSize:100, Font "
                                          "name:Courier New"),
              std::string::npos);

    EnhancedPrinter landscape("Quer", pdfDevice(true), 600);
    // Landscape is the reverse of portrait: the measured line height stays whole, but two
    // characters are taken off the line.
    EXPECT_EQ(landscape.lineHeight(), landscape.fontLineHeight());
    EXPECT_EQ(landscape.charsPerLine(),
              landscape.canvasSize().width() / landscape.textWidth("W") - 2);

    // Point mode: 10 points at 600 dpi are 83 pixels.
    for (int points : {0, 10}) {
        // 10 * 600 / 72 is 83.3, cut to 83. A size of 0 ends up at 10 points as well, and the
        // width reads 0 because only the height is fixed in this mode.
        portrait.setFontSizePoint(points);
        EXPECT_EQ(portrait.pointSize(), 10);
        EXPECT_EQ(portrait.enhancedFont()->height(), 83);
        EXPECT_EQ(portrait.enhancedFont()->width(), 0);
    }
    EXPECT_EQ(portrait.avgCharWidth(), portrait.textWidth("1234567890") / 10);
}

TEST_F(EnhancedPrinterTest, RebuildRulesAndEndOfPage) {
    EnhancedPrinter p("", pdfDevice(), 600);
    // 12 characters and 8 lines per inch at 600 dpi: 600 / 12 = 50 wide and 600 / 8 = 75 high.
    p.setFontSize(12, 8);
    EXPECT_EQ(p.enhancedFont()->width(), 50);
    EXPECT_EQ(p.enhancedFont()->height(), 75);
    p.setFontSize();  // keeps pitch and lines per inch
    EXPECT_EQ(p.enhancedFont()->width(), 50);
    // Zero and negative values count as not given, so the 8 lines per inch from above stay in
    // force.
    p.setFontSize(0, -3);
    EXPECT_EQ(p.enhancedFont()->height(), 75);

    // A style switch rebuilds in characters-per-inch mode, and only once.
    p.setFontSizePoint(12);
    // 12 * 600 / 72 = 100, which differs from the cell height of 75, so the height after the style
    // switch shows which mode was used.
    EXPECT_EQ(p.enhancedFont()->height(), 100);
    // A rebuild of the font writes one debug line, so the growth of this list counts the rebuilds.
    const size_t traces = rec->debugLines.size();
    p.setFontBold();
    EXPECT_TRUE(p.enhancedFont()->font().bold());
    EXPECT_EQ(p.enhancedFont()->height(), 75);  // the cell, not 12 points
    p.setFontBold();
    // Two calls of setFontBold() but one new trace: the second call finds the style already on and
    // leaves the font alone.
    EXPECT_EQ(rec->debugLines.size(), traces + 1);
    p.setFontNormal();
    EXPECT_FALSE(p.enhancedFont()->font().bold());
    EXPECT_EQ(rec->debugLines.size(), traces + 2);
    p.setFontNormal();  // nothing on: nothing rebuilt
    EXPECT_EQ(rec->debugLines.size(), traces + 2);

    // The requested width changes; the read-back stays.
    EnhancedFont f = EnhancedFont::cell("Courier New", 60, 100, nullptr);
    EXPECT_EQ(f.setWidth(30), 30);
    EXPECT_EQ(f.width(), 60);

    // EOP below twice the line height; PRINTLINE() moves one line.
    p.setLinePos(3 * p.lineHeight());
    // The comparison is strict: at exactly two line heights there is still room, and one pixel
    // lower the page is at its end.
    EXPECT_FALSE(p.eop());
    p.printLine();
    EXPECT_EQ(p.linePos(), 2 * p.lineHeight());
    EXPECT_FALSE(p.eop());
    p.setLinePos(2 * p.lineHeight() - 1);
    EXPECT_TRUE(p.eop());
}

TEST(PrinterErrorText, ByType) {
    const std::pair<int, const char*> texts[] = {{0, "PRINTERERRORFATALDEVICEERROR"},
                                                 {1, "PRINTERERRORUSERABORT"},
                                                 {2, "PRINTERERRORNODISKSPACE"},
                                                 {3, "PRINTERERRORNOMEMSPACE"},
                                                 {4, "PRINTERERRORGENERALERROR"},
                                                 {7, "print error 7"},
                                                 {-1, "print error -1"}};
    // Types 0 to 4 have a text of their own; 7 and -1 show that a number outside that range,
    // negative ones included, is put into a general text.
    for (const auto& [type, text] : texts) EXPECT_EQ(EnhancedPrinter::printerErrorText(type), text);
}

TEST_F(EnhancedPrinterTest, AJobThatCannotFinishReportsItsError) {
    // A PDF in a folder that does not exist: the output cannot be written.
    class Lines : public EnhancedPrinter {
      public:
        using EnhancedPrinter::EnhancedPrinter;
        // Asks for no further page, so the failure comes from the output file and not from the
        // page handler.
        bool printerExpose(int) override { return false; }
    } job("", PrintingDevice::pdfFile(dir.file("none/x.pdf")), 600);
    EXPECT_FALSE(job.start());
    ASSERT_FALSE(rec->texts().empty());
    // Only the start of the text is checked, so the test does not depend on which of the named
    // errors the system reports.
    EXPECT_EQ(rec->texts()[0].rfind("PRINTERERROR", 0), 0u) << rec->texts()[0];
    // No usable printer: no job and no page handler at all.
    class Never : public EnhancedPrinter {
      public:
        using EnhancedPrinter::EnhancedPrinter;
        int calls = 0;
        // The limit of five calls keeps the test from running on if the handler were called after
        // all.
        bool printerExpose(int) override { return ++calls < 5; }
    } invalid("", PrintingDevice("no such printer"));
    EXPECT_FALSE(invalid.isValid());
    EXPECT_FALSE(invalid.start());
    EXPECT_EQ(invalid.calls, 0);
}

// Adds the two steps the list tests share: run the job and read its text, then cut that text into
// pages.
class DataPrinterTest : public EnhancedPrinterTest {
  protected:
    // Leaves the printer alive, so the caller can still look at its page count and decide when to
    // call destroy(). The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::string printed(DataPrinter& p) {
        EXPECT_TRUE(p.start()) << p.lastError();
        return print::test::pdfText(pdf);
    }
    static std::vector<std::string> pages(const std::string& text) {
        std::vector<std::string> out;
        const core::ArrayPtr pieces = core::listAsArray(text, "\f");
        for (const Value& v : *pieces) out.push_back(v.asString());
        // pdftotext ends each page with a form feed, so "a\fb\f" splits into "a", "b" and an empty
        // piece. Dropping that piece leaves the real count of 2.
        if (!out.empty() && core::allTrim(out.back()).empty()) out.pop_back();
        return out;
    }
};

TEST_F(DataPrinterTest, PagesInOrderWithSumsFooterAndTheRecordPutBack) {
    auto server = numbered(120);
    // The record to be found again at the end. It is set before the printer is made, and the
    // goTop() below moves away from it, so the last check cannot pass by chance.
    server->goTo(7);
    DataPrinter p(pdfDevice(), server, Value(), false, 600);
    EXPECT_EQ(p.cTitle, "FIRMEN");
    p.addColumn(Value("NAME"));
    auto amount = DataPrinterColumn::make(server, Value("BETRAG"), Value("Betrag"));
    // Marks the column for the sum: 120 records of 1.5 give the 180 looked for below.
    amount->lToSum = true;
    p.addColumn(amount);
    server->goTop();
    const std::vector<std::string> text = pages(printed(p));
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(int(text.size()), p.nPageNo);
    // Title and headings on every page, records in order, "Seite n" in the footer.
    size_t lastAt = 0;
    for (size_t n = 0; n < text.size(); ++n) {
        EXPECT_NE(text[n].find("FIRMEN"), std::string::npos);
        EXPECT_NE(text[n].find("Betrag"), std::string::npos);
        EXPECT_NE(text[n].find("Seite " + std::to_string(n + 1)), std::string::npos);
        EXPECT_NE(text[n].find(core::Date::today().toText()), std::string::npos);
    }
    const std::string all = print::test::pdfText(pdf);
    for (int i = 1; i <= 120; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Firma %04d", i);
        const size_t at = all.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        // Each name must stand after the one before. As lastAt starts at 0, the first name must
        // also have something in front of it, such as the title.
        EXPECT_GT(at, lastAt);
        lastAt = at;
    }
    // The sum only on the last page.
    const std::string sum = core::allTrim(Value(180.0).toText());
    EXPECT_NE(text.back().find(sum), std::string::npos) << text.back();
    EXPECT_EQ(text.front().find(sum), std::string::npos);
    // destroy() is what puts the record back, so it has to run before recNo() is compared.
    p.destroy();
    EXPECT_EQ(server->recNo(), 7u);

    // A page rendered to PNG, to look at.
    QProcess r;
    r.start("pdftoppm",
            {"-png", "-singlefile", "-r", "60", "-f", "1", "-l", "1", QString::fromStdString(pdf),
             QString::fromStdString(std::string(KB_TEST_BIN_DIR) + "/dataprinter")});
    r.waitForFinished(20000);
    EXPECT_FALSE(
        QImage(QString::fromStdString(std::string(KB_TEST_BIN_DIR) + "/dataprinter.png")).isNull());
}

TEST_F(DataPrinterTest, BlockRowsWhenColumnsDoNotFit) {
    auto server = numbered(3);
    DataPrinter p(pdfDevice(), server, Value("Breit"), false, 600);
    for (int i = 0; i < 5; ++i)
        p.addColumn(DataPrinterColumn::make(
            server, Value("NAME"), Value("Spalte" + std::to_string(i)), Symbol(), Value(30)));
    // Works out the layout without starting a job, so that widths, rows and positions can be
    // checked directly.
    p.configure();
    const int width = p.canvasSize().width();
    const int colWidth = int(30 * p.avgCharWidth() * 0.8);
    const int perLine = width / colWidth;
    ASSERT_GE(perLine, 1);
    for (size_t i = 0; i < p.columns().size(); ++i) {
        EXPECT_EQ(p.columns()[i]->nWidth, colWidth);
        // With an average character width of 60, a column takes 30 * 60 * 0.8 = 1440 pixels. If
        // three fit on the canvas, the column with index 4 goes to row 4 / 3 = 1 at position 1 *
        // 1440.
        EXPECT_EQ(p.columns()[i]->nRow, int(i) / perLine) << i;
        EXPECT_EQ(p.columns()[i]->nPixPos, int(i % size_t(perLine)) * colWidth);
    }
    // A column wider than the page starts on row 1.
    auto wide = numbered(1);
    DataPrinter q(pdfDevice(), wide, Value("x"), false, 600);
    // Here the number of columns per line would be 0, so the division used above cannot give the
    // row and the expected value is written out.
    q.addColumn(DataPrinterColumn::make(wide, Value("NAME"), Value("W"), Symbol(), Value(2000)));
    q.configure();
    EXPECT_EQ(q.columns()[0]->nRow, 1);
}

TEST_F(DataPrinterTest, ScopeCheckBlockPageLimitAndAnEmptyTable) {
    auto server = numbered(200);
    // The scope values below are keys of this order. Its key is UPPER(NAME), which is why they are
    // written in capitals while the printout shows "Firma 0010".
    server->setOrder(Value("NAME"));
    server->goTop();
    // A list of the names and the summed amounts.
    auto list = [&](const char* title) {
        // The lists share one server, and the job before may have left it on another record.
        server->goTop();
        auto p = std::make_unique<DataPrinter>(pdfDevice(), server, Value(title), false, 600);
        p->addColumn(Value("NAME"));
        auto amount = DataPrinterColumn::make(server, Value("BETRAG"));
        amount->lToSum = true;
        p->addColumn(amount);
        return p;
    };
    {
        auto owned = list("Bereich");
        DataPrinter& p = *owned;
        p.setScopeTop(Value("FIRMA 0010"));
        p.setScopeBottom(Value("FIRMA 0012"));
        const std::string text = printed(p);
        EXPECT_EQ(print::test::pdfPageCount(pdf), 1);
        EXPECT_EQ(text.find("Firma 0009"), std::string::npos);
        EXPECT_NE(text.find("Firma 0010"), std::string::npos);
        EXPECT_NE(text.find("Firma 0012"), std::string::npos);
        EXPECT_EQ(text.find("Firma 0013"), std::string::npos);
        // Both scope ends belong to the range: records 10, 11 and 12 at 1.5 each make 4.5.
        EXPECT_NE(text.find(core::allTrim(Value(4.5).toText())), std::string::npos) << text;
        p.destroy();
    }
    {
        auto owned = list("Zwei Seiten");
        DataPrinter& p = *owned;
        p.setMaxPages(2);
        const std::vector<std::string> text = pages(printed(p));
        EXPECT_EQ(print::test::pdfPageCount(pdf), 2);
        ASSERT_EQ(text.size(), 2u);
        // 300 would be the sum of all 200 records. It must be missing, because the page limit ends
        // the job before the list is through.
        EXPECT_EQ(text[1].find(core::allTrim(Value(300.0).toText())), std::string::npos);
        p.destroy();
    }
    {
        // Every record refused: one page with title, headings and footer, no sums.
        auto owned = list("Leer");
        DataPrinter& p = *owned;
        // The block is asked for the records and refuses them, so the list has no rows although
        // the table is full.
        p.setCheckBlock(kb::test::block([](core::Args) { return Value(false); }));
        const std::string text = printed(p);
        EXPECT_EQ(print::test::pdfPageCount(pdf), 1);
        EXPECT_NE(text.find("Leer"), std::string::npos);
        EXPECT_NE(text.find("Seite 1"), std::string::npos);
        EXPECT_EQ(text.find("Firma"), std::string::npos);
    }
    auto empty = table({});
    DataPrinter p(pdfDevice(), empty, Value(""), false, 600);
    // No column was added to this printer, so it takes the fields of the table, and their names
    // appear as headings even without a record.
    const std::string text = printed(p);  // all fields as columns
    EXPECT_EQ(print::test::pdfPageCount(pdf), 1);
    EXPECT_NE(text.find("NAME"), std::string::npos);
    EXPECT_NE(text.find("DATUM"), std::string::npos);
    EXPECT_EQ(p.cTitle, "");
}

}  // namespace
}  // namespace kb::printing
