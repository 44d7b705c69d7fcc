/*
 * Checks the HTML writer on two levels. Whole documents are built from elements, written by
 * create() into a temporary folder, read back and compared line by line; single elements are
 * compared through the string that getHtml() returns. Because the expected texts are exact, they
 * fix line ends, attribute order, indentation and escaping, and a change to any of these in the
 * writer has to be repeated here. The elements need no file, so their tests use no fixture.
 */
#include "files/HtmlFileSpec.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace kb::files {
namespace {

namespace fs = std::filesystem;
using core::Symbol;
using core::Value;

using test::slurp;

// Cuts at CR LF pairs alone, so a lone LF stays inside its line and spoils the comparison. For
// "a\r\nb\r\n" start moves 0, 3, 6 and the result is {"a", "b"}. Text after the last pair is not
// returned; it fails the test through the check on start.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t p = s.find("\r\n"); p != std::string::npos; p = s.find("\r\n", start)) {
        out.push_back(s.substr(start, p - start));
        start = p + 2;
    }
    EXPECT_EQ(start, s.size()) << "text after the last CR LF";
    return out;
}

class HtmlTest : public ::testing::Test {
  protected:
    test::TempDir tmp_;
    // Initialised from tmp_, so it has to stay declared after it.
    fs::path dir_ = tmp_.path();
};

TEST_F(HtmlTest, ListExportWorkedExample) {
    HtmlFileSpec doc;
    doc.setTitle(Value("Firmen"));
    doc.setAuthor(Value("mario"));
    auto para = std::make_shared<HtmlParagraph>(Value(Symbol("CENTER")));
    para->addElement(std::make_shared<HtmlText>(Value("Firmen"), Value(4), Value(true)));
    doc.addElement(para);
    // Two rows, two columns, border 1. The omitted width becomes 100%, and the first of the two
    // columns gets 50% while the last carries no WIDTH.
    auto table = std::make_shared<HtmlTable>(Value(1), Value(2), Value(1));
    table->addElement(Value(1), Value(1),
                      std::make_shared<HtmlText>(Value("Firma"), Value(3), Value(true)));
    table->addElement(Value(1), Value(2),
                      std::make_shared<HtmlText>(Value("Ort"), Value(3), Value(true)));
    table->addElement(Value(2), Value(1),
                      std::make_shared<HtmlText>(Value("Holzbau Süd"), Value(2)));
    table->addElement(Value(2), Value(2), std::make_shared<HtmlText>(Value("Brixen"), Value(2)));
    doc.addElement(table);
    ASSERT_TRUE(doc.create((dir_ / "f.htm").string()));

    auto lines = splitLines(slurp(dir_ / "f.htm"));
    // An assertion that stops the test, because lines[1] is indexed next.
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(R"(<!--last modified on \d\d/\d\d/\d{4} \d\d:\d\d:\d\d-->)")))
        << lines[1];
    // The time stamp differs from run to run. Once its shape has been matched it is blanked, so
    // that the rest can be compared with a fixed list.
    lines[1] = "";
    // The paragraph's own text starts with CR LF, which accounts for one of the two empty lines
    // before <P. No line end follows the <TABLE> tag, so the first <TR> shares its line.
    const std::vector<std::string> expected = {
        R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2//EN">)",
        "",
        "<HTML>",
        "",
        "<HEAD>",
        "\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=iso-8859-1\">",
        "\t<META NAME=\"GENERATOR\" Content=\"Kerbato2 HTML writer\">",
        "\t<META NAME=\"Author\" Content=\"mario\">",
        "\t<TITLE>Firmen</TITLE>",
        "</HEAD>",
        "<BODY>",
        "",
        "",
        "<P ALIGN=\"CENTER\">",
        "<FONT SIZE=\"4\"><B>Firmen</B></FONT>",
        "</P>",
        "<TABLE BORDER=\"1\" WIDTH=\"100%\">\t<TR>",
        "\t\t<TD WIDTH=\"50%\"><FONT SIZE=\"3\"><B>Firma</B></FONT></TD>",
        "\t\t<TD><FONT SIZE=\"3\"><B>Ort</B></FONT></TD>",
        "\t</TR>",
        "\t<TR>",
        "\t\t<TD WIDTH=\"50%\"><FONT SIZE=\"2\">Holzbau S&uuml;d</FONT></TD>",
        "\t\t<TD><FONT SIZE=\"2\">Brixen</FONT></TD>",
        "\t</TR>",
        "</TABLE>",
        "",
        "</BODY>",
        "</HTML>",
        ""};
    EXPECT_EQ(lines, expected);
}

