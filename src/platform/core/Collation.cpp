/*
 * Orders text in two ways. The plain collation compares one weight per CP1252 byte, with case
 * distinct and each umlaut right after its base letter. The German collation first compares plain
 * letters without accents or case, with "ß" as "SS", and turns to accents only on a tie. Both rest
 * on the same weight table, built once on first use, and UTF-8 input is reduced to CP1252
 * characters before it is weighed.
 */
#include "platform/core/Collation.h"

#include <algorithm>
#include <vector>

#include "platform/core/CodePage.h"

namespace kb::core {

namespace {

// Lists the bytes in order without the seven moved letters, inserts each after its base, and takes
// the position as weight: "A" gets 65, "Ä" 66 and "B" 67. Every byte ends with a weight of its
// own, so equal weights mean equal bytes.
std::array<uint8_t, 256> makeWeights() {
    // Each moved letter and the byte it follows.
    static constexpr std::pair<unsigned char, unsigned char> kMoved[] = {
        {0xC4, 'A'}, {0xD6, 'O'}, {0xDC, 'U'}, {0xE4, 'a'}, {0xF6, 'o'}, {0xDF, 's'}, {0xFC, 'u'},
    };
    std::vector<unsigned char> order;
    order.reserve(256);
    for (int b = 0; b < 256; ++b) {
        const auto moved = std::find_if(std::begin(kMoved), std::end(kMoved),
                                        [b](const auto& m) { return m.first == b; });
        if (moved == std::end(kMoved)) order.push_back(static_cast<unsigned char>(b));
    }
    for (const auto& [letter, base] : kMoved) {
        // No base is itself a moved letter, so each is in the list. A new entry must keep to this,
        // or the insertion would go past the end.
        const auto at = std::find(order.begin(), order.end(), base);
        order.insert(at + 1, letter);
    }
    std::array<uint8_t, 256> weights{};
    for (size_t i = 0; i < order.size(); ++i) weights[order[i]] = static_cast<uint8_t>(i);
    return weights;
}

}  // namespace

const std::array<uint8_t, 256>& collationWeights() {
    static const std::array<uint8_t, 256> weights = makeWeights();
    return weights;
}

int collateCp1252(std::string_view a, std::string_view b) {
    const auto& w = collationWeights();
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = w[static_cast<unsigned char>(a[i])];
        const uint8_t y = w[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    // With a common beginning the shorter text comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Gives -1, 0 or 1. 0 does not prove the texts identical: a character without a CP1252 byte weighs
// as "?", so two different ones compare equal. Unlike utf8ToCp1252, this neither joins combining
// marks nor substitutes near letters.
int collateUtf8(std::string_view a, std::string_view b) {
    // Decoded a character at a time: comparisons in expressions run for every record of a scan.
    const auto& w = collationWeights();
    auto next = [&w](std::string_view s, size_t& i) -> uint8_t {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            return w[c];
        }
        const int v = unicodeToCp1252(utf8Decode(s, i));
        return w[static_cast<unsigned char>(v < 0 ? '?' : v)];
    };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const uint8_t x = next(a, i);
        const uint8_t y = next(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    // The loop ends when one text is used up, so at most one has characters left, and that one
    // sorts after the other.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

namespace {

// Per CP1252 byte: the byte upper-cased as the ANSI mapping does (accents kept), and its one or
// two plain letters (accents and case dropped; 0 = none).
struct GermanKey {
    std::array<uint8_t, 256> upper{};
    std::array<std::array<uint8_t, 2>, 256> plain{};
};

GermanKey makeGermanKey() {
    GermanKey k;
    for (int b = 0; b < 256; ++b) {
        int u = b;
        if (b >= 'a' && b <= 'z') u = b - 32;
        // 0xF7 is the division sign; 32 below it lies the multiplication sign, which is no upper
        // case of it.
        if (b >= 0xE0 && b <= 0xFE && b != 0xF7) u = b - 32;
        if (b == 0x9A || b == 0x9C || b == 0x9E) u = b - 16;  // š œ ž
        if (b == 0xFF) u = 0x9F;                              // ÿ
        k.upper[b] = static_cast<uint8_t>(u);
        // By default a byte's plain letter is its upper case, so "b" gives "B", and digits and
        // punctuation stand for themselves.
        k.plain[b] = {static_cast<uint8_t>(u), 0};
    }
    // The range is tested against the upper-cased byte, so one call covers both cases: "ä" (0xE4)
    // has upper case 0xC4, falls in 0xC0 to 0xC5 and gets "A".
    auto plain = [&k](int from, int to, char letter, char second = 0) {
        for (int b = 0; b < 256; ++b) {
            const int u = k.upper[b];
            if (u >= from && u <= to)
                k.plain[b] = {static_cast<uint8_t>(letter), static_cast<uint8_t>(second)};
        }
    };
    plain(0xC0, 0xC5, 'A');
    plain(0xC6, 0xC6, 'A', 'E');
    plain(0xC7, 0xC7, 'C');
    plain(0xC8, 0xCB, 'E');
    plain(0xCC, 0xCF, 'I');
    plain(0xD0, 0xD0, 'D');
    plain(0xD1, 0xD1, 'N');
    plain(0xD2, 0xD6, 'O');
    plain(0xD8, 0xD8, 'O');
    plain(0xD9, 0xDC, 'U');
    plain(0xDD, 0xDD, 'Y');
    plain(0x9F, 0x9F, 'Y');
    plain(0x8A, 0x8A, 'S');
    plain(0x8C, 0x8C, 'O', 'E');
    plain(0x8E, 0x8E, 'Z');
    plain(0xDF, 0xDF, 'S', 'S');  // ß has no upper case: it stays itself
    return k;
}

const GermanKey& germanKey() {
    static const GermanKey key = makeGermanKey();
    return key;
}

// The conversion also joins combining marks and substitutes near letters, so "a" followed by
// U+0308 is compared as "ä".
std::string toCp1252Bytes(std::string_view s) {
    bool ascii = true;
    for (unsigned char c : s)
        if (c >= 0x80) ascii = false;
    return ascii ? std::string(s) : utf8ToCp1252(s);
}

// Level 1 over CP1252 bytes, expansions included; prefix as collateGerman says.
int germanLevel1(std::string_view a, std::string_view b, bool prefix) {
    const auto& k = germanKey();
    const auto& w = collationWeights();
    size_t i = 0, j = 0;
    int ia = 0, jb = 0;  // which of the byte's plain letters comes next
    auto next = [&k](std::string_view s, size_t& pos, int& half) -> int {
        while (pos < s.size()) {
            const auto& p = k.plain[static_cast<unsigned char>(s[pos])];
            if (half == 0) {
                // With a second letter the position stays on this byte and half records that the
                // next call must deliver it. "Straße" thus yields S, T, R, A, S, S, E, the same as
                // "STRASSE".
                half = p[1] ? 1 : 0;
                if (!half) ++pos;
                return p[0];
            }
            half = 0;
            ++pos;
            return p[1];
        }
        // -1 marks the end because 0 is a valid result, that of a NUL byte in the text.
        return -1;
    };
    for (;;) {
        const int x = next(a, i, ia);
        const int y = next(b, j, jb);
        // When b runs out, the texts are equal if a has ended too; with prefix, a may also go on.
        // If a ends first it is less, even with prefix.
        if (y < 0) return x < 0 || prefix ? 0 : 1;
        if (x < 0) return -1;
        if (x != y) return w[static_cast<uint8_t>(x)] < w[static_cast<uint8_t>(y)] ? -1 : 1;
    }
}

// Separates texts that tie on level 1 by their accents, still ignoring case: for "Bar" and "Bär"
// the weights of "A" and "Ä" decide, 65 against 66, so "Bar" comes first.
int germanLevel2(std::string_view a, std::string_view b) {
    const auto& k = germanKey();
    const auto& w = collationWeights();
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = w[k.upper[static_cast<unsigned char>(a[i])]];
        const uint8_t y = w[k.upper[static_cast<unsigned char>(b[i])]];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int collateGerman(std::string_view a, std::string_view b, bool prefix) {
    const std::string x = toCp1252Bytes(a), y = toCp1252Bytes(b);
    const int first = germanLevel1(x, y, prefix);
    // A prefix match ends at level 1, because level 2 would also compare accents and the lengths
    // of the full texts.
    if (first != 0 || prefix) return first;
    return germanLevel2(x, y);
}

bool lessGerman(std::string_view a, std::string_view b) {
    const int c = collateGerman(a, b);
    // collateGerman gives 0 for texts that differ only in case. The plain collation then decides,
    // placing "Abc" before "abc", so their order in a sort does not depend on the input.
    return c != 0 ? c < 0 : collateUtf8(a, b) < 0;
}

}  // namespace kb::core
