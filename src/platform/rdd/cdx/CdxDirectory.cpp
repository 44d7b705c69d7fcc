/*
 * Manages the tags of an index file. The tag at offset 0 is the directory: its keys are tag names,
 * and the record number of each entry is the offset of that tag's header. readTagCtx() turns a
 * header into the context the tree operations work with, and setRoot() keeps contexts and header
 * in step. newTag() writes a header, gives it an empty root leaf and enters it in the directory,
 * while dropTag() takes all of that back. Key types come from keyTypes, not from the header.
 */
#include <algorithm>

#include "platform/core/Symbol.h"
#include "platform/rdd/cdx/CdxImpl.h"

namespace kb::rdd::cdx {

namespace {

// Directory keys are padded to a fixed length; without the padding names can be compared directly.
std::string trimName(std::string_view key) {
    size_t n = key.size();
    while (n > 0 && (key[n - 1] == ' ' || key[n - 1] == '\0')) --n;
    return std::string(key.substr(0, n));
}

}  // namespace

// The offset must be page-aligned with both the header page and the expression page inside the
// file. The sum is taken in 64 bits so that an offset near the 32-bit limit cannot wrap round and
// pass.
TagCtx CdxImpl::readTagCtx(uint32_t header) {
    if (header % kPage != 0 || static_cast<uint64_t>(header) + 2 * kPage > fileEnd)
        corrupt("tag header outside the file (" + std::to_string(header) + ")");
    Page& p = page(header);
    p.header = true;
    // The expression page is not read here: it is only remembered, so no node pointer may use it.
    auto pool = cache.find(header + kPage);
    // A page already cached gets its mark here; headerPages covers one that is loaded later.
    if (pool != cache.end()) pool->second.header = true;
    headerPages.insert(header + kPage);
    const uint8_t* r = p.raw.data();
    TagCtx t;
    t.header = header;
    t.root = getLe32(r);
    t.keyLength = getLe16(r + 12);
    uint8_t opt = r[14];
    if (t.keyLength < 1 || t.keyLength > kMaxKeyLength)
        corrupt("bad key length " + std::to_string(t.keyLength));
    if (!(opt & kOptCompact)) corrupt("not a compact index");
    t.unique = (opt & kOptUnique) != 0;
    t.descending = getLe16(r + 502) != 0;
    if (header == 0) {
        if (t.keyLength != kDirKeyLength) corrupt("bad tag directory");
        t.fill = ' ';
        t.weights = keyWeights(kKeyNumber);  // tag names in byte order
    } else {
        // Until setKeyType() names another type the tag counts as character, which decides both
        // the padding of keys and their order.
        auto it = keyTypes.find(header);
        char type = it == keyTypes.end() ? kKeyChar : it->second;
        t.fill = keyFillByte(type);
        t.weights = keyWeights(type);
    }
    keptCtx.push_back(t);
    return t;
}

// Kept contexts of the same tag are updated along with the caller's; otherwise a later operation
// could start from the former root, whose page may be free by then.
void CdxImpl::setRoot(TagCtx& t, uint32_t root) {
    for (TagCtx& k : keptCtx)
        if (k.header == t.header) k.root = root;
    t.root = root;
    Page& p = page(t.header);
    putLe32(p.raw.data(), root);
    markDirty(t.header, p);
}

TagInfo CdxImpl::readInfo(uint32_t header, const std::string& name) {
    TagCtx t = tagCtx(header);
    const uint8_t* r = page(header).raw.data();
    const uint8_t* pool = page(header + kPage).raw.data();
    // Both numbers come from 16-bit header fields, so their sum cannot wrap before it is compared
    // with the page size. The length includes the closing zero, and the text is cut at the first
    // zero found.
    auto text = [&](uint32_t pos, uint32_t len) {
        if (pos + len > kPage) corrupt("bad expression pool");
        std::string s(reinterpret_cast<const char*>(pool + pos), len);
        size_t z = s.find('\0');
        if (z != std::string::npos) s.resize(z);
        return s;
    };
    TagInfo info;
    info.name = name;
    uint32_t keyPos = getLe16(r + 508), keyLen = getLe16(r + 510);
    uint32_t forPos = getLe16(r + 504), forLen = getLe16(r + 506);
    info.keyExpr = text(keyPos, keyLen);
    // Length 1 is just the closing zero, meaning no FOR condition.
    if (forLen > 1) {
        // A header giving both texts the same start is read as having the FOR text directly behind
        // the key text.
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

// Walks the directory leaves by name, then sorts by header offset. newTag() takes headers from the
// end of the file, so a tag added later sorts behind those already there.
std::vector<std::pair<std::string, uint32_t>> CdxImpl::directory() {
    TagCtx d = tagCtx(0);
    std::vector<std::pair<std::string, uint32_t>> out;
    uint64_t limit = fileEnd;  // more entries than bytes can only come from a cycle
    for (Pos p = edge(d, false); p.valid(); p = stepFrom(d, p.page, p.index, +1)) {
        const Entry& e = entryAt(d, p);
        out.emplace_back(trimName(e.key), e.recno);
        if (out.size() > limit) corrupt("loop in the tag directory");
    }
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

std::optional<std::pair<std::string, uint32_t>> CdxImpl::findTag(std::string_view name) {
    std::string up = core::asciiUpper(name);
    while (!up.empty() && up.back() == ' ') up.pop_back();
    for (auto& e : directory())
        if (e.first == up) return e;
    return std::nullopt;
}

// The tree's pages are listed before any is freed, since freeing wipes their links. The directory
// entry is removed by name and header offset together, and failing to find it counts as damage.
void CdxImpl::dropTag(const std::string& name, uint32_t header) {
    TagCtx t = tagCtx(header);
    std::vector<uint32_t> pages;
    collectPages(t, pages);
    for (uint32_t off : pages) freePage(off);
    TagCtx d = tagCtx(0);
    if (!removeKey(d, charKey(name, kDirKeyLength), header))
        corrupt("tag missing from the directory");
    // The header marks must go before the pages are freed: allocPage() reports damage when a free
    // page still counts as a header.
    page(header).header = false;
    page(header + kPage).header = false;
    headerPages.erase(header + kPage);
    changed();
    freePage(header);
    freePage(header + kPage);
    // Otherwise a later tag whose header landed at this offset could inherit the type.
    keyTypes.erase(header);
}

uint32_t CdxImpl::newTag(const TagInfo& info, const std::string& name) {
    // The header takes two adjacent pages at the end of the file.
    uint32_t header = static_cast<uint32_t>(fileEnd);
    // Counts three pages, the two of the header and one for the root leaf, so the limit is met
    // before anything has changed.
    if (fileEnd + 3 * kPage > 0xFFFFFE00ULL)
        throw Failure{core::kGenLimit, 0, RddMessage::kIndexTooLarge,
                      "The index file is too large"};
    fileEnd += 2 * kPage;
    for (uint32_t off : {header, header + kPage}) {
        Page p;
        p.dirty = true;
        p.fresh = true;
        p.header = true;
        cache[off] = std::move(p);
        dirtyList.push_back(off);
    }
    // Must be set before tagCtx() below, which takes the fill byte and weights from this type.
    keyTypes[header] = info.keyType;
    uint8_t* h = cache.at(header).raw.data();
    uint8_t* pool = cache.at(header + kPage).raw.data();
    putLe32(h + 4, kNone);
    putLe16(h + 12, static_cast<uint32_t>(info.keyLength));
    h[14] = static_cast<uint8_t>(kOptCompact | kOptCompound | (info.unique ? kOptUnique : 0) |
                                 (info.forExpr.empty() ? 0 : kOptFor));
    h[15] = 1;
    putLe16(h + 502, info.descending ? 1 : 0);
    // Both lengths count a closing zero. Key "NAME" with FOR "AGE>5" gives 5 and 6: the key text
    // starts at 0 and the FOR text at 5, directly behind it.
    uint32_t keyLen = static_cast<uint32_t>(info.keyExpr.size()) + 1;
    uint32_t forLen = static_cast<uint32_t>(info.forExpr.size()) + 1;
    putLe16(h + 504, keyLen);
    putLe16(h + 506, forLen);
    putLe16(h + 508, 0);
    putLe16(h + 510, keyLen);
    std::memcpy(pool, info.keyExpr.data(), info.keyExpr.size());
    std::memcpy(pool + keyLen, info.forExpr.data(), info.forExpr.size());
    TagCtx t = tagCtx(header);
    // The tree starts as one empty leaf that is also the root, so insertions need no special case
    // for a missing root.
    uint32_t root = allocPage();
    Node n;
    n.attr = kAttrRoot | kAttrLeaf;
    putNode(root, std::move(n), t);
    setRoot(t, root);
    // Entered last, so the name leads to a header that already has its root.
    TagCtx d = tagCtx(0);
    insertKey(d, charKey(name, kDirKeyLength), header);
    return header;
}

// Returns the first rule broken, or nothing when the description is usable. The name goes back to
// the caller in upper case, the form findTag() compares with.
std::optional<Failure> CdxImpl::checkTagInfo(const TagInfo& info, std::string& name) {
    name = core::asciiUpper(info.name);
    if (name.empty() || name.size() > static_cast<size_t>(kMaxTagNameLength))
        return Failure{core::kGenArg, 0, RddMessage::kBadTagName, "Bad tag name: " + info.name};
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return Failure{core::kGenArg, 0, RddMessage::kBadTagName, "Bad tag name: " + info.name};
    if (name[0] >= '0' && name[0] <= '9')
        return Failure{core::kGenArg, 0, RddMessage::kBadTagName, "Bad tag name: " + info.name};
    if (info.keyLength < 1 || info.keyLength > kMaxKeyLength)
        return Failure{core::kGenArg, 0, RddMessage::kBadKeyExpression,
                       "Bad key length for tag " + name};
    if (info.keyExpr.empty())
        return Failure{core::kGenArg, 0, RddMessage::kBadKeyExpression,
                       "Missing key expression for tag " + name};
    // The two extra bytes are the closing zeros, as both texts share the one expression page that
    // newTag() copies them into.
    if (info.keyExpr.size() + info.forExpr.size() + 2 > kPage)
        return Failure{core::kGenArg, 0, RddMessage::kBadKeyExpression,
                       "Key and FOR expressions too long for tag " + name};
    // readInfo() ends a text at its first zero, so a zero inside would come back as a shortened
    // expression.
    if (info.keyExpr.find('\0') != std::string::npos ||
        info.forExpr.find('\0') != std::string::npos)
        return Failure{core::kGenArg, 0, RddMessage::kBadKeyExpression,
                       "Bad expression for tag " + name};
    if (std::string("CNDL").find(info.keyType) == std::string::npos || info.keyType == '\0')
        return Failure{core::kGenArg, 0, RddMessage::kBadKeyExpression,
                       "Bad key type for tag " + name};
    return {};
}

// ================= CdxTag: header facts =================

TagInfo CdxTag::info() const {
    if (!impl_) return {};
    return impl_->run<TagInfo>("ORDERINFO", false, TagInfo{},
                               [&] { return impl_->readInfo(header_, name_); });
}

// The type selects fill byte and weights, so contexts made under the former type cannot be used
// further. Letters other than the four key types are ignored.
void CdxTag::setKeyType(char keyType) {
    if (impl_ && (keyType == kKeyChar || keyType == kKeyNumber || keyType == kKeyDate ||
                  keyType == kKeyLogical)) {
        impl_->keyTypes[header_] = keyType;
        impl_->dropCache();  // also forgets the kept tag contexts with their fill byte
        impl_->haveEnd = false;
    }
}

}  // namespace kb::rdd::cdx
