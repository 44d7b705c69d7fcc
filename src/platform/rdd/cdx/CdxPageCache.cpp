/*
 * Writes the pages a call has changed back to the index file and reports failures. writeDirty
 * gathers the dirty pages, advances the change counter, encodes the nodes and then writes in an
 * order where pages come before the headers. Any step that fails throws a Failure, which raise
 * turns into an error record carrying the file path.
 */
#include "platform/rdd/cdx/CdxPageCache.h"

#include <algorithm>

namespace kb::rdd::cdx {

void CdxPageCache::raise(const Failure& f, const char* operation) {
    core::Error e = rddErrorRecord(f.genCode, f.osCode, path, f.message, f.description, operation);
    core::raiseError(e);
}

void CdxPageCache::writeChangeCount() {
    if (!changeDue) return;
    uint8_t bytes[4];
    putLe32(bytes, changeCount + 1);
    if (!pwriteFull(fd, bytes, sizeof bytes, kChangeCountOffset))
        throw Failure{core::kGenWrite, errno, RddMessage::kIndexCannotWrite,
                      "Cannot write the index file"};
    // The count moves only after the write succeeded, so a failed attempt stays due and a retry
    // writes the same number.
    ++changeCount;
    changeDue = false;
    // A cached page 0 needs the new bytes too, or writing that page later would put the old count
    // back.
    auto it = cache.find(0);
    if (it != cache.end()) std::memcpy(it->second.raw.data() + kChangeCountOffset, bytes, 4);
}

void CdxPageCache::writeDirty() {
    std::vector<uint32_t> order;
    for (uint32_t off : dirtyList) {
        auto it = cache.find(off);
        if (it != cache.end() && it->second.dirty) order.push_back(off);
    }
    dirtyList.clear();
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    if (order.empty()) return;
    // Before any page: a reader that takes the lock after a failed write still sees the counter
    // moved and reads the pages anew.
    writeChangeCount();
    // Fresh pages at 2048 and 3072, a changed page at 1024 and a header at 0 go out as 2048, 3072,
    // 1024, 0. A header ranks last even when it is fresh.
    auto rank = [&](uint32_t off) {
        const Page& p = cache.at(off);
        return p.header ? 2 : (p.fresh ? 0 : 1);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    });
    // All nodes are encoded before the first page write, so an overflow leaves the pages in the
    // file untouched.
    for (uint32_t off : order) {
        Page& p = cache.at(off);
        if (p.node) {
            if (p.node->leaf()) {
                const auto& e = p.node->entries;
                if (!encodeLeaf(
                        p.raw.data(), p.node->attr, p.node->left, p.node->right, p.keyLength,
                        p.fill, e.size(), [&](size_t i) { return std::string_view(e[i].key); },
                        [&](size_t i) { return e[i].recno; }))
                    throw Failure{core::kGenWrite, 0, RddMessage::kIndexDamaged,
                                  "Index page overflow"};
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
        // Pages of one rank at 1024, 1536 and 2560 make two writes: 1024 bytes at 1024, then 512
        // at 2560.
        while (j < order.size() && order[j] == order[j - 1] + kPage &&
               rank(order[j]) == rank(order[i]))
            ++j;
        buf.resize((j - i) * kPage);
        for (size_t k = i; k < j; ++k)
            std::memcpy(buf.data() + (k - i) * kPage, cache.at(order[k]).raw.data(), kPage);
        if (!pwriteFull(fd, buf.data(), buf.size(), static_cast<off_t>(order[i])))
            throw Failure{core::kGenWrite, errno, RddMessage::kIndexCannotWrite,
                          "Cannot write the index file"};
        i = j;
    }
    // The flags are cleared only now because rank reads fresh throughout the write loop.
    for (uint32_t off : order) {
        Page& p = cache.at(off);
        p.dirty = false;
        p.fresh = false;
    }
}

}  // namespace kb::rdd::cdx
