// The page frame: firm head, footer, boxed text and the plan part table, on fixed metrics
// (a character 20 wide and a line 40 high at 10 point; 8 point 16 and 32).

#include <gtest/gtest.h>

#include <QImage>

#include "PrintTestSupport.h"
#include "data/PlanTables.h"
#include "support/TempDir.h"

namespace kb::planprint::test {
namespace {

using core::Value;
using kb::test::PlanFixture;

void portrait(print::VpeDoc& d, long bottom = 2770) {
    d.setPortrait();
    d.nLeftMargin(180);
    d.nRightMargin(1955);
    d.nTopMargin(110);
    d.nBottomMargin(bottom);
}
void landscape(print::VpeDoc& d, long bottom = 1980) {
    d.setLandscape();
    d.nLeftMargin(150);
    d.nRightMargin(2800);
    d.nTopMargin(110);
    d.nBottomMargin(bottom);
}

class PageFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        p = initializedPrinter(fixture, PlanFixture::kFullPlan);
        ASSERT_TRUE(p->oDoc);
        p->cFName = "Bau Eins GmbH";
        portrait(doc());
    }
    print::VpeDoc& doc() { return *p->oDoc; }
    // The text operation whose box starts at x1 and ends at x2.
    const print::VpeTextOp* textIn(long x1, long x2) {
        for (const auto* op : texts(doc(), doc().vpeGetCurrentPage()))
            if (long(op->box.left()) == x1 && long(op->box.right()) == x2) return op;
        return nullptr;
    }
    PlanFixture fixture;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<PosPrint> p;
};

