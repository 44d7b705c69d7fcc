// The complete plans printed with the real fonts: every text of every page whole (the display
// list's check), in German and in Italian, and the pages written as pictures under the build
// folder to be looked at. The check itself is shown on small pages first.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>

#include "PageTextCheck.h"
#include "PrintTestSupport.h"
#include "data/AppDbServer.h"
#include "data/MasterTables.h"

namespace kb::planprint::test {
namespace {

using kb::test::PlanFixture;
using print::VpeDoc;

std::string joined(const std::vector<std::string>& faults) {
    return kb::test::faultLines(faults);
}

TEST(PageTextCheck, NamesEachTextThatIsNotShownWhole) {
    auto doc = std::make_shared<VpeDoc>("check");
    doc->setMetrics(std::make_shared<print::FixedMetrics>(20, 40));
    // Closing the page first puts what is drawn next on a page of its own, so the rules and texts
    // of one case cannot meet those of another. Pages count from 1, so pageCount() is the number
    // of the page just drawn.
    const auto faultsOf = [&](auto draw) {
        doc->closePage();
        draw(*doc);
        return pageTextFaults(doc->pageAt(doc->pageCount()), doc->metrics());
    };
    struct Case {
        const char* what;
        std::function<void(VpeDoc&)> draw;
        std::string fault;  // "" when the text is whole
    };
    // A bottom or right edge of -1 leaves that side free, so nothing is cut there. The date is 200
    // wide and is not broken at its slashes, while "Macchinari/" with 11 characters fills 220
    // exactly and breaks behind the slash. "Last 14 t" needs 180 in a box of 120; it is whole
    // because "14 t" stays together on the second line.
    const Case cases[] = {
        {"two lines in a box of one", [](VpeDoc& d) { d.writeSp(0, 0, 100, 40, "abc def"); },
         "is cut at its box's bottom (80 for 40)"},
        {"two lines in a box of two", [](VpeDoc& d) { d.writeSp(0, 0, 100, 80, "abc def"); }, ""},
        {"a free bottom", [](VpeDoc& d) { d.writeSp(0, 0, 100, -1, "abc def ghi jkl"); }, ""},
        {"a date too wide", [](VpeDoc& d) { d.writeSp(0, 0, 100, -1, "02/03/2026"); },
         "is wider than its box (200 for 100)"},
        {"a long word split with its hyphen",
         [](VpeDoc& d) { d.writeSp(0, 0, 200, -1, "Heißdrahtschneider"); }, ""},
        {"an address after its @", [](VpeDoc& d) { d.writeSp(0, 0, 300, -1, "info@bau-eins.it"); },
         ""},
        {"a word after its hyphen",
         [](VpeDoc& d) { d.writeSp(0, 0, 220, -1, "Macchinari/impianti"); }, ""},
        {"a number with its unit", [](VpeDoc& d) { d.writeSp(0, 0, 120, -1, "Last 14 t"); }, ""},
        {"sideways, too long for its height",
         [](VpeDoc& d) { d.writeSp(0, 0, 40, 100, "[Rot 900]abc def"); },
         "is cut at its box's bottom (80 for 40)"},
        {"off the paper", [](VpeDoc& d) { d.writeSp(2050, 0, -1, -1, "abc"); },
         "reaches past the paper"},
        {"a free bottom over its cell's bottom rule",
         [](VpeDoc& d) {
             // The text's two lines reach from 0 to 80, so a rule at 60 goes through the second
             // one. The free bottom keeps the text from being cut but not from running over a
             // rule.
             d.line(0, 60, 200, 60);
             d.writeSp(0, 0, 100, -1, "abc def");
         },
         "runs over the rule from (0, 60) to (200, 60)"},
        {"a rule between its lines",
         [](VpeDoc& d) {
             // The rule at 40 touches neither line's inside, as the first ends and the second
             // begins there. It still counts, because it divides one text.
             d.line(0, 40, 200, 40);
             d.writeSp(0, 0, 100, -1, "abc def");
         },
         "runs over the rule from (0, 40) to (200, 40)"},
        {"a column rule through its line",
         [](VpeDoc& d) {
             // The line is 140 wide, so a rule at 100 goes through its letters.
             d.line(100, 0, 100, 40);
             d.writeSp(0, 0, 200, -1, "abc def");
         },
         "runs over the rule from (100, 0) to (100, 40)"},
        {"inside its cell's rules and framed",
         [](VpeDoc& d) {
             // Rules at the very edge of a text are no fault: the first text ends at 80, exactly
             // on a rule. The rule at 80 also goes through the box of the second text, which
             // reaches to 120, but not through its one printed line, so the printed lines count
             // and not the box.
             for (const long y : {0, 80, 120}) d.line(0, y, 200, y);
             for (const long x : {0, 100, 200}) d.line(x, 0, x, 120);
             d.writeSp(0, 0, 100, -1, "abc def");
             d.vpePenSize(1);
             d.writeBoxSp(100, 0, 200, 120, "[R]abc");
             // The document is shared by the cases, so the pen goes back to 0 before the next one
             // draws.
             d.vpePenSize(0);
         },
         ""},
        {"sideways over a rule",
         [](VpeDoc& d) {
             // Turned text starts at the bottom of its box and runs upwards: "abc" is 60 long and
             // covers 140 to 200 here. The rule at 150 crosses it, the one at 100 in the next case
             // stays above it.
             d.line(0, 150, 40, 150);
             d.writeSp(0, 0, 40, 200, "[Rot 900]abc");
         },
         "runs over the rule from (0, 150) to (40, 150)"},
        {"sideways below a rule",
         [](VpeDoc& d) {
             d.line(0, 100, 40, 100);
             d.writeSp(0, 0, 40, 200, "[Rot 900]abc");
         },
         ""},
        {"a number running into its title",
         [](VpeDoc& d) {
             // The number has 5 characters and ends at 100, so a title at 90 overlaps it by 10. In
             // the next case the title starts at 100 and the text below at 40; touching is
             // allowed.
             d.writeSp(0, 0, -1, -1, "1.10.");
             d.writeSp(90, 0, 300, -1, "Titel");
         },
         "prints over \"1.10.\""},
        {"texts side by side and one under the other",
         [](VpeDoc& d) {
             d.writeSp(0, 0, -1, -1, "1.10.");
             d.writeSp(100, 0, 300, -1, "Titel");
             d.writeSp(0, 40, 300, -1, "darunter");
         },
         ""},
        {"a picture over its line",
         [](VpeDoc& d) {
             // The order matters: the picture is drawn after the text and covers it from 100 on,
             // while the line reaches to 140.
             d.writeSp(0, 0, 300, -1, "abc def");
             const std::string file = std::string(KB_TEST_BIN_DIR) + "/page-check-picture.png";
             QImage img(4, 4, QImage::Format_RGB32);
             img.fill(Qt::red);
             img.save(QString::fromStdString(file));
             d.picture(100, 0, 200, 40, file, 0);
         },
         "lies under a picture"},
        {"a rule through its clipped lines",
         [](VpeDoc& d) {
             // The rule at 60 would meet the second line, but the box ends at 40 and that line is
             // not shown there. One fault is expected, the cut, and none for the rule.
             d.line(0, 60, 100, 60);
             d.writeSp(0, 0, 100, 40, "abc def");
         },
         "is cut at its box's bottom"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> faults = faultsOf(c.draw);
        if (c.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << c.what << "\n" << joined(faults);
        } else {
            // The count must be exactly one, so a second, unwanted fault fails the case too.
            // ASSERT ends the whole test here, since the next line reads the first fault.
            ASSERT_EQ(faults.size(), 1u) << c.what << "\n" << joined(faults);
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
        }
    }
    // A break the wrap would not make, as a laid-out text read from elsewhere might have it.
    print::VpePage page;
    // The one op is changed and added again; emplace_back stores a copy, so the texts already on
    // the page keep their lines.
    print::VpeTextOp op;
    op.box = QRectF(0, 0, 200, 80);
    op.lineHeight = 40;
    op.lines = {{"Gewicht 14", 200, print::VpeLineEnd::Blank}, {"t", 20}};
    page.ops.emplace_back(op);
    // Both parts together are 140 wide and would fit the 200 of the box, so the split is needless.
    op.lines = {{"Wohn", 80, print::VpeLineEnd::Split}, {"bau", 60}};
    page.ops.emplace_back(op);
    op.box = QRectF(0, 100, 100, 80);
    // Here 180 does not fit into 100, so the word may be split, but the line end says Split and
    // not Hyphen.
    op.lines = {{"Heiß", 80, print::VpeLineEnd::Split}, {"draht", 100}};
    page.ops.emplace_back(op);
    op.box = QRectF(0, 200, 90, 80);
    // The number is 100 wide in a box of 90. Even then it must not be broken.
    op.lines = {{"4", 20, print::VpeLineEnd::Split}, {".100", 80}};
    page.ops.emplace_back(op);
    op.box = QRectF(0, 300, 200, 80);
    op.lines = {{"info@bau-", 180, print::VpeLineEnd::Hyphen}, {"eins.it", 140}};
    page.ops.emplace_back(op);
    const auto faults = pageTextFaults(page, doc->metrics());
    // The faults come in the order of the texts on the page, which lets the loop below compare
    // them by index; the count is asserted first so that no index runs past the end.
    ASSERT_EQ(faults.size(), 5u) << joined(faults);
    const char* const expected[] = {
        "parts \"14 t\"", "breaks \"Wohnbau\" though its box holds it whole",
        "breaks \"Heißdraht\" without a hyphen", "breaks the number \"4.100\"",
        "breaks the address \"info@bau-eins.it\" elsewhere than after @ or ."};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NE(faults[i].find(expected[i]), std::string::npos) << faults[i];
}

// The pictures go to the build folder's tests/planprint-pages/<name>-<page>.png.
std::string pageFolder() {
    const std::string folder = std::string(KB_TEST_BIN_DIR) + "/planprint-pages/";
    // Folders that exist already are left as they are; a folder that cannot be made throws and
    // fails the test.
    std::filesystem::create_directories(folder);
    return folder;
}

// The pictures are an extra for the eye: without pdftoppm nothing is written and the test goes on.
// The tool adds the page number and the ending to the name it is given.
void writePageImages(const std::string& pdf, const std::string& name) {
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty()) return;
    QProcess run;
    run.start(pdftoppm, {"-png", "-r", "80", QString::fromStdString(pdf),
                         QString::fromStdString(pageFolder() + name)});
    // The result is not looked at. After a minute the wait ends, and the destructor of QProcess
    // kills a run that is still going.
    run.waitForFinished(60000);
}

// Keeps the list of parts as it stands after printPsa, because the test needs it when the run is
// over.
class CompletePlan : public PosPrint {
  public:
    using PosPrint::PosPrint;
    void printPsa() override {
        PosPrint::printPsa();
        parts = aParts;
    }
    std::vector<PartEntry> parts;
};

class CompletePlans : public ::testing::TestWithParam<double> {};

// The plans by their numbers, with their names for the pictures and the test names.
std::string planName(double plan) {
    // Comparing doubles with == works here because the parameters are these very constants. A
    // number not listed would get the last name.
    if (plan == PlanFixture::kCompletePlan) return "complete-german";
    if (plan == PlanFixture::kCompletePlanItalian) return "complete-italian";
    if (plan == PlanFixture::kWorstCasePlan) return "worst-german";
    if (plan == PlanFixture::kWorstCasePlanItalian) return "worst-italian";
    if (plan == PlanFixture::kDictionaryPlan) return "dictionary-german";
    return "dictionary-italian";
}
bool fromDictionary(double plan) {
    return plan == PlanFixture::kDictionaryPlan || plan == PlanFixture::kDictionaryPlanItalian;
}

TEST_P(CompletePlans, ShowEveryTextWholeOnEveryPage) {
    PlanFixture fixture;
    if (fromDictionary(GetParam()))
        fixture.addDictionaryPlans();
    else
        fixture.addCompletePlans();
    const ScopedQualifNames qualifications;  // the program's defaults
    const std::string name = planName(GetParam());
    const std::string pdf = pageFolder() + name + ".pdf";
    CompletePlan plan(nullptr, fixture.openPlan(GetParam()));
    const auto doc = handedOverRun(plan, pdf);
    // Both asserts guard what follows: the document is dereferenced below, and a part list without
    // its seven entries would mean that the check runs with the wrong parts.
    ASSERT_TRUE(doc);
    ASSERT_EQ(plan.parts.size(), 7u);
    // The pictures are written before the texts are checked, so they are there to look at when a
    // text is not whole.
    writePageImages(pdf, name);
    const std::vector<std::string> faults = documentTextFaults(*doc, plan.parts);
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts not whole:\n" << joined(faults);
    if (!fromDictionary(GetParam())) return;
    // The firm's lists print whole on their rows: five collective agreements and five INAIL
    // numbers, each list joined by " / ", of several lines.
    auto firma = data::openTable<data::Firma>(true);
    // The order is set before seek, which looks for the firm number as a key text of width 4. The
    // getters below read the record that seek has found.
    firma->setOrder(core::Value("FirmenNr"));
    const double firm = GetParam() == PlanFixture::kDictionaryPlan
                            ? PlanFixture::kDictionaryFirm
                            : PlanFixture::kDictionaryFirmItalian;
    ASSERT_TRUE(firma->seek(core::Value(data::keyText(firm, 4))));
    const std::string language = GetParam() == PlanFixture::kDictionaryPlan ? "D" : "I";
    const std::vector<std::string> texts = kb::test::documentTexts(*doc);
    // Compared for equality with whole texts, so a list that was shortened or printed as two texts
    // is not found. The agreements depend on the language, the INAIL numbers do not.
    for (const std::string& list : {firma->getKollVert(core::Value(language)), firma->getInailNr()})
        EXPECT_NE(std::find(texts.begin(), texts.end(), list), texts.end()) << list;
    firma->close();
}

INSTANTIATE_TEST_SUITE_P(
    GermanAndItalian, CompletePlans,
    ::testing::Values(PlanFixture::kCompletePlan, PlanFixture::kCompletePlanItalian,
                      PlanFixture::kWorstCasePlan, PlanFixture::kWorstCasePlanItalian,
                      PlanFixture::kDictionaryPlan, PlanFixture::kDictionaryPlanItalian),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so "complete-german" becomes
        // "completegerman".
        std::string n = planName(info.param);
        n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
        return n;
    });

}  // namespace
}  // namespace kb::planprint::test
