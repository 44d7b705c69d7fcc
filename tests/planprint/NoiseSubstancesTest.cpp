// Teil 6 of the printed plan, noise ratings and hazardous substances, on fixed metrics (a
// character 20 wide and a line 40 high at 10 point; 9 point 18 and 36). Portrait: LM 180,
// RM 1955, TOP 110. The fixture's firm 1 has a rating for drilling (85.5), one without an
// activity code, one with an unknown code and one with a result of 0; firm 2 one for sawing.

#include <gtest/gtest.h>

#include <algorithm>

#include "PrintTestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"

namespace kb::planprint::test {
namespace {

using core::Value;
using kb::test::PlanFixture;

const std::string T77 = "Teil 6 - Lärmbewertungen und Auflistung Gefahrenstoffe";
const std::string T78 = "Ergebnis der Lärm-Bewertung";
const std::string T83 = "Auflistung der verwendeten Gefahrstoffe";

// The y of the full-width rules of the noise table (LM+80 to RM-80), each once.
std::vector<long> noiseRules(const print::VpeDoc& doc, int page) {
    std::vector<long> out;
    for (const auto* l : lines(doc, page))
        if (l->y1 == l->y2 && long(l->x1) == 260 && long(l->x2) == 1875) out.push_back(long(l->y1));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool greyBox(const print::VpeDoc& doc, int page, const QRectF& rect) {
    for (const auto* b : boxes(doc, page))
        if (b->fill && b->rect == rect) return true;
    return false;
}

TEST_F(PlanParts, NoiseRatingsOfTheContractorOnlyInRowsOfSixtyAndTheSubstances) {
    fixture.addNoiseRating(PlanFixture::kFirm, "SAEG", 80, std::string(60, 'y'));
    printer(PlanFixture::kFullPlan).printLaermGefahr();
    // Read and closed before the drawing: each table opens exclusively now.
    for (const char* table : {"ARTTAET", "LAERMESS", "POSGEFST"}) {
        dbserver::DbServer exclusive(fixture.data().file(std::string(table) + ".DBF"), false, true);
        EXPECT_TRUE(exclusive.used()) << table;
        exclusive.close();
    }
    EXPECT_EQ(parts(), (Parts{{7, 2, 1}}));
    EXPECT_EQ(p->nPage, 2);
    EXPECT_EQ(doc().pageAt(2).orientation, print::Orientation::Portrait);
    EXPECT_TRUE(findText(doc(), 2, T77));
    const auto* title = findTextContaining(doc(), 2, T78);
    ASSERT_TRUE(title);
    EXPECT_EQ(long(title->box.top()), 350);
    const auto* activity = findText(doc(), 2, "Tätigkeit");
    ASSERT_TRUE(activity);
    EXPECT_EQ(long(activity->box.top()), 450);
    EXPECT_TRUE(findText(doc(), 2, "Ergebnis L"));
    EXPECT_TRUE(findText(doc(), 2, "[dBA]"));

    // Three rows from 510: drilling, the blank row of the result 0, the long name in a row
    // grown to its three lines (3 x 36 + 20), and the table's closing rule.
    EXPECT_EQ(noiseRules(doc(), 2), (std::vector<long>{510, 570, 630, 758}));
    const auto* drilling = findText(doc(), 2, "Bohren");
    ASSERT_TRUE(drilling);
    EXPECT_EQ(long(drilling->box.top()), 520);
    EXPECT_EQ(long(drilling->box.bottom()), 556);
    EXPECT_FALSE(drilling->clip);
    const auto* result = findTextContaining(doc(), 2, "85,5");
    ASSERT_TRUE(result);
    EXPECT_EQ(core::rTrim(opText(*result)), "   85,5");
    EXPECT_EQ(long(result->box.left()), 760);
    EXPECT_EQ(long(result->box.right()), 930);
    EXPECT_TRUE(findText(doc(), 2, "Dr. Laut"));
    EXPECT_TRUE(findText(doc(), 2, "12/03/2025"));
    for (const char* left : {"ohne Art", "unbekannte Art", "ohne Ergebnis", "Ing. Rossi"})
        EXPECT_FALSE(findText(doc(), 2, left)) << left;
    int blankRow = 0;
    for (const auto* t : texts(doc(), 2)) blankRow += t->box.top() >= 570 && t->box.top() < 630;
    EXPECT_EQ(blankRow, 0);
    int uprights = 0;
    for (const auto* l : lines(doc(), 2))
        uprights += l->x1 == l->x2 && long(l->y1) == 570 && long(l->y2) == 630;
    EXPECT_EQ(uprights, 3);
    const auto* longName = findTextContaining(doc(), 2, "yyyy");
    ASSERT_TRUE(longName);
    EXPECT_GT(longName->lines.size() * 36, 50u);
    EXPECT_FALSE(longName->clip) << "shown whole";
    EXPECT_EQ(long(longName->box.bottom()), 748);

    // The substances 100 below the last row: the title box, the headings, the row.
    EXPECT_TRUE(greyBox(doc(), 2, QRectF(180, 868, 1775, 70)));
    EXPECT_TRUE(findText(doc(), 2, T83));
    const auto* product = findText(doc(), 2, "Produkt-Name");
    ASSERT_TRUE(product);
    EXPECT_EQ(long(product->box.top()), 978);
    const auto* cement = findText(doc(), 2, "Zement");
    ASSERT_TRUE(cement);
    EXPECT_EQ(long(cement->box.left()), 365);
    EXPECT_EQ(long(cement->box.top()), 1048);
    const auto* mortar = findText(doc(), 2, "Mörtel");
    ASSERT_TRUE(mortar);
    EXPECT_EQ(long(mortar->box.left()), 1077);
    // The part closes its page.
    EXPECT_EQ(doc().pageCount(), 3);
}

TEST_F(PlanParts, NoiseResultsTakeTheRuntimeSeparatorAndTheLanguageOfThePlan) {
    const char before = core::runtime().decimalSep;
    core::runtime().decimalSep = '.';
    printer(PlanFixture::kFullPlan).printLaermGefahr();
    core::runtime().decimalSep = before;
    EXPECT_TRUE(findTextContaining(doc(), 2, "85.5"));

    // English: the activity in English, the headings Italian.
    printer(PlanFixture::kEnglishPlan).printLaermGefahr();
    EXPECT_TRUE(findText(doc(), 2, "Drilling"));
    EXPECT_TRUE(findText(doc(), 2, "attività"));
    EXPECT_TRUE(findText(doc(), 2, "Parte 6 - Misurazioni di rumori e sostanze pericolose"));
    printer(PlanFixture::kItalianPlan).printLaermGefahr();
    EXPECT_TRUE(findText(doc(), 2, "Segare"));
    EXPECT_TRUE(findText(doc(), 2, "Ing. Rossi"));
    EXPECT_TRUE(findTextContaining(doc(), 2, "92,3"));
    EXPECT_TRUE(findText(doc(), 2, "Elenco delle sostanze pericolose usate"));
}

TEST_F(PlanParts, NoiseAndSubstancesWithNothingOrOnlySubstances) {
    printer(PlanFixture::kBarePlan).printLaermGefahr();
    EXPECT_EQ(parts(), (Parts{{7, 1, 0}}));
    EXPECT_EQ(opCount(doc(), 2), 0u);
    EXPECT_EQ(doc().pageCount(), 2);

    fixture.addSubstance(PlanFixture::kBarePlan, 1, "Kalk", "Putz");
    fixture.addSubstance(PlanFixture::kBarePlan, 2, "", "ohne Namen");
    printer(PlanFixture::kBarePlan).printLaermGefahr();
    EXPECT_EQ(parts(), (Parts{{7, 2, 1}}));
    EXPECT_FALSE(findTextContaining(doc(), 2, T78));
    EXPECT_TRUE(greyBox(doc(), 2, QRectF(180, 460, 1775, 70)));
    EXPECT_TRUE(findText(doc(), 2, "Kalk"));
    EXPECT_FALSE(findText(doc(), 2, "ohne Namen"));
    int rows = 0;
    for (const auto* l : lines(doc(), 2))
        rows += l->y1 == l->y2 && long(l->x1) == 360 && long(l->x2) == 1775;
    EXPECT_EQ(rows, 4);  // under the headings, on top of each row and the closing rule
}

TEST_F(PlanParts, NoiseAndSubstanceTablesBreakWithTheirHeadingsButNotTheirTitles) {
    printer(PlanFixture::kFullPlan).printLaermGefahr();
    const long B = doc().pageAt(2).bottomMargin;
    // Rows from 510; with r rows the substance table starts at 510 + 60 r, on a new page when
    // fewer than 300 remain there.
    int rows = 2;
    auto addRows = [&](int upTo) {
        for (; rows < upTo; ++rows) fixture.addNoiseRating(PlanFixture::kFirm, "BOHR", 70, "Amt");
    };
    int onNewPage = 2;
    while (510 + 60 * onNewPage + 300 <= B) ++onNewPage;
    addRows(onNewPage - 1);
    printer(PlanFixture::kFullPlan).printLaermGefahr();
    // One row fewer: the title box stays, but the headings and the first row would end below
    // the bottom margin, so they go to the next page.
    EXPECT_TRUE(findText(doc(), 2, T83));
    EXPECT_FALSE(findText(doc(), 2, "Zement"));
    EXPECT_TRUE(findText(doc(), 3, "Produkt-Name"));
    EXPECT_FALSE(findText(doc(), 3, T83));
    EXPECT_TRUE(findText(doc(), 3, T77));
    const auto* cement = findText(doc(), 3, "Zement");
    ASSERT_TRUE(cement);
    EXPECT_EQ(long(cement->box.top()), 110 + 360 + 10);
    EXPECT_EQ(parts(), (Parts{{7, 2, 2}}));

    addRows(onNewPage);
    printer(PlanFixture::kFullPlan).printLaermGefahr();
    EXPECT_FALSE(findText(doc(), 2, T83));
    EXPECT_TRUE(greyBox(doc(), 3, QRectF(180, 300, 1775, 70)));
    EXPECT_TRUE(findText(doc(), 3, "Zement"));

    // A page break inside the noise table repeats the heading and the column headings.
    addRows(onNewPage + 10);
    printer(PlanFixture::kFullPlan).printLaermGefahr();
    EXPECT_EQ(parts(), (Parts{{7, 2, 2}}));
    EXPECT_TRUE(findText(doc(), 3, T77));
    EXPECT_FALSE(findTextContaining(doc(), 3, T78));
    const auto* heading = findText(doc(), 3, "Tätigkeit");
    ASSERT_TRUE(heading);
    EXPECT_EQ(long(heading->box.top()), 110 + 180 + 100);
    EXPECT_EQ(noiseRules(doc(), 3).front(), 110 + 180 + 160);
    EXPECT_LE(noiseRules(doc(), 2).back() + 100, B + 60);
}

}  // namespace
}  // namespace kb::planprint::test