TEST_F(PageFrame, FooterBoxesAndTextsInBothOrientationsWithAndWithoutQualityText) {
    struct Case {
        bool landscape;
        const char* qm;
        double plan;
        std::vector<std::pair<long, long>> boxes;  // date, credit, (quality), page
        long height;                               // of the footer's lines
        const char* date;
        const char* page;
    };
    // With the quality text the date box holds the longer label of both languages and the
    // date on one line: "Aggiornamento: 14/05/2012" is 25 characters of 16 and 10 to spare.
    const Case cases[] = {
        {false,
         "",
         PlanFixture::kFullPlan,
         {{180, 455}, {455, 1685}, {1685, 1955}},
         32,
         "14/05/2012",
         "Seite 3 von 12"},
        {false,
         "QM-Dok 7.1",
         PlanFixture::kFullPlan,
         {{180, 590}, {590, 1466}, {1466, 1685}, {1685, 1955}},
         64,
         "Stand: 14/05/2012",
         "Seite: 3 von 12"},
        {false,
         "QM-Dok 7.1",
         PlanFixture::kItalianPlan,
         {{180, 590}, {590, 1466}, {1466, 1685}, {1685, 1955}},
         0,
         "Aggiornamento: 28/12/2026",
         "Pagina: 3 di 12"},
        {true,
         "",
         PlanFixture::kFullPlan,
         {{150, 425}, {425, 2530}, {2530, 2800}},
         32,
         "14/05/2012",
         "Seite 3 von 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        auto printer = initializedPrinter(fixture, c.plan);
        print::VpeDoc& d = *printer->oDoc;
        printer->cQmDoc = c.qm;
        printer->cFName = "Bau Eins GmbH";
        printer->nPage = 12;
        for (int page = 1; page <= 3; ++page) {
            if (page > 1) d.closePage();
            d.writeSp(200, 200, 300, 300, "[N 'Arial' S 10]x");
        }
        ASSERT_EQ(d.vpeGetCurrentPage(), 3);
        c.landscape ? landscape(d, 1900) : portrait(d, 2700);
        const long B = d.nBottomMargin();
        const size_t before = opCount(d, 3);
        const long height = printer->printFussZeile(Value(false));
        if (c.height) {
            EXPECT_EQ(height, c.height) << "8-point lines";
        }
        EXPECT_EQ(printer->printFussZeile(), height);
        EXPECT_EQ(opCount(d, 3), before) << "measuring draws nothing";

        printer->printFussZeile(Value(true));
        auto all = texts(d, 3);
        ASSERT_EQ(all.size(), 1 + c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const auto* op = all[1 + i];
            EXPECT_EQ(long(op->box.left()), c.boxes[i].first) << i;
            EXPECT_EQ(long(op->box.right()), c.boxes[i].second) << i;
            EXPECT_EQ(long(op->box.top()), B + 10) << i;
            EXPECT_EQ(long(op->box.bottom()), B + height + 10) << i;
        }
        EXPECT_EQ(opText(*all[1]), c.date);
        EXPECT_EQ(all[1]->lines.size(), 1u) << "the label and the date on one line";
        EXPECT_EQ(opText(*all[2]), c.plan == PlanFixture::kItalianPlan ? "creato con Kerbato2"
                                                                       : "erstellt mit Kerbato2");
        EXPECT_EQ(opText(*all.back()), c.page);
        // With the quality text its box and the page box are framed.
        size_t framed = 0;
        for (const auto* box : boxes(d, 3)) framed += box->penWidth > 0;
        EXPECT_EQ(framed, *c.qm ? 2u : 0u);
    }
}

TEST_F(PageFrame, FooterHeightFollowsTheLongestNameAndTheCreditLineIsASetting) {
    // 2000 units of client name in 455..1070 (615 wide, 38 characters of 16) wrap to 4 lines.
    p->oPos->fieldPut(Value("AUFGEBER"), Value(std::string(125, 'x')));
    EXPECT_EQ(p->printFussZeile(Value(false)), 4 * 32);
    fixture.setGeneral(kCreditLineKey, "Gedruckt mit Kerbato2 von Muster");
    p->printFussZeile(Value(true));
    EXPECT_TRUE(findText(doc(), 1, "Gedruckt mit Kerbato2 von Muster"));
}

TEST_F(PageFrame, FootersStartAtTheFirstNotedPage) {
    EXPECT_EQ(p->nFussStart, 0);
    doc().writeSp(200, 200, 300, 300, "[N 'Arial' S 10]x");
    doc().closePage();
    doc().writeSp(200, 200, 300, 300, "[N 'Arial' S 10]x");
    p->startFussZeile();
    EXPECT_EQ(p->nFussStart, 2);
    doc().closePage();
    doc().writeSp(200, 200, 300, 300, "[N 'Arial' S 10]x");
    p->startFussZeile();
    EXPECT_EQ(doc().vpeGetCurrentPage(), 3);
    EXPECT_EQ(p->nFussStart, 2) << "a later page leaves it";
}

TEST_F(PageFrame, ThePartTableKeepsTheFirstPageAndCountsFurtherPages) {
    p->addPage(6, 0, 9);
    p->addPage(6, 1, 10);
    p->addPage(4, 1, 5);
    p->addPage(4, 1, 6);
    p->addPage(4, 1, 7);
    ASSERT_EQ(p->aParts.size(), 2u);
    EXPECT_EQ(p->aParts[0].key, 6);
    EXPECT_EQ(p->aParts[0].firstPage, 9);
    EXPECT_EQ(p->aParts[0].count, 1);
    EXPECT_EQ(p->aParts[1].firstPage, 5);
    EXPECT_EQ(p->aParts[1].count, 3);
    EXPECT_EQ(rec->debugLines.front(), "Abschnitt: 6: Anzahl 0, Gesamt:9");
}

TEST_F(PageFrame, TheHeadingRegistersItsPageAndDrawsTheGreyTitleBox) {
    p->nPage = 4;
    const long h = p->printHeaderAbschnitt(2, "Teil 2", Value(true));
    EXPECT_EQ(p->nPage, 5);
    ASSERT_EQ(p->aParts.size(), 1u);
    EXPECT_EQ(p->aParts[0].firstPage, 5);
    EXPECT_EQ(h, 48 + 20);
    auto b = boxes(doc(), 1);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->rect, QRectF(180, 200, 1775, 110));
    EXPECT_TRUE(b[0]->fill);
    EXPECT_EQ(b[0]->penWidth, 0) << "no frame";
}

TEST_F(PageFrame, BoxedTextIsCentredAndMayStartAboveTheBox) {
    const std::string font = "[N 'Arial' S 12 B CE]";  // 24 wide, 48 high
    EXPECT_EQ(p->printBoxedText(font, "Titel", 180, 200, 1955, 310), 68);
    EXPECT_EQ(long(findText(doc(), 1, "Titel")->box.top()), 200 + (110 - 68) / 2 + 10);
    ASSERT_EQ(boxes(doc(), 1).size(), 1u);
    EXPECT_EQ(doc().vpePenSize(), 1);

    // Four lines of 48 in a box 110 high: the centring offset is negative.
    const long h = p->printBoxedText(font, "aaaa bbbb cccc dddd", 180, 1000, 320, 1110,
                                     Value(false), Value(false));
    EXPECT_EQ(h, 4 * 48 + 20);
    const auto* tall = findTextContaining(doc(), 1, "aaaa");
    EXPECT_EQ(long(tall->box.top()), 1000 + (110 - h) / 2 + 10);
    EXPECT_LT(long(tall->box.top()), 1010);
    EXPECT_EQ(boxes(doc(), 1).size(), 1u) << "no shade, no box";
    EXPECT_EQ(doc().vpePenSize(), 0);
}

