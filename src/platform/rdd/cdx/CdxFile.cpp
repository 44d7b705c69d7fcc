#include "platform/rdd/cdx/CdxFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Error.h"
#include "platform/rdd/cdx/CdxKey.h"

namespace kb::rdd::cdx {

namespace {

constexpr uint32_t kPage = 512;
constexpr uint32_t kNone = 0xFFFFFFFFu;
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
    std::string description;
};

[[noreturn]] void corrupt(const std::string& what) { throw Failure{core::kGenCorruption, 0, "Corrupted index file: " + what}; }

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
           static_cast<uint32_t>(p[3]);
}
void putLe16(uint8_t* p, uint32_t v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; }
void putLe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF; }
void putBe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (v >> (24 - 8 * i)) & 0xFF; }

int bitsFor(uint64_t v) {
    int b = 0;
    while (v) { ++b; v >>= 1; }
    return b;
}

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string trimName(std::string_view key) {
    size_t n = key.size();
    while (n > 0 && (key[n - 1] == ' ' || key[n - 1] == '\0')) --n;
    return std::string(key.substr(0, n));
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
            release();
            std::memmove(inline_, p, n);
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

int comparePair(std::string_view ka, uint32_t ra, std::string_view kb, uint32_t rb) {
    int c = compareKeyBytes(ka, kb);
    if (c != 0) return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

int comparePrefixBytes(std::string_view key, std::string_view bound) {
    return compareKeyBytes(key.substr(0, std::min(key.size(), bound.size())), bound);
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
LeafLayout leafLayout(int keyLength, uint32_t maxRecno) {
    LeafLayout l{};
    l.dupBits = l.trailBits = bitsFor(static_cast<uint64_t>(keyLength));
    int need = std::max(1, bitsFor(maxRecno)) + l.dupBits + l.trailBits;
    l.bytes = (need + 7) / 8;
    // The spare bits go to the record number, up to the 32 bits of the record-number mask.
    l.recBits = std::min(32, l.bytes * 8 - l.dupBits - l.trailBits);
    return l;
}

// Both counts run eight bytes at a time: keys are mostly padding and shared prefixes.
uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
int trailCount(std::string_view key, char fill) {
    size_t n = key.size();
    const uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(fill);
    size_t t = 0;
    while (t + 8 <= n && load8(key.data() + n - t - 8) == pattern) t += 8;
    while (t < n && key[n - 1 - t] == fill) ++t;
    return static_cast<int>(t);
}
int dupCount(std::string_view prev, std::string_view key, int limit) {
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

// Encodes count leaf entries (keys through getKey, record numbers through getRecno) into raw;
// false when they do not fit into one page.
template <class GetKey, class GetRecno>
bool encodeLeaf(uint8_t* raw, uint16_t attr, uint32_t left, uint32_t right, int keyLength, char fill, size_t count,
                GetKey getKey, GetRecno getRecno) {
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
        uint64_t info = static_cast<uint64_t>(getRecno(i)) | (static_cast<uint64_t>(dup) << l.recBits) |
                        (static_cast<uint64_t>(trail) << (l.recBits + l.dupBits));
        uint8_t* ip = raw + kLeafHead + i * static_cast<size_t>(l.bytes);
        for (int b = 0; b < l.bytes; ++b) ip[b] = static_cast<uint8_t>((info >> (8 * b)) & 0xFF);
        prev = k;
    }
    if (infoEnd > dataPos) return false;
    putLe16(raw + 12, static_cast<uint32_t>(dataPos - infoEnd));
    return true;
}

void encodeInterior(uint8_t* raw, const Node& n, int keyLength) {
    std::memset(raw, 0, kPage);
    putLe16(raw, n.attr);
    putLe16(raw + 2, static_cast<uint32_t>(n.entries.size()));
    putLe32(raw + 4, n.left);
    putLe32(raw + 8, n.right);
    uint8_t* p = raw + kInteriorHead;
    for (const Entry& e : n.entries) {
        std::memcpy(p, e.key.data(), static_cast<size_t>(keyLength));
        putBe32(p + keyLength, e.recno);
        putBe32(p + keyLength + 4, e.child);
        p += keyLength + 8;
    }
}

size_t interiorCapacity(int keyLength) { return (kPage - kInteriorHead) / static_cast<size_t>(keyLength + 8); }

// Bytes a leaf of these entries needs (an upper bound given the layout of maxRecno).
size_t leafBytes(const std::vector<Entry>& e, size_t from, size_t to, int keyLength, char fill) {
    uint32_t maxRecno = 0;
    for (size_t i = from; i < to; ++i) maxRecno = std::max(maxRecno, e[i].recno);
    LeafLayout l = leafLayout(keyLength, maxRecno);
    size_t total = kLeafHead + (to - from) * static_cast<size_t>(l.bytes);
    for (size_t i = from; i < to; ++i) {
        int trail = trailCount(e[i].key, fill);
        int dup = i == from ? 0 : dupCount(e[i - 1].key, e[i].key, keyLength - trail);
        total += static_cast<size_t>(keyLength - trail - dup);
    }
    return total;
}

void decodeNode(const uint8_t* raw, int keyLength, char fill, Node& n, uint32_t offset) {
    auto bad = [&](const std::string& what) { corrupt(what + " in page at offset " + std::to_string(offset)); };
    n.attr = le16(raw);
    if (n.attr > 3) bad("bad node type");
    uint32_t count = le16(raw + 2);
    n.left = le32(raw + 4);
    n.right = le32(raw + 8);
    n.entries.clear();
    if (!n.leaf()) {
        if (count == 0) bad("empty interior node");
        if (count > interiorCapacity(keyLength)) bad("too many keys");
        n.entries.resize(count);
        const uint8_t* p = raw + kInteriorHead;
        for (uint32_t i = 0; i < count; ++i) {
            Entry& e = n.entries[i];
            e.key.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(keyLength));
            e.recno = be32(p + keyLength);
            e.child = be32(p + keyLength + 4);
            p += keyLength + 8;
        }
        return;
    }
    uint32_t freeSpace = le16(raw + 12);
    int recBits = raw[20], dupBits = raw[21], trailBits = raw[22], bytes = raw[23];
    if (count == 0) {
        if (freeSpace > kPage - kLeafHead) bad("bad free space count");
        return;
    }
    if (bytes < 1 || bytes > 8 || recBits + dupBits + trailBits > bytes * 8 || recBits > 32 || dupBits > 16 ||
        trailBits > 16)
        bad("bad leaf bit widths");
    if (kLeafHead + static_cast<uint64_t>(count) * static_cast<uint64_t>(bytes) > kPage) bad("too many keys");
    uint64_t recMask = recBits >= 64 ? ~0ULL : ((1ULL << recBits) - 1);
    uint64_t dupMask = (1ULL << dupBits) - 1;
    uint64_t trailMask = (1ULL << trailBits) - 1;
    int64_t infoEnd = kLeafHead + static_cast<int64_t>(count) * bytes;
    int64_t dataPos = kPage;
    n.entries.resize(count);
    // Each key is put together where the one before it lies, so its shared prefix is in place.
    char key[kMaxKeyLength];
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* ip = raw + kLeafHead + static_cast<size_t>(i) * static_cast<size_t>(bytes);
        uint64_t info = 0;
        for (int b = 0; b < bytes; ++b) info |= static_cast<uint64_t>(ip[b]) << (8 * b);
        uint32_t recno = static_cast<uint32_t>(info & recMask);
        int dup = static_cast<int>((info >> recBits) & dupMask);
        int trail = static_cast<int>((info >> (recBits + dupBits)) & trailMask);
        if ((i == 0 && dup != 0) || dup > keyLength || trail > keyLength || dup + trail > keyLength)
            bad("key longer than the tag");
        int len = keyLength - dup - trail;
        dataPos -= len;
        if (dataPos < infoEnd) bad("key data overlaps the entries");
        Entry& e = n.entries[i];
        std::memcpy(key + dup, raw + dataPos, static_cast<size_t>(len));
        std::memset(key + dup + len, static_cast<unsigned char>(fill), static_cast<size_t>(trail));
        e.key.assign(key, static_cast<size_t>(keyLength));
        e.recno = recno;
    }
    if (static_cast<int64_t>(freeSpace) != dataPos - infoEnd) bad("inconsistent free space count");
}

struct Page {
    std::array<uint8_t, kPage> raw{};
    std::optional<Node> node;
    int keyLength = 0;  // of the decoded node
    char fill = ' ';
    bool dirty = false;
    bool fresh = false;   // beyond the old end of the file or newly allocated
    bool header = false;  // part of a tag header
};

// The tag as the current call sees it.
struct TagCtx {
    uint32_t header = 0;
    int keyLength = 0;
    char fill = ' ';
    uint32_t root = 0;
    bool unique = false;
    bool descending = false;
};

struct Pos {
    uint32_t page = 0;
    int index = -1;        // -1: off the order
    Node* node = nullptr;  // the decoded page, while the call that found it runs
    bool valid() const { return index >= 0; }
};

}  // namespace

