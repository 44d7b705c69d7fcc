/*
 * Inserts and removes keys in the tree of a tag. An edit descends from the root to one leaf,
 * noting page and index at each level, changes that leaf, and then walks the noted path back up to
 * repair the nodes above. The repairs keep these rules: an interior entry repeats the key and
 * record number of its child's last entry, the nodes of a level are linked left and right, and the
 * root alone carries the root flag. A path holds for one edit only, since splits and freed pages
 * make its offsets and indexes stale.
 */
#include "platform/rdd/cdx/CdxImpl.h"

namespace kb::rdd::cdx {

// Finds the leaf where the pair (key, recno) belongs. In each node the binary search takes the
// first entry not below the pair; as interior entries hold the last pair of their child, that
// child is the one whose range covers it. The last step's index is the insert position in the leaf
// and may equal the entry count.
std::vector<CdxImpl::Step> CdxImpl::descendFor(const TagCtx& t, std::string_view key,
                                               uint32_t recno) {
    std::vector<Step> path;
    uint32_t off = t.root;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) corrupt("loop in the tree");
        Node& n = node(t, off);
        if (depth == 0 && !n.root()) corrupt("root node without the root flag");
        size_t i = static_cast<size_t>(
            std::partition_point(n.entries.begin(), n.entries.end(),
                                 [&](const Entry& e) {
                                     return comparePair(e.key, e.recno, key, recno, t.weights) < 0;
                                 }) -
            n.entries.begin());
        if (n.leaf()) {
            path.push_back({off, i});
            return path;
        }
        // A pair above every entry still has to go somewhere: it goes to the last child, whose
        // entry here is then raised by refreshEntry().
        if (i == n.entries.size()) i = n.entries.size() - 1;
        path.push_back({off, i});
        off = n.entries[i].child;
    }
}

// Copies the child's last pair into the parent's entry. False means that nothing changed, so the
// caller need not write the parent; an empty child has no last pair, and fixUpRemove() drops its
// entry instead.
bool CdxImpl::refreshEntry(const TagCtx& t, Node& parent, size_t index) {
    Node& child = node(t, parent.entries[index].child);
    if (child.entries.empty()) return false;
    Entry& e = parent.entries[index];
    const Entry& last = child.entries.back();
    if (e.recno == last.recno && e.key == last.key.view()) return false;
    e.key = last.key;
    e.recno = last.recno;
    return true;
}

// A leaf is measured in bytes, because its keys are stored without trailing fill and without the
// part shared with the key before; interior entries are limited by count alone.
bool CdxImpl::overflows(const TagCtx& t, const Node& n) {
    if (n.leaf()) return leafBytes(n.entries, 0, n.entries.size(), t.keyLength, t.fill) > kPage;
    return n.entries.size() > interiorCapacity(t.keyLength);
}

// Inline: the split asks for every split point of the leaf.
inline size_t CdxImpl::LeafSplitSizes::bytes(const TagCtx& t, const std::vector<Entry>& e,
                                             size_t from, size_t to) {
    // The sums are kept for one vector, known by its address and length only. Entries changed in
    // place with the same count go unnoticed, which is why fixUpInsert() calls forget() around
    // each split.
    if (entries != &e || full.size() != e.size()) {
        entries = &e;
        full.assign(e.size(), 0);
        packed.assign(e.size() + 1, 0);
        uint32_t maxRecno = 0;
        for (const Entry& x : e) maxRecno = std::max(maxRecno, x.recno);
        // Taken from the highest record number of the whole leaf, so one size per entry serves for
        // both halves at every split point.
        info = static_cast<size_t>(leafLayout(t.keyLength, maxRecno).bytes);
        for (size_t i = 0; i < e.size(); ++i) {
            int trail = trailCount(e[i].key, t.fill);
            int dup = i == 0 ? 0 : dupCount(e[i - 1].key, e[i].key, t.keyLength - trail);
            full[i] = static_cast<size_t>(t.keyLength - trail);
            packed[i + 1] = packed[i] + static_cast<size_t>(t.keyLength - trail - dup);
        }
    }
    if (from >= to) return kLeafHead;
    // The first key of a page has no key before it to share bytes with, so it counts in full. With
    // full lengths 6, 6, 5 and shared parts 0, 4, 4, packed is 0, 6, 8, 9; entries 1 to 2 then
    // need 6 + (9 - 8) = 7 bytes.
    size_t data = full[from] + (packed[to] - packed[from + 1]);
    return kLeafHead + (to - from) * info + data;
}

