/*
 * Builds the whole tree of a tag in one pass from a complete set of keys, replacing the tree it
 * had. Both bulkBuild() forms bring their input to sorted keys of fixed length, dropping repeats
 * for a unique tag, and hand accessors to buildTree(). That frees the old pages, fills leaves from
 * left to right, stacks interior levels on them until one page remains, and stores that page as
 * the root.
 */
#include "platform/rdd/cdx/CdxImpl.h"

namespace kb::rdd::cdx {

// Cuts a long key and pads a short one with the tag's fill byte: at key length 5 with a blank
// fill, "AB" becomes "AB" and three blanks.
std::string CdxImpl::normalized(const TagCtx& t, std::string_view key) {
    std::string k(key.substr(0, static_cast<size_t>(t.keyLength)));
    k.resize(static_cast<size_t>(t.keyLength), t.fill);
    return k;
}

void CdxImpl::bulkBuild(TagCtx& t, std::vector<KeyEntry>& keys) {
    for (KeyEntry& k : keys) {
        if (k.key.size() != static_cast<size_t>(t.keyLength)) k.key = normalized(t, k.key);
    }
    // Equal keys are ordered by record number, so the std::unique below keeps the lowest record of
    // each key. Sorting must therefore come before the removal.
    auto less = [w = t.weights](const KeyEntry& a, const KeyEntry& b) {
        return comparePair(a.key, a.recno, b.key, b.recno, w) < 0;
    };
    if (!std::is_sorted(keys.begin(), keys.end(), less)) std::sort(keys.begin(), keys.end(), less);
    if (t.unique) {
        auto last = std::unique(keys.begin(), keys.end(), [](const KeyEntry& a, const KeyEntry& b) {
            return a.key == b.key;
        });
        keys.erase(last, keys.end());
    }
    // The keys were sorted just above, so the order check is switched off.
    buildTree(
        t, keys.size(), [&](size_t i) { return std::string_view(keys[i].key); },
        [&](size_t i) { return keys[i].recno; }, false);
}

// The packed form holds the keys end to end without separators, key i starting at i times the key
// length. Nothing is sorted here: the caller must deliver key order, and buildTree() throws when
// it finds a key out of place.
void CdxImpl::bulkBuild(TagCtx& t, const PackedKeys& keys) {
    const size_t kl = static_cast<size_t>(t.keyLength);
    const size_t count = keys.recnos.size();
    if (keys.bytes.size() != count * kl)
        throw Failure{core::kGenArg, 0, RddMessage::kIndexDamaged,
                      "Packed keys do not fit the key length of the tag"};
    auto keyAt = [&](size_t i) { return keys.bytes.substr(i * kl, kl); };
    if (!t.unique) {
        buildTree(
            t, count, keyAt, [&](size_t i) { return keys.recnos[i]; }, true);
        return;
    }
    // A unique tag keeps the first record of each key.
    std::vector<uint32_t> firsts;
    // Only indexes are collected, the keys stay where they are: keys A, A, B give 0 and 2.
    for (size_t i = 0; i < count; ++i)
        if (i == 0 || keyAt(i) != keyAt(i - 1)) firsts.push_back(static_cast<uint32_t>(i));
    buildTree(
        t, firsts.size(), [&](size_t i) { return keyAt(firsts[i]); },
        [&](size_t i) { return keys.recnos[firsts[i]]; }, true);
}

// Frees the tree of t and writes the count keys (of the key length, in order) into new pages
// bottom-up: full leaves, then interior levels over them.
template <class KeyAt, class RecnoAt>
void CdxImpl::buildTree(TagCtx& t, size_t count, KeyAt keyAt, RecnoAt recnoAt, bool checkOrder) {
    // The page list is complete before the first page is freed, because freePage() wipes the links
    // that lead to the others. The freed pages are then available to allocPage() below.
    std::vector<uint32_t> old;
    collectPages(t, old);
    for (uint32_t off : old) freePage(off);

    struct Child {
        std::string_view key;
        uint32_t recno;
        uint32_t page;
    };
    // One entry per finished page of the level below, carrying that page's last key and record
    // number. The key is a view into the caller's keys, which must stay in place until the build
    // ends.
    std::vector<Child> level;
    const int kl = t.keyLength;
    const char fill = t.fill;
    size_t i = 0;
    uint32_t prevPage = kNone;
    uint32_t cur = allocPage();
    std::string_view prev;  // the key before keyAt(i)
    // The body runs once even for no keys, which leaves an empty leaf to serve as the root.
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
            // A leaf stores only the bytes between the prefix shared with the previous key and the
            // trailing fill. At length 10 with a blank fill, "SMYTHE" after "SMITH" has 4 trailing
            // blanks and 2 shared bytes, so 4 bytes are stored. The first key of a leaf shares
            // nothing, as each leaf must decode on its own.
            int limit = kl - trail;
            int dup = i > from ? dupCount(prev, k, limit) : 0;
            if (checkOrder && i > 0) {
                // Past the shared prefix the weight of the first differing byte decides; a
                // prefix that reaches the key's own fill leaves the rest to compare.
                int c =
                    i > from && dup < limit
                        ? t.weights[static_cast<unsigned char>(k[static_cast<size_t>(dup)])] -
                              t.weights[static_cast<unsigned char>(prev[static_cast<size_t>(dup)])]
                        : compareKeyBytes(k.substr(static_cast<size_t>(dup)),
                                          prev.substr(static_cast<size_t>(dup)), t.weights);
                // Equal keys need rising record numbers, so a repeated pair of key and record is
                // refused too.
                if (c < 0 || (c == 0 && recno <= recnoAt(i - 1)))
                    throw Failure{core::kGenArg, 0, RddMessage::kIndexDamaged,
                                  "Keys for the tag are not in key order"};
            }
            uint32_t mr = std::max(maxRecno, recno);
            // The entry size depends on the largest record number in the leaf. When a new record
            // number widens it, the sum below charges all entries taken so far at the new size:
            // going from 3 to 4 bytes with 100 entries already in adds 100 bytes for those alone.
            size_t eb = mr == maxRecno ? entryBytes : static_cast<size_t>(leafLayout(kl, mr).bytes);
            size_t need = kLeafHead + (i - from + 1) * eb + data + static_cast<size_t>(limit - dup);
            // The first key of a leaf is taken regardless, so the outer loop always moves on.
            if (need > kPage && i > from) break;
            data += static_cast<size_t>(limit - dup);
            maxRecno = mr;
            entryBytes = eb;
            prev = k;
            ++i;
        }
        // The right neighbour is allocated before this leaf is encoded, because its offset is
        // written into the leaf.
        uint32_t next = i < count ? allocPage() : kNone;
        bool only = from == 0 && i == count;
        Page& p = cache.at(cur);
        p.node.reset();
        if (!encodeLeaf(
                p.raw.data(), static_cast<uint16_t>(kAttrLeaf | (only ? kAttrRoot : 0)), prevPage,
                next, kl, fill, i - from, [&](size_t j) { return keyAt(from + j); },
                [&](size_t j) { return recnoAt(from + j); }))
            throw Failure{core::kGenWrite, 0, RddMessage::kIndexDamaged, "Index page overflow"};
        markDirty(cur, p);
        if (i > from) level.push_back(Child{keyAt(i - 1), recnoAt(i - 1), cur});
        prevPage = cur;
        cur = next;
    } while (i < count);
    // Without keys no child was recorded, and prevPage is the single empty leaf.
    uint32_t root = level.empty() ? prevPage : level.front().page;
    size_t cap = interiorCapacity(kl);
    while (level.size() > 1) {
        std::vector<Child> upper;
        // Rounds up: with room for 40 entries, 85 children make groups of 40, 40 and 5.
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
            for (size_t j = a; j < b; ++j)
                n.entries.push_back(Entry{KeyBytes(level[j].key), level[j].recno, level[j].page});
            Page& p = cache.at(off);
            p.node.reset();
            encodeInterior(p.raw.data(), n, kl);
            markDirty(off, p);
            // The last child's key is the highest of the group and stands for this page one level
            // up.
            upper.push_back(Child{level[b - 1].key, level[b - 1].recno, off});
            prev = off;
            off = next;
        }
        level.swap(upper);
        root = level.front().page;
    }
    // The header gets its new root only after the pages of the tree have been encoded.
    setRoot(t, root);
}

}  // namespace kb::rdd::cdx