struct CdxImpl {
    std::string path;
    int fd = -1;
    bool readOnly = false;
    bool keepCache = false;
    uint64_t fileEnd = 0;
    bool haveEnd = false;
    std::unordered_map<uint32_t, Page> cache;
    std::unordered_set<uint32_t> allocatedNow;
    std::vector<uint32_t> dirtyList;  // pages marked dirty in this call (may repeat)
    // Expression pages of the tag headers seen while the cache lives (a page loaded later is
    // flagged as a header from it, so that node() needs only the page's flag).
    std::unordered_set<uint32_t> headerPages;
    std::map<uint32_t, char> keyTypes;  // header offset -> key type given by the caller
    // Changes whenever the cached pages or their decoded nodes may have changed: the cache was
    // dropped, a writing call began or ended, a root moved, a key type was set. Whatever is
    // remembered between calls (tag contexts, a cursor's leaf) is used only while it is unchanged.
    uint64_t epoch = 1;
    std::vector<TagCtx> keptCtx;  // tag contexts read in this epoch

    void changed() {
        ++epoch;
        keptCtx.clear();
    }

    ~CdxImpl() {
        if (fd >= 0) ::close(fd);
    }

    // ---- call boundary ----

    void dropCache() {
        // A map that once held a large tag would clear its whole bucket array on every call.
        if (cache.bucket_count() > 256)
            std::unordered_map<uint32_t, Page>().swap(cache);
        else if (!cache.empty())
            cache.clear();
        dirtyList.clear();
        if (!headerPages.empty()) headerPages.clear();
        changed();
    }

    void raise(const Failure& f, const char* operation) {
        core::Error e;
        e.genCode = f.genCode;
        e.osCode = f.osCode;
        e.subSystem = "DBFCDX";
        e.description = f.description;
        e.operation = operation;
        e.fileName = path;
        e.canDefault = true;
        core::raiseError(e);
    }

    void begin() {
        if (allocatedNow.bucket_count() > 256)
            std::unordered_set<uint32_t>().swap(allocatedNow);
        else if (!allocatedNow.empty())
            allocatedNow.clear();
        if (!keepCache) {
            dropCache();
            haveEnd = false;
        }
        if (!haveEnd) {
            struct stat st {};
            if (::fstat(fd, &st) != 0) throw Failure{core::kGenRead, errno, "Cannot read the index file"};
            fileEnd = static_cast<uint64_t>(st.st_size);
            haveEnd = true;
        }
    }

    template <class R, class F>
    R run(const char* operation, bool writes, R fallback, F&& body) {
        std::optional<Failure> failure;
        try {
            begin();
            if (writes) {
                if (readOnly) throw Failure{core::kGenReadOnly, 0, "The index file is open read-only"};
                changed();
            }
            R r = body();
            writeDirty();
            if (!keepCache) dropCache();
            if (writes) changed();
            return r;
        } catch (const Failure& f) {
            failure = f;
        } catch (const std::bad_alloc&) {
            failure = Failure{core::kGenMem, 0, "Not enough memory for the index"};
        } catch (const std::exception& e) {
            // Nothing else is expected; whatever it is, it must not leave the library.
            failure = Failure{core::kGenCorruption, 0, std::string("Index failure: ") + e.what()};
        }
        dropCache();
        haveEnd = false;
        raise(*failure, operation);
        return fallback;
    }

    // ---- pages ----

    void checkOffset(uint32_t off, const char* what) const {
        if (off == kNone || off % kPage != 0 || off < 2 * kPage || static_cast<uint64_t>(off) + kPage > fileEnd)
            corrupt(std::string(what) + " points outside the file (" + std::to_string(off) + ")");
    }

    Page& page(uint32_t off) {
        auto it = cache.find(off);
        if (it != cache.end()) return it->second;
        if (static_cast<uint64_t>(off) + kPage > fileEnd) corrupt("page past the end of the file (" + std::to_string(off) + ")");
        Page p;
        ssize_t n = ::pread(fd, p.raw.data(), kPage, static_cast<off_t>(off));
        if (n < 0) throw Failure{core::kGenRead, errno, "Cannot read the index file"};
        if (n != static_cast<ssize_t>(kPage)) corrupt("short page at offset " + std::to_string(off));
        p.header = !headerPages.empty() && headerPages.count(off) != 0;
        return cache.emplace(off, std::move(p)).first->second;
    }

    Node& node(const TagCtx& t, uint32_t off) {
        checkOffset(off, "node pointer");
        Page& p = page(off);
        if (p.header) corrupt("node pointer to a tag header (" + std::to_string(off) + ")");
        if (!p.node || p.keyLength != t.keyLength || p.fill != t.fill) {
            Node n;
            decodeNode(p.raw.data(), t.keyLength, t.fill, n, off);
            p.node = std::move(n);
            p.keyLength = t.keyLength;
            p.fill = t.fill;
        }
        return *p.node;
    }

    void markDirty(uint32_t off, Page& p) {
        if (!p.dirty) {
            p.dirty = true;
            dirtyList.push_back(off);
        }
    }
    void touch(uint32_t off) { markDirty(off, cache.at(off)); }

    uint32_t freeHead() { return le32(page(0).raw.data() + 4); }
    void setFreeHead(uint32_t v) {
        Page& h = page(0);
        putLe32(h.raw.data() + 4, v);
        markDirty(0, h);
        h.header = true;
    }

    uint32_t allocPage() {
        uint32_t head = freeHead();
        if (head != kNone && head != 0) {
            checkOffset(head, "free list");
            if (!allocatedNow.insert(head).second) corrupt("loop in the free list");
            Page& p = page(head);
            if (p.header || headerPages.count(head)) corrupt("free list points to a tag header");
            uint32_t next = le32(p.raw.data());
            if (next == head) corrupt("loop in the free list");
            setFreeHead(next);
            p.node.reset();
            p.raw.fill(0);
            markDirty(head, p);
            p.fresh = true;
            return head;
        }
        uint32_t off = static_cast<uint32_t>(fileEnd);
        if (fileEnd + kPage > 0xFFFFFE00ULL) throw Failure{core::kGenLimit, 0, "The index file is too large"};
        fileEnd += kPage;
        allocatedNow.insert(off);
        Page p;
        p.dirty = true;
        p.fresh = true;
        cache[off] = std::move(p);
        dirtyList.push_back(off);
        return off;
    }

    void freePage(uint32_t off) {
        allocatedNow.erase(off);
        Page& p = page(off);
        p.node.reset();
        p.raw.fill(0);
        putLe32(p.raw.data(), freeHead());
        markDirty(off, p);
        setFreeHead(off);
    }

