/*
 * Drives the list printer over records held in memory and checks what it lists, sums and lays out.
 * Each test fills a MemorySource, builds columns on it, adds them to a printer, sets the options
 * and only then calls start(). Printer and columns share the one source, whose position moves
 * while the list runs; tests read that position during and after the run. Results are taken from
 * the printer's counters, from the drawing operations of its document, or from the text of a PDF
 * written from it.
 */
#include "platform/print/VpeDataPrinter.h"

#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/macro/Transform.h"
#include "support/PageTextCheck.h"

namespace kb::print {
namespace {

// Records in memory, one map of field values each.
class MemorySource : public VpeRecordSource {
  public:
    std::vector<std::map<std::string, core::Value>> rows;
    size_t pos = 0;
    // A position past the end and a field the record lacks both give a nil value. The lookup uses
    // find(), so asking for an unknown name adds nothing to the row.
    core::Value fieldValue(const std::string& name) const override {
        if (pos >= rows.size()) return {};
        auto it = rows[pos].find(name);
        return it == rows[pos].end() ? core::Value() : it->second;
    }
    // An empty caption means the source has no heading for the field; the column then makes one
    // from the field name, as "Name1" below shows.
    std::string fieldCaption(const std::string& name) const override {
        return name == "BETRAG" ? "Betrag in Euro" : "";
    }
    // Moving back stops at the first record: skip(-5) from position 2 gives 0. Moving forward has
    // no limit, so the position may pass the end, which is why eof() and the readers compare with
    // >= or <.
    void skip(long n) override { pos = size_t(std::max<long>(0, long(pos) + n)); }
    bool eof() const override { return pos >= rows.size(); }
    // The order: NAME1.
    std::string currentKey() const override {
        // at() throws for a record without NAME1, so rows used with keys must have that field.
        return pos < rows.size() ? rows[pos].at("NAME1").asString() : std::string();
    }
    bool seekKey(const std::string& key) override {
        pos = 0;
        while (pos < rows.size() && currentKey() < key) ++pos;
        // The scan stops at the first key not below the one sought, so the rows must be in
        // ascending NAME1 order. Only a key beginning with the sought text counts as found: "B"
        // among Adler, Baum, Berg stops at Baum. On a miss the position stays on the next higher
        // key, or at the end.
        return pos < rows.size() && currentKey().compare(0, key.size(), key) == 0;
    }
};

// Record i holds "Firma i" padded with blanks, the amount i * 1.5 and a logical that is true for
// even i. As text "Firma 10" sorts before "Firma 2", so from ten records on these rows are not in
// key order and do not suit a key range.
MemorySource fixture(int n) {
    MemorySource s;
    for (int i = 1; i <= n; ++i)
        s.rows.push_back({{"NAME1", core::Value("Firma " + std::to_string(i) + "   ")},
                          {"BETRAG", core::Value::number(i * 1.5, 10, 2)},
                          {"AKTIV", core::Value(i % 2 == 0)}});
    return s;
}

TEST(VpeDataPrinter, ListsFromTheCurrentRecordWithHeadingsSumAndCount) {
    MemorySource src = fixture(120);
    // Positions count from 0, so 20 is the record "Firma 21".
    src.pos = 20;  // the list starts at the current record
    VpeDataPrinter p(src, "Firmenliste");
    auto name = std::make_shared<VpeDataPrinterColumn>(src, "NAME1");
    auto amount = std::make_shared<VpeDataPrinterColumn>(src, "BETRAG");
    amount->lToSum = true;
    amount->cPicture = "9999.99";
    auto active = std::make_shared<VpeDataPrinterColumn>(src, "AKTIV", "Aktiv");
    active->symAlign = core::Symbol("CENTER");
    // Neither column was given a heading: the source's caption comes first, and without one the
    // field name with only its first letter capital.
    EXPECT_EQ(name->cCaption, "Name1");
    EXPECT_EQ(amount->cCaption, "Betrag in Euro");
    p.addColumn(name);
    p.addColumn(amount);
    p.addColumn(active);
    p.lCount = true;
    p.printDate = "21/12/2026";
    // Only every third record passes the check.
    p.checkBlock = [&] { return (src.pos + 1) % 3 == 0; };
    ASSERT_TRUE(p.start());
    EXPECT_TRUE(src.eof());
    // Records 21..120 whose number is a multiple of 3: 21, 24, ..., 120 -> 34 records.
    EXPECT_EQ(p.recordsListed(), 34);
    double sum = 0;
    // 34 records with a mean number of 70.5 give 34 * 70.5 * 1.5 = 3595.5, the sum looked for in
    // the printed text below.
    for (int i = 21; i <= 120; i += 3) sum += i * 1.5;
    EXPECT_DOUBLE_EQ(amount->nSum, sum);

    kb::test::TempDir dir;
    const std::string pdf = dir.file("liste.pdf");
    ASSERT_TRUE(p.doc().writePdf(pdf));
    // pdfText() returns an empty string when pdftotext cannot be run, so the first search below
    // fails then.
    const std::string text = test::pdfText(pdf);
    EXPECT_NE(text.find("Firmenliste"), std::string::npos) << text;
    EXPECT_NE(text.find("Betrag in Euro"), std::string::npos);
    EXPECT_EQ(text.find("Firma 20 "), std::string::npos);
    size_t a = text.find("Firma 21"), b = text.find("Firma 120");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_EQ(text.find("Firma 22"), std::string::npos);
    // The sum with the column's picture (and the runtime's decimal separator).
    const std::string sumText = std::string("3595") + core::runtime().decimalSep + "50";
    EXPECT_NE(text.find(sumText), std::string::npos) << sumText;
    EXPECT_NE(text.find("Anzahl: 34"), std::string::npos);
    EXPECT_NE(text.find("Seite 1"), std::string::npos);
}

TEST(VpeDataPrinter, HeadingsOnEveryPageAndAPageLimit) {
    MemorySource src = fixture(200);
    VpeDataPrinter p(src, "Lang", true);
    p.addColumn(std::make_shared<VpeDataPrinterColumn>(src, "NAME1"));
    ASSERT_TRUE(p.start());
    const int pages = p.doc().pageCount();
    // More than two pages are needed here, or the limit of two pages further down would cut
    // nothing off.
    ASSERT_GT(pages, 2);
    EXPECT_EQ(p.doc().pageAt(1).orientation, Orientation::Landscape);
    EXPECT_EQ(p.recordsListed(), 200);
    for (int n = 1; n <= pages; ++n) {
        // Every page starts with the title as its first operation and the heading of the only
        // column as its second. std::get throws if either is something other than text.
        const auto& ops = p.doc().pageAt(n).ops;
        const auto& title = std::get<VpeTextOp>(ops.at(0));
        EXPECT_EQ(title.lines.at(0).text, QStringLiteral("Lang")) << n;
        EXPECT_EQ(std::get<VpeTextOp>(ops.at(1)).lines.at(0).text, QStringLiteral("Name1")) << n;
    }

    // The first run has moved its source through all the records and a list starts at the current
    // one, so the second printer needs a fresh source.
    MemorySource again = fixture(200);
    VpeDataPrinter q(again, "Lang", true);
    q.addColumn(std::make_shared<VpeDataPrinterColumn>(again, "NAME1"));
    q.maxPages = 2;
    ASSERT_TRUE(q.start());
    EXPECT_EQ(q.doc().pageCount(), 2);
    EXPECT_LT(q.recordsListed(), 200);
    EXPECT_FALSE(again.eof());
}

TEST(VpeDataPrinter, ScopeLimitsTheListToAKeyRange) {
    MemorySource src;
    // The names are in ascending order, as seekKey() requires.
    for (const char* n : {"Adler", "Baum", "Berg", "Brunner", "Castel", "Dorf"})
        src.rows.push_back({{"NAME1", core::Value(std::string(n))}});
    VpeDataPrinter p(src, "Bereich");
    p.addColumn(std::make_shared<VpeDataPrinterColumn>(src, "NAME1"));
    p.scopeTop = "B";
    // "Bz" lies above Brunner and below Castel, so the range holds just the three names with B.
    p.scopeBottom = "Bz";
    ASSERT_TRUE(p.start());
    EXPECT_EQ(p.recordsListed(), 3);  // Baum, Berg, Brunner
    // The printer has to step onto a record to see that its key is past the range, and it stays
    // there: on Castel, not on Dorf.
    EXPECT_EQ(src.currentKey(), "Castel");
}

// Persons with every field at its full width: numbers of ten digits right-aligned under a
// heading wider than they are, names and places of 40 characters with umlauts, tax codes of
// 16 capitals (the widest letters), amounts of many digits with their sum; one column of a
// fixed width in millimetres and one of a width in characters too narrow for its texts.
TEST(VpeDataPrinter, PrintsEveryHeadingAndValueWholeWithWorstCaseValues) {
    MemorySource src;
    const std::vector<std::string> names{"Müller-Lüdenscheidt Hansjörg Maximilian",  // 39
                                         "Großkopf-Überreiter Änne Sophie Gisela  ",
                                         "Wolfsteiner-Mayrhöfer Wendelin Walther M"};
    const std::vector<std::string> places{"39057 Eppan an der Weinstraße – St. Mich",
                                          "Sankt Ulrich in Gröden / Ortisei Südtiro",
                                          "Mühlbach bei Franzensfeste im Eisacktal "};
    const std::vector<std::string> codes{"MWMWMW85T10A562W", "WWWMMM99W99W999W",
                                         "GRSNNE71E52Z404M"};
    // Three sets of texts repeat over 60 records, while the numbers differ in each: PERSONENNR
    // falls from 9876543210 to 9876543151, the two values looked for below.
    for (int i = 0; i < 60; ++i)
        src.rows.push_back({{"NAME1", core::Value(names[size_t(i % 3)])},
                            {"PERSONENNR", core::Value::number(9876543210.0 - i, 10, 0)},
                            {"STNR", core::Value(codes[size_t(i % 3)])},
                            {"ORT", core::Value(places[size_t(i % 3)])},
                            {"BETRAG", core::Value::number(1234567.89 + i, 10, 2)},
                            {"FUNKTION", core::Value(std::string("Sicherheitsfachkraft und "
                                                                 "Brandschutzbeauftragter"))}});
    VpeDataPrinter p(src, "Personen mit Steuernummer und Funktion");
    auto nr = std::make_shared<VpeDataPrinterColumn>(src, "PERSONENNR", "Nummer Person");
    auto name = std::make_shared<VpeDataPrinterColumn>(src, "NAME1", "Name der Person");
    auto code = std::make_shared<VpeDataPrinterColumn>(src, "STNR", "Steuernummer");
    auto ort = std::make_shared<VpeDataPrinterColumn>(src, "ORT", "Wohnort");
    ort->nWidthMM = 40;
    auto betrag = std::make_shared<VpeDataPrinterColumn>(src, "BETRAG", "Betrag");
    betrag->lToSum = true;
    // The picture has to hold the sum as well as the single amounts: 60 * 1234567.89 + 1770 =
    // 74075843.40, which needs all eight places before the decimal point.
    betrag->cPicture = "99,999,999.99";
    auto funktion = std::make_shared<VpeDataPrinterColumn>(src, "FUNKTION", "Funktion im Betrieb");
    funktion->nLen = 12;
    for (auto& c : {nr, name, code, ort, betrag, funktion}) p.addColumn(c);
    p.lCount = true;
    ASSERT_TRUE(p.start());
    EXPECT_GT(p.doc().pageCount(), 1);
    EXPECT_EQ(kb::test::faultLines(kb::test::documentTextFaults(p.doc())), "");

    const std::vector<std::string> texts = kb::test::documentTexts(p.doc());
    // Compares whole entries, not parts of them, so a value that was cut short is not found.
    auto printed = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    for (const char* heading : {"Nummer Person", "Name der Person", "Steuernummer", "Wohnort",
                                "Betrag", "Funktion im Betrieb"})
        EXPECT_TRUE(printed(heading)) << heading;
    for (size_t i = 0; i < 3; ++i) {
        // The blanks that fill a field to its width are not expected in print, so they are removed
        // before comparing.
        EXPECT_TRUE(printed(core::rTrimBlanksAndTabs(names[i]))) << names[i];
        EXPECT_TRUE(printed(core::rTrimBlanksAndTabs(places[i]))) << places[i];
        EXPECT_TRUE(printed(codes[i])) << codes[i];
    }
    EXPECT_TRUE(printed("9876543210"));
    EXPECT_TRUE(printed("9876543151"));
    // The text of 48 characters is expected as one entry although its column is only 12 characters
    // wide.
    EXPECT_TRUE(printed("Sicherheitsfachkraft und Brandschutzbeauftragter"));
    // The expected text comes from the same picture function, so the test does not fix the
    // separators itself.
    const std::string amount = core::rTrimBlanksAndTabs(
        macro::transform(core::Value::number(1234567.89, 10, 2), betrag->cPicture));
    EXPECT_TRUE(printed(core::allTrim(amount))) << amount;
    const std::string sum =
        core::allTrim(macro::transform(core::Value(betrag->nSum), betrag->cPicture));
    EXPECT_TRUE(printed(sum)) << sum;
}

// A memo longer than a page wraps in its cell as far as the page has room: no text reaches
// below the footer's rule, and the next record starts on the next page.
TEST(VpeDataPrinter, AMemoLongerThanAPageKeepsToThePage) {
    MemorySource src;
    std::string memo;
    // 400 times 29 characters make 11600. At 60 characters a line two repeats fit, which gives
    // about 200 lines, far more than a page holds.
    for (int i = 0; i < 400; ++i) memo += "Baustelleneinrichtung Gerüst ";
    for (const char* n : {"Anton", "Berta"})
        src.rows.push_back({{"NAME1", core::Value(std::string(n))}, {"NOTIZ", core::Value(memo)}});
    VpeDataPrinter p(src, "Notizen");
    p.addColumn(std::make_shared<VpeDataPrinterColumn>(src, "NAME1"));
    auto notiz = std::make_shared<VpeDataPrinterColumn>(src, "NOTIZ");
    notiz->nLen = 60;
    p.addColumn(notiz);
    ASSERT_TRUE(p.start());
    EXPECT_EQ(p.recordsListed(), 2);
    // One page for each record: what does not fit of a memo is not carried on to a further page.
    // The loop below relies on both pages being there.
    ASSERT_EQ(p.doc().pageCount(), 2);
    for (int n = 1; n <= 2; ++n) {
        const VpePage& page = p.doc().pageAt(n);
        for (const VpeOp& op : page.ops)
            if (const auto* t = std::get_if<VpeTextOp>(&op)) {
                // The box edge is a floating-point number and the margin a whole one, so half a
                // unit is allowed for rounding.
                EXPECT_LE(t->box.bottom(), double(page.bottomMargin) + 0.5)
                    << n << " " << t->lines.at(0).text.toStdString();
            }
    }
}

// Without columns start() fails and leaves the source on the record where it stood.
TEST(VpeDataPrinter, NothingToListWithoutColumns) {
    MemorySource src = fixture(3);
    VpeDataPrinter p(src, "Leer");
    EXPECT_FALSE(p.start());
    EXPECT_EQ(src.pos, 0u);
}

}  // namespace
}  // namespace kb::print
