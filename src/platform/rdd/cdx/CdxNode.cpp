/*
 * Converts index pages between their 512-byte form and decoded nodes, and measures how much room a
 * run of leaf entries needs. Interior pages hold full-length keys, while leaf pages store only the
 * bytes not shared with the previous key or implied by the fill byte. decodeNode reverses both
 * encodeInterior and the encodeLeaf template, checking counts and widths before it uses them;
 * damage leaves through corrupt as a thrown Failure.
 */
#include "platform/rdd/cdx/CdxNode.h"

namespace kb::rdd::cdx {

void corrupt(const std::string& what) {
    throw Failure{core::kGenCorruption, 0, RddMessage::kIndexDamaged,
                  "Corrupted index file: " + what};
}

// The entry count must not exceed interiorCapacity, which is 27 for a key length of 10, and each
// key must hold at least keyLength bytes, because neither is checked here.
void encodeInterior(uint8_t* raw, const Node& n, int keyLength) {
    std::memset(raw, 0, kPage);
    putLe16(raw, n.attr);
    putLe16(raw + 2, static_cast<uint32_t>(n.entries.size()));
    putLe32(raw + 4, n.left);
    putLe32(raw + 8, n.right);
    uint8_t* p = raw + kInteriorHead;
    for (const Entry& e : n.entries) {
        std::memcpy(p, e.key.data(), static_cast<size_t>(keyLength));
        // Record and child numbers are big-endian, unlike the little-endian page head.
        putBe32(p + keyLength, e.recno);
        putBe32(p + keyLength + 4, e.child);
        p += keyLength + 8;
    }
}

// Example with key length 10, greatest record number 100 and blank-padded keys ABC and ABD: each
// entry takes 2 bytes, the first key stores 3 bytes and the second 1, so the total is 24 + 4 + 4 =
// 32.
size_t leafBytes(const std::vector<Entry>& e, size_t from, size_t to, int keyLength, char fill) {
    uint32_t maxRecno = 0;
    for (size_t i = from; i < to; ++i) maxRecno = std::max(maxRecno, e[i].recno);
    LeafLayout l = leafLayout(keyLength, maxRecno);
    size_t total = kLeafHead + (to - from) * static_cast<size_t>(l.bytes);
    for (size_t i = from; i < to; ++i) {
        int trail = trailCount(e[i].key, fill);
        // The limit keeps the shared prefix out of the trailing fill, so no byte is counted twice.
        int dup = i == from ? 0 : dupCount(e[i - 1].key, e[i].key, keyLength - trail);
        total += static_cast<size_t>(keyLength - trail - dup);
    }
    return total;
}

void decodeNode(const uint8_t* raw, int keyLength, char fill, Node& n, uint32_t offset) {
    auto bad = [&](const std::string& what) {
        corrupt(what + " in page at offset " + std::to_string(offset));
    };
    n.attr = getLe16(raw);
    if (n.attr > 3) bad("bad node type");
    uint32_t count = getLe16(raw + 2);
    n.left = getLe32(raw + 4);
    n.right = getLe32(raw + 8);
    n.entries.clear();
    if (!n.leaf()) {
        if (count == 0) bad("empty interior node");
        if (count > interiorCapacity(keyLength)) bad("too many keys");
        n.entries.resize(count);
        const uint8_t* p = raw + kInteriorHead;
        for (uint32_t i = 0; i < count; ++i) {
            Entry& e = n.entries[i];
            e.key.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(keyLength));
            e.recno = getBe32(p + keyLength);
            e.child = getBe32(p + keyLength + 4);
            p += keyLength + 8;
        }
        return;
    }
    uint32_t freeSpace = getLe16(raw + 12);
    int recBits = raw[20], dupBits = raw[21], trailBits = raw[22], bytes = raw[23];
    if (count == 0) {
        if (freeSpace > kPage - kLeafHead) bad("bad free space count");
        return;
    }
    // These limits keep each entry within 64 bits and the shifts below at 48 or less.
    if (bytes < 1 || bytes > 8 || recBits + dupBits + trailBits > bytes * 8 || recBits > 32 ||
        dupBits > 16 || trailBits > 16)
        bad("bad leaf bit widths");
    if (kLeafHead + static_cast<uint64_t>(count) * static_cast<uint64_t>(bytes) > kPage)
        bad("too many keys");
    uint64_t recMask = recBits >= 64 ? ~0ULL : ((1ULL << recBits) - 1);
    uint64_t dupMask = (1ULL << dupBits) - 1;
    uint64_t trailMask = (1ULL << trailBits) - 1;
    // Entry words grow up from byte 24 while key bytes grow down from the page end; the gap
    // between them is the free space.
    int64_t infoEnd = kLeafHead + static_cast<int64_t>(count) * bytes;
    int64_t dataPos = kPage;
    n.entries.resize(count);
    // Each key is put together where the one before it lies, so its shared prefix is in place.
    char key[kMaxKeyLength];
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* ip = raw + kLeafHead + static_cast<size_t>(i) * static_cast<size_t>(bytes);
        uint64_t info = getLeBytes(ip, bytes);
        uint32_t recno = static_cast<uint32_t>(info & recMask);
        int dup = static_cast<int>((info >> recBits) & dupMask);
        int trail = static_cast<int>((info >> (recBits + dupBits)) & trailMask);
        // The first key has no predecessor, so a shared prefix there would read unset bytes of the
        // buffer.
        if ((i == 0 && dup != 0) || dup > keyLength || trail > keyLength || dup + trail > keyLength)
            bad("key longer than the tag");
        int len = keyLength - dup - trail;
        dataPos -= len;
        if (dataPos < infoEnd) bad("key data overlaps the entries");
        Entry& e = n.entries[i];
        // After ABC, an entry with dup 2 and trail 7 at key length 10 copies one byte to position
        // 2 and fills the other seven.
        std::memcpy(key + dup, raw + dataPos, static_cast<size_t>(len));
        std::memset(key + dup + len, static_cast<unsigned char>(fill), static_cast<size_t>(trail));
        e.key.assign(key, static_cast<size_t>(keyLength));
        e.recno = recno;
    }
    if (static_cast<int64_t>(freeSpace) != dataPos - infoEnd) bad("inconsistent free space count");
}

}  // namespace kb::rdd::cdx
