#include "platform/print/VpeDoc.h"

#include <unistd.h>

#include <QColor>
#include <QDataStream>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>

#include "PrintTestSupport.h"
#include "platform/print/Hyphenation.h"

namespace kb::print {
namespace {

// 10 pt: every character 20 wide, lines 40 high.
std::unique_ptr<VpeDoc> fixedDoc() {
    auto d = std::make_unique<VpeDoc>("test");
    d->setMetrics(std::make_shared<FixedMetrics>(20, 40));
    return d;
}

std::vector<std::string> lineTexts(const VpeTextLayout& l) {
    std::vector<std::string> r;
    for (const auto& x : l.lines) r.push_back(x.text.toStdString());
    return r;
}

TEST(VpeDocLayout, WrapsAtBlanksBreaksLongWordsAndHonoursLineEnds) {
    auto d = fixedDoc();
    using V = std::vector<std::string>;
    // 7 characters per line of 140.
    EXPECT_EQ(lineTexts(d->layoutText("[N 'Arial' S 10]abc def ghi", 140)), (V{"abc def", "ghi"}));
    EXPECT_EQ(lineTexts(d->layoutText("abcdefghijk", 140)), (V{"abcdef-", "ghijk"}));
    EXPECT_EQ(lineTexts(d->layoutText("ab\r\ncd\nef", 140)), (V{"ab", "cd", "ef"}));
    EXPECT_EQ(lineTexts(d->layoutText("ab\r\n\r\ncd", 140)), (V{"ab", "", "cd"}));
    EXPECT_EQ(lineTexts(d->layoutText("one two three", -1)), (V{"one two three"}));
    // A box narrower than one character still makes progress.
    EXPECT_EQ(lineTexts(d->layoutText("abc", 5)), (V{"a", "b", "c"}));
    // The point size scales the metric: at 20 pt a character is 40 wide.
    EXPECT_EQ(lineTexts(d->layoutText("[S 20]abc def", 140)), (V{"abc", "def"}));
}

TEST(VpeDocLayout, KeepsANumberWithItsUnitAndBreaksAWideWordAfterItsHyphen) {
    auto d = fixedDoc();
    using E = VpeLineEnd;
    struct Case {
        const char* text;
        double width;  // 20 a character
        std::vector<std::string> lines;
        std::vector<E> ends;
    };
    const Case cases[] = {
        {"abc def ghi", 140, {"abc def", "ghi"}, {E::Blank, E::Paragraph}},
        {"ab\ncd", 140, {"ab", "cd"}, {E::Paragraph, E::Paragraph}},
        // A number goes to the next line with its unit, and a currency sign with its amount.
        {"Last 14 t", 140, {"Last", "14 t"}, {E::Blank, E::Paragraph}},
        {"Kran 72 km/h", 200, {"Kran", "72 km/h"}, {E::Blank, E::Paragraph}},
        {"Summe € 250", 140, {"Summe", "€ 250"}, {E::Blank, E::Paragraph}},
        {"Lärm 98 dB(A).", 200, {"Lärm", "98 dB(A)."}, {E::Blank, E::Paragraph}},
        // A long word after a number is no unit; a group wider than a line parts after all.
        {"bis 14 Tonnen", 140, {"bis 14", "Tonnen"}, {E::Blank, E::Paragraph}},
        {"1.250,00 € zzgl.", 180, {"1.250,00", "€ zzgl."}, {E::Blank, E::Paragraph}},
        // A too wide word breaks after its last hyphen or slash that fits, between letters.
        {"Macchinari/impianti", 240, {"Macchinari/", "impianti"}, {E::Hyphen, E::Paragraph}},
        {"Sicherheits-Koordinator",
         300,
         {"Sicherheits-", "Koordinator"},
         {E::Hyphen, E::Paragraph}},
        // Without such a place it is split with a hyphen where the line is full, leaving at
        // least three characters for the next line.
        {"abcdefghij-kl", 140, {"abcdef-", "ghij-kl"}, {E::Split, E::Paragraph}},
        {"Heißdrahtschneider", 200, {"Heißdraht-", "schneider"}, {E::Split, E::Paragraph}},
        {"abcdefgh", 140, {"abcde-", "fgh"}, {E::Split, E::Paragraph}},
        {"abcdefgh,", 140, {"abcde-", "fgh,"}, {E::Split, E::Paragraph}},
        // A number, a date or a code is never broken: it stays whole on its line.
        {"02/03/2026", 140, {"02/03/2026"}, {E::Paragraph}},
        {"4.100.", 100, {"4.100."}, {E::Paragraph}},
        {"Nr. NDRHLG70D41F132K", 200, {"Nr.", "NDRHLG70D41F132K"}, {E::Blank, E::Paragraph}},
        // An address breaks after its "@" or a ".", never at its hyphen.
        {"arbeitsmedizin@studio-mueller.it",
         400,
         {"arbeitsmedizin@", "studio-mueller.it"},
         {E::Hyphen, E::Paragraph}},
        {"a.oberhofer@oberhofer-bau.it",
         300,
         {"a.oberhofer@", "oberhofer-bau.", "it"},
         {E::Hyphen, E::Hyphen, E::Paragraph}},
    };
    for (const Case& c : cases) {
        const VpeTextLayout l = d->layoutText(c.text, c.width);
        EXPECT_EQ(lineTexts(l), c.lines) << c.text;
        std::vector<E> ends;
        for (const auto& line : l.lines) ends.push_back(line.end);
        EXPECT_EQ(ends, c.ends) << c.text;
    }
    // Only a short word after a number is its unit.
    EXPECT_TRUE(keptTogether(u"14", u"t"));
    EXPECT_TRUE(keptTogether(u"€", u"250"));
    EXPECT_FALSE(keptTogether(u"14", u"Tonnen"));
    EXPECT_FALSE(keptTogether(u"14", u"15"));
    EXPECT_FALSE(keptTogether(u"Last", u"t"));
}

// A word too wide for its line breaks at a syllable or compound boundary of the document's
// language that fits with its hyphen; without patterns, or where they allow no break, where the
// line is full. Short pieces a reader takes as one stay together.
TEST(VpeDocLayout, BreaksAWideWordWhereItsLanguageHyphenatesIt) {
    ASSERT_TRUE(Hyphenator::forLanguage("D")) << "hyphen-de is installed by scripts/setup";
    ASSERT_TRUE(Hyphenator::forLanguage("I")) << "hyphen-it is installed by scripts/setup";
    EXPECT_FALSE(Hyphenator::forLanguage("E"));
    auto d = fixedDoc();
    using V = std::vector<std::string>;
    struct Case {
        const char* language;
        const char* text;
        double width;  // 20 a character
        V lines;
    };
    const Case cases[] = {
        {"D",
         "Baustelleneinrichtungsplanungsunterlagen",
         580,
         {"Baustelleneinrichtungspla-", "nungsunterlagen"}},
        {"D",
         "Baustelleneinrichtungsplanungsunterlagen",
         200,
         {"Baustel-", "lenein-", "richtungs-", "planungs-", "unterlagen"}},
        {"D", "Wärmedämmverbundsystem", 300, {"Wärmedämmver-", "bundsystem"}},
        {"I", "impermeabilizzazione", 300, {"impermeabiliz-", "zazione"}},
        {"I", "responsabilità,", 240, {"responsabi-", "lità,"}},
        // No patterns, or none that allow a break: where the line is full.
        {"",
         "Baustelleneinrichtungsplanungsunterlagen",
         580,
         {"Baustelleneinrichtungsplanun-", "gsunterlagen"}},
        {"D", "Xxxxxxxxxxxxxxxx", 200, {"Xxxxxxxxx-", "xxxxxxx"}},
        // A word with a digit stays whole, an address breaks after its "@".
        {"D", "Wohnbau2026Eppan", 200, {"Wohnbau2026Eppan"}},
        {"D",
         "baustellen-koordination@oberhofer.it",
         500,
         {"baustellen-koordination@", "oberhofer.it"}},
        // Where no "@" or "." fits, before a hyphen: the next line starts with it.
        {"D",
         "baustellen-koordination@oberhofer.it",
         300,
         {"baustellen", "-koordination@", "oberhofer.it"}},
        // The pieces of "& Co. KG" and a number's name with its number.
        {"D", "Pichler GmbH & Co. KG", 320, {"Pichler GmbH", "& Co. KG"}},
        {"D", "Rathausplatz Nr. 12", 340, {"Rathausplatz", "Nr. 12"}},
        {"I", "via Roma n. 12", 200, {"via Roma", "n. 12"}},
    };
    for (const Case& c : cases) {
        d->setLanguage(c.language);
        EXPECT_EQ(lineTexts(d->layoutText(c.text, c.width)), c.lines)
            << c.language << " " << c.text;
    }
    EXPECT_TRUE(keptTogether(u"&", u"Co."));
    EXPECT_TRUE(keptTogether(u"Co.", u"KG,"));
    EXPECT_TRUE(keptTogether(u"Nr.", u"12"));
    EXPECT_FALSE(keptTogether(u"GmbH", u"&"));
    EXPECT_FALSE(keptTogether(u"Nr.", u"Müller"));
    EXPECT_FALSE(keptTogether(u"&", u"Söhne"));
}

// A document hyphenates in the program's language unless its print sets its own.
TEST(VpeDocLayout, ANewDocumentTakesTheProgramsLanguage) {
    std::string language = "I";
    setPrintLanguageSource([&] { return language; });
    EXPECT_EQ(VpeDoc().language(), "I");
    language = "D";
    auto d = fixedDoc();
    EXPECT_EQ(d->language(), "D");
    EXPECT_EQ(lineTexts(d->layoutText("Wärmedämmverbundsystem", 300)),
              (std::vector<std::string>{"Wärmedämmver-", "bundsystem"}));
    setPrintLanguageSource({});
    EXPECT_EQ(VpeDoc().language(), "");
}

TEST(VpeDocLayout, MeasuringSetsTheRenderSizeAndLeavesLastBottom) {
    auto d = fixedDoc();
    d->writeSp(100, 200, 300, COORDFREE, "x");
    ASSERT_EQ(d->vpeGet(COORDLASTBOTTOM), 240);
    d->renderSp(100, 500, 240, COORDFREE, "abc def ghi");
    EXPECT_EQ(d->nRenderHeight(), 80);
    EXPECT_EQ(d->nRenderWidth(), 140);
    d->renderBoxSp(100, 500, COORDFREE, COORDFREE, "abc def ghi");
    EXPECT_EQ(d->nRenderWidth(), 220);
    EXPECT_EQ(d->nRenderHeight(), 40);
    // Rotated by 90 degrees: the extents swap.
    d->renderSp(100, 500, COORDFREE, COORDFREE, "[S 10 Rot 900]abcd");
    EXPECT_EQ(d->nRenderWidth(), 40);
    EXPECT_EQ(d->nRenderHeight(), 80);
    EXPECT_EQ(d->vpeGet(COORDLASTBOTTOM), 240);
    EXPECT_EQ(d->pageAt(1).ops.size(), 1u);
    // A measured size is rounded up: a box of that size holds the text unwrapped.
    d->setMetrics(std::make_shared<FixedMetrics>(20.1, 40));
    d->renderSp(100, 500, COORDFREE, COORDFREE, "abc");
    EXPECT_EQ(d->nRenderWidth(), 61);
    EXPECT_EQ(d->layoutText("abc", double(d->nRenderWidth())).lines.size(), 1u);
}

TEST(VpeDocLayout, LastBottomFollowsEachKindOfDrawing) {
    auto d = fixedDoc();
    EXPECT_EQ(d->writeSp(100, 100, 500, -1, "a\nb\nc"), 220);
    EXPECT_EQ(d->writeSp(100, COORDLASTBOTTOM, 500, -1, "a"), 260);  // starts at the last bottom
    d->writeSp(100, 300, 500, 350, "a long text that is clipped at the fixed bottom");
    EXPECT_EQ(d->vpeGet(COORDLASTBOTTOM), 350);
    d->line(0, 700, 100, 600);
    EXPECT_EQ(d->vpeGet(COORDLASTBOTTOM), 700);
    d->vpeBox(0, 800, 100, 900);
    EXPECT_EQ(d->vpeGet(COORDLASTBOTTOM), 900);
}

TEST(VpeDocLayout, PenAndBackgroundDecideFrameAndFill) {
    auto d = fixedDoc();
    d->vpePenSize(0);
    d->vpeBox(0, 0, 100, 100);  // no frame, transparent: nothing to draw
    EXPECT_TRUE(d->pageAt(1).ops.empty());
    d->line(0, 0, 100, 0);
    ASSERT_EQ(d->pageAt(1).ops.size(), 1u);
    EXPECT_GT(std::get<VpeLineOp>(d->pageAt(1).ops[0]).penWidth, 0);  // a visible hairline
    d->vpeSetBkgMode(0);
    d->vpeSetBkgColor(230 | 230 << 8 | 230 << 16);
    d->writeBoxSp(10, 10, 200, COORDFREE, "x");
    auto& box = std::get<VpeBoxOp>(d->pageAt(1).ops[1]);
    EXPECT_TRUE(box.fill);
    EXPECT_EQ(box.penWidth, 0);
    EXPECT_EQ(box.rect, QRectF(10, 10, 190, 40));
    d->vpePenSize(1);
    d->vpeSetBkgMode(1);
    d->writeBox({300, 300}, {400, 350});
    auto& frame = std::get<VpeBoxOp>(d->pageAt(1).ops.back());
    EXPECT_FALSE(frame.fill);
    EXPECT_GT(frame.penWidth, 0);
}

TEST(VpeDocPages, KeepMarginsAndOrientationPerPage) {
    auto d = fixedDoc();
    d->vpeSetOutRectSp(180, 110, 1955, 2770);
    d->writeSp(180, 110, 1955, -1, "page 1");
    d->closePage();
    d->setLandscape();
    d->vpeSetOutRectSp(150, 110, 2800, 1980);
    d->writeSp(150, 110, 2800, -1, "page 2");
    ASSERT_EQ(d->pageCount(), 2);
    EXPECT_EQ(d->pageWidth(), 2970);
    ASSERT_TRUE(d->vpeGotoPage(1));
    EXPECT_EQ(d->nRightMargin(), 1955);
    EXPECT_EQ(d->nBottomMargin(), 2770);
    EXPECT_EQ(d->orientation(), Orientation::Portrait);
    EXPECT_EQ(d->pageHeight(), 2970);
    d->writeSp(d->nLeftMargin(), d->nBottomMargin() + 10, d->nRightMargin(), -1, "footer 1");
    ASSERT_TRUE(d->vpeGotoPage(2));
    EXPECT_EQ(d->nRightMargin(), 2800);
    EXPECT_EQ(d->orientation(), Orientation::Landscape);
    EXPECT_EQ(d->pageAt(1).ops.size(), 2u);
    EXPECT_FALSE(d->vpeGotoPage(3));
    EXPECT_EQ(d->vpeGetCurrentPage(), 2);
}

TEST(VpeDocPages, ClosingAPageWithoutOutputAddsNoPage) {
    auto d = fixedDoc();
    d->closePage();  // the empty first page
    EXPECT_EQ(d->pageCount(), 1);
    d->writeSp(0, 0, 100, -1, "a");
    d->closePage();
    d->closePage();  // nothing written since the last close
    EXPECT_EQ(d->pageCount(), 2);
    EXPECT_EQ(d->vpeGetCurrentPage(), 2);
    // The new page takes over the frame of the page it follows.
    d->setLandscape();
    d->nLeftMargin(150);
    d->writeSp(0, 0, 100, -1, "b");
    d->closePage();
    EXPECT_EQ(d->orientation(), Orientation::Landscape);
    EXPECT_EQ(d->nLeftMargin(), 150);
}

TEST(VpeDocPictures, AFreeEdgeKeepsTheProportions) {
    kb::test::TempDir dir;
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    const std::string png = dir.file("logo.png");
    ASSERT_TRUE(img.save(QString::fromStdString(png)));
    auto d = fixedDoc();
    ASSERT_TRUE(d->renderPicture(1000, -1, png));
    EXPECT_EQ(d->nRenderWidth(), 1000);
    EXPECT_EQ(d->nRenderHeight(), 500);
    ASSERT_TRUE(d->picture(800, 570, -1, 850, png, 0));
    auto& pic = std::get<VpePictureOp>(d->pageAt(1).ops.back());
    EXPECT_EQ(pic.rect, QRectF(800, 570, 560, 280));
    EXPECT_EQ(d->vpeGet(COORDLASTBOTTOM), 850);
    ASSERT_TRUE(d->picture(1000, 80, 1500, COORDFREE, png, 0));
    EXPECT_EQ(d->vpeGet(COORDLASTBOTTOM), 330);
    // Unreadable: 0 x 0 and nothing drawn.
    const size_t ops = d->pageAt(1).ops.size();
    EXPECT_FALSE(d->renderPicture(1000, -1, dir.file("missing.png")));
    EXPECT_EQ(d->nRenderWidth(), 0);
    EXPECT_EQ(d->nRenderHeight(), 0);
    EXPECT_FALSE(d->picture(0, 0, 100, -1, dir.file("missing.png")));
    EXPECT_EQ(d->pageAt(1).ops.size(), ops);

    // The picture is on the rendered page: red at its centre, white beside it.
    QImage page = d->renderPage(1, 50);
    const double s = 50 / 254.0;
    EXPECT_EQ(QColor(page.pixel(int(1080 * s), int(710 * s))), QColor(Qt::red));
    EXPECT_EQ(QColor(page.pixel(int(1500 * s), int(710 * s))), QColor(Qt::white));
}

// The box of the dark pixels inside a rectangle of a rendered page (in 0.1 mm).
QRectF inkBox(const QImage& img, double dpi, QRectF area) {
    const double s = dpi / 254.0;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = int(area.top() * s); y < int(area.bottom() * s) && y < img.height(); ++y)
        for (int x = int(area.left() * s); x < int(area.right() * s) && x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return QRectF(x0 / s, y0 / s, (x1 - x0 + 1) / s, (y1 - y0 + 1) / s);
}

TEST(VpeDocRendering, RotationClippingAndHairlines) {
    VpeDoc d;
    d.writeSp(100, 100, COORDFREE, COORDFREE, "[N 'Arial' S 12 B Rot 900]Gedreht");
    d.writeSp(600, 100, 1200, 150,
              "[N 'Arial' S 10]Zeile eins passt\nZeile zwei ist abgeschnitten");
    d.vpePenSize(0);
    d.line(100, 1000, 2000, 1000);
    const double dpi = 150;
    QImage page = d.renderPage(1, dpi);
    QRectF rotated = inkBox(page, dpi, QRectF(0, 0, 500, 900));
    ASSERT_FALSE(rotated.isEmpty());
    EXPECT_GT(rotated.height(), 2 * rotated.width());  // runs upwards, not across
    QRectF clipped = inkBox(page, dpi, QRectF(550, 50, 800, 400));
    ASSERT_FALSE(clipped.isEmpty());
    EXPECT_LE(clipped.bottom(), 151);  // nothing below the fixed bottom edge
    QRectF hair = inkBox(page, dpi, QRectF(0, 990, 2100, 20));
    EXPECT_GT(hair.width(), 1800);  // pen 0 still draws a visible line
}

TEST(VpeDocRendering, DrawnTextIsAsWideAsMeasured) {
    VpeDoc d;
    // Right-aligned and centred lines end where the layout put them, ligatures or not.
    d.writeSp(200, 100, 1800, COORDFREE, "[N 'Arial' S 14 R]Officielle Auffahrt flüchtig");
    d.writeSp(200, 300, 1800, COORDFREE, "[N 'Times New Roman' S 14 CE]Officielle Auffahrt");
    const double dpi = 300;
    QImage page = d.renderPage(1, dpi);
    QRectF right = inkBox(page, dpi, QRectF(0, 80, 2100, 150));
    EXPECT_NEAR(right.right(), 1800, 6);
    const auto& centred = std::get<VpeTextOp>(d.pageAt(1).ops[1]);
    QRectF mid = inkBox(page, dpi, QRectF(0, 280, 2100, 150));
    EXPECT_NEAR(mid.center().x(), 1000, 6);
    EXPECT_NEAR(mid.width(), centred.lines[0].width, 8);
}

TEST(VpeDocFonts, ArialIsMeasuredWithLiberationSans) {
    EXPECT_EQ(QFontInfo(designFont(parseMarkup("[N 'Arial' S 10]").style)).family(),
              QStringLiteral("Liberation Sans"));
    VpeDoc d;
    // Liberation Sans is metric-compatible with Arial: "Hello" at 10 pt is 22.78 pt wide (H e l l
    // o: 722+556+222+222+556 thousandths of an em) and the line spacing is 1.15 em.
    d.renderSp(0, 0, COORDFREE, COORDFREE, "[N 'Arial' S 10]Hello");
    EXPECT_NEAR(d.nRenderWidth(), 22.78 * kUnitsPerPoint, 1);
    EXPECT_NEAR(d.nRenderHeight(), 11.5 * kUnitsPerPoint, 2);
    d.renderSp(0, 0, COORDFREE, COORDFREE, "[N 'Arial' S 10 B]Hello");
    EXPECT_GT(d.nRenderWidth(), 22.78 * kUnitsPerPoint + 1);
}

TEST(VpeDocOutput, PdfOfSeveralPagesReadsBackInOrder) {
    kb::test::TempDir dir;
    VpeDoc d("Ordnung");
    const char* words[] = {"Erste", "Zweite", "Dritte"};
    for (int i = 0; i < 3; ++i) {
        if (i) d.closePage();
        if (i == 1) d.setLandscape();
        if (i == 2) d.setPortrait();
        d.writeSp(180, 110, 1955, -1, std::string("[N 'Arial' S 12 B]Seite ") + words[i]);
        d.writeSp(180, COORDLASTBOTTOM, 800, -1,
                  "[N 'Arial' S 10]Ein langer Absatz, der in der schmalen Spalte umbrochen wird.");
        d.line(180, COORDLASTBOTTOM, 1955, COORDLASTBOTTOM);
    }
    const std::string pdf = dir.file("out.pdf");
    ASSERT_TRUE(d.writeDoc(pdf)) << d.lastError();
    EXPECT_EQ(test::pdfPageCount(pdf), 3);
    const std::string text = test::pdfText(pdf);
    size_t a = text.find("Seite Erste"), b = text.find("Seite Zweite"),
           c = text.find("Seite Dritte");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_NE(text.find('\f'), std::string::npos);  // page breaks
    EXPECT_NE(text.find("umbrochen"), std::string::npos);

    // An unknown printer is reported, nothing is printed.
    d.printer("Kein Drucker,winspool,Ne01:");
    EXPECT_FALSE(d.printDoc());
    EXPECT_NE(d.lastError().find("Kein Drucker"), std::string::npos) << d.lastError();

    // A path that cannot be written reports failure and leaves nothing behind.
    EXPECT_FALSE(d.writePdf(dir.file("no/such/folder/x.pdf")));
    EXPECT_FALSE(d.lastError().empty());
}

TEST(VpeDocOutput, OwnDocumentFileReadsBackTheSamePages) {
    kb::test::TempDir dir;
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const std::string png = dir.file("p.png");
    ASSERT_TRUE(img.save(QString::fromStdString(png)));
    VpeDoc d("Job");
    d.writeSp(100, 100, 600, -1, "[N 'Arial' S 10 R]rechts");
    d.picture(100, 300, 300, -1, png);
    d.closePage();
    d.setLandscape();
    d.nLeftMargin(150);
    d.vpeBox(100, 100, 500, 500);
    const std::string file = dir.file("doc.vpe");
    ASSERT_TRUE(d.writeDoc(file)) << d.lastError();
    VpeDoc e;
    ASSERT_TRUE(e.readDoc(file)) << e.lastError();
    EXPECT_EQ(e.vpeGetDevJobName(), "Job");
    ASSERT_EQ(e.pageCount(), 2);
    EXPECT_EQ(e.renderPage(1, 40), d.renderPage(1, 40));
    EXPECT_EQ(e.pageAt(2).orientation, Orientation::Landscape);
    EXPECT_EQ(e.pageAt(2).leftMargin, 150);

    // Not a document: refused, the pages stay.
    const std::string bad = dir.file("bad.vpe");
    ASSERT_TRUE(img.save(QString::fromStdString(bad), "PNG"));
    EXPECT_FALSE(e.readDoc(bad));
    EXPECT_EQ(e.pageCount(), 2);
}

// The own document file may come from a shared folder: its size and the counts it stores are
// bounded before anything is taken, so a crafted file is refused with its reason and the pages
// stay, never read into a giant allocation.
TEST(VpeDocOutput, ADocumentFileWithCountsPastItsBoundsIsRefused) {
    kb::test::TempDir dir;
    // The head of a document: magic, version, job, the page count, then the given bytes.
    auto crafted = [&](const char* name, quint32 pages, const QByteArray& rest) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << quint32(0x4B425645) << quint32(1) << QString("Baustelle Müller") << pages;
        bytes += rest;
        return dir.put(name, bytes.toStdString());
    };
    auto pageHead = [](quint32 ops) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << qint32(0) << 2100.0 << 2970.0 << qint64(100) << qint64(100) << qint64(2000)
          << qint64(2870) << ops;
        return bytes;
    };
    // A real document whose text op claims 4294967295 lines.
    VpeDoc real("Job");
    real.writeSp(100, 100, 600, -1, "[N 'Arial' S 10]Zeile");
    real.closePage();
    const std::string realFile = dir.file("lines.vpe");
    ASSERT_TRUE(real.writeDoc(realFile));
    std::string bytes = kb::test::slurp(realFile);
    const QString line("Zeile");
    const std::string utf16(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
    std::string be;
    for (size_t i = 0; i < utf16.size(); i += 2) be += {utf16[i + 1], utf16[i]};
    const size_t at = bytes.find(be);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.substr(at - 8, 4), std::string("\0\0\0\1", 4));
    bytes.replace(at - 8, 4, "\xff\xff\xff\xff");
    kb::test::spit(realFile, bytes);

    const std::string manyOps = crafted("ops.vpe", 1, pageHead(0xFFFFFFFF));
    ASSERT_EQ(::truncate(manyOps.c_str(), off_t(64) << 20), 0);  // zeros decode as text ops
    const std::string giant = crafted("giant.vpe", 1, pageHead(0));
    ASSERT_EQ(::truncate(giant.c_str(), off_t(6) << 30), 0);
    const struct {
        std::string file, error;
    } cases[] = {
        {crafted("pages.vpe", 0xFFFFFFFF, {}), " is damaged: 4294967295 pages, more than 100000"},
        {manyOps, " is damaged: more than 2000000 drawing operations"},
        {realFile, " is damaged: more than 2000000 text lines"},
        {giant, " is larger than a print document can be"},
    };
    VpeDoc d("Plan");
    d.writeBox(100, 100, 800, 150, "bleibt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(d.readDoc(c.file));
        EXPECT_EQ(d.lastError(), c.file + c.error);
        EXPECT_EQ(d.pageCount(), 1);
        EXPECT_EQ(d.vpeGetDevJobName(), "Plan");
    }
}

}  // namespace
}  // namespace kb::print
