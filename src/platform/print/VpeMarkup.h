#pragma once
// The mark-up prefix of the print engine: one bracket group in front of a text, e.g.
// "[N 'Arial' S 10 B CE]". Only the first group counts; everything after it is literal text,
// so data that contains brackets is never read as formatting.
#include <string>
#include <string_view>

namespace kb::print {

enum class HAlign { Left, Center, Right };

// The largest font size "S" takes, in points (a letter of some 35 cm); a larger one, like 0 or
// less, leaves the size as it was.
inline constexpr double kMaxPointSize = 1000;

struct TextStyle {
    std::string fontName = "Arial";  // the name as the caller wrote it
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    HAlign align = HAlign::Left;
    int rotation = 0;        // tenths of a degree, counter-clockwise (900 = 90 degrees)
    unsigned textColor = 0;  // Windows RGB (r | g<<8 | b<<16)

    bool operator==(const TextStyle&) const = default;
};

struct MarkupText {
    TextStyle style;
    std::string text;  // the literal rest
};

// Splits the prefix from the text. Tokens are case-insensitive: N 'face', S size, B, I, U,
// L, R, CE (centre), ROT n, C n (text colour as a Windows RGB number). An unknown
// token is skipped. A text without a leading "[" or without a closing "]" is all literal.
MarkupText parseMarkup(std::string_view text, const TextStyle& defaults = {});

}  // namespace kb::print