    void writeDirty() {
        std::vector<uint32_t> order;
        for (uint32_t off : dirtyList) {
            auto it = cache.find(off);
            if (it != cache.end() && it->second.dirty) order.push_back(off);
        }
        dirtyList.clear();
        std::sort(order.begin(), order.end());
        order.erase(std::unique(order.begin(), order.end()), order.end());
        if (order.empty()) return;
        auto rank = [&](uint32_t off) {
            const Page& p = cache.at(off);
            return p.header ? 2 : (p.fresh ? 0 : 1);
        };
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            int ra = rank(a), rb = rank(b);
            return ra != rb ? ra < rb : a < b;
        });
        for (uint32_t off : order) {
            Page& p = cache.at(off);
            if (p.node) {
                if (p.node->leaf()) {
                    const auto& e = p.node->entries;
                    if (!encodeLeaf(p.raw.data(), p.node->attr, p.node->left, p.node->right, p.keyLength, p.fill, e.size(),
                                    [&](size_t i) { return std::string_view(e[i].key); },
                                    [&](size_t i) { return e[i].recno; }))
                        throw Failure{core::kGenWrite, 0, "Index page overflow"};
                } else {
                    encodeInterior(p.raw.data(), *p.node, p.keyLength);
                }
            }
        }
        // Contiguous runs of one rank go out in one write.
        std::vector<uint8_t> buf;
        size_t i = 0;
        while (i < order.size()) {
            size_t j = i + 1;
            while (j < order.size() && order[j] == order[j - 1] + kPage && rank(order[j]) == rank(order[i])) ++j;
            buf.resize((j - i) * kPage);
            for (size_t k = i; k < j; ++k) std::memcpy(buf.data() + (k - i) * kPage, cache.at(order[k]).raw.data(), kPage);
            size_t done = 0;
            while (done < buf.size()) {
                ssize_t n = ::pwrite(fd, buf.data() + done, buf.size() - done, static_cast<off_t>(order[i]) + static_cast<off_t>(done));
                if (n < 0) {
                    if (errno == EINTR) continue;
                    throw Failure{core::kGenWrite, errno, "Cannot write the index file"};
                }
                done += static_cast<size_t>(n);
            }
            i = j;
        }
        for (uint32_t off : order) {
            Page& p = cache.at(off);
            p.dirty = false;
            p.fresh = false;
        }
    }

    // ---- tag headers ----

    TagCtx tagCtx(uint32_t header) {
        for (const TagCtx& k : keptCtx)
            if (k.header == header) return k;
        if (header % kPage != 0 || static_cast<uint64_t>(header) + 2 * kPage > fileEnd)
            corrupt("tag header outside the file (" + std::to_string(header) + ")");
        Page& p = page(header);
        p.header = true;
        // The expression page is not read here: it is only remembered, so no node pointer may use it.
        auto pool = cache.find(header + kPage);
        if (pool != cache.end()) pool->second.header = true;
        headerPages.insert(header + kPage);
        const uint8_t* r = p.raw.data();
        TagCtx t;
        t.header = header;
        t.root = le32(r);
        t.keyLength = le16(r + 12);
        uint8_t opt = r[14];
        if (t.keyLength < 1 || t.keyLength > kMaxKeyLength) corrupt("bad key length " + std::to_string(t.keyLength));
        if (!(opt & kOptCompact)) corrupt("not a compact index");
        t.unique = (opt & kOptUnique) != 0;
        t.descending = le16(r + 502) != 0;
        if (header == 0) {
            if (t.keyLength != kDirKeyLength) corrupt("bad tag directory");
            t.fill = ' ';
        } else {
            auto it = keyTypes.find(header);
            t.fill = keyFillByte(it == keyTypes.end() ? kKeyChar : it->second);
        }
        keptCtx.push_back(t);
        return t;
    }

    void setRoot(TagCtx& t, uint32_t root) {
        for (TagCtx& k : keptCtx)
            if (k.header == t.header) k.root = root;
        t.root = root;
        Page& p = page(t.header);
        putLe32(p.raw.data(), root);
        markDirty(t.header, p);
    }

    TagInfo readInfo(uint32_t header, const std::string& name) {
        TagCtx t = tagCtx(header);
        const uint8_t* r = page(header).raw.data();
        const uint8_t* pool = page(header + kPage).raw.data();
        auto text = [&](uint32_t pos, uint32_t len) {
            if (pos + len > kPage) corrupt("bad expression pool");
            std::string s(reinterpret_cast<const char*>(pool + pos), len);
            size_t z = s.find('\0');
            if (z != std::string::npos) s.resize(z);
            return s;
        };
        TagInfo info;
        info.name = name;
        uint32_t keyPos = le16(r + 508), keyLen = le16(r + 510);
        uint32_t forPos = le16(r + 504), forLen = le16(r + 506);
        info.keyExpr = text(keyPos, keyLen);
        if (forLen > 1) {
            if (forPos == keyPos && keyLen > 0) forPos = keyPos + keyLen;
            info.forExpr = text(forPos, forLen);
        }
        info.unique = t.unique;
        info.descending = t.descending;
        info.keyLength = t.keyLength;
        auto it = keyTypes.find(header);
        info.keyType = it == keyTypes.end() ? kKeyChar : it->second;
        return info;
    }

    // ---- tree search ----

    // The first entry for which pred holds (pred false ... false true ... true in key order).
    template <class Pred>
    Pos firstWhere(const TagCtx& t, Pred pred) {
        uint32_t off = t.root;
        for (int depth = 0;; ++depth) {
            if (depth > kMaxDepth) corrupt("loop in the tree");
            Node& n = node(t, off);
            size_t first = static_cast<size_t>(
                std::partition_point(n.entries.begin(), n.entries.end(), [&](const Entry& e) { return !pred(e); }) -
                n.entries.begin());
            if (n.leaf()) {
                if (first < n.entries.size()) return Pos{off, static_cast<int>(first), &n};
                // Not in this leaf (only in a tree whose interior keys are stale): go on rightwards.
                for (Pos q = stepFrom(t, off, n, static_cast<int>(n.entries.size()) - 1, +1); q.valid();
                     q = stepFrom(t, q.page, *q.node, q.index, +1)) {
                    if (pred(q.node->entries[static_cast<size_t>(q.index)])) return q;
                }
                return Pos{};
            }
            if (first == n.entries.size()) return Pos{};
            off = n.entries[first].child;
        }
    }

    Pos edge(const TagCtx& t, bool lastSide) {
        uint32_t off = t.root;
        for (int depth = 0;; ++depth) {
            if (depth > kMaxDepth) corrupt("loop in the tree");
            Node& n = node(t, off);
            if (n.leaf()) {
                if (n.entries.empty()) {
                    if (n.root()) return Pos{};
                    return stepFrom(t, off, n, lastSide ? 0 : -1, lastSide ? -1 : +1);
                }
                return Pos{off, lastSide ? static_cast<int>(n.entries.size()) - 1 : 0, &n};
            }
            off = lastSide ? n.entries.back().child : n.entries.front().child;
        }
    }

    // The entry after (dir +1) or before (dir -1) index in the leaf at off.
    Pos stepFrom(const TagCtx& t, uint32_t off, int index, int dir) { return stepFrom(t, off, node(t, off), index, dir); }
    // The same from the leaf's decoded node at hand.
    Pos stepFrom(const TagCtx& t, uint32_t off, Node& start, int index, int dir) {
        Node* n = &start;
        int next = index + dir;
        if (next >= 0 && next < static_cast<int>(n->entries.size())) return Pos{off, next, n};
        // The entry we come from: the sibling's keys must lie beyond it, so that a cycle of
        // sibling links (even one with matching back links) cannot be walked for ever. Its node
        // stays as it is while the siblings are read.
        const Entry* from = nullptr;
        if (index >= 0 && index < static_cast<int>(n->entries.size())) from = &n->entries[static_cast<size_t>(index)];
        uint64_t limit = fileEnd / kPage;
        for (uint64_t steps = 0;; ++steps) {
            if (steps > limit) corrupt("loop in the sibling links");
            uint32_t sib = dir > 0 ? n->right : n->left;
            if (sib == kNone) return Pos{};
            Node& s = node(t, sib);
            if (!s.leaf()) corrupt("sibling of a leaf is no leaf (" + std::to_string(sib) + ")");
            if ((dir > 0 ? s.left : s.right) != off) corrupt("broken sibling link at " + std::to_string(sib));
            if (!s.entries.empty()) {
                const Entry& e = dir > 0 ? s.entries.front() : s.entries.back();
                if (from && comparePair(e.key, e.recno, from->key, from->recno) * dir <= 0)
                    corrupt("sibling keys out of order at " + std::to_string(sib));
                return Pos{sib, dir > 0 ? 0 : static_cast<int>(s.entries.size()) - 1, &s};
            }
            off = sib;
            n = &s;
        }
    }

    const Entry& entryAt(const TagCtx& t, Pos p) {
        Node& n = p.node ? *p.node : node(t, p.page);
        if (static_cast<size_t>(p.index) >= n.entries.size()) corrupt("entry outside its page at " + std::to_string(p.page));
        return n.entries[static_cast<size_t>(p.index)];
    }

    // ---- tree changes ----

    struct Step {
        uint32_t page;
        size_t index;
    };

    std::vector<Step> descendFor(const TagCtx& t, std::string_view key, uint32_t recno) {
        std::vector<Step> path;
        uint32_t off = t.root;
        for (int depth = 0;; ++depth) {
            if (depth > kMaxDepth) corrupt("loop in the tree");
            Node& n = node(t, off);
            if (depth == 0 && !n.root()) corrupt("root node without the root flag");
            size_t i = static_cast<size_t>(
                std::partition_point(n.entries.begin(), n.entries.end(),
                                     [&](const Entry& e) { return comparePair(e.key, e.recno, key, recno) < 0; }) -
                n.entries.begin());
            if (n.leaf()) {
                path.push_back({off, i});
                return path;
            }
            if (i == n.entries.size()) i = n.entries.size() - 1;
            path.push_back({off, i});
            off = n.entries[i].child;
        }
    }

    // Sets the parent's entry to the child's last (key, recno); true when that changed it.
    bool refreshEntry(const TagCtx& t, Node& parent, size_t index) {
        Node& child = node(t, parent.entries[index].child);
        if (child.entries.empty()) return false;
        Entry& e = parent.entries[index];
        const Entry& last = child.entries.back();
        if (e.recno == last.recno && e.key == last.key.view()) return false;
        e.key = last.key;
        e.recno = last.recno;
        return true;
    }

    bool overflows(const TagCtx& t, const Node& n) {
        if (n.leaf()) return leafBytes(n.entries, 0, n.entries.size(), t.keyLength, t.fill) > kPage;
        return n.entries.size() > interiorCapacity(t.keyLength);
    }

    // Splits the node at off; it keeps the lower part, the returned new right sibling the rest.
    uint32_t split(const TagCtx& t, uint32_t off) {
        size_t at;
        {
            Node& n = node(t, off);
            size_t count = n.entries.size();
            if (n.leaf()) {
                // The split point that balances the bytes of the two halves.
                size_t best = count / 2;
                size_t bestCost = SIZE_MAX;
                for (size_t i = 1; i < count; ++i) {
                    size_t a = leafBytesQuick(t, n.entries, 0, i), b = leafBytesQuick(t, n.entries, i, count);
                    if (a <= kPage && b <= kPage && std::max(a, b) < bestCost) {
                        bestCost = std::max(a, b);
                        best = i;
                    }
                }
                at = best;
            } else {
                at = count / 2;
            }
        }
        uint32_t newOff = allocPage();
        Node& n = node(t, off);  // map references survive the allocation above
        Node right;
        right.attr = static_cast<uint16_t>(n.attr & kAttrLeaf);
        right.entries.assign(std::make_move_iterator(n.entries.begin() + static_cast<long>(at)),
                             std::make_move_iterator(n.entries.end()));
        n.entries.resize(at);
        right.left = off;
        right.right = n.right;
        if (n.right != kNone) {
            Node& rr = node(t, n.right);
            rr.left = newOff;
            touch(n.right);
        }
        n.right = newOff;
        touch(off);
        Page& np = cache.at(newOff);
        np.node = std::move(right);
        np.keyLength = t.keyLength;
        np.fill = t.fill;
        markDirty(newOff, np);
        return newOff;
    }

    // leafBytes without quadratic cost: sizes from per-entry figures computed once per split.
    std::vector<size_t> splitFull_, splitPacked_;
    const std::vector<Entry>* splitFor_ = nullptr;
    size_t splitInfo_ = 0;
    size_t leafBytesQuick(const TagCtx& t, const std::vector<Entry>& e, size_t from, size_t to) {
        if (splitFor_ != &e || splitFull_.size() != e.size()) {
            splitFor_ = &e;
            splitFull_.assign(e.size(), 0);
            splitPacked_.assign(e.size() + 1, 0);
            uint32_t maxRecno = 0;
            for (const Entry& x : e) maxRecno = std::max(maxRecno, x.recno);
            splitInfo_ = static_cast<size_t>(leafLayout(t.keyLength, maxRecno).bytes);
            for (size_t i = 0; i < e.size(); ++i) {
                int trail = trailCount(e[i].key, t.fill);
                int dup = i == 0 ? 0 : dupCount(e[i - 1].key, e[i].key, t.keyLength - trail);
                splitFull_[i] = static_cast<size_t>(t.keyLength - trail);
                splitPacked_[i + 1] = splitPacked_[i] + static_cast<size_t>(t.keyLength - trail - dup);
            }
        }
        if (from >= to) return kLeafHead;
        size_t data = splitFull_[from] + (splitPacked_[to] - splitPacked_[from + 1]);
        return kLeafHead + (to - from) * splitInfo_ + data;
    }

    void fixUpInsert(TagCtx& t, const std::vector<Step>& path) {
        uint32_t newRight = 0;
        for (size_t lvl = path.size(); lvl-- > 0;) {
            uint32_t off = path[lvl].page;
            Node& n = node(t, off);
            // The leaf changed; a node above only when its entry for the child did (an unchanged
            // page is not written again).
            bool changed = lvl + 1 == path.size();
            if (!changed) {
                size_t idx = path[lvl].index;
                changed = refreshEntry(t, n, idx);
                if (newRight) {
                    Entry e;
                    const Node& r = node(t, newRight);
                    e.key = r.entries.back().key;
                    e.recno = r.entries.back().recno;
                    e.child = newRight;
                    n.entries.insert(n.entries.begin() + static_cast<long>(idx) + 1, std::move(e));
                    changed = true;
                }
            }
            if (changed) touch(off);
            newRight = 0;
            splitFor_ = nullptr;
            if (overflows(t, node(t, off))) newRight = split(t, off);
            splitFor_ = nullptr;
            if (lvl == 0 && newRight) {
                uint32_t rootOff = allocPage();
                Node& left = node(t, off);
                left.attr = static_cast<uint16_t>(left.attr & ~kAttrRoot);
                Node& right = node(t, newRight);
                right.attr = static_cast<uint16_t>(right.attr & ~kAttrRoot);
                Node root;
                root.attr = kAttrRoot;
                root.entries.push_back(Entry{left.entries.back().key, left.entries.back().recno, off});
                root.entries.push_back(Entry{right.entries.back().key, right.entries.back().recno, newRight});
                Page& rp = cache.at(rootOff);
                rp.node = std::move(root);
                rp.keyLength = t.keyLength;
                rp.fill = t.fill;
                markDirty(rootOff, rp);
                setRoot(t, rootOff);
            }
        }
    }

    void fixUpRemove(TagCtx& t, const std::vector<Step>& path) {
        bool dropChild = false;
        for (size_t lvl = path.size(); lvl-- > 0;) {
            uint32_t off = path[lvl].page;
            Node& n = node(t, off);
            bool changed = lvl + 1 == path.size();
            if (!changed) {
                size_t idx = path[lvl].index;
                if (dropChild) {
                    n.entries.erase(n.entries.begin() + static_cast<long>(idx));
                    changed = true;
                } else {
                    changed = refreshEntry(t, n, idx);
                }
            }
            if (changed) touch(off);
            dropChild = false;
            if (n.entries.empty() && lvl > 0) {
                uint32_t l = n.left, r = n.right;
                if (l != kNone) { node(t, l).right = r; touch(l); }
                if (r != kNone) { node(t, r).left = l; touch(r); }
                freePage(off);
                dropChild = true;
            }
        }
        uint32_t rootOff = path[0].page;
        Node* root = &node(t, rootOff);
        if (root->entries.empty() && !root->leaf()) {
            root->attr = kAttrRoot | kAttrLeaf;
            root->left = root->right = kNone;
            touch(rootOff);
        }
        while (!root->leaf() && root->entries.size() == 1) {
            uint32_t child = root->entries[0].child;
            Node& c = node(t, child);
            c.attr = static_cast<uint16_t>(c.attr | kAttrRoot);
            c.left = c.right = kNone;
            touch(child);
            freePage(rootOff);
            setRoot(t, child);
            rootOff = child;
            root = &node(t, rootOff);
        }
    }

    // The key padded with the fill byte or cut to the key length, in buf when it must change.
    static std::string_view normalizedIn(const TagCtx& t, std::string_view key, char (&buf)[kMaxKeyLength]) {
        const size_t kl = static_cast<size_t>(t.keyLength);
        if (key.size() == kl) return key;
        size_t n = std::min(key.size(), kl);
        std::memcpy(buf, key.data(), n);
        std::memset(buf + n, static_cast<unsigned char>(t.fill), kl - n);
        return {buf, kl};
    }

    std::string normalized(const TagCtx& t, std::string_view key) {
        std::string k(key.substr(0, static_cast<size_t>(t.keyLength)));
        k.resize(static_cast<size_t>(t.keyLength), t.fill);
        return k;
    }

    bool insertKey(TagCtx& t, std::string_view rawKey, uint32_t recno) {
        char buf[kMaxKeyLength];
        std::string_view key = normalizedIn(t, rawKey, buf);
        if (t.unique) {
            Pos p = firstWhere(t, [&](const Entry& e) { return compareKeyBytes(e.key, key) >= 0; });
            if (p.valid() && entryAt(t, p).key == key) return false;
        }
        auto path = descendFor(t, key, recno);
        Node& leaf = node(t, path.back().page);
        if (!leaf.leaf()) corrupt("interior node where a leaf belongs");
        leaf.entries.insert(leaf.entries.begin() + static_cast<long>(path.back().index), Entry{KeyBytes(key), recno, 0});
        fixUpInsert(t, path);
        return true;
    }

    bool removeKey(TagCtx& t, std::string_view rawKey, uint32_t recno) {
        char buf[kMaxKeyLength];
        std::string_view key = normalizedIn(t, rawKey, buf);
        auto path = descendFor(t, key, recno);
        Node& leaf = node(t, path.back().page);
        size_t i = path.back().index;
        if (i >= leaf.entries.size() || leaf.entries[i].key != key || leaf.entries[i].recno != recno) return false;
        leaf.entries.erase(leaf.entries.begin() + static_cast<long>(i));
        fixUpRemove(t, path);
        return true;
    }

    // Every page of the tree below root (each once; a page reached twice is a fault).
    void collectPages(const TagCtx& t, std::vector<uint32_t>& out) {
        std::unordered_set<uint32_t> seen;
        std::vector<std::pair<uint32_t, int>> todo{{t.root, 0}};
        while (!todo.empty()) {
            auto [off, depth] = todo.back();
            todo.pop_back();
            if (depth > kMaxDepth || !seen.insert(off).second) corrupt("loop in the tree");
            Node& n = node(t, off);
            out.push_back(off);
            if (!n.leaf())
                for (const Entry& e : n.entries) todo.push_back({e.child, depth + 1});
        }
    }

    // Replaces the tree of t by one built bottom-up from keys.
    void bulkBuild(TagCtx& t, std::vector<KeyEntry>& keys) {
        for (KeyEntry& k : keys) {
            if (k.key.size() != static_cast<size_t>(t.keyLength)) k.key = normalized(t, k.key);
        }
        auto less = [](const KeyEntry& a, const KeyEntry& b) { return comparePair(a.key, a.recno, b.key, b.recno) < 0; };
        if (!std::is_sorted(keys.begin(), keys.end(), less)) std::sort(keys.begin(), keys.end(), less);
        if (t.unique) {
            auto last = std::unique(keys.begin(), keys.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; });
            keys.erase(last, keys.end());
        }
        buildTree(t, keys.size(), [&](size_t i) { return std::string_view(keys[i].key); }, [&](size_t i) { return keys[i].recno; },
                  false);
    }

    // The same from keys packed side by side in (key, record number) order; keys out of that
    // order fail the call before anything is written.
    void bulkBuild(TagCtx& t, const PackedKeys& keys) {
        const size_t kl = static_cast<size_t>(t.keyLength);
        const size_t count = keys.recnos.size();
        if (keys.bytes.size() != count * kl) throw Failure{core::kGenArg, 0, "Packed keys do not fit the key length of the tag"};
        auto keyAt = [&](size_t i) { return keys.bytes.substr(i * kl, kl); };
        if (!t.unique) {
            buildTree(t, count, keyAt, [&](size_t i) { return keys.recnos[i]; }, true);
            return;
        }
        // A unique tag keeps the first record of each key.
        std::vector<uint32_t> firsts;
        for (size_t i = 0; i < count; ++i)
            if (i == 0 || keyAt(i) != keyAt(i - 1)) firsts.push_back(static_cast<uint32_t>(i));
        buildTree(t, firsts.size(), [&](size_t i) { return keyAt(firsts[i]); }, [&](size_t i) { return keys.recnos[firsts[i]]; },
                  true);
    }

    // Frees the tree of t and writes the count keys (of the key length, in order) into new pages
    // bottom-up: full leaves, then interior levels over them.
    template <class KeyAt, class RecnoAt>
    void buildTree(TagCtx& t, size_t count, KeyAt keyAt, RecnoAt recnoAt, bool checkOrder) {
        std::vector<uint32_t> old;
        collectPages(t, old);
        for (uint32_t off : old) freePage(off);

        struct Child {
            std::string_view key;
            uint32_t recno;
            uint32_t page;
        };
        std::vector<Child> level;
        const int kl = t.keyLength;
        const char fill = t.fill;
        size_t i = 0;
        uint32_t prevPage = kNone;
        uint32_t cur = allocPage();
        std::string_view prev;  // the key before keyAt(i)
        do {
            // Take as many keys as fit into one leaf.
            size_t from = i;
            size_t data = 0;
            uint32_t maxRecno = 0;
            size_t entryBytes = static_cast<size_t>(leafLayout(kl, 0).bytes);
            while (i < count) {
                std::string_view k = keyAt(i);
                uint32_t recno = recnoAt(i);
                int trail = trailCount(k, fill);
                int limit = kl - trail;
                int dup = i > from ? dupCount(prev, k, limit) : 0;
                if (checkOrder && i > 0) {
                    // Past the shared prefix the first differing byte decides; a prefix that
                    // reaches the key's own fill leaves the rest to compare.
                    int c = i > from && dup < limit
                                ? static_cast<unsigned char>(k[static_cast<size_t>(dup)]) -
                                      static_cast<unsigned char>(prev[static_cast<size_t>(dup)])
                                : compareKeyBytes(k.substr(static_cast<size_t>(dup)), prev.substr(static_cast<size_t>(dup)));
                    if (c < 0 || (c == 0 && recno <= recnoAt(i - 1)))
                        throw Failure{core::kGenArg, 0, "Keys for the tag are not in key order"};
                }
                uint32_t mr = std::max(maxRecno, recno);
                size_t eb = mr == maxRecno ? entryBytes : static_cast<size_t>(leafLayout(kl, mr).bytes);
                size_t need = kLeafHead + (i - from + 1) * eb + data + static_cast<size_t>(limit - dup);
                if (need > kPage && i > from) break;
                data += static_cast<size_t>(limit - dup);
                maxRecno = mr;
                entryBytes = eb;
                prev = k;
                ++i;
            }
            uint32_t next = i < count ? allocPage() : kNone;
            bool only = from == 0 && i == count;
            Page& p = cache.at(cur);
            p.node.reset();
            if (!encodeLeaf(p.raw.data(), static_cast<uint16_t>(kAttrLeaf | (only ? kAttrRoot : 0)), prevPage, next, kl, fill,
                            i - from, [&](size_t j) { return keyAt(from + j); }, [&](size_t j) { return recnoAt(from + j); }))
                throw Failure{core::kGenWrite, 0, "Index page overflow"};
            markDirty(cur, p);
            if (i > from) level.push_back(Child{keyAt(i - 1), recnoAt(i - 1), cur});
            prevPage = cur;
            cur = next;
        } while (i < count);
        uint32_t root = level.empty() ? prevPage : level.front().page;
        size_t cap = interiorCapacity(kl);
        while (level.size() > 1) {
            std::vector<Child> upper;
            size_t groups = (level.size() + cap - 1) / cap;
            uint32_t prev = kNone;
            uint32_t off = allocPage();
            for (size_t g = 0; g < groups; ++g) {
                size_t a = g * cap, b = std::min(level.size(), a + cap);
                uint32_t next = g + 1 < groups ? allocPage() : kNone;
                Node n;
                n.attr = groups == 1 ? kAttrRoot : 0;
                n.left = prev;
                n.right = next;
                for (size_t j = a; j < b; ++j) n.entries.push_back(Entry{KeyBytes(level[j].key), level[j].recno, level[j].page});
                Page& p = cache.at(off);
                p.node.reset();
                encodeInterior(p.raw.data(), n, kl);
                markDirty(off, p);
                upper.push_back(Child{level[b - 1].key, level[b - 1].recno, off});
                prev = off;
                off = next;
            }
            level.swap(upper);
            root = level.front().page;
        }
        setRoot(t, root);
    }

    // ---- directory ----

    std::vector<std::pair<std::string, uint32_t>> directory() {
        TagCtx d = tagCtx(0);
        std::vector<std::pair<std::string, uint32_t>> out;
        uint64_t limit = fileEnd;  // more entries than bytes can only come from a cycle
        for (Pos p = edge(d, false); p.valid(); p = stepFrom(d, p.page, p.index, +1)) {
            const Entry& e = entryAt(d, p);
            out.emplace_back(trimName(e.key), e.recno);
            if (out.size() > limit) corrupt("loop in the tag directory");
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        return out;
    }

    std::optional<std::pair<std::string, uint32_t>> findTag(std::string_view name) {
        std::string up = upperAscii(name);
        while (!up.empty() && up.back() == ' ') up.pop_back();
        for (auto& e : directory())
            if (e.first == up) return e;
        return std::nullopt;
    }

    void dropTag(const std::string& name, uint32_t header) {
        TagCtx t = tagCtx(header);
        std::vector<uint32_t> pages;
        collectPages(t, pages);
        for (uint32_t off : pages) freePage(off);
        TagCtx d = tagCtx(0);
        if (!removeKey(d, charKey(name, kDirKeyLength), header)) corrupt("tag missing from the directory");
        page(header).header = false;
        page(header + kPage).header = false;
        headerPages.erase(header + kPage);
        changed();
        freePage(header);
        freePage(header + kPage);
        keyTypes.erase(header);
    }

    uint32_t newTag(const TagInfo& info, const std::string& name) {
        // The header takes two adjacent pages at the end of the file.
        uint32_t header = static_cast<uint32_t>(fileEnd);
        if (fileEnd + 3 * kPage > 0xFFFFFE00ULL) throw Failure{core::kGenLimit, 0, "The index file is too large"};
        fileEnd += 2 * kPage;
        for (uint32_t off : {header, header + kPage}) {
            Page p;
            p.dirty = true;
            p.fresh = true;
            p.header = true;
            cache[off] = std::move(p);
            dirtyList.push_back(off);
        }
        keyTypes[header] = info.keyType;
        uint8_t* h = cache.at(header).raw.data();
        uint8_t* pool = cache.at(header + kPage).raw.data();
        putLe32(h + 4, kNone);
        putLe16(h + 12, static_cast<uint32_t>(info.keyLength));
        h[14] = static_cast<uint8_t>(kOptCompact | kOptCompound | (info.unique ? kOptUnique : 0) |
                                     (info.forExpr.empty() ? 0 : kOptFor));
        h[15] = 1;
        putLe16(h + 502, info.descending ? 1 : 0);
        uint32_t keyLen = static_cast<uint32_t>(info.keyExpr.size()) + 1;
        uint32_t forLen = static_cast<uint32_t>(info.forExpr.size()) + 1;
        putLe16(h + 504, keyLen);
        putLe16(h + 506, forLen);
        putLe16(h + 508, 0);
        putLe16(h + 510, keyLen);
        std::memcpy(pool, info.keyExpr.data(), info.keyExpr.size());
        std::memcpy(pool + keyLen, info.forExpr.data(), info.forExpr.size());
        TagCtx t = tagCtx(header);
        uint32_t root = allocPage();
        Node n;
        n.attr = kAttrRoot | kAttrLeaf;
        Page& rp = cache.at(root);
        rp.node = std::move(n);
        rp.keyLength = t.keyLength;
        rp.fill = t.fill;
        markDirty(root, rp);
        setRoot(t, root);
        TagCtx d = tagCtx(0);
        insertKey(d, charKey(name, kDirKeyLength), header);
        return header;
    }

    static std::string checkTagInfo(const TagInfo& info, std::string& name) {
        name = upperAscii(info.name);
        if (name.empty() || name.size() > static_cast<size_t>(kMaxTagNameLength)) return "Bad tag name: " + info.name;
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return "Bad tag name: " + info.name;
        if (name[0] >= '0' && name[0] <= '9') return "Bad tag name: " + info.name;
        if (info.keyLength < 1 || info.keyLength > kMaxKeyLength) return "Bad key length for tag " + name;
        if (info.keyExpr.empty()) return "Missing key expression for tag " + name;
        if (info.keyExpr.size() + info.forExpr.size() + 2 > kPage) return "Key and FOR expressions too long for tag " + name;
        if (info.keyExpr.find('\0') != std::string::npos || info.forExpr.find('\0') != std::string::npos)
            return "Bad expression for tag " + name;
        if (std::string("CNDL").find(info.keyType) == std::string::npos || info.keyType == '\0')
            return "Bad key type for tag " + name;
        return {};
    }

    // ---- verification ----

    CdxTag makeTag(uint32_t header, const std::string& name) { return CdxTag(this, header, name); }

    // ---- cursor hints ----

    // Remembers the page of the leaf the cursor now stands on (found in this call).
    void keepHint(CdxCursor& c, const TagCtx& t) {
        auto it = cache.find(c.leaf_);
        c.hintPage_ = it == cache.end() ? nullptr : &it->second;
        c.hintEpoch_ = epoch;
        c.hintFill_ = t.fill;
        c.hintDescending_ = t.descending;
    }

    // One step in logical order inside the kept leaf. Valid only while nothing changed since the
    // cursor's last call: the cache's epoch moves whenever pages are dropped or written, so the
    // page, its decoded node and the cursor's index in it are as the cursor left them; the node
    // is checked against the tag's key length and fill all the same, as another tag's context
    // may have decoded the page anew.
    bool keptStep(CdxCursor& c, bool forward) {
        if (!keepCache || c.hintEpoch_ != epoch || !c.hintPage_) return false;
        const Page& p = *static_cast<const Page*>(c.hintPage_);
        if (!p.node || p.header || p.keyLength != static_cast<int>(c.key_.size()) || p.fill != c.hintFill_ || !p.node->leaf())
            return false;
        const std::vector<Entry>& e = p.node->entries;
        int next = c.index_ + (forward != c.hintDescending_ ? 1 : -1);
        if (c.index_ < 0 || static_cast<size_t>(c.index_) >= e.size() || next < 0 || static_cast<size_t>(next) >= e.size())
            return false;
        if (e[static_cast<size_t>(c.index_)].recno != c.recno_) return false;
        const Entry& n = e[static_cast<size_t>(next)];
        if (c.key_.size() == n.key.size())
            std::memcpy(c.key_.data(), n.key.data(), n.key.size());  // the common case: no string call
        else
            c.key_.assign(n.key.view());
        c.recno_ = n.recno;
        c.index_ = next;
        return true;
    }

    std::string verifyTag(const TagCtx& t) {
        std::vector<std::vector<uint32_t>> levels;
        std::unordered_set<uint32_t> seen;
        int leafDepth = -1;
        std::string prevKey;
        uint32_t prevRecno = 0;
        bool havePrev = false;
        std::string fault;
        std::function<void(uint32_t, int, const Entry*)> walk = [&](uint32_t off, int depth, const Entry* parentEntry) {
            if (!fault.empty()) return;
            if (depth > kMaxDepth || !seen.insert(off).second) { fault = "loop in the tree at " + std::to_string(off); return; }
            Node& n = node(t, off);
            if ((depth == 0) != n.root()) { fault = "root flag wrong at " + std::to_string(off); return; }
            if (static_cast<int>(levels.size()) <= depth) levels.resize(static_cast<size_t>(depth) + 1);
            levels[static_cast<size_t>(depth)].push_back(off);
            if (n.entries.empty() && depth > 0) { fault = "empty node at " + std::to_string(off); return; }
            if (overflows(t, n)) { fault = "overfull node at " + std::to_string(off); return; }
            if (parentEntry && (n.entries.back().key != parentEntry->key || n.entries.back().recno != parentEntry->recno)) {
                fault = "parent key differs from the last key of " + std::to_string(off);
                return;
            }
            if (n.leaf()) {
                if (leafDepth < 0) leafDepth = depth;
                if (leafDepth != depth) { fault = "leaves at different depths"; return; }
                for (const Entry& e : n.entries) {
                    if (havePrev) {
                        int c = comparePair(prevKey, prevRecno, e.key, e.recno);
                        if (c >= 0) { fault = "keys out of order at " + std::to_string(off); return; }
                        if (t.unique && prevKey == e.key) { fault = "duplicate key in a unique tag"; return; }
                    }
                    prevKey = e.key;
                    prevRecno = e.recno;
                    havePrev = true;
                }
                return;
            }
            for (const Entry& e : n.entries) {
                Entry copy = e;
                walk(e.child, depth + 1, &copy);
                if (!fault.empty()) return;
            }
        };
        walk(t.root, 0, nullptr);
        if (!fault.empty()) return fault;
        for (const auto& lvl : levels) {
            for (size_t i = 0; i < lvl.size(); ++i) {
                Node& n = node(t, lvl[i]);
                uint32_t wantLeft = i == 0 ? kNone : lvl[i - 1];
                uint32_t wantRight = i + 1 == lvl.size() ? kNone : lvl[i + 1];
                if (n.left != wantLeft || n.right != wantRight) return "sibling links wrong at " + std::to_string(lvl[i]);
            }
        }
        // Free-space counts were checked when each page was decoded.
        return {};
    }
};

