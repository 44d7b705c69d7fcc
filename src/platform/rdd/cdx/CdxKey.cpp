/*
 * Turns typed values into byte strings that sort in value order when compared through the matching
 * weight table, and turns numeric and date keys back into values. keyFromValue picks the encoder
 * from the key type letter, and dates travel through the numeric encoding in both directions. Keys
 * must be compared with the table keyWeights returns for the same type letter.
 */
#include "platform/rdd/cdx/CdxKey.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/CodePage.h"
#include "platform/core/Collation.h"
#include "platform/core/Date.h"
#include "platform/rdd/cdx/ByteOrder.h"

namespace kb::rdd::cdx {

const uint8_t* keyWeights(char keyType) {
    static const std::array<uint8_t, 256> byteOrder = [] {
        std::array<uint8_t, 256> w{};
        for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<uint8_t>(i);
        return w;
    }();
    return keyType == kKeyChar ? core::collationWeights().data() : byteOrder.data();
}

std::string charKey(std::string_view cp1252, int keyLength) {
    std::string k(cp1252.substr(0, static_cast<size_t>(keyLength)));
    k.resize(static_cast<size_t>(keyLength), ' ');
    return k;
}

std::string numberKey(double value) {
    // Without this, -0 would be inverted to 7FFFFFFFFFFFFFFF while +0 becomes 8000000000000000,
    // giving two equal numbers different keys.
    if (value == 0.0) value = 0.0;  // folds -0 into +0
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // For example, 1.0 goes from 3FF0000000000000 to BFF0000000000000, and -1.0 from
    // BFF0000000000000 to 400FFFFFFFFFFFFF, so -1.0 sorts first.
    if (bits & 0x8000000000000000ULL)
        bits = ~bits;
    else
        bits |= 0x8000000000000000ULL;
    std::string k(8, '\0');
    putBe64(reinterpret_cast<unsigned char*>(k.data()), bits);
    return k;
}

double numberFromKey(std::string_view key) {
    // A key that is too short reads as 0.0, which callers cannot tell from a stored zero.
    if (key.size() < 8) return 0.0;
    uint64_t bits = getBe64(reinterpret_cast<const unsigned char*>(key.data()));
    if (bits & 0x8000000000000000ULL)
        bits &= ~0x8000000000000000ULL;
    else
        bits = ~bits;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string dateKey(int32_t julian) {
    return numberKey(static_cast<double>(julian));
}

int32_t julianFromKey(std::string_view key) {
    return static_cast<int32_t>(numberFromKey(key));
}

std::string logicalKey(bool value) {
    return value ? "T" : "F";
}

std::string keyFromValue(const core::Value& value, char keyType, int keyLength, bool forSearch) {
    switch (keyType) {
        case kKeyChar: {
            if (!value.isString()) return {};
            const std::string& text = value.asString();
            // ASCII reads the same in UTF-8 and CP1252.
            bool ascii = std::all_of(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            // Only ASCII text can be cut before conversion; elsewhere a UTF-8 character spans
            // several bytes, so an early cut could split it or drop characters that still fit.
            std::string bytes =
                ascii ? text.substr(0, std::min(text.size(), static_cast<size_t>(keyLength)))
                      : core::utf8ToCp1252(text);
            if (bytes.size() > static_cast<size_t>(keyLength))
                bytes.resize(static_cast<size_t>(keyLength));
            // With key length 5, "AB" stays two bytes for a search but is stored with three blanks
            // added.
            return forSearch ? bytes : charKey(bytes, keyLength);
        }
        case kKeyNumber:
            return value.isNumber() ? numberKey(value.asNumber()) : std::string();
        case kKeyDate:
            return value.isDate() ? dateKey(value.asDate().julian()) : std::string();
        case kKeyLogical:
            return value.isLogical() ? logicalKey(value.asLogical()) : std::string();
        default:
            return {};
    }
}

}  // namespace kb::rdd::cdx
