/*
 * Compares the text that transform() makes of a value and a picture with exact expected strings.
 * One table walks through texts, numbers, dates, logicals and the empty value; two short tests
 * cover changed separators and pictures with one mark per character. The separators live in
 * core::runtime(), which the tests share, so the table first asserts the ones it is written for,
 * and the test that changes them puts them back.
 */
#include "platform/macro/Transform.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"

namespace kb::macro {
namespace {

using core::Date;
using core::Value;

struct PictureCase {
    Value value;
    const char* picture;
    const char* expected;
};

TEST(Transform, PictureTable) {
    // The program's separators: decimal comma, thousands point.
    ASSERT_EQ(core::runtime().decimalSep, ',');
    ASSERT_EQ(core::runtime().thousandsSep, '.');
    // With @R the slashes are inserted, giving 12/34/5678; without it each slash takes the place
    // of a character, so 3 and 6 are lost and two blanks fill the end. A minus sign needs a place
    // of its own: -100 does not fit 999 and comes out as stars.
    const PictureCase cases[] = {
        // Texts.
        {Value("abc"), "@!", "ABC"},
        {Value("müller"), "@! #####", "MÜLLE"},
        {Value("ab"), "@! XXXXX", "AB   "},
        {Value("abcde"), "!XX", "Abc"},
        {Value("abc"), "", "abc"},
        {Value("12345678"), "@R 99/99/9999", "12/34/5678"},
        {Value("12345678"), "99/99/9999", "12/45/78  "},
        {Value("0471123456"), "@R 9999 999999", "0471 123456"},
        {Value("a1b2"), "AN9X", "a1b2"},
        // Numbers with templates (the picture's "," is the group mark, "." the decimal point).
        {Value(1234567), "9,999,999", "1.234.567"},
        {Value(1234.5), "9,999.99", "1.234,50"},
        {Value(5), "9,999", "    5"},
        {Value(-5), "9,999", "   -5"},
        {Value(-1234), "99,999", "-1.234"},
        {Value(0.5), "99.99", " 0,50"},
        {Value(2.345), "9.99", "2,35"},
        {Value(42), "999", " 42"},
        {Value(1234), "999", "***"},
        {Value(-100), "999", "***"},
        {Value(12.5), "99.9", "12,5"},
        {Value(7), "9999999999", "         7"},
        {Value(12), "***9", "**12"},
        {Value(1024), "999,999,999", "      1.024"},
        // Functions on numbers.
        {Value(0), "@Z 9,999", "     "},
        {Value(42), "@B 9999", "42  "},
        {Value(-42), "@( 9999", " (42)"},
        {Value(-42), "@X 9999", "  42 DB"},
        {Value(42), "@C 9999", "  42 CR"},
        {Value(1234.5), "@E 9,999.99", "1.234,50"},
        // Numbers without a template: the STR form with the decimal comma.
        {Value::number(3.25, 8, 2), "", "    3,25"},
        {Value::number(3.25, 8, 2), "@B", "3,25    "},
        // Dates and logicals.
        {Value(Date::fromYmd(2026, 3, 9)), "@D", "09/03/2026"},
        {Value(Date::fromYmd(2026, 3, 9)), "", "09/03/2026"},
        {Value(Date::fromYmd(2026, 3, 9)), "@E", "09/03/2026"},
        {Value(true), "", "T"},
        {Value(false), "L", "F"},
        {Value(true), "Y", "Y"},
        {Value(false), "@! Y", "N"},
        {Value(), "@!", ""},
    };
    for (const PictureCase& c : cases)
        EXPECT_EQ(transform(c.value, c.picture), c.expected)
            << c.value.toText() << " with [" << c.picture << "]";
}

TEST(Transform, FollowsTheRuntimeSeparators) {
    // The checks below are EXPECT, not ASSERT, so a failed one still reaches the line that
    // restores this copy.
    core::RuntimeSettings saved = core::runtime();
    core::runtime().decimalSep = '.';
    core::runtime().thousandsSep = ',';
    EXPECT_EQ(transform(Value(1234.5), "9,999.99"), "1,234.50");
    // @E gives the decimal comma although the runtime now has a point.
    EXPECT_EQ(transform(Value(1234.5), "@E 9,999.99"), "1.234,50");
    core::runtime() = saved;
}

TEST(Transform, DictionaryPictureForms) {
    // "@!" completed with one "#" or "X" per character of the field.
    EXPECT_EQ(transform(Value("ab cd"), "@! #####"), "AB CD");
    // Two of the five places are filled; blanks keep the width.
    EXPECT_EQ(transform(Value("ab"), "@! XXXXX"), "AB   ");
    // "@! " followed by nothing is the function part alone.
    EXPECT_EQ(transform(Value("abc"), "@! "), "ABC");
}

}  // namespace
}  // namespace kb::macro