// Moves the upper part of a node into a new page on its right and returns that page's offset. The
// lower part keeps the old offset, so the parent's entry still points to it; the caller must
// refresh that entry and add one for the new page. The index in inserted matters for interior
// nodes only.
uint32_t CdxImpl::split(const TagCtx& t, uint32_t off, size_t inserted) {
    size_t at;
    {
        Node& n = node(t, off);
        size_t count = n.entries.size();
        if (n.leaf()) {
            // The split point that balances the bytes of the two halves.
            size_t best = count / 2;
            size_t bestCost = SIZE_MAX;
            for (size_t i = 1; i < count; ++i) {
                size_t a = splitSizes.bytes(t, n.entries, 0, i),
                       b = splitSizes.bytes(t, n.entries, i, count);
                // Only points where both halves fit a page count; among them the one with the
                // smaller larger half wins.
                if (a <= kPage && b <= kPage && std::max(a, b) < bestCost) {
                    bestCost = std::max(a, b);
                    best = i;
                }
            }
            at = best;
        } else {
            // Keys added in ascending order arrive at the right edge: there the left half, which
            // no key reaches again, keeps the larger part. With the longest keys an interior
            // page holds two, and a split of three leaves one entry on a side; left behind on
            // the side the keys move away from, every such node would hold a single child and
            // the tree would grow a level every few pages.
            at = inserted == count - 1 ? (count + 1) / 2 : count / 2;
        }
    }
    uint32_t newOff = allocPage();
    Node& n = node(t, off);  // map references survive the allocation above
    Node right;
    // Only the leaf flag passes to the new node. A root flag stays on the left one until
    // fixUpInsert() has put a new root above both.
    right.attr = static_cast<uint16_t>(n.attr & kAttrLeaf);
    right.entries.assign(std::make_move_iterator(n.entries.begin() + static_cast<long>(at)),
                         std::make_move_iterator(n.entries.end()));
    n.entries.resize(at);
    right.left = off;
    right.right = n.right;
    // The old right neighbour must point back to the new page, or countLeaves() and verifyTag()
    // find a broken link.
    if (n.right != kNone) {
        Node& rr = node(t, n.right);
        rr.left = newOff;
        touch(n.right);
    }
    n.right = newOff;
    touch(off);
    putNode(newOff, std::move(right), t);
    return newOff;
}

