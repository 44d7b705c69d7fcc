/*
 * Small text and number helpers, and a parser that splits an address line into country code, post
 * code, town and province. Lengths are counted in UTF-8 characters, while positions and cuts are
 * byte offsets. ClsPlzOrt does its whole parse in the constructor, and parts it does not find keep
 * their initial values.
 */
#include "appstate/AppUtilities.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"

namespace kb::appstate {

namespace {

// Character count of a UTF-8 text.
size_t charCount(std::string_view s) {
    size_t n = 0;
    // The loop has no increment of its own: utf8Decode moves i past each character.
    for (size_t i = 0; i < s.size();) {
        core::utf8Decode(s, i);
        ++n;
    }
    return n;
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Removes one dash at most, then trims again, so "- 39100" becomes "39100".
std::string withoutLeadingDash(std::string s) {
    if (!s.empty() && s.front() == '-') return core::allTrim(std::string_view(s).substr(1));
    return s;
}

}  // namespace

// Puts two blanks in front for each missing character: a one-character text at length 3 gets four.
// Longer texts are not cut.
std::string adjustNumber(double number, int length) {
    std::string text = core::allTrim(core::qStr(core::Value(number), core::Value(-1)));
    const int missing = length - static_cast<int>(charCount(text));
    if (missing > 0) text.insert(0, static_cast<size_t>(2 * missing), ' ');
    return text;
}

std::string padNumber(double number, int length) {
    return adjustNumber(number, length);
}

std::string firstLine(std::string_view text) {
    const auto end = text.find("\r\n");
    return std::string(end == std::string_view::npos ? text : text.substr(0, end));
}

// Dropping every CR first lets CR LF and plain LF split alike; a CR standing alone vanishes
// without splitting.
std::vector<std::string> splitParagraphs(std::string_view text) {
    std::string plain(text);
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    std::vector<std::string> out;
    const core::ArrayPtr pieces = core::string2Array(plain, "\n");
    if (pieces)
        for (const auto& v : *pieces) out.push_back(v.isString() ? v.asString() : v.toText());
    return out;
}

// Also true for an empty text.
bool onlyInvisibibleChars(std::string_view text) {
    return text.find_first_not_of(" \f\r\n\t") == std::string_view::npos;
}

// Counting starts at 0, so an empty list or only negative numbers give 0; fractions are cut off,
// 3.9 counting as 3.
long long maxWerte(const std::vector<double>& numbers) {
    long long m = 0;
    for (double n : numbers) m = std::max(m, static_cast<long long>(std::trunc(n)));
    return m;
}

// "I-39100 Bozen (BZ)" gives cLkz "I", cPlz "39100", cOrt "Bozen" and cProv "BZ".
ClsPlzOrt::ClsPlzOrt(std::string_view input) {
    const std::string text = core::allTrim(input);
    if (text.empty()) return;

    // Byte offset where the post code starts.
    size_t start = 0;
    if (!isAsciiDigit(text[0])) {
        const size_t sep = text.find_first_of(" -");
        if (sep != std::string::npos && charCount(std::string_view(text).substr(0, sep)) < 4) {
            cLkz = text.substr(0, sep);
            start = sep;
        } else {
            // No separator near the front: letters directly followed by a digit within the
            // first four characters are the country code ("I39100", "CH8000").
            size_t letters = 0;
            while (letters < text.size() && isAsciiLetter(text[letters])) ++letters;
            if (letters >= 1 && letters <= 3 && letters < text.size() &&
                isAsciiDigit(text[letters])) {
                cLkz = text.substr(0, letters);
                start = letters;
            }
        }
    }

    // Searches from start + 1 because start may itself be the blank after the country code, as in
    // "I 39100 Bozen".
    const size_t blank = text.find(' ', start + 1);
    if (blank != std::string::npos) {
        cPlz = core::allTrim(std::string_view(text).substr(start, blank - start));
        cOrt = core::allTrim(std::string_view(text).substr(blank));
    } else {
        // With no blank left, the whole rest counts as the town, even if it is digits: "I-39100"
        // leaves cPlz unset and cOrt "39100".
        cOrt = core::allTrim(std::string_view(text).substr(start));
    }
    cPlz = withoutLeadingDash(cPlz);
    cOrt = withoutLeadingDash(cOrt);

    // Only exactly two characters in brackets count as a province; anything after the bracket is
    // then dropped from the town. Otherwise cOrt keeps its brackets.
    const size_t open = cOrt.find('(');
    const size_t close = cOrt.find(')');
    if (open != std::string::npos && close != std::string::npos && close > open &&
        charCount(std::string_view(cOrt).substr(open + 1, close - open - 1)) == 2) {
        cProv = cOrt.substr(open + 1, close - open - 1);
        cOrt = core::allTrim(std::string_view(cOrt).substr(0, open));
    }
}

}  // namespace kb::appstate
