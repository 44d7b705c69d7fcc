// Teil 4 of the printed plan, the description of the order and the work sections table, on
// fixed metrics: a character 20 wide and a line 40 high at 10 point (9 point 18 and 36, 8 point
// 16 and 32). A row line is its tallest cell plus 30.

#include <gtest/gtest.h>

#include <algorithm>

#include "PrintTestSupport.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint::test {
namespace {

using core::Value;
using kb::test::PlanFixture;

const std::string T93 = "Teil 4 - Beschreibung der durchzuführenden Arbeitsabschnitte";
const std::string T68 = "Teil 3 - Beschreibung des Bauauftrages";
const std::string T28 = "Beschreibung des Bauauftrages";

constexpr long kE[9] = {150, 285, 470, 655, 805, 1752, 2068, 2700, 2800};

// A cell of a work section row: its text, lines joined without their breaks, starts 20 right
// of its edge.
const print::VpeTextOp* cellAt(const print::VpeDoc& doc, int page, const std::string& text,
                               long edge) {
    for (const auto* t : texts(doc, page)) {
        std::string joined = opText(*t);
        joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
        if (core::rTrim(joined) == text && long(t->box.left()) == edge + 20) return t;
    }
    return nullptr;
}

// Full-width rules of the table (e1 to e9) on a page, top to bottom, each y once.
std::vector<long> rules(const print::VpeDoc& doc, int page) {
    std::vector<long> out;
    for (const auto* l : lines(doc, page))
        if (l->y1 == l->y2 && long(l->x1) == kE[0] && long(l->x2) == kE[8])
            out.push_back(long(l->y1));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The lowest point any operation of a page reaches.
long lowest(const print::VpeDoc& doc, int page) {
    long y = 0;
    for (const auto* t : texts(doc, page)) y = std::max(y, long(t->box.bottom()));
    for (const auto* l : lines(doc, page)) y = std::max({y, long(l->y1), long(l->y2)});
    return y;
}

int crosses(const print::VpeDoc& doc, int page) {
    int n = 0;
    for (const auto* t : texts(doc, page)) n += opText(*t) == "X" && long(t->box.left()) == 2710;
    return n;
}

ArbAbRow section(double posNr, std::string beschr = "kurz", std::string gefahr = "Sturz") {
    ArbAbRow a;
    a.posNr = posNr;
    a.arbAb = "Abschnitt";
    a.beschr = std::move(beschr);
    a.gefahr = std::move(gefahr);
    a.schutzM = "Helm";
    return a;
}

class WorkSections : public PlanParts {
  protected:
    PosPrint& plan(double nr, const std::string& description) {
        fixture.updatePlan(nr, {{"BBESCHR", Value(description)}});
        return printer(nr);
    }
    long bottom(int page) { return doc().pageAt(page).bottomMargin; }
};

TEST_F(WorkSections, EdgesCellsDatesWorkersAndTheHeadBelowTheDescription) {
    plan(PlanFixture::kFullPlan, "  Zeile eins\r\nZeile zwei  ").printArbAb();
    EXPECT_EQ(parts(), (Parts{{4, 2, 1}}));
    EXPECT_EQ(p->nPage, 2);
    EXPECT_EQ(doc().pageAt(2).orientation, print::Orientation::Landscape);
    const auto* title = findTextContaining(doc(), 2, T93);
    ASSERT_TRUE(title);
    EXPECT_TRUE(findText(doc(), 2, T28));
    const auto* first = findText(doc(), 2, "Zeile eins");
    ASSERT_TRUE(first);
    EXPECT_EQ(long(first->box.top()), 510);
    EXPECT_EQ(long(first->box.left()), 160);
    EXPECT_EQ(long(findText(doc(), 2, "Zeile zwei")->box.top()), 550);

    // The head: its rules 50, 170 and 290 below the description's end (590); the first row
    // starts 340 below that end, 50 below the head's bottom rule.
    const std::vector<long> r = rules(doc(), 2);
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0], 640);
    EXPECT_EQ(r[1], 880);
    EXPECT_EQ(r[2], 930);
    bool middle = false;
    for (const auto* l : lines(doc(), 2))
        middle |= long(l->y1) == 760 && long(l->x1) == kE[1] && long(l->x2) == kE[7];
    EXPECT_TRUE(middle);
    EXPECT_TRUE(findText(doc(), 2, "Pos."));
    const auto* third = findTextContaining(doc(), 2, "Gefahr f");
    ASSERT_TRUE(third);
    EXPECT_NE(third->style.rotation, 0);
    for (const char* head : {"Arbeitsabschnitt", "Anzahl", "Schutzmassnahmen", "Bemerkung"})
        EXPECT_TRUE(findTextContaining(doc(), 2, head)) << head;

