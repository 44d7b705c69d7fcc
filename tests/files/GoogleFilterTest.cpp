/*
 * Checks how a search expression is parsed and matched against a value. An expression is either
 * one phrase, possibly anchored or quoted, or a list of words separated by blanks, each required
 * (+), excluded (-) or optional. A table covers single texts; the other tests cover arrays and the
 * parsed words.
 */
#include "files/GoogleFilter.h"

#include <gtest/gtest.h>

namespace kb::files {
namespace {

struct FitCase {
    const char* expression;
    const char* text;
    bool fits;
};

// Case is ignored. A sign counts only in a list: a lone "+abc" is searched with its plus. Excluded
// words alone fit nothing, so "-x -y" rejects even "zzz". In a list, "^ab$" asks for the start and
// the end separately, so "ab x ab" fits.
TEST(GoogleFilter, FitTable) {
    const FitCase cases[] = {
        {"^abc$", "abc", true},
        {"^abc$", "ABC", true},
        {"^abc$", "abcd", false},
        {"^abc", "abcd", true},
        {"^abc", "xabc", false},
        {"abc$", "xabc", true},
        {"abc$", "abcx", false},
        {"abc", "xxabcxx", true},
        {"'a b'", "xa by", true},
        {"'a b'", "a-b", false},
        {"\"a b\"", "xa by", true},
        {"x y", "only x", true},
        {"x y", "only y", true},
        {"x y", "none", false},
        {"-x -y", "zzz", false},
        {"-x -y", "x", false},
        {"-x y", "y", true},
        {"-x y", "x y", false},
        {"+abc", "+abc", true},
        {"+abc", "abc", false},
        {"+\"kran\" bau", "kran", true},
        {"+\"kran\" bau", "bau", false},
        {"+\"kran\"", "+\"kran\"", true},
        {"+\"kran\"", "kran", false},
        {"^ab$ zz", "ab x ab", true},
        {"^ab$ zz", "ab x", false},
        {"ärger", "ÄRGER IM BAU", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " / " + c.text);
        EXPECT_EQ(GoogleFilter(c.expression).fit(core::Value(c.text)), c.fits);
    }
}

TEST(GoogleFilter, ArraysAreTestedTogether) {
    auto items = core::Value::array({core::Value("kran"), core::Value("bagger"), core::Value(42)});
    EXPECT_TRUE(GoogleFilter("bagger").fit(items));
    EXPECT_TRUE(GoogleFilter("42").fit(items));
    EXPECT_TRUE(GoogleFilter("+kran +bagger").fit(items));  // words counted over all elements
    // The excluded word sits in another element than the required one and still rejects the whole
    // array.
    EXPECT_FALSE(GoogleFilter("+kran -bagger").fit(items));
    EXPECT_FALSE(GoogleFilter("walze").fit(items));
}

TEST(GoogleFilter, ParsesTheShapes) {
    GoogleFilter phrase("  'a b'  ");
    EXPECT_FALSE(phrase.isWordList());
    EXPECT_EQ(phrase.filterExpression(), "a b");
    GoogleFilter words("+a -b c");
    ASSERT_TRUE(words.isWordList());
    ASSERT_EQ(words.words().size(), 3u);
    EXPECT_TRUE(words.words()[0].lRequired);
    EXPECT_TRUE(words.words()[1].lMissing);
    EXPECT_EQ(words.words()[2].cWord, "c");
    GoogleFilter twoBlanks("a  b");  // the empty word stays in the list
    EXPECT_EQ(twoBlanks.words().size(), 3u);
}

}  // namespace
}  // namespace kb::files
