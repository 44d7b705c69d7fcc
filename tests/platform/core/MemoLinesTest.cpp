#include <gtest/gtest.h>

#include "platform/core/MemoLines.h"

namespace kb::core {
namespace {

struct Case {
    const char* text;
    int width;
    bool wrap;
    std::vector<std::string> lines;
};

TEST(MemoLines, FormatsByWidthWithWordWrapAndHardBreaks) {
    const Case cases[] = {
        {"", 5, true, {}},
        {"abcdefghijkl", 5, true, {"abcde", "fghij", "kl"}},
        {"ab cd efgh", 5, true, {"ab cd", "efgh"}},       // the blank at the break goes
        {"ab cde fgh", 5, true, {"ab ", "cde ", "fgh"}},  // breaks after the last blank
        {"ab c defgh", 5, true, {"ab c ", "defgh"}},      // breaks after the last blank
        {"one\r\ntwo\r\n", 5, true, {"one", "two"}},      // no empty line after the last break
        {"one\r\n\r\ntwo", 5, true, {"one", "", "two"}},  // an empty line in the middle stays
        {"a\tb", 8, true, {"a   b"}},                     // tab to the next multiple of 4
        {"abcdefghij\r\nxy", 4, false, {"abcd", "xy"}},   // no wrap: the rest is cut away
        {"äöüäöüä", 3, true, {"äöü", "äöü", "ä"}},        // characters, not bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(memoLines(c.text, c.width, 4, c.wrap), c.lines) << c.text;
        EXPECT_EQ(mlCount(c.text, c.width, 4, c.wrap), static_cast<int>(c.lines.size()));
    }
}

TEST(MemoLines, MemoLinePadsToTheWidthAndIsEmptyPastTheEnd) {
    EXPECT_EQ(memoLine("abcdefg", 5, 1), "abcde");
    EXPECT_EQ(memoLine("abcdefg", 5, 2), "fg   ");
    EXPECT_EQ(memoLine("äb", 3, 1), "äb ");
    EXPECT_EQ(memoLine("abcdefg", 5, 3), "");
    EXPECT_EQ(memoLine("abcdefg", 5, 0), "");
}

}  // namespace
}  // namespace kb::core