    // Every edge has its upright line: the rows' separators and the head's lines.
    for (int i = 1; i < 8; ++i) {
        bool upright = false;
        for (const auto* l : lines(doc(), 2))
            upright |= long(l->x1) == kE[i] && l->x1 == l->x2 && l->y1 >= 880;
        EXPECT_TRUE(upright) << kE[i];
    }

    // Rows by POSNR: 4.1. with empty dates and no workers, 4.2. with dates, workers and cross.
    const auto* n1 = cellAt(doc(), 2, "4.1.", kE[0]);
    const auto* n2 = cellAt(doc(), 2, "4.2.", kE[0]);
    ASSERT_TRUE(n1 && n2);
    EXPECT_LT(n1->box.top(), n2->box.top());
    EXPECT_EQ(long(n1->box.top()), 940);
    EXPECT_TRUE(cellAt(doc(), 2, "Aushub", kE[1]));
    ASSERT_FALSE(core::rTrim(p->aArbAb[0].maschinen).empty());
    EXPECT_TRUE(cellAt(doc(), 2, core::rTrim(p->aArbAb[0].maschinen), kE[5]));
    EXPECT_TRUE(cellAt(doc(), 2, "zuerst", kE[6]));
    EXPECT_TRUE(cellAt(doc(), 2, "Mauern hochziehen", kE[4]));
    EXPECT_TRUE(cellAt(doc(), 2, "02/03/2026", kE[1]));
    EXPECT_TRUE(cellAt(doc(), 2, "30/04/2026", kE[2]));
    EXPECT_TRUE(cellAt(doc(), 2, "4", kE[3]));
    EXPECT_TRUE(cellAt(doc(), 2, "Absturz", kE[4]));
    EXPECT_TRUE(cellAt(doc(), 2, "Gerüst", kE[5]));
    const auto* noStart = cellAt(doc(), 2, "", kE[1]);
    ASSERT_TRUE(noStart);
    EXPECT_LT(noStart->box.top(), n2->box.top());
    const auto* noWorkers = cellAt(doc(), 2, "", kE[3]);
    ASSERT_TRUE(noWorkers);
    EXPECT_LT(noWorkers->box.top(), n2->box.top());
    // One cross, over the upper line of 4.2. only.
    EXPECT_EQ(crosses(doc(), 2), 1);
    for (const auto* t : texts(doc(), 2))
        if (opText(*t) == "X") {
            EXPECT_LT(t->box.top() - n2->box.top(), 70);
        }
    // The part closes its page.
    EXPECT_EQ(doc().pageCount(), 3);
}

TEST_F(WorkSections, AFullPlanWithoutSectionsPrintsNothing) {
    plan(PlanFixture::kFullPlan, "Beschreibung").aArbAb.clear();
    p->printArbAb();
    EXPECT_EQ(parts(), (Parts{{4, 1, 0}}));
    EXPECT_EQ(p->nPage, 1);
    EXPECT_EQ(opCount(doc(), 2), 0u);
    EXPECT_EQ(doc().pageCount(), 2);
}

TEST_F(WorkSections, ANoticePlanPrintsItsDescriptionWithoutBreakAndLeavesThePageOpen) {
    plan(PlanFixture::kNoticePlan, linesOf(60)).printArbAb();
    EXPECT_EQ(parts(), (Parts{{4, 2, 1}}));
    EXPECT_TRUE(findText(doc(), 2, T68));
    EXPECT_FALSE(findTextContaining(doc(), 2, T93));
    EXPECT_TRUE(findText(doc(), 2, T28));
    // All sixty lines on the one page, past the bottom margin.
    const auto* last = findText(doc(), 2, "z59");
    ASSERT_TRUE(last);
    EXPECT_EQ(long(last->box.top()), 510 + 59 * 40);
    EXPECT_GT(long(last->box.top()), bottom(2));
    EXPECT_FALSE(findText(doc(), 2, "Pos."));
    EXPECT_EQ(doc().pageCount(), 2);
}

TEST_F(WorkSections, TheNoticePlanRunEndsOnTheDescriptionWithItsFooter) {
    fixture.updatePlan(PlanFixture::kNoticePlan, {{"BBESCHR", Value("Neubau")}});
    p = makePrinter(fixture, PlanFixture::kNoticePlan);
    const auto handed = handedOverRun(*p);
    ASSERT_TRUE(handed);
    const int n = handed->pageCount();
    EXPECT_TRUE(findText(*handed, n, T68));
    EXPECT_TRUE(findText(*handed, n, "Neubau"));
    EXPECT_TRUE(
        findTextContaining(*handed, n, "Seite " + std::to_string(n) + " von " + std::to_string(n)));
}

