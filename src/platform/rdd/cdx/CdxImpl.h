#pragma once
// The engine behind CdxFile, CdxTag and CdxCursor: the page cache (CdxPageCache.h), the page
// allocator, and the tag headers, tree search, tree edits, bulk build and verification that work
// on them. The members are defined by job: CdxAllocator.cpp, CdxDirectory.cpp (tag headers and
// the tag directory), CdxTreeEdit.cpp, CdxBuild.cpp, CdxVerify.cpp and CdxCursor.cpp (cursor
// hints). The tree search and the page lookup stay here, inline, for the cursor and seek paths.

#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/rdd/cdx/CdxPageCache.h"

namespace kb::rdd::cdx {

// Free pages and pages new at the end of the file. The free list starts in the file header
// (offset 4) and runs through the first word of each free page.
struct CdxAllocator : CdxPageCache {
    std::unordered_set<uint32_t> allocatedNow;  // pages taken in this call: a loop in the free list

    void resetAllocations() {
        if (allocatedNow.bucket_count() > 256)
            std::unordered_set<uint32_t>().swap(allocatedNow);
        else if (!allocatedNow.empty())
            allocatedNow.clear();
    }
    uint32_t freeHead();
    void setFreeHead(uint32_t v);
    // A zeroed page, dirty and fresh: the head of the free list or a new page at the end.
    uint32_t allocPage();
    // Puts the page at the head of the free list.
    void freePage(uint32_t off);
};

struct Pos {
    uint32_t page = 0;
    int index = -1;        // -1: off the order
    Node* node = nullptr;  // the decoded page, while the call that found it runs
    bool valid() const { return index >= 0; }
};

struct CdxImpl : CdxAllocator {
    std::map<uint32_t, char> keyTypes;  // header offset -> key type given by the caller

    // ---- call boundary ----

