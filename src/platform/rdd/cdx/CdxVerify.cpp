/*
 * Checks a whole tag tree and describes the first fault found, or returns an empty string. A
 * depth-first walk from the root tests each node against its parent's entry and each leaf key
 * against the one before, and records the pages of every level. Only when the walk ends without a
 * fault are the sibling links compared with those records.
 */
#include <functional>

#include "platform/rdd/cdx/CdxImpl.h"

namespace kb::rdd::cdx {

std::string CdxImpl::verifyTag(const TagCtx& t) {
    std::vector<std::vector<uint32_t>> levels;
    std::unordered_set<uint32_t> seen;
    int leafDepth = -1;
    std::string prevKey;
    uint32_t prevRecno = 0;
    bool havePrev = false;
    std::string fault;
    std::function<void(uint32_t, int, const Entry*)> walk = [&](uint32_t off, int depth,
                                                                const Entry* parentEntry) {
        // Once a fault is set, the calls still open return without testing more, so the first one
        // is reported.
        if (!fault.empty()) return;
        if (depth > kMaxDepth || !seen.insert(off).second) {
            fault = "loop in the tree at " + std::to_string(off);
            return;
        }
        Node& n = node(t, off);
        if ((depth == 0) != n.root()) {
            fault = "root flag wrong at " + std::to_string(off);
            return;
        }
        if (static_cast<int>(levels.size()) <= depth) levels.resize(static_cast<size_t>(depth) + 1);
        levels[static_cast<size_t>(depth)].push_back(off);
        // Only the root may be empty, as the leaf of a tag without keys. This test must precede
        // the parent comparison, which reads the last entry.
        if (n.entries.empty() && depth > 0) {
            fault = "empty node at " + std::to_string(off);
            return;
        }
        if (overflows(t, n)) {
            fault = "overfull node at " + std::to_string(off);
            return;
        }
        if (parentEntry && (n.entries.back().key != parentEntry->key ||
                            n.entries.back().recno != parentEntry->recno)) {
            fault = "parent key differs from the last key of " + std::to_string(off);
            return;
        }
        if (n.leaf()) {
            if (leafDepth < 0) leafDepth = depth;
            if (leafDepth != depth) {
                fault = "leaves at different depths";
                return;
            }
            for (const Entry& e : n.entries) {
                if (havePrev) {
                    int c = comparePair(prevKey, prevRecno, e.key, e.recno, t.weights);
                    // Zero is a fault as well: the same key with the same record number may not
                    // occur twice, while equal keys need rising record numbers.
                    if (c >= 0) {
                        fault = "keys out of order at " + std::to_string(off);
                        return;
                    }
                    if (t.unique && prevKey == e.key) {
                        fault = "duplicate key in a unique tag";
                        return;
                    }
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
            // The walk visits children from left to right, so each level lists its pages in key
            // order across parents. For a level of pages 5, 9, 7, page 9 must have 5 on its left
            // and 7 on its right.
            uint32_t wantLeft = i == 0 ? kNone : lvl[i - 1];
            uint32_t wantRight = i + 1 == lvl.size() ? kNone : lvl[i + 1];
            if (n.left != wantLeft || n.right != wantRight)
                return "sibling links wrong at " + std::to_string(lvl[i]);
        }
    }
    // Free-space counts were checked when each page was decoded.
    return {};
}

}  // namespace kb::rdd::cdx
