#include "platform/print/Printer.h"
#include "platform/print/RawPrint.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "PrintTestSupport.h"

namespace kb::print {
namespace {

using test::FakeLp;

TEST(RawPrint, BytesGoUnchangedToLpWithAnArgumentList) {
    FakeLp lp;
    const std::string bytes = std::string(
                                  "\x1b"
                                  "E",
                                  2) +
                              "Zeile 1\r\n\fZeile; $(rm -rf x) \"2\"\r\n" + std::string(1, '\0') +
                              "\xff";
    RawPrintResult r = printRaw("Kyocera_FS", bytes, "Etiketten-Druck; echo");
    ASSERT_TRUE(r) << r.detail;
    EXPECT_EQ(lp.read("args"), "-d\nKyocera_FS\n-o\nraw\n-t\nEtiketten-Druck; echo\n");
    EXPECT_EQ(lp.read("data"), bytes);

    // The default queue: no -d.
    ASSERT_TRUE(printRaw("", "x"));
    EXPECT_EQ(lp.read("args"), "-o\nraw\n");

    // A file with an initialisation sequence in front.
    const std::string file = lp.dir.file("job.txt");
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    std::string big(200000, 'a');  // larger than a pipe holds at once
    f.write(big.data(), qint64(big.size()));
    f.close();
    ASSERT_TRUE(printRawFile("P1", file, "\x1b@"));
    EXPECT_EQ(lp.read("data"), "\x1b@" + big);
}

TEST(RawPrint, FailuresAreReported) {
    {
        FakeLp lp(1);
        EXPECT_EQ(printRaw("P1", "x").error, RawPrintError::Start);
    }
    {
        FakeLp lp;
        EXPECT_EQ(printRaw("-oevil", "x").error, RawPrintError::Open);  // would be an option
        EXPECT_EQ(lp.read("args"), "<missing>");
        EXPECT_EQ(printRawFile("P1", lp.dir.file("none"), "").error, RawPrintError::Open);
    }
    setLpProgram("/nonexistent/lp");
    RawPrintResult r = printRaw("P1", "x");
    EXPECT_EQ(r.error, RawPrintError::Open);
    EXPECT_FALSE(r.detail.empty());
    setLpProgram({});
}

// lp is looked for in absolute PATH elements only: "." or an empty element never runs an lp
// of the current folder (a share).
TEST(RawPrint, AnLpInTheCurrentFolderIsNeverStarted) {
    FakeLp planted;
    setLpProgram({});
    char* cwd = ::getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    ASSERT_EQ(::chdir(planted.dir.str().c_str()), 0);
    for (const char* path : {".", ":", "/nonexistent:.", "/nonexistent::"}) {
        SCOPED_TRACE(path);
        kb::test::ScopedEnv env("PATH", std::string(path));
        EXPECT_EQ(printRaw("P1", "x").error, RawPrintError::Open);
        EXPECT_EQ(planted.read("args"), "<missing>");
    }
    EXPECT_EQ(::chdir(cwd), 0);
    std::free(cwd);
}

// A page loop that writes a numbered line on each of three pages.
class ThreePages : public Printer {
  public:
    using Printer::Printer;
    std::vector<int> pages;
    int lineHeightSeen = 0;

  protected:
    bool printerExpose(int page) override {
        pages.push_back(page);
        setFont(Font("Courier New", 12));
        lineHeightSeen = fontLineHeight();
        textOut(0, 0, "Druckseite " + std::to_string(page));
        line(0, fontLineHeight(), canvasSize().width(), fontLineHeight());
        return page < 3;
    }
};

TEST(Printer, PageLoopOnAPdfDevice) {
    kb::test::TempDir dir;
    const std::string pdf = dir.file("p.pdf");
    ThreePages p("Test", PrintingDevice::pdfFile(pdf));
    ASSERT_TRUE(p.isValid());
    ASSERT_TRUE(p.start()) << p.lastError();
    EXPECT_EQ(p.pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(test::pdfPageCount(pdf), 3);
    const std::string text = test::pdfText(pdf);
    EXPECT_LT(text.find("Druckseite 1"), text.find("Druckseite 3")) << text;
    // 12 pt on the printer's resolution: about 12/72 inch high plus leading.
    EXPECT_NEAR(p.lineHeightSeen, 12.0 / 72 * p.vRes() * 1.13, p.vRes() * 0.02);

    ThreePages invalid("Test", PrintingDevice("no such printer,winspool,Ne00:"));
    EXPECT_FALSE(invalid.isValid());
    EXPECT_FALSE(invalid.start());
    EXPECT_TRUE(invalid.pages.empty());  // the page handler never runs
}

TEST(Printer, FontsHaveTheMetricsOfTheirStandIns) {
    QImage device(100, 100, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(600 / 0.0254));
    device.setDotsPerMeterY(int(600 / 0.0254));
    Font courier("Courier New", 10);
    EXPECT_EQ(courier.realFace(&device), "Liberation Mono");
    Font::Metrics m = courier.metrics(&device);
    // A monospaced face: every character 0.6 em, i.e. 10 pt at 600 dpi = 83 pixels high, 50 wide.
    EXPECT_NEAR(m.avgCharWidth, 50, 1);
    EXPECT_EQ(courier.textWidth(&device, "WWWW"), courier.textWidth(&device, "iiii"));
    EXPECT_GT(m.height, m.ascent);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    Font cell = Font::fromPixels("Courier New", 100, 60);
    EXPECT_NEAR(cell.metrics(&device).avgCharWidth, 60, 2);
    Font arial("Arial", 10);
    arial.bold(true);
    EXPECT_EQ(arial.realFace(&device), "Liberation Sans");
    EXPECT_GT(arial.textWidth(&device, "Hello"), Font("Arial", 10).textWidth(&device, "Hello"));
}

}  // namespace
}  // namespace kb::print