// Goes from the leaf to the root, carrying the page split off one level below in newRight. Each
// node first gets its entry for the child corrected and the new page entered, and only then is its
// own size tested, since the added entry may overflow it in turn.
void CdxImpl::fixUpInsert(TagCtx& t, const std::vector<Step>& path) {
    uint32_t newRight = 0;
    for (size_t lvl = path.size(); lvl-- > 0;) {
        uint32_t off = path[lvl].page;
        Node& n = node(t, off);
        // The leaf changed; a node above only when its entry for the child did (an unchanged
        // page is not written again).
        bool changed = lvl + 1 == path.size();
        if (!changed) {
            size_t idx = path[lvl].index;
            // After a split the left child ends at a lower key. If a child of 10, 20, 30, 40 is
            // halved, its entry falls from 40 to 20 here, and the new page's entry 40 goes right
            // behind it.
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
        // Read before newRight is cleared: the place of the entry just added, by which split()
        // recognises growth at the right edge.
        const size_t inserted = newRight ? path[lvl].index + 1 : SIZE_MAX;
        newRight = 0;
        splitSizes.forget();
        if (overflows(t, node(t, off))) newRight = split(t, off, inserted);
        splitSizes.forget();
        // A split root needs a new page above it. Both halves lose the root flag, and the new root
        // gets one entry for each, so the tree grows a level at the top and its leaves stay at
        // equal depth.
        if (lvl == 0 && newRight) {
            uint32_t rootOff = allocPage();
            Node& left = node(t, off);
            left.attr = static_cast<uint16_t>(left.attr & ~kAttrRoot);
            Node& right = node(t, newRight);
            right.attr = static_cast<uint16_t>(right.attr & ~kAttrRoot);
            Node root;
            root.attr = kAttrRoot;
            root.entries.push_back(Entry{left.entries.back().key, left.entries.back().recno, off});
            root.entries.push_back(
                Entry{right.entries.back().key, right.entries.back().recno, newRight});
            putNode(rootOff, std::move(root), t);
            setRoot(t, rootOff);
        }
    }
}

// Goes from the leaf to the root after a removal. A node left empty is unlinked from its siblings
// and freed, and dropChild tells the next level to erase its entry. Nodes that are merely sparse
// are not merged.
void CdxImpl::fixUpRemove(TagCtx& t, const std::vector<Step>& path) {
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
        // The root is exempt, since an empty tree still needs its one page.
        if (n.entries.empty() && lvl > 0) {
            uint32_t l = n.left, r = n.right;
            if (l != kNone) {
                node(t, l).right = r;
                touch(l);
            }
            if (r != kNone) {
                node(t, r).left = l;
                touch(r);
            }
            freePage(off);
            dropChild = true;
        }
    }
    uint32_t rootOff = path[0].page;
    Node* root = &node(t, rootOff);
    // The last child is gone, so the interior root becomes an empty leaf, ready for the next
    // insert.
    if (root->entries.empty() && !root->leaf()) {
        root->attr = kAttrRoot | kAttrLeaf;
        root->left = root->right = kNone;
        touch(rootOff);
    }
    // A root with a single child only adds a level, so the child takes its place. The loop goes on
    // while the new root has one child too.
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

// In a unique tag a key already present under any record number makes this return false and leaves
// the tree as it was. Otherwise equal keys stand side by side, ordered by record number.
bool CdxImpl::insertKey(TagCtx& t, std::string_view rawKey, uint32_t recno) {
    char buf[kMaxKeyLength];
    std::string_view key = normalizedIn(t, rawKey, buf);
    if (t.unique) {
        Pos p = firstWhere(
            t, [&](const Entry& e) { return compareKeyBytes(e.key, key, t.weights) >= 0; });
        if (p.valid() && entryAt(t, p).key == key) return false;
    }
    auto path = descendFor(t, key, recno);
    Node& leaf = node(t, path.back().page);
    if (!leaf.leaf()) corrupt("interior node where a leaf belongs");
    leaf.entries.insert(leaf.entries.begin() + static_cast<long>(path.back().index),
                        Entry{KeyBytes(key), recno, 0});
    fixUpInsert(t, path);
    return true;
}

// Removes only the exact pair of key and record number; false when it isn't there, with nothing
// changed.
bool CdxImpl::removeKey(TagCtx& t, std::string_view rawKey, uint32_t recno) {
    char buf[kMaxKeyLength];
    std::string_view key = normalizedIn(t, rawKey, buf);
    auto path = descendFor(t, key, recno);
    Node& leaf = node(t, path.back().page);
    size_t i = path.back().index;
    // The index equals the count when the pair lies above all keys or the tree is empty, so it is
    // tested before the entry is read.
    if (i >= leaf.entries.size() || leaf.entries[i].key != key || leaf.entries[i].recno != recno)
        return false;
    leaf.entries.erase(leaf.entries.begin() + static_cast<long>(i));
    fixUpRemove(t, path);
    return true;
}

// Gathers the offsets of all pages of the tree, the root first, with an explicit stack instead of
// recursion. The order follows the stack and not the keys. A page reached a second time, even by
// two parents, counts as a loop.
void CdxImpl::collectPages(const TagCtx& t, std::vector<uint32_t>& out) {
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

// ================= CdxTag: key edits =================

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

}  // namespace kb::rdd::cdx
