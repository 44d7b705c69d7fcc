#include "platform/core/Collation.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kb::core {
namespace {

TEST(Collation, TheWeightsAreAPermutationOfTheBytes) {
    const auto& w = collationWeights();
    EXPECT_EQ(std::set<uint8_t>(w.begin(), w.end()).size(), 256u);
}

TEST(Collation, SevenLettersFollowTheirBaseLetterAndEveryOtherByteKeepsItsOrder) {
    struct Case {
        unsigned char letter, base, next;
    };
    for (const Case& c :
         {Case{0xC4, 'A', 'B'}, Case{0xD6, 'O', 'P'}, Case{0xDC, 'U', 'V'}, Case{0xE4, 'a', 'b'},
          Case{0xF6, 'o', 'p'}, Case{0xDF, 's', 't'}, Case{0xFC, 'u', 'v'}}) {
        SCOPED_TRACE(int(c.letter));
        EXPECT_EQ(collationWeight(c.letter), collationWeight(c.base) + 1);
        EXPECT_EQ(collationWeight(c.next), collationWeight(c.base) + 2);
    }
    const std::set<int> moved{0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xDF, 0xFC};
    int previous = -1;
    for (int b = 0; b < 256; ++b) {
        if (moved.count(b)) continue;
        EXPECT_GT(collationWeight(static_cast<unsigned char>(b)), previous) << b;
        previous = collationWeight(static_cast<unsigned char>(b));
    }
    // Upper case before lower case, other accented letters after "z".
    EXPECT_LT(collationWeight('Z'), collationWeight('a'));
    EXPECT_GT(collationWeight(0xE9), collationWeight('z'));  // é
}

TEST(Collation, AGermanNameListSortsAsAReaderExpects) {
    std::vector<std::string> names{"Zwick",  "Äußerer", "Abel",   "Özdemir", "Ober",   "Übel",
                                   "Ulrich", "Mayer",   "Müller", "Muster",  "Strauß", "Strauss",
                                   "Straub", "ärger",   "arg",    "Baum"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return collateUtf8(a, b) < 0; });
    const std::vector<std::string> expected{
        "Abel",   "Äußerer", "Baum",   "Mayer",  "Muster", "Müller", "Ober", "Özdemir",
        "Straub", "Strauss", "Strauß", "Ulrich", "Übel",   "Zwick",  "arg",  "ärger"};
    EXPECT_EQ(names, expected);
}

TEST(Collation, ComparesBytesShorterFirstAndEqualOnlyWhenEqual) {
    EXPECT_EQ(collateCp1252("", ""), 0);
    EXPECT_LT(collateCp1252("", "A"), 0);
    EXPECT_LT(collateCp1252("AB", "ABC"), 0);
    EXPECT_GT(collateCp1252("B", "\xC4"), 0);  // B after Ä
    EXPECT_LT(collateCp1252("A", "\xC4"), 0);
    EXPECT_EQ(collateCp1252("\xC4", "\xC4"), 0);
    EXPECT_NE(collateCp1252("\xC4", "A"), 0);
    EXPECT_EQ(collateUtf8("Öl", "\xC3\x96l"), 0);
    EXPECT_LT(collateUtf8("Ol", "Öl"), 0);
    EXPECT_LT(collateUtf8("Öl", "Pl"), 0);
}

}  // namespace
}  // namespace kb::core
