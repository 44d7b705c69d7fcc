/*
 * Table-driven checks of how one address line is split into country, code, town and province,
 * followed by direct checks of small number and text helpers. Neither test keeps state, so they
 * can run in any order.
 */
#include "appstate/AppUtilities.h"

#include <gtest/gtest.h>

namespace kb::appstate {
namespace {

// A bracket with two letters is cut off as the province, while "(Stadt)" and "(B)" stay part of
// the town. The code need not be digits: "Bolzano Alto" splits at the blank, but the single word
// "Bozen" is a town.
TEST(ClsPlzOrtTest, Splitting) {
    struct Case {
        const char* text;
        const char* lkz;
        const char* plz;
        const char* ort;
        const char* prov;
    } cases[] = {
        {"39100 Bozen (BZ)", "", "39100", "Bozen", "BZ"},
        {"  39100   Bozen (BZ) ", "", "39100", "Bozen", "BZ"},
        {"I-39100 Bozen", "I", "39100", "Bozen", ""},
        {"I 39100 Bozen", "I", "39100", "Bozen", ""},
        {"I-39100", "I", "", "39100", ""},
        {"39100 Bozen (Stadt)", "", "39100", "Bozen (Stadt)", ""},
        {"39100 Bozen (B)", "", "39100", "Bozen (B)", ""},
        {"CH-8000 Zürich", "CH", "8000", "Zürich", ""},
        {"D - 80331 München", "D", "", "80331 München", ""},
        {"39100 - Bozen", "", "39100", "Bozen", ""},
        {"I39100 Bozen", "I", "39100", "Bozen", ""},
        {"Bozen", "", "", "Bozen", ""},
        {"Bolzano Alto", "", "Bolzano", "Alto", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const ClsPlzOrt p(c.text);
        EXPECT_EQ(p.cLkz, c.lkz) << c.text;
        EXPECT_EQ(p.cPlz, c.plz) << c.text;
        EXPECT_EQ(p.cOrt, c.ort) << c.text;
        EXPECT_EQ(p.cProv, c.prov) << c.text;
    }
}

TEST(AppUtilitiesTest, NumbersAndTexts) {
    EXPECT_EQ(padNumber(7, 3), "    7");
    EXPECT_EQ(padNumber(1234, 3), "1234");
    EXPECT_EQ(adjustNumber(123, 3), "123");
    EXPECT_EQ(adjustNumber(-5, 3), "  -5");

    EXPECT_EQ(firstLine("one line"), "one line");
    EXPECT_EQ(firstLine("first\r\nsecond"), "first");
    // A bare line feed does not end the first line; CR LF does.
    EXPECT_EQ(firstLine("a\nb"), "a\nb");

    const std::vector<std::string> expected{"eins", "", "zwei", "drei"};
    // Trailing blanks go, but the empty paragraph stays as an entry of its own.
    EXPECT_EQ(splitParagraphs("eins  \n\nzwei\ndrei"), expected);
    EXPECT_EQ(splitParagraphs("eins\r\n\r\nzwei\r\ndrei"), expected);

    EXPECT_TRUE(onlyInvisibibleChars(""));
    EXPECT_TRUE(onlyInvisibibleChars(" \t\r\n\f"));
    EXPECT_FALSE(onlyInvisibibleChars(" x "));

    EXPECT_EQ(maxWerte({}), 0);
    EXPECT_EQ(maxWerte({-3, -1}), 0);
    // The fraction is cut, not rounded: 2.9 gives 2.
    EXPECT_EQ(maxWerte({2.9, 1, 2}), 2);
}

}  // namespace
}  // namespace kb::appstate