TEST_F(PageFrame, FirmHeadWithAndWithoutSiteNameAndLogo) {
    // Site name on the left, the name right-aligned from the split position 887.
    p->lLogo = false;
    p->printFirmenKopf();
    const auto* site = findText(doc(), 1, "Wohnanlage Sonnenhof");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->box, QRectF(180, 110, 707, 40));  // as high as its lines
    const auto* name = findText(doc(), 1, "Bau Eins GmbH");
    ASSERT_TRUE(name);
    EXPECT_EQ(long(name->box.left()), 887);
    EXPECT_EQ(long(name->box.right()), 1955);
    EXPECT_EQ(name->style.align, print::HAlign::Right);

    // Without a site name nothing on the left and the name centred; in landscape m is 1325.
    doc().closePage();
    landscape(doc());
    p->oPos->fieldPut(Value("BAUSTELLE"), Value("   "));
    p->printFirmenKopf();
    ASSERT_EQ(texts(doc(), 2).size(), 1u);
    EXPECT_EQ(long(texts(doc(), 2)[0]->box.left()), 1325);
    EXPECT_EQ(texts(doc(), 2)[0]->style.align, print::HAlign::Center);

    // A logo 100 high: the 3:1 picture is 300 wide, at y 80 against the right margin.
    doc().closePage();
    portrait(doc());
    p->lLogo = true;
    EXPECT_EQ(p->nLogoWidth, 1000);
    EXPECT_EQ(p->nLogoHeight, 333);
    p->printFirmenKopf();
    ASSERT_EQ(pictures(doc(), 3).size(), 1u);
    EXPECT_EQ(pictures(doc(), 3)[0]->rect, QRectF(1655, 80, 300, 100));
    EXPECT_EQ(long(texts(doc(), 3)[0]->box.right()), 1635);
}

// The logo's width comes from the picture, not from sizes rounded before: a 3:2 logo is 150
// wide for 100 high, where 1000 wide measured 667 high gave 149.
TEST_F(PageFrame, TheLogoWidthIsThePicturesOwn) {
    kb::test::TempDir folder;
    QImage logo(600, 400, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const std::string file = folder.file("logo32.png");
    ASSERT_TRUE(logo.save(QString::fromStdString(file)));
    p->cLogo = file;
    p->lLogo = true;
    p->printFirmenKopf();
    ASSERT_EQ(pictures(doc(), 1).size(), 1u);
    EXPECT_EQ(pictures(doc(), 1)[0]->rect, QRectF(1805, 80, 150, 100));
}

TEST_F(PageFrame, AWideLogoIsNarrowedBesideALongNameButNeverBelow500) {
    struct Case {
        long width, height;
        std::string name;
        long logoLeft;
        bool nameWraps;
    };
    const Case cases[] = {
        // w 750 + 400 > 1068: narrowed to 1068 - 400 - 20 = 648.
        {3000, 400, std::string(20, 'n'), 1955 - 648, false},
        // w 500 is not narrowed; the name wraps beside it.
        {2000, 400, std::string(40, 'n'), 1955 - 500, true},
        // A name wider than the whole room would make the width negative: 500 stays.
        {3000, 400, std::string(60, 'n'), 1955 - 500, true},
    };
    int page = 1;
    kb::test::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        if (page > 1) doc().closePage();
        portrait(doc());
        // A picture of the case's proportions.
        QImage logo(int(c.width / 10), int(c.height / 10), QImage::Format_RGB32);
        logo.fill(Qt::blue);
        const std::string file = folder.file("logo" + std::to_string(page) + ".png");
        ASSERT_TRUE(logo.save(QString::fromStdString(file)));
        p->cLogo = file;
        p->cFName = c.name;
        p->printFirmenKopf();
        ASSERT_EQ(pictures(doc(), page).size(), 1u);
        EXPECT_EQ(long(pictures(doc(), page)[0]->rect.left()), c.logoLeft);
        EXPECT_EQ(long(pictures(doc(), page)[0]->rect.right()), 1955);
        const auto* name = findTextContaining(doc(), page, "nnnn");
        ASSERT_TRUE(name);
        EXPECT_EQ(long(name->box.right()), c.logoLeft - 20);
        EXPECT_EQ(name->lines.size() > 1, c.nameWraps);
        ++page;
    }
}

}  // namespace
}  // namespace kb::planprint::test