// ================= CdxTag =================

TagInfo CdxTag::info() const {
    if (!impl_) return {};
    return impl_->run<TagInfo>("ORDERINFO", false, TagInfo{}, [&] { return impl_->readInfo(header_, name_); });
}

void CdxTag::setKeyType(char keyType) {
    if (impl_ && (keyType == kKeyChar || keyType == kKeyNumber || keyType == kKeyDate || keyType == kKeyLogical)) {
        impl_->keyTypes[header_] = keyType;
        impl_->dropCache();  // also forgets the kept tag contexts with their fill byte
        impl_->haveEnd = false;
    }
}

bool CdxTag::insert(std::string_view key, uint32_t recno) {
    if (!impl_) return false;
    return impl_->run<bool>("ORDKEYADD", true, false, [&] {
        TagCtx t = impl_->tagCtx(header_);
        return impl_->insertKey(t, key, recno);
    });
}

bool CdxTag::remove(std::string_view key, uint32_t recno) {
    if (!impl_) return false;
    return impl_->run<bool>("ORDKEYDEL", true, false, [&] {
        TagCtx t = impl_->tagCtx(header_);
        return impl_->removeKey(t, key, recno);
    });
}

namespace {
// Leaves are counted from their headers alone, without decoding keys.
int64_t countLeaves(CdxImpl& d, const TagCtx& t, uint32_t stopAt, int64_t* before) {
    Pos p = d.edge(t, false);
    if (!p.valid()) return 0;
    uint32_t off = p.page;
    int64_t total = 0;
    uint64_t limit = d.fileEnd / kPage;
    uint32_t prev = kNone;
    for (uint64_t steps = 0; off != kNone; ++steps) {
        if (steps > limit) corrupt("loop in the sibling links");
        d.checkOffset(off, "sibling pointer");
        Page& pg = d.page(off);
        const uint8_t* r = pg.raw.data();
        uint16_t attr = pg.node ? pg.node->attr : le16(r);
        if (!(attr & kAttrLeaf) || attr > 3) corrupt("sibling of a leaf is no leaf (" + std::to_string(off) + ")");
        uint32_t left = pg.node ? pg.node->left : le32(r + 4);
        if (prev != kNone && left != prev) corrupt("broken sibling link at " + std::to_string(off));
        if (off == stopAt && before) *before = total;
        total += pg.node ? static_cast<int64_t>(pg.node->entries.size()) : le16(r + 2);
        prev = off;
        off = pg.node ? pg.node->right : le32(r + 8);
    }
    return total;
}
}  // namespace

