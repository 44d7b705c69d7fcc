#pragma once
// Plain ASCII bytes eight at a time: the test that a text is ASCII (which reads the same in
// CP1252 and UTF-8) and the change of case of its letters, for the loops that run over every
// record of a table.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kb::core {

// True when no byte has the high bit.
inline bool isAscii(std::string_view text) {
    const char* p = text.data();
    const size_t n = text.size();
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        high |= w;
    }
    for (; i < n; ++i) high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

// The letters first..first+25 of ASCII bytes moved by delta (+0x20 to lower, -0x20 to upper).
inline void shiftAsciiLetters(char* p, size_t n, char first, int delta) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = kOnes * 0x80;
    const char last = static_cast<char>(first + 25);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // The high bit of each byte from the first letter on, and of each byte past the last
        // (bytes below 0x80, so no sum carries into the next byte).
        const uint64_t fromFirst = w + kOnes * static_cast<uint64_t>(0x80 - first);
        const uint64_t pastLast = w + kOnes * static_cast<uint64_t>(0x80 - last - 1);
        const uint64_t letters = (fromFirst & ~pastLast & kHigh) >> 2;  // 0x20 in each letter
        w = delta > 0 ? w + letters : w - letters;
        std::memcpy(p + i, &w, 8);
    }
    for (; i < n; ++i)
        if (p[i] >= first && p[i] <= last) p[i] = static_cast<char>(p[i] + delta);
}

// A-Z to a-z and a-z to A-Z in ASCII bytes.
inline void lowerAscii(char* p, size_t n) {
    shiftAsciiLetters(p, n, 'A', 'a' - 'A');
}
inline void upperAscii(char* p, size_t n) {
    shiftAsciiLetters(p, n, 'a', 'A' - 'a');
}

}  // namespace kb::core
