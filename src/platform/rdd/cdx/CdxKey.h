#pragma once
// Index keys as the compound index stores them: fixed-length byte strings compared byte by byte
// through a 256-entry weight table: the program's collation for C keys (core/Collation.h), the
// plain unsigned byte order for every other type, whose byte forms below are made for it.
//
//   C  the CP1252 bytes of the text, cut to the key length or padded with blanks;
//   N  the 8-byte IEEE double in big-endian byte order, with the sign bit set for values >= 0
//      and every bit inverted for values < 0 (so that -1 < -0.5 < 0 < 0.5 < 1 bytewise);
//      -0 is stored as 0;
//   D  the Julian day number (0 for the empty date) encoded as an N key;
//   L  "T" or "F".
// The fill byte of trailing compression in leaf pages is the blank for C keys and the zero byte
// for every other type.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace kb::rdd::cdx {

// Key type letters as the tag listing reports them.
inline constexpr char kKeyChar = 'C';
inline constexpr char kKeyNumber = 'N';
inline constexpr char kKeyDate = 'D';
inline constexpr char kKeyLogical = 'L';

// The trailing fill byte of a key type.
inline char keyFillByte(char keyType) {
    return keyType == kKeyChar ? ' ' : '\0';
}

// A C key: bytes cut to keyLength or padded with blanks.
std::string charKey(std::string_view cp1252, int keyLength);
// An 8-byte numeric key, and back.
std::string numberKey(double value);
double numberFromKey(std::string_view key);
// A date key from a Julian day number (0 = empty date).
std::string dateKey(int32_t julian);
int32_t julianFromKey(std::string_view key);
// "T" or "F".
std::string logicalKey(bool value);

// The key of a value for a tag of the given type and length. With forSearch a C key is neither
// padded nor cut below the key length (a shorter search key matches by prefix); longer texts are
// always cut to the key length. Strings are converted from UTF-8 to CP1252. A value whose type
// does not fit the key type gives an empty string.
std::string keyFromValue(const core::Value& value, char keyType, int keyLength, bool forSearch);

// The weights keys of a type compare by: the collation for C keys, the byte order otherwise.
const uint8_t* keyWeights(char keyType);

// Compares two keys by the weights (<0, 0, >0); inline, as every tree search calls it per entry.
// The weights are a permutation of the bytes, so the first differing byte decides: it is found
// eight bytes at a time, and only it is looked up.
inline int compareKeyBytes(std::string_view a, std::string_view b, const uint8_t* weights) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) {
                i += static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
                break;
            }
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    if (i < n)
        return weights[static_cast<unsigned char>(a[i])] < weights[static_cast<unsigned char>(b[i])]
                   ? -1
                   : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace kb::rdd::cdx
