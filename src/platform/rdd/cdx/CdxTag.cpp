/*
 * Counts the keys of a tag, finds the position of one key and reports whether the tree is sound.
 * Counting follows the right links from an edge leaf and adds up the entry counts, so its cost
 * grows with the leaves and not with the keys. Each method builds its TagCtx from the header
 * inside run(), and without an impl_ it answers a fixed value at once.
 */
#include "platform/rdd/cdx/CdxImpl.h"

namespace kb::rdd::cdx {

namespace {
// Leaves are counted from their headers alone, without decoding keys.
int64_t countLeaves(CdxImpl& d, const TagCtx& t, uint32_t stopAt, int64_t* before) {
    Pos p = d.edge(t, false);
    if (!p.valid()) return 0;
    uint32_t off = p.page;
    int64_t total = 0;
    // A chain without a loop can't have more leaves than the file has pages, so more steps than
    // that prove a loop.
    uint64_t limit = d.fileEnd / kPage;
    uint32_t prev = kNone;
    for (uint64_t steps = 0; off != kNone; ++steps) {
        if (steps > limit) corrupt("loop in the sibling links");
        d.checkOffset(off, "sibling pointer");
        Page& pg = d.page(off);
        const uint8_t* r = pg.raw.data();
        // A decoded node goes before the raw bytes, since edits change the node's own fields and
        // entries.
        uint16_t attr = pg.node ? pg.node->attr : getLe16(r);
        if (!(attr & kAttrLeaf) || attr > 3)
            corrupt("sibling of a leaf is no leaf (" + std::to_string(off) + ")");
        uint32_t left = pg.node ? pg.node->left : getLe32(r + 4);
        if (prev != kNone && left != prev) corrupt("broken sibling link at " + std::to_string(off));
        if (off == stopAt && before) *before = total;
        total += pg.node ? static_cast<int64_t>(pg.node->entries.size()) : getLe16(r + 2);
        prev = off;
        off = pg.node ? pg.node->right : getLe32(r + 8);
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
        Pos p = impl_->firstWhere(t, [&](const Entry& e) {
            return comparePair(e.key, e.recno, k, recno, t.weights) >= 0;
        });
        if (!p.valid()) return 0;
        const Entry& e = impl_->entryAt(t, p);
        // firstWhere() stops at the first pair not below the wanted one, which may be a later key;
        // 0 then means the pair is absent.
        if (e.key != k || e.recno != recno) return 0;
        int64_t before = 0;
        int64_t total = countLeaves(*impl_, t, p.page, &before);
        int64_t physical = before + p.index + 1;
        // Of 10 keys the third in page order is number 3, or 10 - 3 + 1 = 8 in a descending tag.
        return t.descending ? total - physical + 1 : physical;
    });
}

std::string CdxTag::verify() {
    if (!impl_) return "invalid tag";
    // Remains the answer when verifyTag() does not get to return one.
    std::string result = "error";
    impl_->run<bool>("ORDVERIFY", false, false, [&] {
        TagCtx t = impl_->tagCtx(header_);
        result = impl_->verifyTag(t);
        return true;
    });
    return result;
}

}  // namespace kb::rdd::cdx
