// Whole plans printed with the real fonts and saved to PDF: a realistic full plan, a notice
// plan and an Italian plan. The PDF is read back with the poppler tools: the page count, the
// footer of every page, the part headings on the pages the contents name. Pages are rendered
// to PNG under the build folder (tests/planprint-pages) to be looked at.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>

#include "PageTextCheck.h"
#include "PrintTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "appstate/PrintTexts.h"
#include "support/TempDir.h"

namespace kb::planprint::test {
namespace {

using core::Value;
using kb::test::PlanFixture;

// The full plan with enough texts, persons, subcontractors, work sections and hazards for the
// parts to take several pages each.
class LongPlan : public PosPrint {
  public:
    using PosPrint::PosPrint;
    void printInform() override {
        for (int i = 0; i < 12; ++i)
            aInform.push_back({double(10 + i), "Hinweis " + std::to_string(i),
                               std::string(40, 'x') + " " + linesOf(8)});
        PosPrint::printInform();
    }
    void printMitarbeiter() override {
        for (int i = 0; i < 30; ++i) {
            PersonRow r;
            r.role = "Maurer";
            r.name = "Arbeiter " + std::to_string(i);
            r.matrikel = std::to_string(100 + i);
            r.qualif[size_t(i % 10)] = true;
            aPersonen.push_back(r);
        }
        PosPrint::printMitarbeiter();
    }
    void printSubunternehmen() override {
        for (int i = 0; i < 14; ++i)
            aSubunter.push_back({"Subunternehmen " + std::to_string(i), "Frau Kontakt",
                                 "0471 99" + std::to_string(i),
                                 "Industriezone " + std::to_string(i), "39100-Bozen", linesOf(6)});
        PosPrint::printSubunternehmen();
        partsAfter = aParts;
        pagesAfter = nPage;
    }
    void printArbAb() override {
        for (int i = 0; i < 40; ++i) {
            ArbAbRow a;
            a.posNr = 10 + i;
            a.arbAb = "Arbeitsabschnitt " + std::to_string(i);
            a.beschr = PlanFixture::sentences("Arbeitsschritt", 2);
            a.maschinen = "Kran, Mischer";
            a.beginn = core::Date::fromYmd(2026, 3, 1 + i % 28);
            a.gefahr = PlanFixture::sentences("Gefährdung", 3 + i % 4);
            a.gefDritte = i % 3 == 0;
            a.schutzM = PlanFixture::sentences("Maßnahme", 4);
            a.anzMa = 1 + i % 6;
            aArbAb.push_back(a);
        }
        PosPrint::printArbAb();
    }
    void printAllgef() override {
        for (int i = 0; i < 8; ++i)
            aAllgef.push_back({double(10 + i), PlanFixture::sentences("Gefahr", 3),
                               PlanFixture::sentences("Schutz", 3),
                               "Bemerkung " + std::to_string(i)});
        PosPrint::printAllgef();
    }
    void printPsa() override {
        PosPrint::printPsa();
        pagesTotal = nPage;
        partsAll = aParts;
    }
    std::vector<PartEntry> partsAfter;  // the part table once part 3 is done
    int pagesAfter = 0;
    int pagesTotal = 0;
    std::vector<PartEntry> partsAll;  // the part table at the end
};

QString runTool(const QString& tool, const QStringList& args) {
    QProcess run;
    run.start(tool, args);
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// The PDF as the poppler tools read it.
struct PdfPages {
    int count = 0;
    std::vector<QString> text;  // per page, from 1 (text[0] unused)
};

PdfPages readPdf(const std::string& pdf) {
    PdfPages out;
    const QString file = QString::fromStdString(pdf);
    const QString info = runTool(QStandardPaths::findExecutable("pdfinfo"), {file});
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    if (!m.hasMatch()) return out;
    out.count = m.captured(1).toInt();
    out.text.resize(size_t(out.count + 1));
    for (int n = 1; n <= out.count; ++n)
        out.text[size_t(n)] =
            runTool(QStandardPaths::findExecutable("pdftotext"),
                    {"-raw", "-f", QString::number(n), "-l", QString::number(n), file, "-"});
    return out;
}

bool popplerThere() {
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
           !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

void renderPage(const std::string& pdf, int page, const QString& name) {
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty() || page < 1) return;
    const QString folder = QString(KB_TEST_BIN_DIR) + "/planprint-pages/";
    QDir().mkpath(folder);
    runTool(pdftoppm, {"-png", "-r", "60", "-f", QString::number(page), "-l", QString::number(page),
                       "-singlefile", QString::fromStdString(pdf), folder + name});
}

// Every page holds text and its footer "<page word> n <of word> N", N the PDF's page count.
void expectFooters(const PdfPages& pdf, char language, bool withColon) {
    auto& ini = *appstate::appState().oTexteIni;
    const QString page = QString::fromStdString(appstate::printText(ini, 15, language));
    const QString of = QString::fromStdString(appstate::printText(ini, 88, language));
    for (int n = 1; n <= pdf.count; ++n) {
        const QString& text = pdf.text[size_t(n)];
        EXPECT_FALSE(text.trimmed().isEmpty()) << "an empty page inside the plan: " << n;
        const QString footer =
            QString("%1%2 %3 %4 %5").arg(page, withColon ? ":" : "").arg(n).arg(of).arg(pdf.count);
        EXPECT_TRUE(text.contains(footer)) << n << ": " << footer.toStdString();
    }
}

// Each part that printed has its heading on the first page the part table gives it, and the
// parts follow each other in key order.
void expectHeadingsOnTheirPages(const PdfPages& pdf, const std::vector<PartEntry>& parts,
                                const std::map<int, QString>& headings) {
    int last = 0;
    for (const PartEntry& e : parts) {
        if (e.count == 0) continue;
        ASSERT_LE(e.firstPage, pdf.count) << e.key;
        EXPECT_GT(e.firstPage, last) << e.key;
        last = e.firstPage;
        const auto h = headings.find(e.key);
        ASSERT_NE(h, headings.end()) << e.key;
        EXPECT_TRUE(pdf.text[size_t(e.firstPage)].contains(h->second))
            << e.key << " on page " << e.firstPage << "\n"
            << pdf.text[size_t(e.firstPage)].toStdString();
    }
}

TEST(PlanPrintPdf, ARealisticFullPlanWithFootersContentsAndHeadingsInOrder) {
    if (!popplerThere()) GTEST_SKIP() << "poppler tools missing";
    PlanFixture fixture;
    for (int i = 0; i < 6; ++i) fixture.addNoiseRating(PlanFixture::kFirm, "SAEG", 80 + i, "Amt");
    for (int i = 0; i < 8; ++i)
        fixture.addSubstance(PlanFixture::kFullPlan, 10 + i, "Produkt " + std::to_string(i),
                             "Verwendung " + std::to_string(i));
    fixture.updatePlan(
        PlanFixture::kFullPlan,
        {{"BBESCHR", Value(PlanFixture::sentences("Bauabschnitt", 6) + "\r\nZweiter Absatz")},
         {"SCHUTZA", Value("Helm, Sicherheitsschuhe, Handschuhe")},
         {"BEMERK", Value("Gehörschutz bei Bedarf")}});
    kb::test::TempDir out;
    const std::string pdf = out.file("plan.pdf");
    LongPlan plan(nullptr, fixture.openPlan(PlanFixture::kFullPlan));
    const auto handed = handedOverRun(plan, pdf);
    ASSERT_TRUE(handed);
    const PdfPages read = readPdf(pdf);
    ASSERT_GT(read.count, 0);

    // Every page carries the total; the protective equipment part draws on the page that the
    // part before it left open, so no page is empty.
    EXPECT_EQ(read.count, plan.pagesTotal);
    EXPECT_EQ(handed->pageCount(), read.count);
    EXPECT_GT(plan.pagesTotal, plan.pagesAfter);
    expectFooters(read, 'D', false);
    // Each of the first three parts spans pages, and so do the work sections.
    ASSERT_EQ(plan.partsAfter.size(), 3u);
    for (const PartEntry& e : plan.partsAfter) EXPECT_GT(e.count, 1) << e.key;
    ASSERT_EQ(plan.partsAll.size(), 7u);
    for (const PartEntry& e : plan.partsAll) {
        EXPECT_GT(e.count, 0) << e.key;
        if (e.key == kPartArbAb) {
            EXPECT_GT(e.count, 3);
        }
    }
    // The contents name the first page of each part, "+" when it spans more.
    for (const PartEntry& e : plan.partsAll)
        EXPECT_TRUE(findText(*handed, 1,
                             "Seite  " + std::to_string(e.firstPage) + (e.count > 1 ? "+" : "")))
            << e.key;
    expectHeadingsOnTheirPages(read, plan.partsAll,
                               {{1, QString::fromStdString(T16)},
                                {2, "Teil 2 - Zuständigkeiten"},
                                {3, QString::fromStdString(T72)},
                                {4, "Teil 4 - Beschreibung der"},
                                {6, "Teil 5 - Allgemeine Gefahren"},
                                {7, "Teil 6 - Lärmbewertungen"},
                                {8, "Teil 7 - Bereitgestellte"}});
    EXPECT_TRUE(findText(*handed, plan.partsAll[1].firstPage, T53));
    EXPECT_TRUE(read.text[1].contains("Inhalt"));
    // The plan with the most rows per part shows every text whole.
    std::string faults;
    for (const std::string& f : documentTextFaults(*handed, plan.partsAll)) faults += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults;

    // The first pages of the parts and a continuation page of the first three, to be looked at.
    renderPage(pdf, 1, "planprint-full-cover");
    const char* names[] = {"", "information", "workers", "subcontractors", "worksections",
                           "", "hazards",     "noise",   "equipment"};
    for (const PartEntry& e : plan.partsAll) {
        renderPage(pdf, e.firstPage, QString("planprint-full-%1").arg(names[e.key]));
        if (e.key <= kPartArbAb)
            renderPage(pdf, e.firstPage + 1, QString("planprint-full-%1-next").arg(names[e.key]));
    }
}

TEST(PlanPrintPdf, ANoticePlanEndsWithItsDescriptionAndShowsThreeContentsRows) {
    if (!popplerThere()) GTEST_SKIP() << "poppler tools missing";
    PlanFixture fixture;
    fixture.updatePlan(PlanFixture::kNoticePlan,
                       {{"BBESCHR", Value(PlanFixture::sentences("Arbeiten", 4) + "\r\nSchluss")}});
    kb::test::TempDir out;
    const std::string pdf = out.file("notice.pdf");
    auto printer = std::make_shared<PosPrint>(nullptr, fixture.openPlan(PlanFixture::kNoticePlan));
    const auto handed = handedOverRun(*printer, pdf);
    ASSERT_TRUE(handed);
    const PdfPages read = readPdf(pdf);
    // Cover, information, the subcontracting data (workers' heading page and subcontractors)
    // and the description.
    ASSERT_EQ(read.count, 5);
    expectFooters(read, 'D', false);
    EXPECT_TRUE(read.text[2].contains(QString::fromStdString(T16)));
    EXPECT_TRUE(read.text[3].contains("Teil 2 - Daten des Subunternehmens"));
    EXPECT_TRUE(read.text[5].contains("Teil 3 - Beschreibung des Bauauftrages"));
    EXPECT_TRUE(read.text[5].contains("Schluss"));
    EXPECT_FALSE(read.text[5].contains("Teil 4"));
    // The contents: rows 1, 2 (workers and subcontractors together) and 3, no fourth.
    EXPECT_TRUE(findText(*handed, 1, "Seite  2"));
    EXPECT_TRUE(findText(*handed, 1, "Seite  3+"));
    EXPECT_TRUE(findText(*handed, 1, "Seite  5"));
    int rows = 0;
    for (const auto* t : texts(*handed, 1)) rows += opText(*t).rfind("Seite  ", 0) == 0;
    EXPECT_EQ(rows, 3);
    renderPage(pdf, 5, "planprint-notice-description");
}

TEST(PlanPrintPdf, AnItalianPlanWithItsItalianHeadings) {
    if (!popplerThere()) GTEST_SKIP() << "poppler tools missing";
    PlanFixture fixture;
    kb::test::TempDir out;
    const std::string pdf = out.file("italiano.pdf");
    struct Plan : PosPrint {
        using PosPrint::PosPrint;
        void printPsa() override {
            PosPrint::printPsa();
            parts = aParts;
        }
        std::vector<PartEntry> parts;
    } plan(nullptr, fixture.openPlan(PlanFixture::kItalianPlan));
    ASSERT_TRUE(handedOverRun(plan, pdf));
    const PdfPages read = readPdf(pdf);
    ASSERT_GT(read.count, 0);
    // The second firm has a quality-management text: its footer writes the page word with ":".
    expectFooters(read, 'I', true);
    expectHeadingsOnTheirPages(read, plan.parts,
                               {{1, "Parte 1 -"},
                                {2, "Parte 2 -"},
                                {3, "Parte 3 -"},
                                {4, "Parte 4 - Descrizione delle fasi"},
                                {6, "Parte 5 - Pericoli generici"},
                                {7, "Parte 6 - Misurazioni di rumori"},
                                {8, "Parte 7 - Dispositivi di protezione"}});
    QString all;
    for (int n = 1; n <= read.count; ++n) all += read.text[size_t(n)];
    for (const char* italian : {"Segare", "Ing. Rossi", "Gru", "Descrizione opera"})
        EXPECT_TRUE(all.contains(italian)) << italian;
    for (const PartEntry& e : plan.parts)
        if (e.key == kPartArbAb) renderPage(pdf, e.firstPage, "planprint-italian-worksections");
}

}  // namespace
}  // namespace kb::planprint::test