TEST_F(WorkSections, ALongDescriptionContinuesUnderTheHeadingAndTheTableFollowsOnANewPage) {
    // 60 lines from 510: the page holds the lines that end 60 above the bottom margin.
    plan(PlanFixture::kFullPlan, linesOf(60)).printArbAb();
    const long B = bottom(2);
    const int onFirst = int((B - 60 - 510) / 40);
    ASSERT_TRUE(findText(doc(), 2, "z" + std::to_string(onFirst - 1)));
    EXPECT_FALSE(findText(doc(), 2, "z" + std::to_string(onFirst)));
    const auto* next = findText(doc(), 3, "z" + std::to_string(onFirst));
    ASSERT_TRUE(next);
    EXPECT_EQ(long(next->box.top()), 300);
    EXPECT_FALSE(findTextContaining(doc(), 3, T93));
    const auto* heading = findText(doc(), 3, T28);
    ASSERT_TRUE(heading);
    bool band = false;
    for (const auto* b : boxes(doc(), 3)) band |= b->fill && b->rect == QRectF(150, 200, 2650, 65);
    EXPECT_TRUE(band);
    EXPECT_EQ(doc().pageAt(3).bottomMargin, B);
    // The description ends at 300 + 40 x (60 - onFirst); the table follows there when the two
    // sections fit, else on a page of its own with the head at 200.
    const long end = 300 + 40L * (60 - onFirst);
    const std::vector<long> r = rules(doc(), 3);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0], end + 50);

    // A description that leaves too little room: the table starts on a new page.
    plan(PlanFixture::kFullPlan, linesOf(onFirst - 2)).printArbAb();
    EXPECT_EQ(parts(), (Parts{{4, 2, 2}}));
    EXPECT_TRUE(rules(doc(), 2).empty());
    const std::vector<long> r3 = rules(doc(), 3);
    ASSERT_GE(r3.size(), 3u);
    EXPECT_EQ(r3[0], 250);
    EXPECT_EQ(r3[1], 490);
    EXPECT_EQ(r3[2], 540);
    EXPECT_TRUE(findText(doc(), 3, "Bau Eins GmbH"));
    EXPECT_TRUE(cellAt(doc(), 3, "4.1.", kE[0]));
}

TEST_F(WorkSections, ASectionExactlyAsTallAsTheRoomGoesToTheNextPage) {
    // One description line whose height sets where the table starts: the room test is
    // y + 340 + h1 + h2 + 110 < B.
    auto run = [&](long lineHeight) {
        plan(PlanFixture::kFullPlan, "a");
        p->aArbAb = {section(1)};
        p->cFont10 = "[N 'Arial' S " + std::to_string(double(lineHeight) / 4) + "]";
        p->printArbAb();
    };
    run(40);
    const std::vector<long> base = rules(doc(), 2);
    ASSERT_EQ(base.size(), 5u);  // head top, head bottom, the row's top, between, row bottom
    const long rows = base[4] - base[2];
    const long exact = bottom(2) - 110 - rows - 340 - 510;
    run(exact);
    EXPECT_EQ(parts(), (Parts{{4, 2, 2}}));
    EXPECT_TRUE(rules(doc(), 2).empty());
    EXPECT_TRUE(cellAt(doc(), 3, "4.1.", kE[0]));
    run(exact - 1);
    EXPECT_EQ(parts(), (Parts{{4, 2, 1}}));
    EXPECT_TRUE(cellAt(doc(), 2, "4.1.", kE[0]));
}

TEST_F(WorkSections, ASectionThatFitsOnlyWithoutTheRoomAboveTheHeadIsSplitNotOverprinted) {
    // Upper line 70, lower line 36 n + 30: the section passes 340 + h + 110 < B, but placed
    // whole at the table's real start (540) it would end below the bottom margin.
    printer(PlanFixture::kFullPlan);
    const long B = 1980 - p->printFussZeile(Value(false));
    int n = 0;
    while (!(340 + 100 + 36 * n + 110 < B && 540 + 100 + 36 * n > B)) ++n;
    plan(PlanFixture::kFullPlan, "a");
    p->aArbAb = {section(1, "kurz", linesOf(n))};
    p->printArbAb();
    ASSERT_EQ(bottom(3), B);
    EXPECT_TRUE(cellAt(doc(), 3, "4.1.", kE[0]));
    for (int page = 3; page <= p->nPage; ++page)
        EXPECT_LE(lowest(doc(), page), B) << "drawn over the footer on page " << page;
    EXPECT_EQ(parts(), (Parts{{4, 2, 3}}));
    EXPECT_TRUE(findTextContaining(doc(), 4, "z" + std::to_string(n - 1)));
}

