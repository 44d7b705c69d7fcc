/*
 * Turns a value into display text under a picture, which is an optional group of function letters
 * after "@" followed by a template. The picture is split once into flags and template, then the
 * type of the value picks the formatter. Texts and dates run through the character template from
 * left to right, while numbers are rounded, split at the decimal point and filled in outward from
 * it. Templates are handled as UTF-8 characters, so a literal may take several bytes.
 */
#include "platform/macro/Transform.h"

#include <cmath>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/Runtime.h"
#include "platform/macro/MacroInternal.h"

namespace kb::macro {

namespace {

using core::Value;

struct Functions {
    bool upper = false, insertLiterals = false, zeroBlank = false, european = false, left = false;
    bool parens = false, debit = false, credit = false, date = false;
};

// Splits a UTF-8 text into its characters.
std::vector<std::string> chars(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t b = i;
        core::utf8Decode(s, i);
        out.emplace_back(s.substr(b, i - b));
    }
    return out;
}

// Splits "@E 999.99" into the flag european and the template "999.99". Without a leading "@" the
// whole picture is template; with "@" but no blank, as in "@!", the template is empty. The
// template is a view into the picture and must not outlive it.
void parsePicture(std::string_view picture, Functions& fn, std::string_view& templ) {
    templ = picture;
    if (picture.empty() || picture[0] != '@') return;
    size_t blank = picture.find(' ');
    std::string_view funcs =
        picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
    templ = blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
    for (size_t i = 0; i < funcs.size(); ++i) {
        switch (std::toupper(static_cast<unsigned char>(funcs[i]))) {
            case '!':
                fn.upper = true;
                break;
            case 'R':
                fn.insertLiterals = true;
                break;
            case 'Z':
                fn.zeroBlank = true;
                break;
            case 'E':
                fn.european = true;
                break;
            case 'B':
                fn.left = true;
                break;
            case '(':
                fn.parens = true;
                break;
            case 'X':
                fn.debit = true;
                break;
            case 'C':
                fn.credit = true;
                break;
            case 'D':
                fn.date = true;
                break;
            case 'S':  // a scroll width: an edit's matter, not the text's
                // The digits belong to the S and are skipped together with it, so in "@S10!" the
                // next letter read is "!".
                while (i + 1 < funcs.size() &&
                       std::isdigit(static_cast<unsigned char>(funcs[i + 1])))
                    ++i;
                break;
            default:
                break;  // functions of edits (K, A, ...) change nothing in the text
        }
    }
}

bool isTextPosition(const std::string& c) {
    return c.size() == 1 && std::string_view("9#XANLY!").find(c[0]) != std::string_view::npos;
}

// The template sets the length of the result: a shorter source is filled with blanks and a longer
// one is cut. A literal normally uses up a source character, so "12345" under "99-99" gives
// "12-45"; with insertLiterals nothing is lost and it gives "12-34".
std::string applyTextTemplate(std::string_view src, std::string_view templ, const Functions& fn) {
    std::string out;
    size_t at = 0;  // byte position of the next source character
    auto nextChar = [&]() -> std::string {
        if (at >= src.size()) return " ";
        size_t b = at;
        core::utf8Decode(src, at);
        return std::string(src.substr(b, at - b));
    };
    for (const std::string& t : chars(templ)) {
        if (isTextPosition(t)) {
            std::string c = nextChar();
            if (t == "!" || fn.upper) c = core::upperAnsi(c);
            out += c;
        } else {
            out += t;
            if (!fn.insertLiterals) nextChar();  // the literal takes the place of a character
        }
    }
    return out;
}

std::string formatText(const std::string& s, std::string_view templ, const Functions& fn) {
    if (templ.empty()) return fn.upper ? core::upperAnsi(s) : s;
    return applyTextTemplate(s, templ, fn);
}

bool isDigitPosition(char c) {
    return c == '9' || c == '#' || c == '*' || c == '$';
}

// Fills a numeric template, whose own marks are always "." and ","; decSep and thouSep are what
// gets written. With "," and "." as those separators, 1234.5 under "9,999.99" becomes "1.234,50".
std::string formatNumberTemplate(double v, std::string_view templ, char decSep, char thouSep,
                                 bool showSign) {
    std::vector<std::string> t = chars(templ);
    size_t point = t.size();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == ".") {
            point = i;
            break;
        }
    int decimals = 0;
    for (size_t i = point + 1; i < t.size(); ++i)
        if (t[i].size() == 1 && (t[i][0] == '9' || t[i][0] == '#')) ++decimals;
    int intPositions = 0;
    char fill = ' ';
    for (size_t i = 0; i < point; ++i) {
        if (t[i].size() == 1 && isDigitPosition(t[i][0])) {
            ++intPositions;
            // A "*" or "$" before the point is a digit position and also sets what fills the
            // unused ones: 42 under "**999" gives "***42".
            if (t[i][0] == '*' || t[i][0] == '$') fill = t[i][0];
        }
    }
    // Rounding comes before the sign test, so -0.001 with two decimals shows no minus.
    double r = detail::roundHalfAway(v, decimals);
    bool negative = showSign && r < 0;
    std::string digits = detail::strNumber(std::fabs(r), 40, decimals);
    size_t b = digits.find_first_not_of(' ');
    digits = b == std::string::npos ? std::string("0") : digits.substr(b);
    std::string intDigits = digits, fracDigits;
    if (size_t p = digits.find('.'); p != std::string::npos) {
        intDigits = digits.substr(0, p);
        fracDigits = digits.substr(p + 1);
    }
    // The minus needs a digit position of its own, so -123 does not fit "999". A number that does
    // not fit becomes stars in the shape of the template, with the decimal separator kept: 12345
    // under "9,999.99" gives "*****,**" if that separator is a comma.
    if (digits[0] == '*' ||
        static_cast<int>(intDigits.size()) + (negative ? 1 : 0) > intPositions) {
        std::string stars;
        for (const auto& c : t) stars += (c == "." ? std::string(1, decSep) : std::string("*"));
        return stars;
    }
    // The integer part, right to left.
    std::vector<std::string> out(t.size());
    size_t left = intDigits.size();
    bool signDone = !negative;
    // Runs leftward so that the last digit lands next to the point. Once the digits are used up,
    // the first free position takes the minus and the others the fill; a "," with no digits left
    // before it becomes fill as well, which avoids a leading separator.
    for (size_t i = point; i-- > 0;) {
        const std::string& c = t[i];
        if (c.size() == 1 && isDigitPosition(c[0])) {
            if (left > 0)
                out[i] = std::string(1, intDigits[--left]);
            else if (!signDone) {
                out[i] = "-";
                signDone = true;
            } else
                out[i] = std::string(1, fill);
        } else if (c == ",") {
            out[i] = left > 0 ? std::string(1, thouSep) : std::string(1, fill);
        } else {
            out[i] = c;
        }
    }
    // The decimal point and the fraction, left to right.
    size_t f = 0;
    for (size_t i = point; i < t.size(); ++i) {
        const std::string& c = t[i];
        if (i == point)
            out[i] = std::string(1, decSep);
        else if (c == "9" || c == "#")
            out[i] = f < fracDigits.size() ? std::string(1, fracDigits[f++]) : "0";
        else
            out[i] = c;
    }
    std::string s;
    for (const auto& c : out) s += c;
    return s;
}

