/*
 * Checks the printing of plain text from the raw string to the finished pages. string2Lines() cuts
 * the text into lines, textPrintPrefix() turns a font name and a pitch into the format prefix, and
 * VpeTextPrint lays the lines out as a VpeDoc, whose text operations the tests read page by page
 * through texts(). The settings autoPage(), ansi() and font() are made before layout(), which
 * works with them. druck() passes the document to the print handler, which is shared by the whole
 * process and therefore taken back after use.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/print/VpeInfo.h"
#include "printing/VpeTextPrint.h"

namespace kb::printing::test {
namespace {

TEST(TextPrint, String2Lines) {
    // A line end closes a line and does not open another, so "ab\r\n" is one line and the empty
    // text none. CR LF and LF CR count once, while the same character twice leaves an empty line
    // between.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"ab\r\nc", {"ab", "c"}},       {"x", {"x"}},           {"", {}}, {"ab\r\n", {"ab"}},
        {"a\rb\nc", {"a", "b", "c"}},   {"a\n\rb", {"a", "b"}},  // LF CR ends one line
        {"a\r\rb", {"a", "", "b"}},                              // CR CR: an empty line
        {"a\n\nb", {"a", "", "b"}},                              // LF LF as well
        {"a\r\n\nb", {"a", "b"}},        // an LF right after CR LF ends no line
        {"a\r\n\r\nb", {"a", "", "b"}},  // two CR LF pairs: an empty line
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(string2Lines(text), lines) << text;
}

TEST(TextPrint, Prefixes) {
    // An empty name stands for Courier New, and the point size falls as the pitch rises: 10 gives
    // 12 points, 12 gives 9 and 17 gives 7.
    EXPECT_EQ(textPrintPrefix("", 10), "[N 'Courier New' S 12]");
    EXPECT_EQ(textPrintPrefix("", 12), "[N 'Courier New' S 9]");
    EXPECT_EQ(textPrintPrefix("", 15), "[N 'Courier New' S 8]");
    EXPECT_EQ(textPrintPrefix("", 17), "[N 'Courier New' S 7]");
    EXPECT_EQ(textPrintPrefix("", 11), "[N 'Courier New' S 10]");
    EXPECT_EQ(textPrintPrefix("Liberation Mono", 12), "[N 'Liberation Mono' S 9]");
    // A font that is already a bracketed prefix passes through unchanged, so its size 7 stays
    // whatever the pitch says.
    EXPECT_EQ(textPrintPrefix("[N 'Arial' S 7 B]", 12), "[N 'Arial' S 7 B]");
}

// Pages count from 1, and operations of other kinds are skipped. The pointers lead into the
// document, so it must outlive the result.
std::vector<const print::VpeTextOp*> texts(const print::VpeDoc& d, int page) {
    std::vector<const print::VpeTextOp*> out;
    for (const auto& op : d.pageAt(page).ops)
        if (auto* t = std::get_if<print::VpeTextOp>(&op)) out.push_back(t);
    return out;
}

TEST(TextPrint, AutomaticPagesHold65ThenSixtySixLinesUnderTheTitle) {
    std::string text;
    // 131 is 65 + 66, so both pages are exactly full and the last CR LF must not start a third.
    for (int i = 1; i <= 131; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    VpeTextPrint p(nullptr, text, 0, false, "Liste");
    p.autoPage(true);
    p.ansi(true);
    auto doc = p.layout();
    ASSERT_EQ(doc->pageCount(), 2);
    const auto first = texts(*doc, 1);
    ASSERT_EQ(first.size(), 66u);  // the title and 65 lines
    EXPECT_EQ(first[0]->lines.at(0).text, "Liste");
    EXPECT_EQ(first[0]->style.pointSize, 9);
    EXPECT_EQ(first[1]->lines.at(0).text, "Zeile 1");
    EXPECT_EQ(first[1]->style.fontName, "Courier New");
    EXPECT_EQ(first[1]->style.pointSize, 12);  // pitch 0 counts as 10
    EXPECT_EQ(first[1]->box.top(), 150 + 39);
    EXPECT_EQ(first[65]->lines.at(0).text, "Zeile 65");
    const auto second = texts(*doc, 2);
    ASSERT_EQ(second.size(), 67u);
    EXPECT_EQ(second[1]->lines.at(0).text, "Zeile 66");
    EXPECT_EQ(second[66]->lines.at(0).text, "Zeile 131");
}

// Without ansi(true) the bytes are read as CP850. The literal is split after \xE1 because a hex
// escape takes in all hex digits that follow, and the e of the word is one.
TEST(TextPrint, FormFeedPagesWithoutTitleAndOemText) {
    // "Größe" in CP850: r 0xE1 (ß) and 0x94 (ö).
    VpeTextPrint p(nullptr,
                   "eins\r\nzwei\fGr\x94\xE1"
                   "e\fdrei\f",
                   12, false, "Titel", "");
    p.font("Liberation Mono");
    auto doc = p.layout();
    // Three form feeds make four pages, as the last one opens a page even though no text follows.
    ASSERT_EQ(doc->pageCount(), 4);
    const auto first = texts(*doc, 1);
    // Automatic paging is off here, so the title passed above is not printed and the page holds
    // just its two lines.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->lines.at(0).text, "eins");
    EXPECT_EQ(first[0]->box.top(), 70 + 39);
    EXPECT_EQ(first[0]->style.fontName, "Liberation Mono");
    EXPECT_EQ(first[0]->style.pointSize, 9);
    EXPECT_EQ(texts(*doc, 2).at(0)->lines.at(0).text, "Größe");
    EXPECT_EQ(texts(*doc, 3).at(0)->lines.at(0).text, "drei");
    EXPECT_TRUE(texts(*doc, 4).empty() || texts(*doc, 4).at(0)->lines.at(0).text.isEmpty());
}

TEST(TextPrint, ThePrinterGoesToTheDocumentAndThePreviewGetsIt) {
    VpeTextPrint p(nullptr, "Text", 10, true, "Titel", "Baustelle-Drucker");
    auto doc = p.layout();
    EXPECT_EQ(doc->printer(), "Baustelle-Drucker");
    VpeTextPrint none(nullptr, "Text");
    EXPECT_EQ(none.layout()->printer(), "");

    std::shared_ptr<print::VpeDoc> previewed;
    // The handler stands in for the real output; the true given to the constructor arrives here as
    // show.
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> d, bool show) {
        EXPECT_TRUE(show);
        previewed = d;
        return true;
    });
    EXPECT_TRUE(p.druck());
    // The handler holds a reference to the local variable previewed, so it must not stay installed
    // after this test.
    print::setVpePrintHandler({});
    ASSERT_NE(previewed, nullptr);
    EXPECT_EQ(texts(*previewed, 1).at(0)->lines.at(0).text, "Text");
}

}  // namespace
}  // namespace kb::printing::test
