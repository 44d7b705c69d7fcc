// The text file printer into a PDF at 600 dpi: the font fitting and its geometry, form feeds
// inside and at the end of a line, the last form feed, long lines, the bitmap on the first or
// every page, the page-length adjustment and the guard against a page without lines.

#include "printing/FilePrinter.h"

#include <QImage>
#include <QProcess>

#include "../platform/print/PrintTestSupport.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::printing {
namespace {

using print::PrintingDevice;

class FilePrinterTest : public ::testing::Test {
  protected:
    std::string file(std::string_view bytes) {
        const std::string path = dir.file("text.txt");
        kb::test::spit(path, bytes);
        return path;
    }
    FilePrinter make(const std::string& path) {
        return FilePrinter(path, PrintingDevice::pdfFile(pdf), "Test", 600);
    }
    // A page of the PDF as an image (pdftoppm), null when the tool fails; crop {width, height}
    // keeps only the top left corner.
    QImage page(int n, int dpi, const std::string& out, QSize crop = {}) const {
        QStringList args = {"-png", "-singlefile",      "-r", QString::number(dpi),
                            "-f",   QString::number(n), "-l", QString::number(n)};
        if (crop.isValid())
            args << "-W" << QString::number(crop.width()) << "-H" << QString::number(crop.height());
        QProcess p;
        p.start("pdftoppm", args << QString::fromStdString(pdf) << QString::fromStdString(out));
        p.waitForFinished(20000);
        return QImage(QString::fromStdString(out + ".png"));
    }
    kb::test::TempDir dir;
    kb::test::ScopedRecordingServices rec;
    std::string pdf = dir.file("out.pdf");
};

TEST_F(FilePrinterTest, FontFittingAndTheLineGrid) {
    FilePrinter p = make(file("x"));
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(p.horizontalResolution(), 600);
    EXPECT_EQ(p.verticalResolution(), 600);
    // 10 cpi and 6 lpi: a line of 100 pixels, a character of 60.
    EXPECT_EQ(p.lineHeight(), 100);
    EXPECT_EQ(p.charWidth(), 60);
    EXPECT_EQ(p.linesPerPage(), p.canvasSize().height() / 100);
    EXPECT_EQ(p.charsPerLine(), p.canvasSize().width() / p.textWidth("X"));
    EXPECT_EQ(p.font().pointSize(), 12);
    EXPECT_TRUE(p.hasBoxFont());

    p.setFontName("Courier New");
    p.setFontSize(12);
    EXPECT_EQ(p.font().pointSize(), 10);
    EXPECT_EQ(p.charWidth(), 50);
    EXPECT_TRUE(p.hasBoxFont());
    // The box font is fitted by its cell (the line plus the font's leading and descent).
    EXPECT_EQ(p.boxFont().pointSize(), 0);

    // Another face is fitted by its cell and has no box font; "MS LineDraw" at 16 cpi keeps one.
    p.setFontName("Arial");
    EXPECT_FALSE(p.hasBoxFont());
    EXPECT_EQ(p.font().pointSize(), 0);
    EXPECT_EQ(p.lineHeight(), p.fontLineHeight());
    p.setFontName("MS LineDraw");
    p.setFontSize(16);
    EXPECT_TRUE(p.hasBoxFont());
    EXPECT_EQ(p.font().pointSize(), 0);
    EXPECT_EQ(p.charWidth(), 600 / 16);

    // Two lines fewer per page with an adjustment of 2, from the next fitting on.
    p.setFontSize(10);
    const int lines = p.linesPerPage();
    p.setPageLenAdjust(2);
    EXPECT_EQ(p.linesPerPage(), lines);
    p.setFontSize();
    EXPECT_EQ(p.linesPerPage(), lines - 2);

    // No file: not valid, the fonts fitted all the same.
    FilePrinter none = make(dir.file("missing.txt"));
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.lineHeight(), 100);
}

TEST_F(FilePrinterTest, FormFeedsEndPagesAndTheNextPageStartsWithAnEmptyLine) {
    // A form feed inside a line, one at the end of a line, and one as the last byte.
    FilePrinter p = make(file("a1\r\na2\fb1\r\nc1\f\r\nd1\r\n\f"));
    ASSERT_TRUE(p.start()) << p.lastError();
    EXPECT_EQ(print::test::pdfPageCount(pdf), 3);
    const std::string text = print::test::pdfText(pdf);
    std::vector<size_t> at;
    for (const char* word : {"a1", "a2", "b1", "c1", "d1"}) at.push_back(text.find(word));
    for (size_t i = 0; i + 1 < at.size(); ++i) EXPECT_LT(at[i], at[i + 1]) << text;
    // Pages break after a2 and c1 (pdftotext ends each page with a form feed).
    EXPECT_NE(text.substr(at[1], at[2] - at[1]).find('\f'), std::string::npos) << text;
    EXPECT_NE(text.substr(at[3], at[4] - at[3]).find('\f'), std::string::npos) << text;
    EXPECT_EQ(text.substr(at[0], at[1] - at[0]).find('\f'), std::string::npos) << text;
    p.destroy();
    EXPECT_FALSE(std::filesystem::exists(dir.file("text.txt")));
}

