/*
 * Checks how values compare, when they count as empty, which type letter they carry and how they
 * print, mostly by running tables of cases through the free comparison functions and the members
 * of Value. Equality, exact equality and ordering are checked side by side on the same pairs, so a
 * change to one rule shows where it no longer fits the others. The tests share the runtime's exact
 * setting: those that switch it on must set it back to false, because the comparison table expects
 * prefix matching.
 */
#include "platform/core/Value.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace kb::core {
namespace {

struct CompareCase {
    Value a, b;
    // An empty optional, here and in the two fields below, marks a pair that cannot be compared,
    // such as the text "1" with the number 1; that is not the same as false.
    std::optional<bool> eq;       // "="
    std::optional<bool> exactEq;  // "=="
    std::optional<int> order;     // sign of a compared with b
};

TEST(Value, ComparisonTable) {
    // Text equality depends on the side: "abc" = "ab" holds and orders as 0, while "ab" against
    // "abc" is unequal and orders as -1.
    const std::vector<CompareCase> cases = {
        {"abc", "ab", true, false, 0},  // prefix rule: left begins with right
        {"ab", "abc", false, false, -1},
        {"abc", "", true, false, 0},  // empty right text matches everything
        {"", "abc", false, false, -1},
        {"abc", "abc", true, true, 0},
        {"abc ", "abc", true, false, 0},
        {"Abc", "abc", false, false, -1},      // binary order: upper case first
        {"Ärger", "Zebra", false, false, -1},  // the collation: Ä right after A
        {"Ärger", "Arzt", false, false, 1},
        {"Öl", "Pan", false, false, -1},
        {"Straße", "Strasse", false, false, 1},  // ß right after s
        {"ä", "€", false, false, -1},            // ä right after a; € (0x80) keeps its place
        {"é", "z", false, false, 1},             // other accented letters stay after z
        {Value(1), Value(1.0), true, true, 0},
        {Value(2), Value(10), false, false, -1},
        {Value(Date::fromYmd(2026, 12, 21)), Value(Date::fromYmd(2026, 12, 20)), false, false, 1},
        {Value(Date{}), Value(Date::fromYmd(1900, 1, 1)), false, false, -1},
        {Value(true), Value(false), false, false, 1},
        {Value(), Value(), true, true, 0},
        {Value(), Value(0), false, false, -1},
        {Value("1"), Value(1), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.toText() + " vs " + c.b.toText());
        EXPECT_EQ(valuesEqual(c.a, c.b), c.eq);
        EXPECT_EQ(valuesExactlyEqual(c.a, c.b), c.exactEq);
        auto o = compareValues(c.a, c.b);
        if (c.order) {
            // Stops the test here, since the next line dereferences the optional.
            ASSERT_TRUE(o.has_value());
            // Reduces the result to its sign, so compareValues may return any magnitude: -7
            // becomes 0 - 1 = -1.
            EXPECT_EQ((*o > 0) - (*o < 0), *c.order);
        } else {
            EXPECT_FALSE(o.has_value());
        }
    }
}

TEST(Value, ExactSettingIgnoresTrailingBlanksOnly) {
    runtime().exact = true;
    EXPECT_EQ(valuesEqual(Value("abc"), Value("ab")), false);
    EXPECT_EQ(valuesEqual(Value("abc  "), Value("abc")), true);
    // Reached even after a failed check above, because EXPECT does not leave the test; an ASSERT
    // there could leave the setting on for later tests.
    runtime().exact = false;
}

TEST(Value, KeyBeginsWithTheWantedValue) {
    const std::tuple<Value, Value, bool> cases[] = {
        {Value("MEIER  "), Value("MEIER"), true},  // a text key begins with the wanted text
        {Value("MEIER"), Value(""), true},
        {Value("MEI"), Value("MEIER"), false},
        {Value("meier"), Value("MEIER"), false},  // byte by byte
        {Value(5), Value(5), true},
        {Value(5), Value(6), false},
        {Value(5), Value("5"), false},  // other types only when exactly equal
    };
    for (bool exact : {false, true}) {
        runtime().exact = exact;  // SET EXACT does not change the rule
        for (const auto& [key, wanted, begins] : cases)
            EXPECT_EQ(keyBegins(key, wanted), begins) << key.toText();
    }
    runtime().exact = false;
}

// Two arrays with the same elements are still unequal, and arrays have no order at all, so
// compareValues gives no result.
TEST(Value, ArraysAndObjectsCompareByIdentity) {
    Value a = Value::array({1, 2});
    Value b = Value::array({1, 2});
    EXPECT_EQ(valuesEqual(a, a), true);
    EXPECT_EQ(valuesEqual(a, b), false);
    EXPECT_FALSE(compareValues(a, b).has_value());
}

TEST(Value, EmptyAndTypeLetters) {
    struct Case {
        Value v;
        bool empty;
        char letter;
    };
    // Blank means more than spaces: tabs and line breaks count too. An array is empty only without
    // elements; one holding a single NIL is not.
    const std::vector<Case> cases = {
        {Value(), true, 'U'},
        {Value(false), true, 'L'},
        {Value(true), false, 'L'},
        {Value(0), true, 'N'},
        {Value(0.5), false, 'N'},
        {Value(Date{}), true, 'D'},
        {Value(Date::today()), false, 'D'},
        {Value(" \t\r\n"), true, 'C'},
        {Value(" x"), false, 'C'},
        {Value(Symbol("A")), false, 'S'},
        {Value(Symbol()), true, 'S'},
        {Value::array(), true, 'A'},
        {Value::array({Value()}), false, 'A'},
        {Value(ObjectPtr()), true, 'O'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.toText());
        EXPECT_EQ(c.v.empty(), c.empty);
        EXPECT_EQ(c.v.typeLetter(), c.letter);
    }
}

TEST(Value, TextForm) {
    EXPECT_EQ(Value().toText(), "NIL");
    EXPECT_EQ(Value(true).toText(), ".T.");
    EXPECT_EQ(Value(1234).toText(), "1234");
    EXPECT_EQ(Value(-0.5).toText(), "-0,50");
    // Rounded to the three decimals asked for; the 10 puts no blanks in front.
    EXPECT_EQ(Value::number(3.14159, 10, 3).toText(), "3,142");
    EXPECT_EQ(Value(Date::fromYmd(2026, 12, 21)).toText(), "21/12/2026");
    // An empty date keeps its separators and so the ten characters of a filled one.
    EXPECT_EQ(Value(Date{}).toText(), "  /  /    ");
    EXPECT_EQ(Value(Symbol("dbfPath")).toText(), "DBFPATH");
    EXPECT_EQ(Value::emptyOf(kTypeString).toText(), "");
    EXPECT_TRUE(Value::emptyOf(kTypeLogic).isLogical());
}

TEST(Symbol, CaseInsensitive) {
    EXPECT_EQ(Symbol("posBrowser"), Symbol("POSBROWSER"));
    EXPECT_EQ(Symbol("posBrowser").name(), "POSBROWSER");
}

}  // namespace
}  // namespace kb::core
