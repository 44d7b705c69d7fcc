/*
 * Runs strings through parseMarkup and compares the returned style and remaining text with tables
 * of expected values, then checks separately which face gui::substituteFace gives for a font name.
 * Each table row is parsed on its own, so no style carries over to the next. Rows that leave an
 * attribute out pin its default: Arial, 10 points, not bold, left, no rotation, colour 0.
 */
#include "platform/print/VpeMarkup.h"

#include <gtest/gtest.h>

#include "platform/gui/DrawObjects.h"

namespace kb::print {
namespace {

struct MarkupCase {
    const char* input;
    const char* font;
    double size;
    bool bold;
    HAlign align;
    int rotation;
    // What must be left as text: the input after the closing bracket, or the whole input when it
    // has no valid leading group.
    const char* rest;
};

TEST(VpeMarkup, ParsesTheLeadingGroupOnly) {
    // Unknown words such as XYZ and Q are skipped while S 5 between them still counts, and an S
    // without a number leaves the size at 10.
    const MarkupCase cases[] = {
        {"[N 'Arial' S 10 B CE]Titel", "Arial", 10, true, HAlign::Center, 0, "Titel"},
        {"[N 'Arial' S 9 Ce]x", "Arial", 9, false, HAlign::Center, 0, "x"},
        {"[n 'Arial' s 7 r rot 900]Name", "Arial", 7, false, HAlign::Right, 900, "Name"},
        {"[N 'Arial' S 10 B Ce Rot 900]a", "Arial", 10, true, HAlign::Center, 900, "a"},
        {"[N 'Times New Roman' S 12]T", "Times New Roman", 12, false, HAlign::Left, 0, "T"},
        {"[N 'Arial' S 8][B]literal", "Arial", 8, false, HAlign::Left, 0, "[B]literal"},
        {"[N 'Arial' S 8 R]", "Arial", 8, false, HAlign::Right, 0, ""},
        {"no prefix [B]", "Arial", 10, false, HAlign::Left, 0, "no prefix [B]"},
        {" [B]leading blank", "Arial", 10, false, HAlign::Left, 0, " [B]leading blank"},
        {"[B unclosed", "Arial", 10, false, HAlign::Left, 0, "[B unclosed"},
        {"[XYZ S 5 Q]x", "Arial", 5, false, HAlign::Left, 0, "x"},
        {"[S]dangling", "Arial", 10, false, HAlign::Left, 0, "dangling"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        MarkupText m = parseMarkup(c.input);
        EXPECT_EQ(m.style.fontName, c.font);
        EXPECT_DOUBLE_EQ(m.style.pointSize, c.size);
        EXPECT_EQ(m.style.bold, c.bold);
        EXPECT_EQ(m.style.align, c.align);
        EXPECT_EQ(m.style.rotation, c.rotation);
        EXPECT_EQ(m.text, c.rest);
    }
}

// Numbers beyond what a colour or an angle can be are never converted as they are: the angle
// is taken within one turn, a colour that is no RGB value leaves the colour as it was.
TEST(VpeMarkup, OutOfRangeNumbersAreNeverConvertedAsTheyAre) {
    const struct {
        const char* input;
        // Tenths of a degree with the sign kept: -4500 becomes -900, and 6666666666 becomes 3066.
        int rotation;
        // 16777215 is the last value taken. A refused number does not end the parsing, so C 255
        // after C 1e40 still applies.
        unsigned color;
        // Unlike a refused colour, a size above 1000 gives 0 and not the default; rows without S
        // expect 10.
        double size = 10;
    } cases[] = {
        {"[ROT 6666666666]x", 6666666666LL % 3600, 0},
        {"[ROT -4500]x", -900, 0},
        {"[ROT inf]x", 0, 0},
        {"[C -1]x", 0, 0},
        {"[C 16777216]x", 0, 0},
        {"[C 1e40 C 255]x", 0, 255},
        {"[C 16777215]x", 0, 0xFFFFFF},
        // A size no page holds (the height of its lines once overflowed a long).
        {"[S 1444444444444444444444444444444444444444444444440]x", 0, 0},
        {"[S inf]x", 0, 0},
        {"[S 1001 S 0]x", 0, 0},
        {"[S 1000]x", 0, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        MarkupText m = parseMarkup(c.input);
        EXPECT_EQ(m.style.rotation, c.rotation);
        EXPECT_EQ(m.style.textColor, c.color);
        EXPECT_EQ(m.style.pointSize, c.size);
        EXPECT_EQ(m.text, "x");
    }
}

// The lookup ignores case for Arial, and a face without a substitute, here DejaVu Sans, comes back
// unchanged.
TEST(VpeMarkup, MapsWindowsFacesToTheMetricCompatibleFamilies) {
    EXPECT_EQ(gui::substituteFace("Arial"), "Liberation Sans");
    EXPECT_EQ(gui::substituteFace("arial"), "Liberation Sans");
    EXPECT_EQ(gui::substituteFace("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(gui::substituteFace("Courier New"), "Liberation Mono");
    EXPECT_EQ(gui::substituteFace("MS LineDraw"), "Liberation Mono");
    EXPECT_EQ(gui::substituteFace("DejaVu Sans"), "DejaVu Sans");
}

}  // namespace
}  // namespace kb::print