std::string formatNumber(const Value& value, std::string_view templ, const Functions& fn) {
    const core::RuntimeSettings& rt = core::runtime();
    char decSep = fn.european ? ',' : rt.decimalSep;
    char thouSep = fn.european ? '.' : rt.thousandsSep;
    double v = value.asNumber();
    // Rounding to 15 decimals keeps tiny calculation noise below zero from counting as negative
    // and drawing parentheses or a DB mark.
    bool negative = v < 0 && detail::roundHalfAway(v, 15) != 0;
    // Parentheses and DB replace the minus sign, so in those cases the formatters below get the
    // absolute value.
    bool signInside = !(negative && (fn.parens || fn.debit));
    std::string s;
    if (templ.empty()) {
        int w, d;
        detail::strDefaults(value.asNumberWithHints(), w, d);
        s = detail::strNumber(signInside ? v : std::fabs(v), w, d);
        if (size_t p = s.find('.'); p != std::string::npos) s[p] = decSep;
    } else {
        s = formatNumberTemplate(signInside ? v : std::fabs(v), templ, decSep, thouSep, true);
    }
    // Blanks the number at its full width, counted in characters and not bytes, before any mark is
    // added.
    if (fn.zeroBlank && v == 0) return std::string(core::utf8Length(s), ' ');
    if (fn.left) {
        size_t b = s.find_first_not_of(' ');
        if (b != std::string::npos && b > 0) s = s.substr(b) + std::string(b, ' ');
    }
    if (negative && fn.parens) {
        // The opening parenthesis takes the blank just before the number if there is one: -12
        // under "@( 9999" gives " (12)". Without such a blank it is inserted and the text grows by
        // one more character.
        size_t b = s.find_first_not_of(' ');
        if (b != std::string::npos && b > 0)
            s[b - 1] = '(';
        else
            s.insert(0, "(");
        s += ")";
    }
    if (negative && fn.debit) s += " DB";
    if (v > 0 && fn.credit) s += " CR";
    return s;
}

// Only the first position of the template takes the value, as Y or N for a "Y" and as T or F for
// the others; later positions turn blank. So "(L)" gives "(T)" for true, and "YY" gives "N " for
// false.
std::string formatLogical(bool b, std::string_view templ) {
    if (templ.empty()) return b ? "T" : "F";
    std::string out;
    bool done = false;
    for (const std::string& c : chars(templ)) {
        if (!done && (c == "Y" || c == "y")) {
            out += b ? "Y" : "N";
            done = true;
        } else if (!done && c.size() == 1 &&
                   std::string_view("L#X!9AN").find(c[0]) != std::string_view::npos) {
            out += b ? "T" : "F";
            done = true;
        } else {
            out += done && isTextPosition(c) ? " " : c;
        }
    }
    return out;
}

}  // namespace

std::string transform(const Value& value, std::string_view picture) {
    Functions fn;
    std::string_view templ;
    parsePicture(picture, fn, templ);
    switch (value.type()) {
        case core::ValueType::String:
            return formatText(value.asString(), templ, fn);
        case core::ValueType::Number:
            return formatNumber(value, templ, fn);
        // A date is first written out as text and then treated like any other text, so its
        // separators count as source characters for the template.
        case core::ValueType::Date: {
            std::string d =
                fn.european ? value.asDate().toText("DD/MM/YYYY") : value.asDate().toText();
            return templ.empty() ? d : applyTextTemplate(d, templ, fn);
        }
        case core::ValueType::Logical:
            return formatLogical(value.asLogical(), templ);
        // NIL gives an empty text whatever the picture says, without blanks for the width of the
        // template.
        case core::ValueType::Nil:
            return std::string();
        default:
            return value.toText();
    }
}

}  // namespace kb::macro