    template <class R, class F>
    R run(const char* operation, bool writes, R fallback, F&& body) {
        std::optional<Failure> failure;
        try {
            resetAllocations();
            beginCall();
            if (writes) {
                if (readOnly)
                    throw Failure{core::kGenReadOnly, 0, RddMessage::kIndexReadOnly,
                                  "The index file is open read-only"};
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
            failure = Failure{core::kGenMem, 0, RddMessage::kIndexOutOfMemory,
                              "Not enough memory for the index"};
        } catch (const std::exception& e) {
            // Nothing else is expected; whatever it is, it must not leave the library.
            failure = Failure{core::kGenCorruption, 0, RddMessage::kIndexDamaged,
                              std::string("Index failure: ") + e.what()};
        }
        dropCache();
        haveEnd = false;
        raise(*failure, operation);
        return fallback;
    }

    // ---- tag headers and directory (CdxDirectory.cpp) ----

    // The tag's context, from those kept in this epoch or read from its header.
    TagCtx tagCtx(uint32_t header) {
        for (const TagCtx& k : keptCtx)
            if (k.header == header) return k;
        return readTagCtx(header);
    }
    TagCtx readTagCtx(uint32_t header);
    void setRoot(TagCtx& t, uint32_t root);
    TagInfo readInfo(uint32_t header, const std::string& name);
    // (name, header offset) of every tag in creation order.
    std::vector<std::pair<std::string, uint32_t>> directory();
    std::optional<std::pair<std::string, uint32_t>> findTag(std::string_view name);
    void dropTag(const std::string& name, uint32_t header);
    uint32_t newTag(const TagInfo& info, const std::string& name);
    // Nothing when info describes a tag that can be made (name set to its upper-case form), else
    // the failure that says why not.
    static std::optional<Failure> checkTagInfo(const TagInfo& info, std::string& name);
    CdxTag makeTag(uint32_t header, const std::string& name) { return CdxTag(this, header, name); }

    // ---- tree search ----

    // The first entry for which pred holds (pred false ... false true ... true in key order).
    template <class Pred>
    Pos firstWhere(const TagCtx& t, Pred pred) {
        uint32_t off = t.root;
        for (int depth = 0;; ++depth) {
            if (depth > kMaxDepth) corrupt("loop in the tree");
            Node& n = node(t, off);
            size_t first =
                static_cast<size_t>(std::partition_point(n.entries.begin(), n.entries.end(),
                                                         [&](const Entry& e) { return !pred(e); }) -
                                    n.entries.begin());
            if (n.leaf()) {
                if (first < n.entries.size()) return Pos{off, static_cast<int>(first), &n};
                // Not in this leaf (only in a tree whose interior keys are stale): go on
                // rightwards.
                for (Pos q = stepFrom(t, off, n, static_cast<int>(n.entries.size()) - 1, +1);
                     q.valid(); q = stepFrom(t, q.page, *q.node, q.index, +1)) {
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
    Pos stepFrom(const TagCtx& t, uint32_t off, int index, int dir) {
        return stepFrom(t, off, node(t, off), index, dir);
    }
    // The same from the leaf's decoded node at hand.
    Pos stepFrom(const TagCtx& t, uint32_t off, Node& start, int index, int dir) {
        Node* n = &start;
        int next = index + dir;
        if (next >= 0 && next < static_cast<int>(n->entries.size())) return Pos{off, next, n};
        // The entry we come from: the sibling's keys must lie beyond it, so that a cycle of
        // sibling links (even one with matching back links) cannot be walked for ever. Its node
        // stays as it is while the siblings are read.
        const Entry* from = nullptr;
        if (index >= 0 && index < static_cast<int>(n->entries.size()))
            from = &n->entries[static_cast<size_t>(index)];
        uint64_t limit = fileEnd / kPage;
        for (uint64_t steps = 0;; ++steps) {
            if (steps > limit) corrupt("loop in the sibling links");
            uint32_t sib = dir > 0 ? n->right : n->left;
            if (sib == kNone) return Pos{};
            Node& s = node(t, sib);
            if (!s.leaf()) corrupt("sibling of a leaf is no leaf (" + std::to_string(sib) + ")");
            if ((dir > 0 ? s.left : s.right) != off)
                corrupt("broken sibling link at " + std::to_string(sib));
            if (!s.entries.empty()) {
                const Entry& e = dir > 0 ? s.entries.front() : s.entries.back();
                if (from &&
                    comparePair(e.key, e.recno, from->key, from->recno, t.weights) * dir <= 0)
                    corrupt("sibling keys out of order at " + std::to_string(sib));
                return Pos{sib, dir > 0 ? 0 : static_cast<int>(s.entries.size()) - 1, &s};
            }
            off = sib;
            n = &s;
        }
    }

    const Entry& entryAt(const TagCtx& t, Pos p) {
        Node& n = p.node ? *p.node : node(t, p.page);
        if (static_cast<size_t>(p.index) >= n.entries.size())
            corrupt("entry outside its page at " + std::to_string(p.page));
        return n.entries[static_cast<size_t>(p.index)];
    }

    // ---- tree changes (CdxTreeEdit.cpp) ----

    struct Step {
        uint32_t page;
        size_t index;
    };

    std::vector<Step> descendFor(const TagCtx& t, std::string_view key, uint32_t recno);
    // Sets the parent's entry to the child's last (key, recno); true when that changed it.
    bool refreshEntry(const TagCtx& t, Node& parent, size_t index);
    bool overflows(const TagCtx& t, const Node& n);
    // Splits the node at off; it keeps the lower part, the returned new right sibling the rest.
    // Splits the node; inserted is where an interior node took its new entry (SIZE_MAX: none).
    uint32_t split(const TagCtx& t, uint32_t off, size_t inserted = SIZE_MAX);

    // leafBytes without quadratic cost: sizes from per-entry figures computed once per split.
    struct LeafSplitSizes {
        std::vector<size_t> full, packed;
        const std::vector<Entry>* entries = nullptr;
        size_t info = 0;
        size_t bytes(const TagCtx& t, const std::vector<Entry>& e, size_t from, size_t to);
        void forget() { entries = nullptr; }
    };
    LeafSplitSizes splitSizes;

    void fixUpInsert(TagCtx& t, const std::vector<Step>& path);
    void fixUpRemove(TagCtx& t, const std::vector<Step>& path);

    // The key padded with the fill byte or cut to the key length, in buf when it must change.
    static std::string_view normalizedIn(const TagCtx& t, std::string_view key,
                                         char (&buf)[kMaxKeyLength]) {
        const size_t kl = static_cast<size_t>(t.keyLength);
        if (key.size() == kl) return key;
        size_t n = std::min(key.size(), kl);
        std::memcpy(buf, key.data(), n);
        std::memset(buf + n, static_cast<unsigned char>(t.fill), kl - n);
        return {buf, kl};
    }

    bool insertKey(TagCtx& t, std::string_view rawKey, uint32_t recno);
    bool removeKey(TagCtx& t, std::string_view rawKey, uint32_t recno);
    // Every page of the tree below root (each once; a page reached twice is a fault).
    void collectPages(const TagCtx& t, std::vector<uint32_t>& out);

    // ---- bulk build (CdxBuild.cpp) ----

    // The key padded with the fill byte or cut to the key length.
    std::string normalized(const TagCtx& t, std::string_view key);
    // Replaces the tree of t by one built bottom-up from keys.
    void bulkBuild(TagCtx& t, std::vector<KeyEntry>& keys);
    // The same from keys packed side by side in (key, record number) order; keys out of that
    // order fail the call before anything is written.
    void bulkBuild(TagCtx& t, const PackedKeys& keys);
    template <class KeyAt, class RecnoAt>
    void buildTree(TagCtx& t, size_t count, KeyAt keyAt, RecnoAt recnoAt, bool checkOrder);

    // ---- verification (CdxVerify.cpp) ----

    // "" when the tree of t is sound, else the first fault found.
    std::string verifyTag(const TagCtx& t);

    // ---- cursor hints (CdxCursor.cpp) ----

    void keepHint(CdxCursor& c, const TagCtx& t);
    bool keptStep(CdxCursor& c, bool forward);
};

}  // namespace kb::rdd::cdx