TEST_F(FilePrinterTest, LinesFillPagesAndALongLineGoesOn) {
    std::string text;
    FilePrinter probe = make(file("x"));
    const int perPage = probe.linesPerPage();
    const int width = probe.charsPerLine();
    for (int i = 1; i <= perPage + 1; ++i) text += "Zeile" + std::to_string(i) + "\r\n";
    text += std::string(size_t(width), 'L') + "Rest\r\n";
    FilePrinter p = make(file(text));
    ASSERT_TRUE(p.start());
    EXPECT_EQ(print::test::pdfPageCount(pdf), 2);
    const std::string out = print::test::pdfText(pdf);
    const size_t last = out.find("Zeile" + std::to_string(perPage) + "\n");
    const size_t next = out.find("Zeile" + std::to_string(perPage + 1));
    ASSERT_NE(next, std::string::npos) << out;
    EXPECT_NE(out.substr(last, next - last).find('\f'), std::string::npos);
    // The rest of the long line stands on a line of its own.
    EXPECT_NE(out.find("\nRest"), std::string::npos) << out;
    EXPECT_NE(out.find(" Rest"), out.find("Rest") - 1) << out;
}

TEST_F(FilePrinterTest, AnEmptyPageGeometryOrAMissingFileEndsTheJob) {
    FilePrinter p = make(file("eins\r\nzwei\r\n"));
    p.setPageLenAdjust(100000);
    p.setFontSize();
    EXPECT_LE(p.linesPerPage(), 0);
    EXPECT_FALSE(p.start());  // returns at once instead of looping
    EXPECT_FALSE(std::filesystem::exists(pdf));

    FilePrinter gone = make(file("x"));
    std::filesystem::remove(dir.file("text.txt"));
    EXPECT_FALSE(gone.start());
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "Fehler beim Öffnen von " + dir.file("text.txt"));
}

TEST_F(FilePrinterTest, TheBitmapHeadsTheFirstOrEveryPage) {
    QImage red(200, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string bitmap = dir.file("logo.png");
    ASSERT_TRUE(red.save(QString::fromStdString(bitmap)));
    for (bool firstOnly : {true, false}) {
        FilePrinter p = make(file("Seite 1\fSeite 2\fSeite 3"));
        p.setBitmap(bitmap);
        p.setBitmapFirst(firstOnly);
        ASSERT_TRUE(p.start());
        ASSERT_EQ(print::test::pdfPageCount(pdf), 3);
        for (int n = 1; n <= 3; ++n) {
            const QImage img = page(n, 20, dir.file("page"));
            ASSERT_FALSE(img.isNull());
            // The picture spans the canvas width at the top: its middle is red.
            const QColor c = img.pixelColor(img.width() / 2, 8);
            const bool isRed = c.red() > 200 && c.green() < 80;
            EXPECT_EQ(isRed, !firstOnly || n == 1) << "page " << n << " first only " << firstOnly;
        }
    }
}

TEST_F(FilePrinterTest, BoxCharactersStandOnTheCharacterGrid) {
    // OEM box drawing (bytes 179 to 223) around a text, with umlauts of the OEM code page.
    const std::string top = "\xda" + std::string(20, '\xc4') + "\xbf";
    const std::string mid =
        "\xb3 Gr\x94\xe1"
        "e: \x8e\x99\x9a" +
        std::string(9, ' ') + "\xb3";
    const std::string bottom = "\xc0" + std::string(20, '\xc4') + "\xd9";
    const std::string grid = "\xc9\xcd\xcb\xcd\xbb\r\n\xba\x20\xba\x20\xba\r\n\xc8\xcd\xca\xcd\xbc";
    FilePrinter p = make(file(top + "\r\n" + mid + "\r\n" + bottom + "\r\n\r\n" + grid + "\r\n"));
    ASSERT_TRUE(p.start());
    const std::string text = print::test::pdfText(pdf);
    EXPECT_NE(text.find("Größe: ÄÖÜ"), std::string::npos) << text;
    EXPECT_NE(text.find("┌"), std::string::npos) << text;
    const QImage img =
        page(1, 200, std::string(KB_TEST_BIN_DIR) + "/fileprinter_boxes", QSize(800, 400));
    ASSERT_FALSE(img.isNull());
}

}  // namespace
}  // namespace kb::printing
