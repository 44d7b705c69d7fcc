// The cover page on fixed metrics (a character 20 wide and a line 40 high at 10 point).

#include <gtest/gtest.h>

#include "PageTextCheck.h"
#include "PrintTestSupport.h"
#include "data/PlanTables.h"

namespace kb::planprint::test {
namespace {

using core::Value;
using kb::test::PlanFixture;

// A test sets prepare if it needs other data, calls cover and then looks at page 1 of the
// document. The printer p stays reachable afterwards for its counters and part list.
class CoverPage : public ::testing::Test {
  protected:
    // Prints the cover of the plan with the contractor data of the run.
    const print::VpeDoc& cover(double plan, const std::string& qmDoc = {}) {
        // Each call replaces the printer, so a document returned earlier may be gone. Take what is
        // needed from it before calling cover again.
        p = initializedPrinter(fixture, plan);
        p->cFName = "Bau Eins GmbH";
        p->cQmDoc = qmDoc;
        p->cTelefon = "0471 123456";
        // Runs after the defaults, so it can overwrite them, and before anything is printed. It
        // stays set for later calls in the same test.
        if (prepare) prepare(*p);
        p->printDeckblatt();
        return *p->oDoc;
    }
    // A missing text is reported and gives -1, so the comparison in the caller fails too instead
    // of reading a null pointer.
    long topOf(const std::string& text) {
        const auto* op = findText(*p->oDoc, 1, text);
        EXPECT_TRUE(op) << text;
        return op ? long(op->box.top()) : -1;
    }
    // Members are destroyed in reverse order, so the fixture outlives the printer that was made
    // from it.
    PlanFixture fixture;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<PosPrint> p;
    std::function<void(PosPrint&)> prepare;
};

const std::string T1 =
    "Einsatz-Sicherheitsplan für die jeweilige Baustelle 'Piano operativo di "
    "sicurezza'";
const std::string T2 = "im Sinne der GvD. 81/2008 Kapitel IV Abschnitt I und Anhang XV";
const std::string T63 =
    "Mitteilung des Auftragsnehmers über die vollständige Weitervergabe der Arbeiten";

TEST_F(CoverPage, TitleAndSubtitlesOfTheFourVariants) {
    struct Case {
        double plan;
        std::string qm;
        std::string title;
        std::vector<std::pair<std::string, long>> lines;  // text, top
        bool qmLine;
    };
    // With a QM document the lines move up to make room: on the full plan from 290 and 350 to 270
    // and 310, with the QM line at 365. The notice moves up by 20 as well, from 310 to 290, yet
    // prints no QM line.
    const Case cases[] = {
        {PlanFixture::kFullPlan, "", "POS", {{T1, 290}, {T2, 350}}, false},
        {PlanFixture::kNoticePlan, "", "Mitteilung - Arbeitsweitervergabe", {{T63, 310}}, false},
        {PlanFixture::kFullPlan, "QM-Dok 7.1", "POS", {{T1, 270}, {T2, 310}}, true},
        {PlanFixture::kNoticePlan,
         "QM-Dok 7.1",
         "Mitteilung - Arbeitsweitervergabe",
         {{T63, 290}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + " " + c.qm);
        const print::VpeDoc& d = cover(c.plan, c.qm);
        const auto* title = findText(d, 1, c.title);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->box, QRectF(180, 190, 1775, 225));
        for (const auto& [text, top] : c.lines) {
            // Searched by its beginning, as the long titles may wrap. substr counts bytes, not
            // letters; an umlaut takes two, and a cut through one would spoil the search text.
            // None of the three is cut there.
            const auto* op = findTextContaining(d, 1, text.substr(0, 30));
            ASSERT_TRUE(op) << text;
            EXPECT_EQ(long(op->box.top()), top);
        }
        EXPECT_EQ(findText(d, 1, "QM-Dok 7.1") != nullptr, c.qmLine);
        if (c.qmLine) {
            EXPECT_EQ(topOf("QM-Dok 7.1"), 365);
        }
        EXPECT_EQ(findTextContaining(d, 1, "Einsatz-Sicherheitsplan") != nullptr, c.title == "POS");
        // The page counters must be right after the cover alone, since cover calls nothing but
        // printDeckblatt.
        EXPECT_EQ(p->nPage, 1);
        EXPECT_EQ(p->nFussStart, 1);
        EXPECT_TRUE(p->aParts.empty()) << "the cover registers nothing";
        EXPECT_EQ(d.pageCount(), 2) << "the cover's page is closed";
    }
}

TEST_F(CoverPage, TheLogoIsPlacedByItsProportions) {
    struct Case {
        long w, h;
        QRectF rect;
    };
    // The fixture's logo is 3:1: 500 wide gives 167 high; 280 high gives 840 wide.
    const Case cases[] = {
        {1000, 200, QRectF(800, 570, 500, 500.0 / 3)},
        {400, 600, QRectF(800, 570, 840, 280)},
        {600, 300, QRectF(800, 570, 840, 280)},
    };
    for (const Case& c : cases) {
        // The lambda holds a reference to the case of this round, so it is set anew before every
        // call of cover.
        prepare = [&](PosPrint& printer) {
            printer.nLogoWidth = c.w;
            printer.nLogoHeight = c.h;
        };
        const print::VpeDoc& d = cover(PlanFixture::kFullPlan);
        // The firm head's logo and the cover's: the cover's is the second.
        auto pics = pictures(d, 1);
        ASSERT_GE(pics.size(), 2u);
        EXPECT_EQ(pics[1]->rect, c.rect) << c.w << " x " << c.h;
    }
}

TEST_F(CoverPage, AWrappingSiteNamePushesStreetAndPlaceDown) {
    // X2 1363 to R 1955: 592 wide, 29 bold characters of 20 on a line.
    prepare = [](PosPrint& printer) {
        // 35 characters are 700 wide and do not fit into 592, so the name takes two lines, 80
        // high. The street then stands at 605 and the place at 650.
        printer.oPos->fieldPut(Value("BAUSTELLE"), Value("Wohnanlage Sonnenhof mit Tiefgarage"));
    };
    cover(PlanFixture::kFullPlan);
    const print::VpeTextOp* name = nullptr;
    // The left edge picks the text in the site's column. One word is searched, because the text of
    // an op has a line break where it wraps.
    for (const auto* op : texts(*p->oDoc, 1))
        if (op->box.left() == 1363 && opText(*op).find("Tiefgarage") != std::string::npos)
            name = op;
    ASSERT_TRUE(name);
    ASSERT_EQ(name->lines.size(), 2u);
    EXPECT_EQ(topOf("Baustellenweg 5"), 525 + 80);
    const auto* place = findText(*p->oDoc, 1, "39100 Bozen");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->box.topLeft(), QPointF(1363, 570 + 80));
}

TEST_F(CoverPage, PhoneAndTaxLinesOnlyWhenFilled) {
    prepare = [](PosPrint& printer) {
        // An empty field and one of blanks both count as not filled.
        printer.oPos->fieldPut(Value("ATELEFON"), Value(""));
        printer.oPos->fieldPut(Value("ASTNR"), Value("  "));
    };
    const print::VpeDoc& d = cover(PlanFixture::kFullPlan);
    EXPECT_FALSE(findText(d, 1, "Telefon 0471 997111"));
    EXPECT_FALSE(findTextContaining(d, 1, "St.Nr. 0038"));
    EXPECT_EQ(topOf("Rathausplatz 1"), 1010) << "nothing else moves";
    // The coordinator's lines are there, the tax number a blank after its label.
    const auto* tax = findText(d, 1, "St.Nr. KRDSRA80A41A952Y");
    ASSERT_TRUE(tax);
    // The box ends at 1413 + 542 = 1955, the right edge of the page's frame.
    EXPECT_EQ(tax->box, QRectF(1413, 1140, 542, 40));
    EXPECT_TRUE(findTextContaining(d, 1, "Telefon 0471 14"));
    EXPECT_TRUE(findText(d, 1, "Sara Koordinator"));
}

TEST_F(CoverPage, SignaturesWhereTheirFilesExist) {
    const print::VpeDoc& d = cover(PlanFixture::kFullPlan);
    // Firm head logo, cover logo, contractor, employer, head of safety, coordinator.
    auto pics = pictures(d, 1);
    // The pictures are told apart by the order in which they are drawn, so the count is asserted
    // before the indexes are used.
    ASSERT_EQ(pics.size(), 6u);
    EXPECT_EQ(pics[2]->rect.topLeft(), QPointF(1200, 1250));
    EXPECT_EQ(pics[2]->rect.height(), 200);
    // Each signature (3:1) as high as its field, 2400 to 2465, centred across it: inside
    // the grid, not below its last rule at 2475.
    const long fieldLeft[] = {370, 766, 1558}, fieldRight[] = {766, 1162, 1955};
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_EQ(pics[i]->rect.top(), 2400);
        EXPECT_EQ(pics[i]->rect.height(), 65);
        EXPECT_EQ(pics[i]->rect.width(), 195);
        const double middle = (fieldLeft[i - 3] + fieldRight[i - 3]) / 2.0;
        EXPECT_NEAR(pics[i]->rect.center().x(), middle, 1) << i;
    }
    // Counted now, because the next cover replaces the document.
    const size_t rules = lines(d, 1).size();

