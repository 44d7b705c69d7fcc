// The printed table row on fixed metrics: at 10 point a character is 20 wide and a line 40 high.
// A cell from 100 to 220 has a text box of 80 (four characters) with the default borders.

#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <QTemporaryDir>

#include "PrintTestSupport.h"
#include "planprint/ClsPosZeilePrint.h"

namespace kb::planprint::test {
namespace {

const std::string kF = "[N 'Arial' S 10]";

class ZeilePrint : public ::testing::Test {
  protected:
    ZeilePrint() { doc.setMetrics(std::make_shared<print::FixedMetrics>()); }
    const print::VpePage& page() const { return doc.pageAt(1); }
    const ClsPosZeilePrintColumn& text(size_t i) const {
        return std::get<ClsPosZeilePrintColumn>(row.columns().at(i));
    }
    print::VpeDoc doc;
    ClsPosZeilePrint row;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(ZeilePrint, DefaultsAndWhatClearColumnsKeeps) {
    EXPECT_FALSE(row.shaded());
    EXPECT_EQ(row.distanzTop(), 10u);
    EXPECT_EQ(row.distanzBottom(), 20u);
    EXPECT_TRUE(row.bottomLine());
    EXPECT_FALSE(row.topLine());
    EXPECT_EQ(row.borderLeft(), 20u);
    EXPECT_EQ(row.borderRight(), 20u);
    EXPECT_EQ(row.checkBoxHeight(), 30u);
    EXPECT_EQ(row.lineHeight(), 0u);
    EXPECT_FALSE(row.partialPrint());
    EXPECT_FALSE(row.printComplete());

    EXPECT_EQ(row.addColumn(100, 500, kF, "abc"), 1u);
    EXPECT_EQ(row.addCheckBox(500, 600, true, true), 2u);
    EXPECT_EQ(row.addBitmap(600, 2, 800, 60, "x.png"), 3u);
    EXPECT_TRUE(text(0).lBorderRight);
    EXPECT_FALSE(std::get<ClsPosZeilePrintBitmap>(row.columns()[2]).lLineAfter);
    row.shaded(true);
    row.distanzTop(0);
    row.distanzBottom(5);
    row.topLine(true);
    row.bottomLine(false);
    row.lineHeight(110);
    row.partialPrint(true);
    row.print(doc, 100);
    row.clearColumns();
    EXPECT_TRUE(row.columns().empty());
    EXPECT_FALSE(row.partialPrint());
    EXPECT_FALSE(row.printComplete());
    EXPECT_TRUE(row.shaded());
    EXPECT_EQ(row.distanzTop(), 0u);
    EXPECT_EQ(row.distanzBottom(), 5u);
    EXPECT_TRUE(row.topLine());
    EXPECT_FALSE(row.bottomLine());
    EXPECT_EQ(row.lineHeight(), 110u);
}

TEST_F(ZeilePrint, MeasuresEachKindOfCell) {
    struct Case {
        const char* what;
        std::function<void(ClsPosZeilePrint&)> add;
        long height;
    };
    const Case cases[] = {
        {"empty text", [](auto& r) { r.addColumn(100, 220, kF, ""); }, 30},
        {"blank text", [](auto& r) { r.addColumn(100, 220, kF, " \t\r\n"); }, 30},
        {"one line", [](auto& r) { r.addColumn(100, 500, kF, "abc def"); }, 70},
        {"wrapped", [](auto& r) { r.addColumn(100, 220, kF, "abc def ghi"); }, 150},
        // A rotated text is measured with free width: its length (140) is its height.
        {"rotated", [](auto& r) { r.addColumn(100, 220, "[N 'Arial' S 10 Rot 900]", "abc def"); },
         170},
        {"check box", [](auto& r) { r.addCheckBox(100, 200, true, true); }, 60},
        {"picture", [](auto& r) { r.addBitmap(100, 2, 200, 60, "none.png"); }, 58},
        {"the tallest cell",
         [](auto& r) {
             r.addCheckBox(100, 200, true, true);
             r.addColumn(200, 320, kF, "abc def ghi");
         },
         150},
        {"no cells", [](auto&) {}, 0},
    };
    for (const Case& c : cases) {
        ClsPosZeilePrint r;
        c.add(r);
        EXPECT_EQ(r.render(doc), c.height) << c.what;
        EXPECT_EQ(doc.pageAt(1).ops.size(), 0u) << c.what;
    }
}

TEST_F(ZeilePrint, FitRuleOfTheRoom) {
    struct Case {
        long room;
        long result;
    };
    // "abc def ghi" in four characters: three lines, 150 high.
    for (const Case c :
         {Case{150, 150}, Case{149, -150}, Case{0, 150}, Case{-20, 150}, Case{1000, 150}}) {
        print::VpeDoc d;
        d.setMetrics(std::make_shared<print::FixedMetrics>());
        ClsPosZeilePrint r;
        r.addColumn(100, 220, kF, "abc def ghi");
        EXPECT_EQ(r.print(d, 100, c.room), c.result) << c.room;
        EXPECT_EQ(r.printComplete(), c.result > 0) << c.room;
        EXPECT_EQ(d.pageAt(1).ops.empty(), c.result < 0) << c.room;
    }
}

TEST_F(ZeilePrint, CutsAtBlanksAndLineBreaksRestoringTheSeparators) {
    struct Case {
        const char* text;
        long room;
        const char* kept;
        const char* rest;
    };
    const Case cases[] = {
        {"abc def ghi", 120, "abc def", "ghi "},
        // The strict settle test: 110 in a room of 110 is cut once more.
        {"abc def ghi", 110, "abc", "def ghi "},
        // The line break after the last blank is the cut; the blank before it comes next.
        {"abc def\r\nghi", 120, "abc def", "ghi "},
        {"abc def\r\nghi", 80, "abc", "def\r\nghi "},
        // A rest of white space only is dropped.
        {"abc def\r\n ", 120, "abc def", ""},
        {"abc", 20, "abc", ""},
    };
    for (const Case& c : cases) {
        ClsPosZeilePrint r;
        r.addColumn(100, 220, kF, c.text);
        EXPECT_TRUE(r.checkRemainder(doc, c.room));
        const auto& t = std::get<ClsPosZeilePrintColumn>(r.columns()[0]);
        EXPECT_EQ(t.cText, c.kept) << c.text << " " << c.room;
        EXPECT_EQ(t.cRemainder, c.rest) << c.text << " " << c.room;
    }
}

TEST_F(ZeilePrint, TheLineBreakFlagCarriesOverToTheNextCellAndTheTraceLine) {
    row.addColumn(100, 220, kF, "abc def\r\nghi");
    row.addCheckBox(220, 300, false, true);
    row.addColumn(300, 420, kF, "jkl mno pqr");
    row.checkRemainder(doc, 120);
    EXPECT_EQ(text(0).cRemainder, "ghi ");
    EXPECT_EQ(text(2).cText, "jkl mno");
    EXPECT_EQ(text(2).cRemainder, "pqr\r\n");
    ASSERT_EQ(rec->debugLines.size(), 2u);
    EXPECT_EQ(rec->debugLines[0],
              "Text hat Platz, Länge Text:7, Länge Rest:4, nHeight:110, nMaxHeight:120");
}

TEST_F(ZeilePrint, PartialPrintOverSeveralPagesCompletesOnTheLast) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += (i ? " w" : "w") + std::to_string(10 + i);
    row.partialPrint(true);
    row.addColumn(100, 220, kF, words);
    row.addColumn(220, 500, kF, "short");
    std::vector<std::string> printed;
    int pages = 0;
    while (!row.printComplete() && pages < 10) {
        const size_t before = doc.pageAt(doc.vpeGetCurrentPage()).ops.size();
        // A cut piece takes the whole room, the last piece its own height.
        EXPECT_EQ(row.print(doc, 100, 400), pages < 4 ? 400 : 190);
        printed.push_back(opText(
            *std::get_if<print::VpeTextOp>(&doc.pageAt(doc.vpeGetCurrentPage()).ops[before])));
        ++pages;
        doc.closePage();
    }
    // Nine lines of 40 fit below 400 with the distances: 40 words take five pages.
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(printed[0], "w10\nw11\nw12\nw13\nw14\nw15\nw16\nw17\nw18");
    // Each cut at the rest's trailing blank adds one more blank: the text stays the same.
    EXPECT_EQ(printed[4].substr(0, 15), "w46\nw47\nw48\nw49");
    EXPECT_EQ(printed[4].find_first_not_of(' ', 15), std::string::npos);
    EXPECT_TRUE(text(0).cText.empty());
    EXPECT_TRUE(text(1).cText.empty());
}

TEST_F(ZeilePrint, ATextWithoutBlanksStaysWholeAndRunsPastTheRoom) {
    row.partialPrint(true);
    // Three characters and the split's hyphen a line: thirteen lines, 550 high.
    row.addColumn(100, 220, kF, std::string(40, 'x'));
    EXPECT_EQ(row.print(doc, 100, 200), 550);
    EXPECT_TRUE(row.printComplete());
    const auto ts = texts(doc, 1);
    ASSERT_EQ(ts.size(), 1u);
    EXPECT_EQ(ts[0]->lines.size(), 13u);
}

TEST_F(ZeilePrint, LineHeightCentresTheTextAndNeverLowersTheRow) {
    struct Case {
        unsigned lineHeight, top, bottom;
        long height, textTop;
    };
    const Case cases[] = {
        {110, 0, 30, 110, 120},   // measured 70: 20 below the row top
        {110, 10, 30, 110, 110},  // a top distance is kept
        {50, 0, 30, 70, 100},     // taller than the line height: no negative offset
        {0, 0, 30, 70, 100},
    };
    for (const Case& c : cases) {
        print::VpeDoc d;
        d.setMetrics(std::make_shared<print::FixedMetrics>());
        ClsPosZeilePrint r;
        r.lineHeight(c.lineHeight);
        r.distanzTop(c.top);
        r.distanzBottom(c.bottom);
        r.addColumn(100, 500, kF, "abc");
        EXPECT_EQ(r.print(d, 100), c.height) << c.lineHeight << " " << c.top;
        ASSERT_EQ(texts(d, 1).size(), 1u);
        EXPECT_EQ(long(texts(d, 1)[0]->box.top()), c.textTop) << c.lineHeight << " " << c.top;
    }
}

TEST_F(ZeilePrint, ShadedCellCheckBoxesRulesAndSeparators) {
    row.shaded(true);
    row.topLine(true);
    row.addColumn(100, 500, kF, "abc");
    row.addCheckBox(500, 600, true, true);
    row.addCheckBox(600, 700, false, false);
    row.addColumn(700, 900, kF, "def", true);
    EXPECT_EQ(row.print(doc, 1000), 70);
    const auto& ops = page().ops;
    // Top rule, shaded background, text, separator, ticked box with its cross, separator,
    // empty box, shaded text; no separator after the empty box (its flag) nor after the last
    // cell.
    auto box = [&](size_t i) { return std::get<print::VpeBoxOp>(ops.at(i)); };
    auto line = [&](size_t i) { return std::get<print::VpeLineOp>(ops.at(i)); };
    auto txt = [&](size_t i) { return std::get<print::VpeTextOp>(ops.at(i)); };
    ASSERT_EQ(ops.size(), 18u);
    EXPECT_EQ(line(0).x1, 100);
    EXPECT_EQ(line(0).x2, 900);
    EXPECT_EQ(line(0).y1, 1000);
    EXPECT_EQ(box(1).rect, QRectF(102, 1000, 398, 70));
    EXPECT_TRUE(box(1).fill);
    EXPECT_EQ(box(1).fillColor, 0xE6E6E6u);
    EXPECT_EQ(box(1).penWidth, 0);
    EXPECT_EQ(opText(txt(2)), " ");
    EXPECT_EQ(opText(txt(4)), "abc");
    EXPECT_EQ(txt(4).box.left(), 120);
    EXPECT_EQ(txt(4).box.top(), 1010);
    EXPECT_EQ(line(5).x1, 500);  // separator after the text cell
    // The ticked box: centred 30 square with both diagonals.
    EXPECT_EQ(box(6).rect, QRectF(535, 1020, 30, 30));
    EXPECT_GT(box(6).penWidth, 0);
    EXPECT_EQ(line(8).x1, 535);
    EXPECT_EQ(line(8).y2, 1050);
    EXPECT_EQ(line(9).x1, 565);
    EXPECT_EQ(line(10).x1, 600);  // separator after the ticked box
    EXPECT_EQ(box(11).rect, QRectF(635, 1020, 30, 30));
    EXPECT_EQ(box(13).rect, QRectF(702, 1000, 198, 70));  // no separator before it
    EXPECT_EQ(opText(txt(16)), "def");
    EXPECT_EQ(line(17).y1, 1070);  // bottom rule
    EXPECT_EQ(line(17).x2, 900);
    EXPECT_EQ(doc.vpePenSize(), 1);
    EXPECT_EQ(doc.vpeGetBkgMode(), 1);
}

TEST_F(ZeilePrint, PicturesFitToHeightOrWidthAndLeaveTheHairlinePen) {
    QTemporaryDir dir;
    const std::string tall = (dir.path() + "/tall.png").toStdString();
    const std::string wide = (dir.path() + "/wide.png").toStdString();
    QImage(100, 200, QImage::Format_RGB32).save(QString::fromStdString(tall));
    QImage(400, 100, QImage::Format_RGB32).save(QString::fromStdString(wide));
    row.addBitmap(100, 2, 300, 62, tall, true);
    row.addBitmap(300, 2, 500, 62, wide, true);
    row.addColumn(500, 700, kF, "x");
    EXPECT_EQ(row.print(doc, 1000), 70);
    const auto pics = pictures(doc, 1);
    ASSERT_EQ(pics.size(), 2u);
    // 100x200 in 200 wide would be 400 high: 60 high, 30 wide, centred across.
    EXPECT_EQ(pics[0]->rect, QRectF(185, 1002, 30, 60));
    // 400x100 at 200 wide is 50 high: centred between 2 and 62.
    EXPECT_EQ(pics[1]->rect, QRectF(300, 1007, 200, 50));
    const auto ls = lines(doc, 1);
    ASSERT_EQ(ls.size(), 3u);  // two separators, the bottom rule
    EXPECT_EQ(ls[0]->x1, 300);
    EXPECT_EQ(ls[1]->x1, 500);
    EXPECT_EQ(ls[0]->penWidth, 1.0);  // the pen stays 0 after a picture
    EXPECT_EQ(doc.vpePenSize(), 0);
}

TEST_F(ZeilePrint, ARowWithoutCellsDrawsNothing) {
    row.topLine(true);
    row.lineHeight(100);
    EXPECT_EQ(row.print(doc, 100, 50), 0);
    EXPECT_TRUE(page().ops.empty());
}

}  // namespace
}  // namespace kb::planprint::test