TEST_F(WorkSections, ATallSectionIsPrintedInPiecesWithTheCrossOnEachPieceOfTheUpperLine) {
    struct Case {
        int upperLines;  // 37 lines fill a table page
        bool lowerOnNewPage;
    };
    for (const Case& c : {Case{36 + 36 + 8, false}, Case{36 + 36 + 20, true}}) {
        plan(PlanFixture::kFullPlan, "a");
        ArbAbRow a = section(7, linesOf(c.upperLines), "G" + linesOf(50));
        a.gefDritte = true;
        p->aArbAb = {a, section(8)};
        p->printArbAb();
        const long B = bottom(3);
        // Page 2 holds the description only; the upper line takes pages 3 to 5.
        EXPECT_TRUE(rules(doc(), 2).empty()) << c.upperLines;
        for (int page = 3; page <= 5; ++page) {
            EXPECT_TRUE(findText(doc(), page, "Pos.")) << page;
            EXPECT_EQ(crosses(doc(), page), 1) << c.upperLines << " page " << page;
            EXPECT_LE(lowest(doc(), page), B) << page;
        }
        EXPECT_TRUE(findTextContaining(doc(), 3, "z0\nz1"));
        EXPECT_TRUE(findTextContaining(doc(), 4, "z37\n"));
        EXPECT_TRUE(findTextContaining(doc(), 5, "z74\n"));
        // The lower line: on the last upper page while half the page is left, else on the next.
        const int lowerPage = c.lowerOnNewPage ? 6 : 5;
        const auto* g = findTextContaining(doc(), lowerPage, "Gz0");
        ASSERT_TRUE(g) << c.upperLines;
        EXPECT_EQ(crosses(doc(), lowerPage), c.lowerOnNewPage ? 0 : 1);
        // Each piece is framed by full-width rules.
        const std::vector<long> r = rules(doc(), 4);
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(r[1], 490);  // the head's bottom rule is the piece's top
        EXPECT_EQ(doc().pageCount(), p->nPage + 1);
        int total = 0;
        for (const PartEntry& e : p->aParts) total += e.key == 4 ? e.count : 0;
        EXPECT_EQ(total, p->nPage - 1);
        EXPECT_TRUE(findTextContaining(doc(), p->nPage, "4.8."));
    }
}

TEST_F(WorkSections, ATextWithoutBlanksEndsAndALineStopsAfterItsPieceBound) {
    // A hazard text of one word taller than a page cannot be cut: it is printed whole.
    plan(PlanFixture::kFullPlan, "a");
    p->aArbAb = {section(1, "kurz", std::string(4000, 'x'))};
    p->printArbAb();
    EXPECT_EQ(parts(), (Parts{{4, 2, 2}}));
    int pieces = 0;
    for (int page = 1; page <= doc().pageCount(); ++page)
        for (const auto* t : texts(doc(), page)) pieces += opText(*t).find("xxxx") == 0;
    EXPECT_EQ(pieces, 1);

    // A line that would take five pages stops after two pieces and prints the rest whole.
    EXPECT_EQ(p->nMaxLinePieces, 1000);
    plan(PlanFixture::kFullPlan, "a");
    p->nMaxLinePieces = 2;
    p->aArbAb = {section(1, linesOf(36 * 5))};
    p->printArbAb();
    // Pieces on pages 3 and 4, the rest on page 5 past the bottom margin, the lower line on
    // the next page.
    EXPECT_EQ(parts(), (Parts{{4, 2, 5}}));
    EXPECT_TRUE(findTextContaining(doc(), 4, "z37\n"));
    EXPECT_TRUE(findTextContaining(doc(), 5, "z74\n"));
    EXPECT_TRUE(findTextContaining(doc(), 5, "z179"));
    EXPECT_GT(lowest(doc(), 5), bottom(5));
    EXPECT_TRUE(cellAt(doc(), 6, "Sturz", kE[4]));
    bool said = false;
    for (const std::string& line : rec->debugLines)
        said |= line.find("nach 2 Teilen") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(WorkSections, AnItalianPlanTakesTheItalianTexts) {
    plan(PlanFixture::kItalianPlan, "Descrizione").printArbAb();
    EXPECT_TRUE(findTextContaining(doc(), 2, "Parte 4 - Descrizione delle fasi lavorative"));
    EXPECT_TRUE(findText(doc(), 2, "Descrizione opera"));
    EXPECT_TRUE(findTextContaining(doc(), 2, "Pericolo"));
    EXPECT_TRUE(findTextContaining(doc(), 2, "Inizio"));
}

}  // namespace
}  // namespace kb::planprint::test