    // Missing files (a path of another machine, a removed file): blank cells, same rules.
    prepare = [&](PosPrint& printer) {
        // Three ways to have no picture: a path from elsewhere, a name without a file and an empty
        // name. Without the two logos one picture of the six is left, the coordinator's signature,
        // at the middle 1756.5.
        printer.cUnterschrift = "C:\\Firma\\unterschrift.bmp";
        printer.cUnterschriftAg = fixture.pictureFolder() + "fehlt.png";
        printer.cUnterschriftLs.clear();
        printer.lLogo = false;
    };
    const print::VpeDoc& missing = cover(PlanFixture::kFullPlan);
    ASSERT_EQ(pictures(missing, 1).size(), 1u);
    EXPECT_NEAR(pictures(missing, 1)[0]->rect.center().x(), (1558 + 1955) / 2.0, 1);
    EXPECT_EQ(lines(missing, 1).size(), rules);
}

// Names at their full width: the three party blocks take one size and weight, the grid's four
// names one size that holds the longest inside its column's rules, and the grid and the
// distribution box are closed.
TEST_F(CoverPage, NamesShareOneSizeAndTheGridsAreClosed) {
    const std::string full60 = "Wohnbaugenossenschaft Eppan-St. Michael und Umgebung eGen mbH";
    prepare = [&](PosPrint& printer) {
        printer.oPos->fieldPut(Value("AUFGEBER"), Value(full60));
        printer.oPos->fieldPut(Value("ASTR"), Value("Johann-Wolfgang-von-Goethe-Straße 128/B"));
        printer.oPos->fieldPut(Value("ARBEITGEBE"), Value(full60));
    };
    const print::VpeDoc& d = cover(PlanFixture::kFullPlan);
    // The name heads each block at 930: client, building owner, coordinator.
    std::vector<const print::VpeTextOp*> parties;
    // The blocks are known by their left edges. Exactly three texts may start at 930, so a name
    // printed twice would be noticed as well.
    for (const long left : {230, 821, 1413})
        for (const auto* op : texts(d, 1))
            if (op->box.top() == 930 && long(op->box.left()) == left) parties.push_back(op);
    ASSERT_EQ(parties.size(), 3u);
    for (const auto* op : parties) {
        EXPECT_EQ(op->style.pointSize, parties[0]->style.pointSize) << opText(*op);
        EXPECT_TRUE(op->style.bold) << opText(*op);
    }
    EXPECT_LT(parties[0]->style.pointSize, 10) << "the long client needs a smaller size";

    // The grid's names, 15 inside their columns, at the one size that holds the longest.
    const long left[] = {370, 766, 1162, 1558}, right[] = {766, 1162, 1558, 1955};
    std::vector<const print::VpeTextOp*> names;
    // Texts that start at 370 or further left are not names of the four columns and stay out.
    for (const auto* op : texts(d, 1))
        if (op->box.top() == 2320 && op->box.left() > 370) names.push_back(op);
    ASSERT_EQ(names.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(long(names[k]->box.left()), left[k] + 15) << k;
        EXPECT_EQ(long(names[k]->box.right()), right[k] - 15) << k;
        EXPECT_EQ(names[k]->style.pointSize, names[0]->style.pointSize) << k;
        // All lines together must fit the height of the box; the half unit allows for rounding.
        EXPECT_LE(names[k]->lineHeight * double(names[k]->lines.size()),
                  names[k]->box.height() + 0.5)
            << opText(*names[k]);
    }
    // Line breaks are turned back into blanks, so this holds only if the name was wrapped at its
    // blanks and no word was split.
    EXPECT_EQ(QString::fromStdString(opText(*names[0])).replace('\n', ' ').toStdString(), full60);
    // Closed: the frames' sides and bottoms.
    auto has = [&](long x1, long y1, long x2, long y2) {
        for (const auto* l : lines(d, 1))
            if (long(l->x1) == x1 && long(l->y1) == y1 && long(l->x2) == x2 && long(l->y2) == y2)
                return true;
        return false;
    };
    EXPECT_TRUE(has(180, 2475, 1955, 2475)) << "the signature row's bottom";
    EXPECT_TRUE(has(180, 2200, 180, 2475));
    EXPECT_TRUE(has(1955, 2200, 1955, 2475));
    EXPECT_TRUE(has(180, 2715, 1955, 2715)) << "the distribution box's bottom";
    EXPECT_TRUE(has(180, 2555, 180, 2715));
    EXPECT_TRUE(has(1955, 2555, 1955, 2715));
    // Compared with the empty text, so that a failure shows the faults themselves.
    EXPECT_EQ(kb::test::faultLines(kb::test::pageTextFaults(d.pageAt(1), d.metrics())), "");
}

