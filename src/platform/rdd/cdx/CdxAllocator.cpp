/*
 * Hands out index pages and takes them back. Free pages form a chain: bytes 4 to 7 of page 0 hold
 * the first offset, and the first four bytes of each free page hold the next. The file grows by a
 * page only when the chain is empty.
 */
#include "platform/rdd/cdx/CdxImpl.h"

namespace kb::rdd::cdx {

uint32_t CdxAllocator::freeHead() {
    return getLe32(page(0).raw.data() + 4);
}

void CdxAllocator::setFreeHead(uint32_t v) {
    Page& h = page(0);
    putLe32(h.raw.data() + 4, v);
    markDirty(0, h);
    h.header = true;
}

uint32_t CdxAllocator::allocPage() {
    uint32_t head = freeHead();
    if (head != kNone && head != 0) {
        checkOffset(head, "free list");
        // A page handed out earlier and not freed since cannot be on the chain, so meeting it
        // again proves a cycle.
        if (!allocatedNow.insert(head).second) corrupt("loop in the free list");
        Page& p = page(head);
        if (p.header || headerPages.count(head)) corrupt("free list points to a tag header");
        uint32_t next = getLe32(p.raw.data());
        if (next == head) corrupt("loop in the free list");
        setFreeHead(next);
        p.node.reset();
        p.raw.fill(0);
        markDirty(head, p);
        p.fresh = true;
        return head;
    }
    uint32_t off = static_cast<uint32_t>(fileEnd);
    if (fileEnd + kPage > 0xFFFFFE00ULL)
        throw Failure{core::kGenLimit, 0, RddMessage::kIndexTooLarge,
                      "The index file is too large"};
    fileEnd += kPage;
    allocatedNow.insert(off);
    Page p;
    p.dirty = true;
    p.fresh = true;
    cache[off] = std::move(p);
    dirtyList.push_back(off);
    return off;
}

void CdxAllocator::freePage(uint32_t off) {
    // Forgotten here so that a later allocPage() may hand out the same page without reporting a
    // loop.
    allocatedNow.erase(off);
    Page& p = page(off);
    p.node.reset();
    p.raw.fill(0);
    putLe32(p.raw.data(), freeHead());
    markDirty(off, p);
    setFreeHead(off);
}

}  // namespace kb::rdd::cdx