TEST_F(HtmlTest, EmptyDocumentAndWriteFailure) {
    HtmlFileSpec doc;
    doc.addElement(std::make_shared<core::Object>());  // no GETHTML: skipped
    ASSERT_TRUE(doc.create((dir_ / "e.htm").string()));
    // A document without usable elements still gets its complete frame of 15 lines.
    EXPECT_EQ(splitLines(slurp(dir_ / "e.htm")).size(), 15u);
    EXPECT_FALSE(doc.create((dir_ / "missing" / "e.htm").string()));
    // The failed create() has not moved the path: it still names the file of the last success.
    EXPECT_EQ(doc.fullPath(), (dir_ / "e.htm").string());
    // This device can be opened but refuses written data, so create() has to look at the result of
    // the writing and not just of the opening. Systems without the device skip the check.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(doc.create("/dev/full"));  // a full disk is a failure
    }
}

TEST(HtmlElements, Tables) {
    auto cellsOf = [](const HtmlTable& t) { return t.getHtml(); };
    // Border and width fall back to 0 and 100%, and a cell without content is filled with &nbsp;.
    EXPECT_EQ(cellsOf(HtmlTable(Value(1), Value(1))),
              "<TABLE BORDER=\"0\" "
              "WIDTH=\"100%\">\t<TR>\r\n\t\t<TD>&nbsp;</TD>\r\n\t</TR>\r\n</TABLE>\r\n");
    // 100 / 3 is cut to 33 for the first two columns and the last one takes what is left.
    // Comparing the two positions demands that the run of cells begins at the very first cell that
    // has a width.
    std::string three = cellsOf(HtmlTable(Value(1), Value(3)));
    EXPECT_EQ(
        three.find(
            "<TD WIDTH=\"33%\">&nbsp;</TD>\r\n\t\t<TD WIDTH=\"33%\">&nbsp;</TD>\r\n\t\t<TD>&nbsp;"),
        three.find("<TD WIDTH"));
    // With more than 100 columns the whole-number share is 100 / 101 = 0, which is written as it
    // is.
    std::string many = cellsOf(HtmlTable(Value(1), Value(101)));
    EXPECT_NE(many.find("<TD WIDTH=\"0%\">"), std::string::npos);

    HtmlTable t(Value(1), Value(4), Value(), Value(640));
    // Widths below 1 are fractions of the table (0.25 gives 25%) and larger ones are absolute (120
    // stays 120). Exactly 1 leaves the cell without a WIDTH.
    t.setColumnWidth(Value(1), Value(1));
    t.setColumnWidth(Value(2), Value(0.25));
    t.setColumnWidth(Value(3), Value(120));
    t.setColumnWidth(Value(4), Value(0.5));  // the last column always gets a plain <TD>
    t.setColumnWidth(Value(5), Value(0.5));  // outside: ignored
    // Row 5 of a one-row table makes the table grow to five rows. The second text for the same
    // cell is appended, giving "xy", whereas column 9 of 4 is dropped because columns do not grow.
    t.addElement(Value(5), Value(1), std::make_shared<HtmlText>(Value("x")));
    t.addElement(Value(5), Value(1), std::make_shared<HtmlText>(Value("y")));
    t.addElement(Value(1), Value(9), std::make_shared<HtmlText>(Value("z")));
    std::string html = t.getHtml();
    EXPECT_EQ(t.rowCount(), 5);
    EXPECT_EQ(html.rfind("<TABLE BORDER=\"0\" WIDTH=\"640\">", 0), 0u);
    EXPECT_NE(html.find("\t\t<TD>&nbsp;</TD>\r\n\t\t<TD WIDTH=\"25%\">&nbsp;</TD>\r\n\t\t<TD "
                        "WIDTH=\"120\">&nbsp;</TD>\r\n\t\t<TD>&nbsp;</TD>"),
              std::string::npos);
    EXPECT_NE(html.find("<TD>xy</TD>"), std::string::npos);
    EXPECT_EQ(html.find("z"), std::string::npos);
    // The table's own width follows the same split: 640 above is absolute, 0.5 here is 50%.
    EXPECT_EQ(HtmlTable(Value(1), Value(1), Value(), Value(0.5))
                  .getHtml()
                  .rfind("<TABLE BORDER=\"0\" WIDTH=\"50%\">", 0),
              0u);

    // An empty text with a font size still yields its FONT tags, so the cell counts as filled and
    // gets no &nbsp;. Without a font the text yields nothing and the filler appears.
    HtmlTable sized(Value(1), Value(1));
    sized.addElement(Value(1), Value(1), std::make_shared<HtmlText>(Value(""), Value(2)));
    EXPECT_NE(sized.getHtml().find("<TD><FONT SIZE=\"2\"></FONT></TD>"), std::string::npos);
    HtmlTable plain(Value(1), Value(1));
    plain.addElement(Value(1), Value(1), std::make_shared<HtmlText>(Value("")));
    EXPECT_NE(plain.getHtml().find("<TD>&nbsp;</TD>"), std::string::npos);
}