int64_t CdxTag::keyCount() {
    if (!impl_) return -1;
    return impl_->run<int64_t>("ORDKEYCOUNT", false, -1, [&] {
        TagCtx t = impl_->tagCtx(header_);
        return countLeaves(*impl_, t, kNone, nullptr);
    });
}

int64_t CdxTag::keyPosition(std::string_view key, uint32_t recno) {
    if (!impl_) return 0;
    return impl_->run<int64_t>("ORDKEYNO", false, 0, [&]() -> int64_t {
        TagCtx t = impl_->tagCtx(header_);
        char buf[kMaxKeyLength];
        std::string_view k = CdxImpl::normalizedIn(t, key, buf);
        Pos p = impl_->firstWhere(t, [&](const Entry& e) { return comparePair(e.key, e.recno, k, recno) >= 0; });
        if (!p.valid()) return 0;
        const Entry& e = impl_->entryAt(t, p);
        if (e.key != k || e.recno != recno) return 0;
        int64_t before = 0;
        int64_t total = countLeaves(*impl_, t, p.page, &before);
        int64_t physical = before + p.index + 1;
        return t.descending ? total - physical + 1 : physical;
    });
}

std::string CdxTag::verify() {
    if (!impl_) return "invalid tag";
    std::string result = "error";
    impl_->run<bool>("ORDVERIFY", false, false, [&] {
        TagCtx t = impl_->tagCtx(header_);
        result = impl_->verifyTag(t);
        return true;
    });
    return result;
}

