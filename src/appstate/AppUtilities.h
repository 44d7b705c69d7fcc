#pragma once
// Small text and number helpers that lists and printouts share, and the splitting of a
// combined post-code-and-place text.
//
// The program's icon classes and the hazard choice dialog belong to the window layers and are
// built there.

#include <string>
#include <string_view>
#include <vector>

namespace kb::appstate {

// The number as trimmed text, preceded by two blanks for every character it is shorter than
// length (so that numbers line up in proportional fonts); not shorter: the text alone.
std::string adjustNumber(double number, int length);
std::string padNumber(double number, int length);
// The text up to the first CR LF, without it; the whole text when there is none.
std::string firstLine(std::string_view text);
// Every CR removed, then cut at every LF; trailing blanks of each piece removed.
std::vector<std::string> splitParagraphs(std::string_view text);
// True when every character is a blank, form feed, CR, LF or tab (the empty text too).
bool onlyInvisibibleChars(std::string_view text);
// The largest element taken as a whole number, starting from 0.
long long maxWerte(const std::vector<double>& numbers);

// A post-code-and-place text split into country code, post code, place and province:
//   "39100 Bozen (BZ)" -> "", "39100", "Bozen", "BZ"
//   "I-39100 Bozen" and "I 39100 Bozen" -> "I", "39100", "Bozen", ""
// A text that begins with a letter and has no blank or "-" within its first four characters:
// one to three letters directly followed by a digit are the country code ("I39100 Bozen");
// otherwise there is no country code and the post code starts at the front.
class ClsPlzOrt {
  public:
    ClsPlzOrt() = default;
    explicit ClsPlzOrt(std::string_view text);

    std::string cLkz;
    std::string cPlz;
    std::string cOrt;
    std::string cProv;
};

}  // namespace kb::appstate