TEST(HtmlElements, TextParagraphDividerAndCharacters) {
    EXPECT_EQ(HtmlText(Value("Süd"), Value(2), Value(true)).getHtml(),
              "<FONT SIZE=\"2\"><B>S&uuml;d</B></FONT>");
    // A CR LF inside the text becomes <BR>, and the tags nest with FONT outside the style.
    EXPECT_EQ(HtmlText(Value("a\r\nb"), Value(), Value(), Value(true), Value("Arial")).getHtml(),
              "<FONT FACE=\"Arial\"><I>a<BR>b</I></FONT>");
    // The alignment has to be a symbol, so the number 3 is ignored. LEFT is accepted but writes no
    // attribute.
    EXPECT_EQ(HtmlParagraph(Value(3)).getHtml(), "\r\n<P>\r\n</P>");
    EXPECT_EQ(HtmlParagraph(Value(Symbol("RIGHT"))).getHtml(), "\r\n<P ALIGN=\"RIGHT\">\r\n</P>");
    EXPECT_EQ(HtmlParagraph(Value(Symbol("LEFT"))).getHtml(), "\r\n<P>\r\n</P>");
    EXPECT_EQ(HtmlDivider(Value(0.5), Value(2), Value(Symbol("CENTER"))).getHtml(),
              "<HR width=\"50%\" size=\"2\" align=center>");
    // Absolute widths are cut to whole numbers, not rounded: 300.7 gives 300.
    EXPECT_EQ(HtmlDivider(Value(300.7)).getHtml(), "<HR width=\"300\">");
    EXPECT_EQ(HtmlNewLine().getHtml(), "<BR>\r\n");
    EXPECT_EQ(HtmlSpace().getHtml(), "&nbsp;");

    // Mark-up in data is escaped, so a stored script cannot run when the page is opened.
    EXPECT_EQ(ansi2Html("a<b & c"), "a&lt;b &amp; c");
    EXPECT_EQ(ansi2Html("<script>"), "&lt;script&gt;");
    // Quotes are escaped for attributes, where they would end the value; in running text they
    // stay, as do tabs and line ends.
    EXPECT_EQ(ansi2HtmlAttribute("\"x\""), "&quot;x&quot;");
    EXPECT_EQ(ansi2Html("\"ok\"\t\r\n"), "\"ok\"\t\r\n");
    // The Windows characters 128-159 by their numeric references; DEL and the unused codes
    // are dropped.
    EXPECT_EQ(ansi2Html("„Klebfix“ – 100 €‚…"),
              "&#8222;Klebfix&#8220; &#8211; 100 &#8364;&#8218;&#8230;");
    EXPECT_EQ(ansi2HtmlAttribute("Preis in €"), "Preis in &#8364;");
    // The literal is split because a hex escape takes as many hex digits as follow: "\x81b" would
    // read the b as part of the number. The bytes C2 81 are the UTF-8 form of code 129.
    EXPECT_EQ(ansi2Html("a\x7F"
                        "\xC2\x81"
                        "b"),
              "ab");
    EXPECT_EQ(ansi2Html("ÿßäöü\xC2\xA0"), "&yuml;&szlig;&auml;&ouml;&uuml;&nbsp;");
}

TEST(HtmlElements, RgbColor) {
    // The leading # is optional and both spellings give the same parts.
    for (const char* text : {"#FF8000", "FF8000"}) {
        RgbColor c{Value(text)};
        EXPECT_TRUE(c.lValid);
        EXPECT_EQ(c.nRed, 255u);
        EXPECT_EQ(c.nGreen, 128u);
        EXPECT_EQ(c.nBlue, 0u);
        EXPECT_EQ(c.asHexString(), "FF8000");
    }
    EXPECT_FALSE(RgbColor(Value("#FF80")).lValid);
    // A part above 255 keeps its low byte: 300 - 256 = 44, which is 2C.
    EXPECT_EQ(RgbColor(Value(1), Value(2), Value(300)).asHexString(), "01022C");
}

}  // namespace
}  // namespace kb::files