// ================= CdxCursor =================

void CdxCursor::clear(bool eof, bool bof) {
    positioned_ = false;
    eof_ = eof;
    bof_ = bof;
    key_.clear();
    recno_ = 0;
}

int CdxCursor::comparePrefix(std::string_view bound) const { return comparePrefixBytes(key_, bound); }

namespace {
template <class F>
bool cursorOp(CdxImpl* impl, const char* op, F&& body) {
    if (!impl) return false;
    return impl->run<bool>(op, false, false, std::forward<F>(body));
}
}  // namespace

#define KB_CDX_SET(pos)                                  \
    do {                                                 \
        Pos p_ = (pos);                                  \
        if (!p_.valid()) return false;                   \
        const Entry& e_ = d->entryAt(t, p_);             \
        key_ = e_.key;                                   \
        recno_ = e_.recno;                               \
        leaf_ = p_.page;                                 \
        index_ = p_.index;                               \
        d->keepHint(*this, t);                           \
        positioned_ = true;                              \
        eof_ = bof_ = false;                             \
        return true;                                     \
    } while (0)

bool CdxCursor::first() {
    CdxImpl* d = tag_.impl_;
    bool ok = cursorOp(d, "GOTOP", [&] {
        TagCtx t = d->tagCtx(tag_.header_);
        KB_CDX_SET(d->edge(t, t.descending));
    });
    if (!ok) clear(true, true);
    return ok;
}

