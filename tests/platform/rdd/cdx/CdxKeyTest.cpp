#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Value.h"
#include "platform/rdd/cdx/CdxKey.h"
#include "platform/rdd/cdx/CdxNode.h"

namespace kb::rdd::cdx {
namespace {

// A key may take a part of itself: from the heap into the inline bytes (the heap buffer is
// freed only after the copy), within the heap, and within the inline bytes.
TEST(KeyBytes, AssignFromAPartOfItself) {
    std::string longKey;
    for (int i = 0; i < 120; ++i) longKey.push_back(static_cast<char>('A' + i % 26));
    struct Case {
        size_t size, from, length;
    };
    for (Case c : {Case{120, 0, 40}, Case{120, 7, KeyBytes::kInline}, Case{120, 10, 100},
                   Case{120, 0, 120}, Case{30, 5, 20}}) {
        const std::string source = longKey.substr(0, c.size);
        KeyBytes k(source);
        k.assign(k.data() + c.from, c.length);
        EXPECT_EQ(k.view(), source.substr(c.from, c.length))
            << c.size << " bytes, part " << c.from << "+" << c.length;
    }
}

TEST(CdxKey, NumberKeysSortBytewiseInValueOrder) {
    std::vector<double> values{-1e300, -12345.5, -1, -0.5, -1e-300, 0,    1e-300,
                               0.25,   1,        2,  10,   1e15,    1e300};
    for (size_t i = 0; i + 1 < values.size(); ++i)
        EXPECT_LT(
            compareKeyBytes(numberKey(values[i]), numberKey(values[i + 1]), keyWeights(kKeyNumber)),
            0)
            << values[i];
    for (double v : values) EXPECT_EQ(numberFromKey(numberKey(v)), v);
    EXPECT_EQ(numberKey(-0.0), numberKey(0.0));
    // The documented byte form: big-endian IEEE with the sign bit flipped for positives.
    EXPECT_EQ(numberKey(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
    EXPECT_EQ(numberKey(-1.0), std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
}

TEST(CdxKey, DateCharAndLogicalKeys) {
    core::Date a = core::Date::fromYmd(1999, 12, 31), b = core::Date::fromYmd(2000, 1, 1);
    const uint8_t* dates = keyWeights(kKeyDate);
    EXPECT_LT(compareKeyBytes(dateKey(a.julian()), dateKey(b.julian()), dates), 0);
    EXPECT_LT(compareKeyBytes(dateKey(0), dateKey(a.julian()), dates), 0);  // the empty date first
    EXPECT_EQ(julianFromKey(dateKey(b.julian())), b.julian());
    EXPECT_EQ(charKey("AB", 4), "AB  ");
    EXPECT_EQ(charKey("ABCDEF", 4), "ABCD");
    EXPECT_EQ(logicalKey(true), "T");
    EXPECT_EQ(logicalKey(false), "F");
}

TEST(CdxKey, CharKeysCompareInTheCollationOtherKeysBytewise) {
    const uint8_t* text = keyWeights(kKeyChar);
    const uint8_t* bytes = keyWeights(kKeyNumber);
    struct Case {
        std::string_view a, b;
        int text, bytes;
    } cases[] = {
        {"\xC4", "B", -1, 1},   // Ä before B, after it bytewise
        {"A", "\xC4", -1, -1},  // Ä directly after A
        {"\xE4", "Z", 1, 1},    // ä after every upper-case letter
        {"\xE4", "b", -1, 1},   // ... and before b
        {"Stra\xDF"
         "e",
         "Strat", -1, 1},                      // ß after s, before t
        {"M\xFCller  ", "Mueller ", 1, 1},     // ü after u
        {"M\xFCller  ", "Mvller  ", -1, 1},    // ... and before v
        {"ABCDEFGH\xD6", "ABCDEFGHP", -1, 1},  // past eight equal bytes
        {"ABCDEFGH\xE9", "ABCDEFGHz", 1, 1},   // é keeps its place after z
        {"ABC", "ABC ", -1, -1},               // a prefix first
        {"\xC4rger", "\xC4rger", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareKeyBytes(c.a, c.b, text), c.text) << c.a << " / " << c.b;
        EXPECT_EQ(compareKeyBytes(c.b, c.a, text), -c.text) << c.a << " / " << c.b;
        EXPECT_EQ(compareKeyBytes(c.a, c.b, bytes), c.bytes) << c.a << " / " << c.b;
    }
}

TEST(CdxKey, KeyFromValue) {
    EXPECT_EQ(keyFromValue(core::Value("Müller"), kKeyChar, 8, false), std::string("M\xFCller  "));
    EXPECT_EQ(keyFromValue(core::Value("Müller"), kKeyChar, 8, true), std::string("M\xFCller"));
    EXPECT_EQ(keyFromValue(core::Value("ABCDEFGHIJ"), kKeyChar, 4, true), "ABCD");
    EXPECT_EQ(keyFromValue(core::Value(12.5), kKeyNumber, 8, false), numberKey(12.5));
    EXPECT_EQ(keyFromValue(core::Value(core::Date::fromYmd(2020, 2, 29)), kKeyDate, 8, false),
              dateKey(core::Date::fromYmd(2020, 2, 29).julian()));
    EXPECT_EQ(keyFromValue(core::Value(true), kKeyLogical, 1, false), "T");
    EXPECT_EQ(keyFromValue(core::Value(5), kKeyChar, 4, false), "");
}

}  // namespace
}  // namespace kb::rdd::cdx
