// Parts 1, 2, 3, 5 and 7 of the printed plan (information, workers and roles, subcontractors,
// general hazards, protective equipment) on fixed metrics: a character 20 wide and a line 40
// high at 10 point (9 point 18 and 36, 8 point 16 and 32, 7 point 14 and 28).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "PrintTestSupport.h"
#include "appstate/EnhancedAppState.h"

#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint::test {
namespace {

using core::Value;
using kb::test::PlanFixture;

// ---- part 1 ----

TEST_F(PlanParts, InformationWithoutTextsRegistersNoPage) {
    printer(PlanFixture::kFullPlan).aInform.clear();
    p->printInform();
    EXPECT_EQ(parts(), (Parts{{1, 1, 0}}));
    EXPECT_EQ(p->nPage, 1);
    EXPECT_EQ(opCount(doc(), 2), 0u);
}

TEST_F(PlanParts, InformationRowsNumbersAndPageBreaks) {
    printer(PlanFixture::kFullPlan).aInform = {
        {3, "Titel drei  ", "  kurz\r\n" + linesOf(9)},  // ten lines, 360 high
        {12, "Titel zwölf", linesOf(55)},                // 1980 high: past the first page
        {13, "Titel", "x"},
    };
    p->printInform();
    EXPECT_EQ(parts(), (Parts{{1, 2, 2}}));
    EXPECT_EQ(p->nPage, 3);
    const long B = doc().pageAt(2).bottomMargin;
    EXPECT_EQ(doc().pageAt(3).bottomMargin, B);
    // The point number right-aligned in the width of PUNKT, in the room before its title (a
    // smaller size where it would not fit) and on the title's baseline.
    const auto expectRow = [&](int page, const char* number, const char* title, long top) {
        const auto *n = findText(doc(), page, number), *t = findText(doc(), page, title);
        ASSERT_TRUE(n && t) << number;
        EXPECT_EQ(t->box.top(), top) << title;
        EXPECT_EQ(n->box.left(), 190) << number;
        EXPECT_LE(n->lines[0].width, 70) << number;
        EXPECT_NEAR(n->box.top() + n->ascent, t->box.top() + t->ascent, 0.5) << number;
    };
    expectRow(2, "1. 3.", "Titel drei", 350);
    EXPECT_TRUE(findTextContaining(doc(), 2, "kurz\nz0"));
    // The second row starts a new page; the third follows it there, 10 below the taller cell.
    expectRow(3, "1.12.", "Titel zwölf", 350);
    expectRow(3, "1.13.", "Titel", 350 + 1980 + 10);
    for (int page : {2, 3}) {
        EXPECT_TRUE(findText(doc(), page, "Bau Eins GmbH")) << page;
        const auto* title = findText(doc(), page, T16);
        ASSERT_TRUE(title) << page;
        EXPECT_EQ(title->box.top(), 110 + 90 + (110 - 48) / 2);
        bool grey = false, rule = false, toFoot = false;
        for (const auto* b : boxes(doc(), page))
            grey |= b->fill && b->rect == QRectF(180, 200, 1775, 110);
        // The column rule runs down the rows, not to the foot of the page.
        for (const auto* l : lines(doc(), page)) {
            rule |= l->x1 == 605 && l->x2 == 605 && l->y1 == 355;
            toFoot |= l->x1 == 605 && l->y2 >= B;
        }
        EXPECT_TRUE(grey) << page;
        EXPECT_TRUE(rule) << page;
        EXPECT_FALSE(toFoot) << page;
    }
}

TEST_F(PlanParts, AFirstInformationRowTallerThanThePageLeavesNoEmptyPage) {
    printer(PlanFixture::kFullPlan).aInform = {{1, "Lang", linesOf(80)}};
    p->printInform();
    EXPECT_EQ(parts(), (Parts{{1, 2, 1}}));
    EXPECT_EQ(p->nPage, 2);
    EXPECT_TRUE(findText(doc(), 2, T16));
    EXPECT_TRUE(findText(doc(), 2, "1. 1."));
    EXPECT_EQ(usedPages(), p->nPage);
}

// ---- part 2 ----

TEST_F(PlanParts, WorkersWithNothingToPrintRegistersNoPage) {
    fixture.updatePlan(PlanFixture::kFullPlan, {{"ARBZEIT", Value("   ")}});
    printer(PlanFixture::kFullPlan);
    p->aPersonen.clear();
    p->aSubunter.clear();
    p->cAmName.clear();
    p->printMitarbeiter();
    EXPECT_EQ(parts(), (Parts{{2, 1, 0}}));
    EXPECT_EQ(opCount(doc(), 2), 0u);
}

TEST_F(PlanParts, ANoticePlanPrintsTheHeadingPageOnly) {
    fixture.updatePlan(PlanFixture::kNoticePlan, {{"ARBZEIT", Value("7 - 17 Uhr")}});
    printer(PlanFixture::kNoticePlan).printMitarbeiter();
    EXPECT_EQ(parts(), (Parts{{2, 2, 1}}));
    EXPECT_TRUE(findText(doc(), 2, T67));
    EXPECT_FALSE(findTextContaining(doc(), 2, "Arbeitszeiten"));
    EXPECT_FALSE(findText(doc(), 2, "Betriebsinterne Funktion"));
    EXPECT_EQ(doc().pageAt(2).orientation, print::Orientation::Landscape);
    EXPECT_EQ(opCount(doc(), 3), 0u);
}

// A qualification without a name gets no column: the named ones share the room, in their order,
// and each person's ticks stay under their own names.
TEST_F(PlanParts, OnlyNamedQualificationsGetAColumn) {
    const ScopedQualifNames qualifications(
        {"Q1", "", "Q3", "Q4", "Q5", "Q6", "Q7", "Q8", "Q9", " "});
    printer(PlanFixture::kFullPlan).printMitarbeiter();
    const long right = doc().pageAt(2).rightMargin, left = right - 740;
    const auto columnOf = [&](double x) { return int((x - left) * 8 / 740); };
    std::vector<std::pair<int, std::string>> heads;
    for (const auto* t : texts(doc(), 2))
        if (t->style.rotation == 900 && t->box.left() >= left)
            heads.emplace_back(columnOf(t->box.center().x()), opText(*t));
    EXPECT_EQ(heads, (std::vector<std::pair<int, std::string>>{{0, "Q1"},
                                                               {1, "Q3"},
                                                               {2, "Q4"},
                                                               {3, "Q5"},
                                                               {4, "Q6"},
                                                               {5, "Q7"},
                                                               {6, "Q8"},
                                                               {7, "Q9"}}));
    // One box a named qualification in every person's row, a cross where it is held.
    std::map<long, std::vector<int>> boxesOfRow, crossesOfRow;  // by the row's box top
    for (int page = 2; page <= p->nPage; ++page) {
        for (const auto* b : boxes(doc(), page))
            if (b->penWidth > 0 && b->rect.left() >= left)
                boxesOfRow[page * 10000 + long(b->rect.top())].push_back(
                    columnOf(b->rect.center().x()));
        for (const auto* l : lines(doc(), page))
            if (l->x1 >= left && l->x2 > l->x1 && l->y2 > l->y1)
                crossesOfRow[page * 10000 + long(l->y1)].push_back(columnOf((l->x1 + l->x2) / 2));
    }
    ASSERT_EQ(boxesOfRow.size(), p->aPersonen.size());
    for (const auto& [top, columns] : boxesOfRow)
        EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << top;
    // The employer holds qualifications 1 and 10: only the first is printed.
    size_t row = 0;
    for (const PersonRow& person : p->aPersonen) {
        std::vector<int> expected;
        for (const auto& [k, column] :
             {std::pair{0, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}})
            if (person.qualif[size_t(k)]) expected.push_back(column);
        const long top = std::next(boxesOfRow.begin(), long(row++))->first;
        const auto found = crossesOfRow.find(top);
        EXPECT_EQ(found == crossesOfRow.end() ? std::vector<int>{} : found->second, expected)
            << person.name;
    }
    EXPECT_TRUE(std::any_of(p->aPersonen.begin(), p->aPersonen.end(),
                            [](const PersonRow& person) { return person.qualif[9]; }));
}

TEST_F(PlanParts, WithoutANamedQualificationThePersonRowsReachTheTableEdge) {
    const ScopedQualifNames qualifications(std::vector<std::string>(10, " "));
    printer(PlanFixture::kFullPlan).printMitarbeiter();
    const long c4 = doc().pageAt(2).leftMargin + 1912;  // the signature column's right edge
    int shortRules = 0, tickBoxes = 0, rows = 0;
    for (int page = 2; page <= p->nPage; ++page) {
        for (const auto* l : lines(doc(), page)) {
            shortRules += l->y1 == l->y2 && l->x2 == c4;
            rows += l->y1 == l->y2 && l->x2 == doc().pageAt(page).rightMargin;
        }
        for (const auto* b : boxes(doc(), page))
            tickBoxes += b->penWidth > 0 && b->rect.left() > c4;
    }
    EXPECT_EQ(shortRules, 0);
    EXPECT_EQ(tickBoxes, 0);
    EXPECT_GE(rows, int(p->aPersonen.size()));
}

TEST_F(PlanParts, WorkersHoursFirmNumbersRolesAndPersons) {
    fixture.updatePlan(PlanFixture::kFullPlan,
                       {{"ARBZEIT", Value("7 - 17 Uhr")}, {"NRBAULEIT", Value(99.0)}});
    fixture.updateFirm(PlanFixture::kFirm, {{"INPSNR", Value("INPS 4711")}});
    fixture.updatePerson(PlanFixture::kEmployer, {{"EMAIL", Value("anna@bau.it")}});
    const ScopedQualifNames qualifications(
        {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7", "Q8", "Q9", "Q10"});
    printer(PlanFixture::kFullPlan);
    p->cAmName = "Dr. Arzt";
    p->cAmEmail = "arzt@med.it";
    p->printMitarbeiter();
    const auto* hours = findTextContaining(doc(), 2, "Arbeitszeiten auf der");
    ASSERT_TRUE(hours);
    EXPECT_TRUE(findText(doc(), 2, "7 - 17 Uhr"));
    const auto* inps = findText(doc(), 2, "INPS-Position");
    ASSERT_TRUE(inps);
    EXPECT_EQ(inps->box.left(), 150);
    EXPECT_TRUE(findText(doc(), 2, "INPS 4711"));
    EXPECT_FALSE(findText(doc(), 2, "Position Bauarbeiterkasse"));
    EXPECT_FALSE(findText(doc(), 2, "Kollektivverträge"));

    // The eight roles in order, one under the other, with the e-mail of their person.
    long y = 0;
    const print::VpeTextOp* rows[8] = {};
    int i = 0;
    for (const char* role :
         {"Arbeitgeber", "Leiter der Dienststelle für Arbeitssicherheit", "Sicherheitssprecher",
          "Brandschutzbeauftragter für die Baustelle", "Erste-Hilfe-Beauftragter für die Baustelle",
          "Baustellenleiter", "Vorarbeiter", "Arbeitsmediziner"}) {
        const print::VpeTextOp* op = nullptr;
        for (const auto* t : texts(doc(), 2))
            if (oneLine(opText(*t)) == role && t->box.left() == 180) op = t;
        ASSERT_TRUE(op) << role;
        EXPECT_GT(op->box.top(), y) << role;
        y = long(op->box.top());
        rows[i++] = op;
    }
    auto cellAt = [&](const print::VpeTextOp* row, double left) -> std::string {
        for (const auto* t : texts(doc(), 2))
            if (t->box.top() == row->box.top() && t->box.left() == left) return opText(*t);
        return "?";
    };
    EXPECT_EQ(cellAt(rows[0], 1622 + 20), "anna@bau.it");
    EXPECT_EQ(cellAt(rows[6], 1622 + 20), "");  // person 99 does not exist
    EXPECT_EQ(cellAt(rows[7], 742 + 20), "Dr. Arzt");
    EXPECT_EQ(cellAt(rows[7], 1622 + 20), "arzt@med.it");

    // The persons: the employer's qualifications 1 and 10 ticked, signatures where files exist.
    int crosses = 0, signatures = 0, withFile = 0;
    for (const PersonRow& person : p->aPersonen)
        withFile += !existingPicture(person.unterschr).empty();
    for (int page = 2; page <= p->nPage; ++page) {
        for (const auto* l : lines(doc(), page))
            crosses += l->x1 >= 2060 && l->x2 > l->x1 && l->y2 > l->y1;
        for (const auto* pic : pictures(doc(), page))
            signatures += pic->rect.left() >= 1622 && pic->rect.right() <= 2062;
    }
    int held = 0;
    for (const PersonRow& person : p->aPersonen)
        for (bool q : person.qualif) held += q;
    EXPECT_GT(held, 0);
    EXPECT_EQ(crosses, held);
    EXPECT_GT(withFile, 0);
    EXPECT_LT(withFile, int(p->aPersonen.size()));
    EXPECT_EQ(signatures, withFile);
}

TEST_F(PlanParts, TheSelectionBoxNarrowsTheFunctionColumn) {
    auto& app = appstate::appState();
    const bool before = app.lMaSelektionsDruck;
    app.lMaSelektionsDruck = true;
    printer(PlanFixture::kFullPlan);
    p->aPersonen.resize(1);
    p->aPersonen[0].role = "Polier";
    p->printMitarbeiter();
    app.lMaSelektionsDruck = before;
    const auto* role = findText(doc(), 2, "Polier");
    ASSERT_TRUE(role);
    EXPECT_EQ(role->box.left(), 150 + 40 + 20);
    bool box = false;
    for (const auto* b : boxes(doc(), 2)) box |= b->rect.left() == 155 && b->rect.width() == 30;
    EXPECT_TRUE(box);
}

TEST_F(PlanParts, AnItalianPlanTakesItalianTextsAndQualificationNames) {
    auto& app = appstate::appState();
    const auto savedI = app.aQualifI;
    app.aQualifI = {"qi1", "qi2", "qi3", "qi4", "qi5", "qi6", "qi7", "qi8", "qi9", "qi10"};
    printer(PlanFixture::kItalianPlan);
    p->printMitarbeiter();
    app.aQualifI = savedI;
    EXPECT_TRUE(findText(doc(), 2,
                         "Parte 2 - Responsabilità, organizzazione della sicurezza, formazione dei "
                         "collaboratori"));
    for (const char* name : {"qi1", "qi10"}) {
        const auto* op = findText(doc(), 2, name);
        ASSERT_TRUE(op) << name;
        EXPECT_TRUE(op->style.rotation != 0) << name;
    }
}

// The person row's room: B - y - 150. The second person's row (one line, 52 high) is brought to
// an exact room by the first person's name lines (32 each), the length of the first rotated
// qualification name above the table (14 a character) and a firm number line (45).
class PersonRoom : public PlanParts {
  protected:
    struct Run {
        long top = -1;  // top of the second person's row on the part's first page; -1: not there
        long bottom = 0;
    };
    Run run(int nameChars, int extraLines, bool firmNumber) {
        fixture.updateFirm(PlanFixture::kFirm, {{"INPSNR", Value(firmNumber ? "INPS 1" : "")}});
        auto& app = appstate::appState();
        const auto saved = app.aQualifD;
        app.aQualifD = std::vector<std::string>(10, "q");
        app.aQualifD[0] = std::string(size_t(20 + nameChars), 'q');
        printer(PlanFixture::kFullPlan);
        p->aSubunter.clear();
        p->aPersonen.resize(2);
        p->aPersonen[0] = PersonRow{};
        p->aPersonen[0].role = "Erster";
        p->aPersonen[0].name = linesOf(1 + extraLines);
        p->aPersonen[1] = PersonRow{};
        p->aPersonen[1].role = "Zweiter";
        p->printMitarbeiter();
        app.aQualifD = saved;
        Run r;
        r.bottom = doc().pageAt(2).bottomMargin;
        if (const auto* t = findText(doc(), 2, "Zweiter")) r.top = long(t->box.top()) - 10;
        return r;
    }
};

TEST_F(PersonRoom, ExactlyTheRoomFitsOneUnitMoreOrARoomOfZeroBreaks) {
    const Run base = run(0, 0, false);
    ASSERT_GT(base.top, 0);
    const long delta0 = base.bottom - base.top - 150 - 52;  // room left over for the row
    for (const long target : {0L, -1L, -52L}) {
        // 14 a + 32 b + 45 c = delta0 - target.
        int a = -1, b = 0, c = 0;
        for (c = 0; c <= 1 && a < 0; ++c)
            for (b = 0; b <= 40 && a < 0; ++b) {
                const long r = delta0 - target - 32L * b - 45L * c;
                if (r >= 0 && r % 14 == 0) a = int(r / 14);
            }
        ASSERT_GE(a, 0) << target;
        --b;
        --c;
        const Run r = run(a, b, c == 1);
        const bool fits = target == 0;
        if (fits) {
            ASSERT_GT(r.top, 0);
            EXPECT_EQ(r.bottom - r.top - 150, 52);
            EXPECT_EQ(p->nPage, 2);
            continue;
        }
        EXPECT_EQ(r.top, -1) << target;
        EXPECT_EQ(parts(), (Parts{{2, 2, 2}})) << target;
        // The new page: heading, a rule 60 below it, both head rows, then the row.
        const auto* heading = findText(doc(), 3, T53);
        ASSERT_TRUE(heading) << target;
        const long g = long(heading->box.bottom()) + 60;
        bool rule = false;
        for (const auto* l : lines(doc(), 3)) rule |= l->y1 == g && l->x1 == 150 && l->x2 == 2800;
        EXPECT_TRUE(rule) << target;
        const auto* head1 = findText(doc(), 3, "Funktion auf der Baustelle");
        ASSERT_TRUE(head1) << target;
        EXPECT_EQ(long(head1->box.top()), g + 10) << target;
        EXPECT_TRUE(findTextContaining(doc(), 3, "Die Mitarbeiter")) << target;
        const auto* second = findText(doc(), 3, "Zweiter");
        ASSERT_TRUE(second) << target;
        EXPECT_FALSE(findText(doc(), 3, "Erster")) << target;
    }
}

// ---- part 3 ----

TEST_F(PlanParts, SubcontractorsStackedFirstColumnAndDeclaration) {
    printer(PlanFixture::kFullPlan).aSubunter = {
        {"Sub Eins", "Herr Kontakt", "0471 1", "Weg 1", "39100-Bozen", "Maurerarbeiten"},
        {"Sub Zwei", "", "", "", "", ""},
    };
    p->printSubunternehmen();
    EXPECT_EQ(parts(), (Parts{{3, 2, 1}}));
    EXPECT_EQ(doc().pageAt(2).orientation, print::Orientation::Portrait);
    EXPECT_TRUE(findText(doc(), 2, T72));
    const auto* name = findText(doc(), 2, "Sub Eins");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->style.bold);
    long y = long(name->box.top());
    for (const char* line : {"Weg 1", "39100-Bozen", "Tel. 0471 1"}) {
        const auto* op = findText(doc(), 2, line);
        ASSERT_TRUE(op) << line;
        EXPECT_FALSE(op->style.bold) << line;
        EXPECT_EQ(op->box.top(), y + 36) << line;
        EXPECT_EQ(op->box.left(), 190) << line;  // 10 inside the side rule
        y = long(op->box.top());
    }
    EXPECT_EQ(findText(doc(), 2, "Maurerarbeiten")->box.left(), 750);
    EXPECT_EQ(findText(doc(), 2, "Herr Kontakt")->box.left(), 1200);
    // Head 80 high; the first row 4 x 36 + 20 under it; the declaration 50 below the last.
    const auto* head = findText(doc(), 2, "Betrieb");
    ASSERT_TRUE(head);
    const long top1 = long(name->box.top());
    const auto* second = findText(doc(), 2, "Sub Zwei");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->box.top(), top1 + 164);
    const auto* decl = findTextContaining(doc(), 2, "Mit der Unterschrift des vorliegenden");
    ASSERT_TRUE(decl);
    EXPECT_EQ(decl->box.top(), top1 + 164 + 56 + 50);
}

TEST_F(PlanParts, SubcontractorsBreakWithHeadForTheFirstRowOnlyAndNoticeTitle) {
    struct Case {
        double plan;
        int tallFirst;  // lines of the first row's activities
        size_t rows;
        bool headOnNext;
        std::string title;
    };
    // A first row of 70 lines does not fit below the heading; one of 60 does, and the second
    // row of 20 lines then goes to the next page.
    for (const Case& c : {Case{PlanFixture::kFullPlan, 70, 1, true, T72},
                          Case{PlanFixture::kNoticePlan, 60, 2, false, T67}}) {
        printer(c.plan).aSubunter = {{"Erste", "", "", "", "", linesOf(c.tallFirst)},
                                     {"Zweite", "", "", "", "", linesOf(20)}};
        p->aSubunter.resize(c.rows);
        p->printSubunternehmen();
        EXPECT_TRUE(findText(doc(), 2, c.title)) << c.plan;
        EXPECT_TRUE(findText(doc(), 3, c.title)) << c.plan;
        EXPECT_EQ(parts(), (Parts{{3, 2, 2}})) << c.plan;
        EXPECT_EQ(findText(doc(), 3, "Betrieb") != nullptr, c.headOnNext) << c.plan;
        EXPECT_EQ(findText(doc(), 2, "Betrieb") != nullptr, !c.headOnNext) << c.plan;
        if (!c.headOnNext) {
            // The later row starts 20 below the band.
            const auto* second = findText(doc(), 3, "Zweite");
            ASSERT_TRUE(second);
            EXPECT_EQ(second->box.top(), 110 + 200 + 20);
        }
        EXPECT_TRUE(findTextContaining(doc(), 3, "Mit der Unterschrift")) << c.plan;
    }
}

TEST_F(PlanParts, ASubcontractorRowEndingExactlyAtTheFitLimitStays) {
    // The firm name's font sets the row's height to the unit: one line is 4 x its size.
    auto print = [&](double units) {
        printer(PlanFixture::kFullPlan).aSubunter = {{"A", "", "", "", "", ""}};
        p->cFont9B = "[N 'Arial' S " + std::to_string(units / 4) + " B]";
        p->printSubunternehmen();
    };
    print(100);
    const auto* heading = findText(doc(), 2, T72);
    ASSERT_TRUE(heading);
    const long top = long(heading->box.bottom()) + 60;
    const long B = doc().pageAt(2).bottomMargin;
    // p + h + 100 = B with h = name height + 20.
    const long exact = B - 100 - top - 20;
    print(double(exact));
    EXPECT_EQ(parts(), (Parts{{3, 2, 1}}));
    EXPECT_TRUE(findText(doc(), 2, "A"));
    print(double(exact + 1));
    EXPECT_EQ(parts(), (Parts{{3, 2, 2}}));
    EXPECT_FALSE(findText(doc(), 2, "A"));
    EXPECT_TRUE(findText(doc(), 3, "A"));
    EXPECT_TRUE(findText(doc(), 3, "Betrieb"));
}

TEST_F(PlanParts, NoSubcontractorsRegistersNoPage) {
    printer(PlanFixture::kFullPlan).aSubunter.clear();
    p->printSubunternehmen();
    EXPECT_EQ(parts(), (Parts{{3, 1, 0}}));
    EXPECT_EQ(opCount(doc(), 2), 0u);
}

// ---- part 5 ----

const std::string T94 = "Teil 5 - Allgemeine Gefahren und Schutzmassnahmen";

TEST_F(PlanParts, GeneralHazardsNumbersSeparatorsAndHeadingsOnEveryPage) {
    auto& pr = printer(PlanFixture::kFullPlan);
    pr.aAllgef.clear();
    for (int i = 0; i < 5; ++i)
        pr.aAllgef.push_back({double(i == 0 ? 12 : i), linesOf(10), "Helm", "Bem"});
    p->printAllgef();
    EXPECT_EQ(parts(), (Parts{{6, 2, 2}}));
    EXPECT_EQ(p->nPage, 3);
    EXPECT_TRUE(findText(doc(), 2, "5.12."));
    EXPECT_TRUE(findText(doc(), 3, "5.4."));
    for (int page : {2, 3}) {
        EXPECT_TRUE(findText(doc(), page, T94)) << page;
        EXPECT_TRUE(findText(doc(), page, "Pos")) << page;
        EXPECT_TRUE(findText(doc(), page, "Beschreibung der Gefährdung")) << page;
        const long B = doc().pageAt(page).bottomMargin;
        // The separators run down the head and the rows, not to the foot of the page.
        int separators = 0, toFoot = 0;
        for (const auto* l : lines(doc(), page)) {
            const bool column = long(l->x1) == long(l->x2) &&
                                (long(l->x1) == 250 || long(l->x1) == 850 || long(l->x1) == 1995);
            separators += column;
            toFoot += column && long(l->y2) >= B;
        }
        EXPECT_GE(separators, 6) << page;
        EXPECT_EQ(toFoot, 0) << page;
    }
    // Rows of 360 + 20 from y = 410: the fourth, at 1550, would end 60 short of B no longer.
    EXPECT_GT(1550 + 360 + 60, doc().pageAt(2).bottomMargin);
    EXPECT_EQ(long(findText(doc(), 2, "5.2.")->box.top()), 1170);
    EXPECT_FALSE(findText(doc(), 2, "5.3."));
    EXPECT_EQ(long(findText(doc(), 3, "5.3.")->box.top()), 410);
    // The part closes its last page.
    EXPECT_EQ(doc().pageCount(), 4);
}

TEST_F(PlanParts, GeneralHazardsWithoutRowsRegisterNoPage) {
    printer(PlanFixture::kFullPlan).aAllgef.clear();
    p->printAllgef();
    EXPECT_EQ(parts(), (Parts{{6, 1, 0}}));
    EXPECT_EQ(opCount(doc(), 2), 0u);
    EXPECT_EQ(doc().pageCount(), 2);
}

TEST_F(PlanParts, AFirstGeneralHazardTallerThanThePageStaysOnTheFirstPage) {
    printer(PlanFixture::kFullPlan).aAllgef = {{1, linesOf(60), "", ""}, {2, "kurz", "", ""}};
    p->printAllgef();
    EXPECT_EQ(parts(), (Parts{{6, 2, 2}}));
    EXPECT_TRUE(findText(doc(), 2, "5.1."));
    EXPECT_TRUE(findText(doc(), 3, "5.2."));
    EXPECT_TRUE(findText(doc(), 3, T94));
}

// ---- part 7 ----

const std::string T95 = "Teil 7 - Bereitgestellte persönliche Schutzausrüstung PSA, Anmerkungen";

TEST_F(PlanParts, ProtectiveEquipmentWithEmptyTextsAndTheSevenNotesRows) {
    fixture.updatePlan(PlanFixture::kFullPlan, {{"SCHUTZA", Value("")}, {"BEMERK", Value("")}});
    printer(PlanFixture::kFullPlan).printPsa();
    EXPECT_EQ(parts(), (Parts{{8, 2, 1}}));
    EXPECT_EQ(p->nPage, 2);
    EXPECT_EQ(doc().pageAt(2).leftMargin, 150);
    EXPECT_TRUE(findText(doc(), 2, T95));
    // T46 wraps to two 9-point lines: the row is 72 + 30 high, below the heading box at 310.
    const auto* t46 = findTextContaining(doc(), 2, "Allen Mitarbeitern");
    ASSERT_TRUE(t46);
    EXPECT_EQ(long(t46->box.top()), 320);
    const long notes = 310 + 102 + 80;
    const auto* datum = findText(doc(), 2, "Datum");
    ASSERT_TRUE(datum);
    // The heading texts sit in the middle of 110: (110 - (48 + 20 below)) / 2.
    EXPECT_EQ(long(datum->box.top()), notes + (110 - 48 - 20) / 2);
    EXPECT_TRUE(findText(doc(), 2, "Unterschrift"));
    EXPECT_TRUE(findText(doc(), 2, "Anmerkungen zum Einsatz-Sicherheitsplan"));
    // Seven blank rows of 80, each with its rule and separators at LM+300 and LM+785.
    int rules = 0, separators = 0;
    for (const auto* l : lines(doc(), 2)) {
        const long x1 = long(l->x1), x2 = long(l->x2), y1 = long(l->y1), y2 = long(l->y2);
        const long off = y1 - (notes + 110);
        if (y1 == y2 && x1 == 150 && x2 == 2800 && off > 0 && off % 80 == 0 && off / 80 <= 7)
            ++rules;
        if (x1 == x2 && (x1 == 450 || x1 == 935) && off >= 0 && y2 - y1 == 80) ++separators;
    }
    EXPECT_EQ(rules, 7);
    EXPECT_EQ(separators, 14);
    // The page stays open: nothing closed it behind the part.
    EXPECT_EQ(doc().pageCount(), 2);
}

TEST_F(PlanParts, AnEquipmentRowEndingAtTheLimitKeepsTheNotesOneUnitMoreMovesThem) {
    // One line of 4 x the size: the row is that + 30 from y = 310, the limit is 1100.
    auto print = [&](double units) {
        printer(PlanFixture::kFullPlan);
        appstate::appState().oTexteIni->writeString("POSt", "T46D", "A");
        p->cFont9 = "[N 'Arial' S " + std::to_string(units / 4) + "]";
        p->printPsa();
    };
    fixture.updatePlan(PlanFixture::kFullPlan, {{"SCHUTZA", Value("")}, {"BEMERK", Value("")}});
    print(1100 - 310 - 30);
    EXPECT_EQ(parts(), (Parts{{8, 2, 1}}));
    EXPECT_TRUE(findText(doc(), 2, "Datum"));
    print(1100 - 310 - 30 + 1);
    EXPECT_EQ(parts(), (Parts{{8, 2, 2}}));
    EXPECT_EQ(p->nPage, 3);
    EXPECT_FALSE(findText(doc(), 2, "Datum"));
    // The continuation page: firm head, shaded heading box, the notes 80 below the heading.
    const auto* heading = findText(doc(), 3, T95);
    ASSERT_TRUE(heading);
    EXPECT_FALSE(findText(doc(), 3, "A"));
    const auto* datum = findText(doc(), 3, "Datum");
    ASSERT_TRUE(datum);
    EXPECT_EQ(long(datum->box.top()), long(heading->box.bottom()) + 80 + (110 - 48 - 20) / 2);
    EXPECT_TRUE(findText(doc(), 3, "Bau Eins GmbH"));
    EXPECT_EQ(doc().pageCount(), 3);
}

TEST_F(PlanParts, TheRunEndsOnTheEquipmentPageWithItsFooter) {
    p = makePrinter(fixture, PlanFixture::kFullPlan);
    const auto handed = handedOverRun(*p);
    ASSERT_TRUE(handed);
    const int n = handed->pageCount();
    ASSERT_GT(n, 1);
    EXPECT_TRUE(findText(*handed, n, T95));
    EXPECT_TRUE(
        findTextContaining(*handed, n, "Seite " + std::to_string(n) + " von " + std::to_string(n)));
}

}  // namespace
}  // namespace kb::planprint::test
