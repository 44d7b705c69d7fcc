#include "platform/rdd/cdx/CdxImpl.h"

namespace kb::rdd::cdx {

// Remembers the page of the leaf the cursor now stands on (found in this call).
inline void CdxImpl::keepHint(CdxCursor& c, const TagCtx& t) {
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
inline bool CdxImpl::keptStep(CdxCursor& c, bool forward) {
    if (!keepCache || c.hintEpoch_ != epoch || !c.hintPage_) return false;
    const Page& p = *static_cast<const Page*>(c.hintPage_);
    if (!p.node || p.header || p.keyLength != static_cast<int>(c.key_.size()) ||
        p.fill != c.hintFill_ || !p.node->leaf())
        return false;
    const std::vector<Entry>& e = p.node->entries;
    int next = c.index_ + (forward != c.hintDescending_ ? 1 : -1);
    if (c.index_ < 0 || static_cast<size_t>(c.index_) >= e.size() || next < 0 ||
        static_cast<size_t>(next) >= e.size())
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

// ================= CdxCursor =================

void CdxCursor::clear(bool eof, bool bof) {
    positioned_ = false;
    eof_ = eof;
    bof_ = bof;
    key_.clear();
    recno_ = 0;
}

int CdxCursor::comparePrefix(std::string_view bound) const {
    return comparePrefixBytes(key_, bound, weights_ ? weights_ : keyWeights(kKeyChar));
}

namespace {
template <class F>
bool cursorOp(CdxImpl* impl, const char* op, F&& body) {
    if (!impl) return false;
    return impl->run<bool>(op, false, false, std::forward<F>(body));
}
}  // namespace

#define KB_CDX_SET(pos)                      \
    do {                                     \
        Pos p_ = (pos);                      \
        if (!p_.valid()) return false;       \
        const Entry& e_ = d->entryAt(t, p_); \
        key_ = e_.key;                       \
        recno_ = e_.recno;                   \
        weights_ = t.weights;                \
        leaf_ = p_.page;                     \
        index_ = p_.index;                   \
        d->keepHint(*this, t);               \
        positioned_ = true;                  \
        eof_ = bof_ = false;                 \
        return true;                         \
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
Pos physicalStep(CdxImpl* d, const TagCtx& t, const std::string& key, uint32_t recno, uint32_t leaf,
                 int index, int dir) {
    try {
        if (leaf % kPage == 0 && leaf >= 2 * kPage &&
            static_cast<uint64_t>(leaf) + kPage <= d->fileEnd) {
            Node& n =
                d->node(t, leaf);  // a header page or a damaged one fails into the search below
            if (n.leaf() && index >= 0 && index < static_cast<int>(n.entries.size()) &&
                n.entries[static_cast<size_t>(index)].recno == recno &&
                n.entries[static_cast<size_t>(index)].key == key)
                return d->stepFrom(t, leaf, n, index, dir);
        }
    } catch (const Failure&) {
        // A stale hint may point at a page that was freed and reused: search from the root.
    }
    if (dir > 0)
        return d->firstWhere(t, [&](const Entry& e) {
            return comparePair(e.key, e.recno, key, recno, t.weights) > 0;
        });
    Pos p = d->firstWhere(
        t, [&](const Entry& e) { return comparePair(e.key, e.recno, key, recno, t.weights) >= 0; });
    if (!p.valid()) return d->edge(t, true);
    return d->stepFrom(t, p.page, p.index, -1);
}
}  // namespace

bool CdxCursor::tryNext() {
    return positioned_ && tag_.impl_ && tag_.impl_->keptStep(*this, true);
}
bool CdxCursor::tryPrev() {
    return positioned_ && tag_.impl_ && tag_.impl_->keptStep(*this, false);
}

bool CdxCursor::next() {
    return step(true);
}
bool CdxCursor::prev() {
    return step(false);
}

bool CdxCursor::step(bool forward) {
    CdxImpl* d = tag_.impl_;
    if (!positioned_) {
        if (forward ? bof_ : eof_) return forward ? first() : last();
        return false;
    }
    if (d && d->keptStep(*this, forward)) return true;
    bool ok = cursorOp(d, "SKIP", [&] {
        TagCtx t = d->tagCtx(tag_.header_);
        KB_CDX_SET(
            physicalStep(d, t, key_, recno_, leaf_, index_, t.descending == forward ? -1 : +1));
    });
    if (!ok) clear(forward, !forward);
    return ok;
}

namespace {
// The entry of the key range that begins with key (cut to the key length) that comes first in
// key order (lowest) or last; found tells whether it begins with key. Not found, the lowest side
// gives the first entry after key, the other the last entry before it.
Pos prefixEdge(CdxImpl* d, const TagCtx& t, std::string_view key, bool lowest, bool& found) {
    std::string_view k = key.substr(0, std::min(key.size(), static_cast<size_t>(t.keyLength)));
    Pos p;
    if (lowest) {
        p = d->firstWhere(
            t, [&](const Entry& e) { return comparePrefixBytes(e.key, k, t.weights) >= 0; });
    } else {
        Pos after = d->firstWhere(
            t, [&](const Entry& e) { return comparePrefixBytes(e.key, k, t.weights) > 0; });
        p = after.valid() ? d->stepFrom(t, after.page, after.index, -1) : d->edge(t, true);
    }
    found = p.valid() && comparePrefixBytes(d->entryAt(t, p).key, k, t.weights) == 0;
    return p;
}
}  // namespace

bool CdxCursor::seek(std::string_view key, bool soft) {
    CdxImpl* d = tag_.impl_;
    bool found = false;
    bool ok = cursorOp(d, "SEEK", [&] {
        TagCtx t = d->tagCtx(tag_.header_);
        Pos p = prefixEdge(d, t, key, !t.descending, found);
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
        Pos p = prefixEdge(d, t, key, t.descending, found);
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
        Pos p = d->firstWhere(t, [&](const Entry& e) {
            return comparePair(e.key, e.recno, k, recno, t.weights) >= 0;
        });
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

}  // namespace kb::rdd::cdx
