#include "data/CheckCodice.h"

#include <array>
#include <string>

#include "platform/core/CodePage.h"

namespace kb::data {

namespace {

// The published values of the odd positions for the digits 0 to 9 and the letters A to Z.
constexpr std::array<int, 10> kOddDigits = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
constexpr std::array<int, 26> kOddLetters = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                             20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

// The value of a character at an odd (1, 3, ...) or even position, plus one; 0 for a character
// that carries no value.
int positionValue(unsigned char c, bool odd) {
    if (c >= '0' && c <= '9') return (odd ? kOddDigits[c - '0'] : c - '0') + 1;
    if (c >= 'A' && c <= 'Z') return (odd ? kOddLetters[c - 'A'] : c - 'A') + 1;
    return 0;
}

int digitAt(std::string_view text, size_t position) {
    if (position > text.size()) return 0;
    const char c = text[position - 1];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

int32_t checkCodiceFiscale(std::string_view code) {
    // Counted in the characters of the stored text (one byte each), not in UTF-8 bytes.
    std::string text = core::utf8ToCp1252(code);
    text.resize(16, ' ');
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    int sum = 0;
    bool outside = false;
    for (size_t position = 1; position <= 15; ++position) {
        const int v =
            positionValue(static_cast<unsigned char>(text[position - 1]), position % 2 == 1);
        outside = outside || v == 0;
        sum += v;
    }
    // The remainder takes the sign of the dividend, as the original rule computes it.
    const int expected = 65 + (sum - 15) % 26;
    // A character outside the tables (a blank, "-", an accented letter) makes the code invalid,
    // even where the sum would happen to meet the 16th character.
    const unsigned char check = static_cast<unsigned char>(text[15]);
    if (outside || positionValue(check, true) == 0) return expected;
    return check == expected ? 0 : expected;
}

int32_t checkPartitaIva(std::string_view number) {
    int sum = 0;
    for (size_t position = 1; position <= 10; ++position) {
        const int v = digitAt(number, position);
        sum += position % 2 == 1 ? v : (2 * v) / 10 + (2 * v) % 10;
    }
    int d = 10 - sum % 10;
    if (d > 9) d -= 10;
    return digitAt(number, 11) == d ? 0 : 48 + d;
}

}  // namespace kb::data