bool CdxCursor::last() {
    CdxImpl* d = tag_.impl_;
    bool ok = cursorOp(d, "GOBOTTOM", [&] {
        TagCtx t = d->tagCtx(tag_.header_);
        KB_CDX_SET(d->edge(t, !t.descending));
    });
    if (!ok) clear(true, true);
    return ok;
}

namespace {
// Steps physically from the cursor's entry; finds the entry again when the hint no longer holds.
Pos physicalStep(CdxImpl* d, const TagCtx& t, const std::string& key, uint32_t recno, uint32_t leaf, int index, int dir) {
    try {
        if (leaf % kPage == 0 && leaf >= 2 * kPage && static_cast<uint64_t>(leaf) + kPage <= d->fileEnd) {
            Node& n = d->node(t, leaf);  // a header page or a damaged one fails into the search below
            if (n.leaf() && index >= 0 && index < static_cast<int>(n.entries.size()) &&
                n.entries[static_cast<size_t>(index)].recno == recno && n.entries[static_cast<size_t>(index)].key == key)
                return d->stepFrom(t, leaf, n, index, dir);
        }
    } catch (const Failure&) {
        // A stale hint may point at a page that was freed and reused: search from the root.
    }
    if (dir > 0) return d->firstWhere(t, [&](const Entry& e) { return comparePair(e.key, e.recno, key, recno) > 0; });
    Pos p = d->firstWhere(t, [&](const Entry& e) { return comparePair(e.key, e.recno, key, recno) >= 0; });
    if (!p.valid()) return d->edge(t, true);
    return d->stepFrom(t, p.page, p.index, -1);
}
}  // namespace

bool CdxCursor::tryNext() { return positioned_ && tag_.impl_ && tag_.impl_->keptStep(*this, true); }
bool CdxCursor::tryPrev() { return positioned_ && tag_.impl_ && tag_.impl_->keptStep(*this, false); }

bool CdxCursor::next() { return step(true); }
bool CdxCursor::prev() { return step(false); }

bool CdxCursor::step(bool forward) {
    CdxImpl* d = tag_.impl_;
    if (!positioned_) {
        if (forward ? bof_ : eof_) return forward ? first() : last();
        return false;
    }
    if (d && d->keptStep(*this, forward)) return true;
    bool ok = cursorOp(d, "SKIP", [&] {
        TagCtx t = d->tagCtx(tag_.header_);
        KB_CDX_SET(physicalStep(d, t, key_, recno_, leaf_, index_, t.descending == forward ? -1 : +1));
    });
    if (!ok) clear(forward, !forward);
    return ok;
}

bool CdxCursor::seek(std::string_view key, bool soft) {
    CdxImpl* d = tag_.impl_;
    bool found = false;
    bool ok = cursorOp(d, "SEEK", [&] {
        TagCtx t = d->tagCtx(tag_.header_);
        std::string_view k = key.substr(0, std::min(key.size(), static_cast<size_t>(t.keyLength)));
        Pos p;
        if (!t.descending) {
            p = d->firstWhere(t, [&](const Entry& e) { return comparePrefixBytes(e.key, k) >= 0; });
        } else {
            Pos after = d->firstWhere(t, [&](const Entry& e) { return comparePrefixBytes(e.key, k) > 0; });
            p = after.valid() ? d->stepFrom(t, after.page, after.index, -1) : d->edge(t, true);
        }
        found = p.valid() && comparePrefixBytes(d->entryAt(t, p).key, k) == 0;
        if (!found && !soft) return false;
        KB_CDX_SET(p);
    });
    if (!ok) clear(true, false);
    return found;
}

