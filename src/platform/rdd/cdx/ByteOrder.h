#pragma once
// Integers in file bytes: little-endian (DBF header, CDX page and header fields) and big-endian
// (FPT blocks, CDX interior entries and numeric keys). The one set of helpers of the data layer;
// FileIo.h gives them to the table layer under the same names.

#include <cstdint>

namespace kb::rdd::cdx {

inline uint32_t getLe32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t getLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t getBe32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
inline uint16_t getBe16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint64_t getBe64(const unsigned char* p) {
    return (static_cast<uint64_t>(getBe32(p)) << 32) | getBe32(p + 4);
}

inline void putLe32(unsigned char* p, uint32_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}
inline void putLe16(unsigned char* p, uint16_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
inline void putBe32(unsigned char* p, uint32_t v) {
    p[0] = (v >> 24) & 0xFF;
    p[1] = (v >> 16) & 0xFF;
    p[2] = (v >> 8) & 0xFF;
    p[3] = v & 0xFF;
}
inline void putBe16(unsigned char* p, uint16_t v) {
    p[0] = (v >> 8) & 0xFF;
    p[1] = v & 0xFF;
}
inline void putBe64(unsigned char* p, uint64_t v) {
    putBe32(p, static_cast<uint32_t>(v >> 32));
    putBe32(p + 4, static_cast<uint32_t>(v));
}

// The first n (0..8) bytes as an integer of that width: the packed entries of a leaf page
// (little-endian) and chunks of keys (big-endian).
inline uint64_t getLeBytes(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int b = 0; b < n; ++b) v |= static_cast<uint64_t>(p[b]) << (8 * b);
    return v;
}
inline void putLeBytes(unsigned char* p, int n, uint64_t v) {
    for (int b = 0; b < n; ++b) p[b] = static_cast<unsigned char>((v >> (8 * b)) & 0xFF);
}
inline uint64_t getBeBytes(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int b = 0; b < n; ++b) v = (v << 8) | p[b];
    return v;
}

}  // namespace kb::rdd::cdx