TEST_F(CoverPage, TheContentsHeadingWithoutRowsUntilThePartsPrinted) {
    for (const double plan : {PlanFixture::kFullPlan, PlanFixture::kNoticePlan}) {
        const print::VpeDoc& d = cover(plan);
        // The heading has its place even while the part list is empty, which it is here because no
        // part has been printed.
        EXPECT_EQ(topOf("Inhalt"), 1440);
        EXPECT_FALSE(findTextContaining(d, 1, "Teil 1")) << plan;
    }
}

TEST_F(CoverPage, TheWebAddressIsASettingAndEmptyByDefault) {
    const print::VpeDoc& d = cover(PlanFixture::kFullPlan);
    for (const auto* op : texts(d, 1)) EXPECT_LT(op->box.top(), 2840);
    // The setting is made between two covers, and the second builds a new printer that finds it.
    // Before that, no text may start at 2840 or below.
    fixture.setGeneral(kWebAddressKey, "www.kerbato.example");
    const auto* web = findText(cover(PlanFixture::kFullPlan), 1, "www.kerbato.example");
    ASSERT_TRUE(web);
    EXPECT_EQ(long(web->box.top()), 2840);
    EXPECT_EQ(web->style.pointSize, 5);
    // The address at 2840 lies below the bottom margin at 2770, so it stands outside the space for
    // the page's running text.
    EXPECT_EQ(p->oDoc->nBottomMargin(), 2770);
}

}  // namespace
}  // namespace kb::planprint::test