bool CdxCursor::seekLast(std::string_view key) {
    CdxImpl* d = tag_.impl_;
    bool found = false;
    bool ok = cursorOp(d, "SEEK", [&] {
        TagCtx t = d->tagCtx(tag_.header_);
        std::string_view k = key.substr(0, std::min(key.size(), static_cast<size_t>(t.keyLength)));
        Pos p;
        if (t.descending) {
            p = d->firstWhere(t, [&](const Entry& e) { return comparePrefixBytes(e.key, k) >= 0; });
        } else {
            Pos after = d->firstWhere(t, [&](const Entry& e) { return comparePrefixBytes(e.key, k) > 0; });
            p = after.valid() ? d->stepFrom(t, after.page, after.index, -1) : d->edge(t, true);
        }
        found = p.valid() && comparePrefixBytes(d->entryAt(t, p).key, k) == 0;
        if (!found) return false;
        KB_CDX_SET(p);
    });
    if (!ok) clear(true, false);
    return found;
}

bool CdxCursor::goTo(std::string_view key, uint32_t recno) {
    CdxImpl* d = tag_.impl_;
    bool ok = cursorOp(d, "GOTO", [&] {
        TagCtx t = d->tagCtx(tag_.header_);
        char buf[kMaxKeyLength];
        std::string_view k = CdxImpl::normalizedIn(t, key, buf);
        Pos p = d->firstWhere(t, [&](const Entry& e) { return comparePair(e.key, e.recno, k, recno) >= 0; });
        if (!p.valid()) return false;
        const Entry& e = d->entryAt(t, p);
        if (e.key != k || e.recno != recno) return false;
        KB_CDX_SET(p);
    });
    if (!ok) clear(true, false);
    return ok;
}

#undef KB_CDX_SET

int64_t CdxCursor::position() {
    if (!positioned_) return 0;
    return tag_.valid() ? CdxTag(tag_).keyPosition(key_, recno_) : 0;
}

// ================= CdxFile =================

CdxFile::CdxFile() : d_(std::make_unique<CdxImpl>()) {}
CdxFile::~CdxFile() = default;

const std::string& CdxFile::path() const { return d_->path; }
bool CdxFile::readOnly() const { return d_->readOnly; }

std::unique_ptr<CdxFile> CdxFile::create(const std::string& path) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    CdxImpl& d = *f->d_;
    d.path = path;
    d.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (d.fd < 0) {
        d.raise(Failure{core::kGenCreate, errno, std::string("Cannot create the index file: ") + std::strerror(errno)}, "CREATE");
        return nullptr;
    }
    bool ok = d.run<bool>("CREATE", true, false, [&] {
        for (uint32_t off : {0u, kPage}) {
            Page p;
            p.dirty = p.fresh = p.header = true;
            d.cache[off] = std::move(p);
            d.dirtyList.push_back(off);
        }
        d.fileEnd = 2 * kPage;
        uint8_t* h = d.cache.at(0).raw.data();
        putLe32(h + 4, kNone);
        putLe16(h + 12, kDirKeyLength);
        h[14] = kOptCompact | kOptCompound | kOptStructure;
        h[15] = 1;
        putLe16(h + 504, 1);
        putLe16(h + 506, 1);
        putLe16(h + 510, 1);
        TagCtx t = d.tagCtx(0);
        uint32_t root = d.allocPage();
        Node n;
        n.attr = kAttrRoot | kAttrLeaf;
        Page& rp = d.cache.at(root);
        rp.node = std::move(n);
        rp.keyLength = kDirKeyLength;
        rp.fill = ' ';
        d.setRoot(t, root);
        return true;
    });
    if (!ok) return nullptr;
    return f;
}

std::unique_ptr<CdxFile> CdxFile::open(const std::string& path, bool readOnly) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    CdxImpl& d = *f->d_;
    d.path = path;
    d.readOnly = readOnly;
    d.fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW);
    if (d.fd < 0) {
        d.raise(Failure{core::kGenOpen, errno, std::string("Cannot open the index file: ") + std::strerror(errno)}, "OPEN");
        return nullptr;
    }
    bool ok = d.run<bool>("OPEN", false, false, [&] {
        if (d.fileEnd < 3 * kPage) corrupt("file too short");
        TagCtx dir = d.tagCtx(0);
        uint8_t opt = d.page(0).raw[14];
        if (!(opt & kOptCompound)) corrupt("not a compound index");
        for (auto& [name, header] : d.directory()) d.tagCtx(header);
        (void)dir;
        return true;
    });
    if (!ok) return nullptr;
    return f;
}

std::vector<TagInfo> CdxFile::tags() {
    using V = std::vector<TagInfo>;
    return d_->run<V>("ORDERINFO", false, V{}, [&] {
        V out;
        for (auto& [name, header] : d_->directory()) out.push_back(d_->readInfo(header, name));
        return out;
    });
}

CdxTag CdxFile::tag(std::string_view name) {
    return d_->run<CdxTag>("SETORDER", false, CdxTag{}, [&] {
        auto e = d_->findTag(name);
        if (!e) return CdxTag{};
        d_->tagCtx(e->second);
        return CdxTag(d_.get(), e->second, e->first);
    });
}

int CdxFile::tagNumber(std::string_view name) {
    return d_->run<int>("ORDERINFO", false, 0, [&] {
        std::string up = upperAscii(name);
        auto dir = d_->directory();
        for (size_t i = 0; i < dir.size(); ++i)
            if (dir[i].first == up) return static_cast<int>(i) + 1;
        return 0;
    });
}

CdxTag CdxFile::addTag(const TagInfo& info) { return addTag(info, {}); }

namespace {
template <class Keys>
CdxTag addTagFrom(CdxImpl& d, const TagInfo& info, Keys& keys, bool haveKeys) {
    std::string name;
    std::string bad = CdxImpl::checkTagInfo(info, name);
    if (!bad.empty()) {
        d.raise(Failure{core::kGenArg, 0, bad}, "CREATEORDER");
        return CdxTag{};
    }
    return d.run<CdxTag>("CREATEORDER", true, CdxTag{}, [&] {
        if (auto old = d.findTag(name)) d.dropTag(old->first, old->second);
        uint32_t header = d.newTag(info, name);
        if (haveKeys) {
            TagCtx t = d.tagCtx(header);
            d.bulkBuild(t, keys);
        }
        return d.makeTag(header, name);
    });
}

template <class Keys>
bool reindexFrom(CdxImpl& d, std::string_view name, Keys& keys) {
    return d.run<bool>("REINDEX", true, false, [&] {
        auto e = d.findTag(name);
        if (!e) throw Failure{core::kGenNoOrder, 0, "No such tag: " + std::string(name)};
        TagCtx t = d.tagCtx(e->second);
        d.bulkBuild(t, keys);
        return true;
    });
}
}  // namespace

CdxTag CdxFile::addTag(const TagInfo& info, std::vector<KeyEntry> keys) { return addTagFrom(*d_, info, keys, !keys.empty()); }

CdxTag CdxFile::addTag(const TagInfo& info, const PackedKeys& keys) {
    return addTagFrom(*d_, info, keys, !keys.recnos.empty() || !keys.bytes.empty());
}

bool CdxFile::deleteTag(std::string_view name) {
    return d_->run<bool>("DELETEORDER", true, false, [&] {
        auto e = d_->findTag(name);
        if (!e) return false;
        d_->dropTag(e->first, e->second);
        return true;
    });
}

bool CdxFile::reindex(std::string_view name, std::vector<KeyEntry> keys) { return reindexFrom(*d_, name, keys); }
bool CdxFile::reindex(std::string_view name, const PackedKeys& keys) { return reindexFrom(*d_, name, keys); }

void CdxFile::setKeepCache(bool keep) {
    d_->keepCache = keep;
    if (!keep) beginRead();
}

void CdxFile::beginRead() {
    d_->dropCache();
    d_->haveEnd = false;
}

bool CdxFile::flush() {
    return d_->run<bool>("COMMIT", false, false, [&] {
        if (!d_->readOnly && ::fdatasync(d_->fd) != 0) throw Failure{core::kGenWrite, errno, "Cannot flush the index file"};
        return true;
    });
}

}  // namespace kb::rdd::cdx
