/*
 * Checks two text orders: a byte order driven by a weight table, in which upper case sorts before
 * lower case, and a German order that ignores case and files umlauts with their base letters. The
 * weight tests come first because the byte comparison is only a total order if no two bytes share
 * a weight. Both orders are then run through std::sort on similar name lists, and the German one
 * also through the general value comparison, which adds prefix matching and the exact mode.
 */
#include "platform/core/Collation.h"
#include "platform/core/Value.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kb::core {
namespace {

TEST(Collation, TheWeightsAreAPermutationOfTheBytes) {
    const auto& w = collationWeights();
    // A set drops duplicates, so 256 members mean that 256 different weights exist. Two bytes
    // sharing a weight would make different strings compare as equal.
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
        // The two checks together place the letter directly between its neighbours: if "A" weighs
        // w, then "Ä" weighs w + 1 and "B" w + 2.
        EXPECT_EQ(collationWeight(c.letter), collationWeight(c.base) + 1);
        EXPECT_EQ(collationWeight(c.next), collationWeight(c.base) + 2);
    }
    const std::set<int> moved{0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xDF, 0xFC};
    // Starts below the lowest possible weight, so that a first byte of weight 0 still counts as
    // rising.
    int previous = -1;
    for (int b = 0; b < 256; ++b) {
        // The seven moved letters are left out on both sides of the comparison; the remaining
        // bytes must rise strictly in byte order.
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
    // "Muster" stands before "Müller" because the second letter decides: "u" weighs less than "ü",
    // and the "s" and "l" after it are never looked at. Likewise "Strauss" precedes "Strauß", as
    // "ß" comes right after "s". Lower case names follow "Zwick".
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

TEST(Collation, TheGermanOrderIgnoresCaseAndSortsUmlautsWithTheirLetters) {
    // The sign is the expected direction of a against b. With prefix set, b is a search text, and
    // a counts as equal as soon as it begins with b.
    struct Case {
        const char* a;
        const char* b;
        int sign;
        bool prefix;
    };
    // Accents matter only when the letters are otherwise equal: "Müller" follows "Muller" but
    // precedes "Mullers". "ß" compares as "ss", so "Strasse" against "Straßf" is decided by "e"
    // before "f", and only a full tie puts "ß" last. The prefix rule works one way: "Berger"
    // matches "BER", but "Be" is less than "Ber".
    const Case cases[] = {
        {"berger", "BERGER", 0, false},     {"MÜLLER", "müller", 0, false},
        {"Muller", "Müller", -1, false},    {"Müller", "Mullers", -1, false},
        {"Straße", "STRASSE", 1, false},    {"Strasse", "Straßf", -1, false},
        {"Zander", "ärger", 1, false},      {"Ber", "Berger", -1, false},
        {"Berger", "BER", 0, true},         {"Be", "Ber", -1, true},
        {"Anton", "b", -1, true},           {"Zander", "B", 1, true},
        {"Straßenbau", "STRASSE", 0, true}, {"egal", "", 0, true},
        {"Éclair", "Eclair", 1, false},     {"Œuvre", "oeuvre", 1, false},
    };
    for (const Case& c : cases) {
        const int r = collateGerman(c.a, c.b, c.prefix);
        // Reduces the result to -1, 0 or 1, since only its sign is compared here.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
    std::vector<std::string> names{"zwick",   "Äußerer", "abel",   "Özdemir", "ober",
                                   "Übel",    "ulrich",  "Müller", "muster",  "Strauß",
                                   "strauss", "ärger",   "Arg",    "Baum"};
    // Through the value comparison: the prefix rule, and exact comparison without trailing
    // blanks.
    EXPECT_EQ(compareValues(Value("Bergmann"), Value("BER"), false, TextOrder::German), 0);
    EXPECT_EQ(compareValues(Value("Be"), Value("BER"), false, TextOrder::German), -1);
    EXPECT_EQ(compareValues(Value("müller  "), Value("MÜLLER"), true, TextOrder::German), 0);
    // In exact mode the prefix no longer matches, so the longer text is the greater one.
    EXPECT_GT(*compareValues(Value("Bergmann"), Value("BER"), true, TextOrder::German), 0);
    EXPECT_EQ(compareValues(Value(3), Value(4), false, TextOrder::German), -1);
    std::sort(names.begin(), names.end(), lessGerman);
    // Here "Müller" comes before "muster", the reverse of the byte order above, because "ü" is
    // first taken as "u" and then "l" precedes "s".
    const std::vector<std::string> expected{"abel",   "Arg",    "ärger",  "Äußerer", "Baum",
                                            "Müller", "muster", "ober",   "Özdemir", "strauss",
                                            "Strauß", "Übel",   "ulrich", "zwick"};
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace kb::core
