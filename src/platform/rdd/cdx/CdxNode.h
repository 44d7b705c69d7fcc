#pragma once
// The page layout of the compound index inside the engine: a node decoded from its 512-byte page
// (key bytes, record numbers, child pointers), the packing of leaf entries with duplicate and
// trailing compression, and the codecs between page bytes and nodes. Internal to the engine.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/rdd/cdx/ByteOrder.h"
#include "platform/rdd/cdx/CdxFile.h"
#include "platform/rdd/cdx/CdxKey.h"
#include "platform/rdd/cdx/RddMessage.h"

namespace kb::rdd::cdx {

constexpr uint32_t kPage = 512;
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Bytes 8-11 of the file header: the change counter (the "version number" of the published
// layout, which other programs leave alone or advance themselves), little-endian.
constexpr uint32_t kChangeCountOffset = 8;
constexpr uint32_t kLeafHead = 24;
constexpr uint32_t kInteriorHead = 12;
constexpr uint16_t kAttrRoot = 1;
constexpr uint16_t kAttrLeaf = 2;
constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptStructure = 0x80;
constexpr int kDirKeyLength = 10;
constexpr int kMaxDepth = 64;

// A failure inside one call; turned into a core::Error at the call's boundary.
struct Failure {
    int genCode;
    int osCode;
    RddMessage message;       // what the user reads
    std::string description;  // for the log
};

// A damaged page or header: fails the call with kGenCorruption.
[[noreturn]] void corrupt(const std::string& what);

inline int bitsFor(uint64_t v) {
    int b = 0;
    while (v) {
        ++b;
        v >>= 1;
    }
    return b;
}

// The bytes of one key in a decoded node: kept inside the entry up to kInline bytes (the common
// key lengths), so that decoding a page needs no allocation per key; longer keys go to the heap.
class KeyBytes {
  public:
    static constexpr size_t kInline = 44;
    KeyBytes() {}  // not "= default": a vector of new entries would zero every inline buffer
    KeyBytes(std::string_view s) { assign(s.data(), s.size()); }
    KeyBytes(const KeyBytes& o) { assign(o.data(), o.size_); }
    KeyBytes(KeyBytes&& o) noexcept { take(o); }
    KeyBytes& operator=(const KeyBytes& o) {
        if (this != &o) assign(o.data(), o.size_);
        return *this;
    }
    KeyBytes& operator=(KeyBytes&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    KeyBytes& operator=(std::string_view s) {
        assign(s.data(), s.size());
        return *this;
    }
    ~KeyBytes() { release(); }

    void assign(const char* p, size_t n) {
        if (n <= kInline) {
            // The source may lie in the heap buffer: it is copied before that buffer goes.
            char* old = heap_;
            std::memmove(inline_, p, n);
            heap_ = nullptr;
            delete[] old;
        } else {
            if (!heap_ || heapCapacity() < n) {
                char* h = new char[n];
                std::memcpy(h, p, n);
                release();
                heap_ = h;
                setHeapCapacity(n);
            } else {
                std::memmove(heap_, p, n);
            }
        }
        size_ = static_cast<uint32_t>(n);
    }
    const char* data() const { return heap_ ? heap_ : inline_; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }
    operator std::string_view() const { return view(); }
    friend bool operator==(const KeyBytes& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const KeyBytes& a, const KeyBytes& b) { return a.view() == b.view(); }

  private:
    // On the heap the inline bytes hold the capacity.
    size_t heapCapacity() const {
        uint32_t c;
        std::memcpy(&c, inline_, sizeof c);
        return c;
    }
    void setHeapCapacity(size_t n) {
        uint32_t c = static_cast<uint32_t>(n);
        std::memcpy(inline_, &c, sizeof c);
    }
    void release() {
        delete[] heap_;
        heap_ = nullptr;
    }
    void take(KeyBytes& o) {
        heap_ = o.heap_;
        size_ = o.size_;
        std::memcpy(inline_, o.inline_, heap_ ? sizeof(uint32_t) : size_);
        o.heap_ = nullptr;
        o.size_ = 0;
    }
    char* heap_ = nullptr;
    uint32_t size_ = 0;
    char inline_[kInline];
};

struct Entry {
    KeyBytes key;
    uint32_t recno = 0;
    uint32_t child = 0;  // interior only
};

inline int comparePair(std::string_view ka, uint32_t ra, std::string_view kb, uint32_t rb,
                       const uint8_t* weights) {
    int c = compareKeyBytes(ka, kb, weights);
    if (c != 0) return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

inline int comparePrefixBytes(std::string_view key, std::string_view bound,
                              const uint8_t* weights) {
    return compareKeyBytes(key.substr(0, std::min(key.size(), bound.size())), bound, weights);
}

struct Node {
    uint16_t attr = 0;
    uint32_t left = kNone;
    uint32_t right = kNone;
    std::vector<Entry> entries;
    bool leaf() const { return (attr & kAttrLeaf) != 0; }
    bool root() const { return (attr & kAttrRoot) != 0; }
};

// The packing of a leaf's entries: bit widths from the key length and the greatest record number.
struct LeafLayout {
    int recBits, dupBits, trailBits, bytes;
};
inline LeafLayout leafLayout(int keyLength, uint32_t maxRecno) {
    LeafLayout l{};
    l.dupBits = l.trailBits = bitsFor(static_cast<uint64_t>(keyLength));
    int need = std::max(1, bitsFor(maxRecno)) + l.dupBits + l.trailBits;
    l.bytes = (need + 7) / 8;
    // The spare bits go to the record number, up to the 32 bits of the record-number mask.
    l.recBits = std::min(32, l.bytes * 8 - l.dupBits - l.trailBits);
    return l;
}

// Both counts run eight bytes at a time: keys are mostly padding and shared prefixes.
inline uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline int trailCount(std::string_view key, char fill) {
    size_t n = key.size();
    const uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(fill);
    size_t t = 0;
    while (t + 8 <= n && load8(key.data() + n - t - 8) == pattern) t += 8;
    while (t < n && key[n - 1 - t] == fill) ++t;
    return static_cast<int>(t);
}
inline int dupCount(std::string_view prev, std::string_view key, int limit) {
    size_t d = 0, lim = static_cast<size_t>(limit);
    while (d + 8 <= lim) {
        uint64_t x = load8(prev.data() + d) ^ load8(key.data() + d);
        if constexpr (std::endian::native == std::endian::little) {
            if (x) return static_cast<int>(d + static_cast<size_t>(std::countr_zero(x)) / 8);
        } else if (x) {
            break;
        }
        d += 8;
    }
    while (d < lim && prev[d] == key[d]) ++d;
    return static_cast<int>(d);
}

// false when they do not fit into one page.
template <class GetKey, class GetRecno>
bool encodeLeaf(uint8_t* raw, uint16_t attr, uint32_t left, uint32_t right, int keyLength,
                char fill, size_t count, GetKey getKey, GetRecno getRecno) {
    uint32_t maxRecno = 0;
    for (size_t i = 0; i < count; ++i) maxRecno = std::max(maxRecno, getRecno(i));
    LeafLayout l = leafLayout(keyLength, maxRecno);
    std::memset(raw, 0, kPage);
    putLe16(raw, attr);
    putLe16(raw + 2, static_cast<uint32_t>(count));
    putLe32(raw + 4, left);
    putLe32(raw + 8, right);
    putLe32(raw + 14, l.recBits >= 32 ? 0xFFFFFFFFu : ((1u << l.recBits) - 1));
    raw[18] = static_cast<uint8_t>((1u << l.dupBits) - 1);
    raw[19] = static_cast<uint8_t>((1u << l.trailBits) - 1);
    raw[20] = static_cast<uint8_t>(l.recBits);
    raw[21] = static_cast<uint8_t>(l.dupBits);
    raw[22] = static_cast<uint8_t>(l.trailBits);
    raw[23] = static_cast<uint8_t>(l.bytes);
    int64_t infoEnd = kLeafHead + static_cast<int64_t>(count) * l.bytes;
    int64_t dataPos = kPage;
    std::string_view prev;
    for (size_t i = 0; i < count; ++i) {
        std::string_view k = getKey(i);
        int trail = trailCount(k, fill);
        int dup = i == 0 ? 0 : dupCount(prev, k, keyLength - trail);
        int len = keyLength - trail - dup;
        dataPos -= len;
        if (dataPos < infoEnd) return false;
        std::memcpy(raw + dataPos, k.data() + dup, static_cast<size_t>(len));
        uint64_t info = static_cast<uint64_t>(getRecno(i)) |
                        (static_cast<uint64_t>(dup) << l.recBits) |
                        (static_cast<uint64_t>(trail) << (l.recBits + l.dupBits));
        uint8_t* ip = raw + kLeafHead + i * static_cast<size_t>(l.bytes);
        putLeBytes(ip, l.bytes, info);
        prev = k;
    }
    if (infoEnd > dataPos) return false;
    putLe16(raw + 12, static_cast<uint32_t>(dataPos - infoEnd));
    return true;
}

void encodeInterior(uint8_t* raw, const Node& n, int keyLength);

inline size_t interiorCapacity(int keyLength) {
    return (kPage - kInteriorHead) / static_cast<size_t>(keyLength + 8);
}

// Bytes a leaf of these entries needs (an upper bound given the layout of maxRecno).
size_t leafBytes(const std::vector<Entry>& e, size_t from, size_t to, int keyLength, char fill);

// Decodes the page at offset (for the messages) into n; a damaged page fails with corrupt().
void decodeNode(const uint8_t* raw, int keyLength, char fill, Node& n, uint32_t offset);

}  // namespace kb::rdd::cdx
