#pragma once
// Whole reads and writes at an offset, restarted after signals.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace kb::rdd {

// The count of bytes read (less than n only at the end of the file), -1 with errno on failure.
ssize_t preadFull(int fd, void* buf, size_t n, off_t offset);
// True when all n bytes were written.
bool pwriteFull(int fd, const void* buf, size_t n, off_t offset);

inline uint32_t getLe32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t getLe16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t getBe32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
inline uint16_t getBe16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline void putLe32(unsigned char* p, uint32_t v) {
    p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; p[2] = (v >> 16) & 0xFF; p[3] = (v >> 24) & 0xFF;
}
inline void putLe16(unsigned char* p, uint16_t v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; }
inline void putBe32(unsigned char* p, uint32_t v) {
    p[0] = (v >> 24) & 0xFF; p[1] = (v >> 16) & 0xFF; p[2] = (v >> 8) & 0xFF; p[3] = v & 0xFF;
}
inline void putBe16(unsigned char* p, uint16_t v) { p[0] = (v >> 8) & 0xFF; p[1] = v & 0xFF; }

}  // namespace kb::rdd
