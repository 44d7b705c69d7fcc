/*
 * Creates and opens the compound index file and puts the work on its pages into bodies run by
 * CdxImpl::run, which writes the dirty pages after the body and turns a thrown Failure into a
 * raised error plus the fallback value. The bodies find a tag's header offset through the
 * directory, take its TagCtx and leave the tree work to CdxImpl. In shared use lockTaken comes
 * before the calls and lockReleased after them; keepCache, changeCount and changeDue carry the
 * state of that scope.
 */
#include "platform/rdd/cdx/CdxFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Symbol.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "platform/rdd/cdx/CdxImpl.h"

namespace kb::rdd::cdx {

namespace {
// Bytes 16 to 23 of the file header lie in its reserved area (other programs leave them zero).
// 16-19: the out-of-step mark. 20-23: the order mark, set when the character keys of every tag
// are in the program's collation; an index without it was built in plain byte order.
constexpr uint32_t kStaleMarkOffset = 16;
constexpr uint8_t kStaleMark[4] = {'K', 'B', 'S', 'T'};
constexpr uint32_t kOrderMarkOffset = 20;
constexpr uint8_t kOrderMark[4] = {'K', 'B', 'C', '1'};

// The two marks as the file header holds them.
bool hasStaleMark(const uint8_t* header) {
    return std::memcmp(header + kStaleMarkOffset, kStaleMark, 4) == 0;
}
bool hasOrderMark(const uint8_t* header) {
    return std::memcmp(header + kOrderMarkOffset, kOrderMark, 4) == 0;
}
}  // namespace

// ================= CdxFile =================

CdxFile::CdxFile() : d_(std::make_unique<CdxImpl>()) {}
// Defaulted here because unique_ptr needs the complete CdxImpl to destroy it, and the public
// header only declares it.
CdxFile::~CdxFile() = default;

const std::string& CdxFile::path() const {
    return d_->path;
}
bool CdxFile::readOnly() const {
    return d_->readOnly;
}

std::unique_ptr<CdxFile> CdxFile::create(const std::string& path) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    CdxImpl& d = *f->d_;
    d.path = path;
    d.fd = os::openRegularFile(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (d.fd < 0) {
        d.raise(Failure{core::kGenCreate, errno, RddMessage::kIndexCannotCreate,
                        std::string("Cannot create the index file: ") + os::openErrorText(errno)},
                "CREATE");
        return nullptr;
    }
    bool ok = d.run<bool>("CREATE", true, false, [&] {
        // The two header pages, at offsets 0 and 512, are put into the cache by hand and listed as
        // dirty, since the new file has nothing to read them from.
        for (uint32_t off : {0u, kPage}) {
            Page p;
            p.dirty = p.fresh = p.header = true;
            d.cache[off] = std::move(p);
            d.dirtyList.push_back(off);
        }
        // Must be set before allocPage: with an empty free list the root goes to this end, offset
        // 1024, which makes the smallest file 1536 bytes long, the minimum that open accepts.
        d.fileEnd = 2 * kPage;
        uint8_t* h = d.cache.at(0).raw.data();
        // Marks the free list as empty; a head of 0 would name the header page itself as free.
        putLe32(h + 4, kNone);
        putLe16(h + 12, kDirKeyLength);
        h[14] = kOptCompact | kOptCompound | kOptStructure;
        h[15] = 1;
        // Both directory expressions are empty and take just their NUL: the key expression has
        // position 0 and length 1, the FOR expression position 1 and length 1.
        putLe16(h + 504, 1);
        putLe16(h + 506, 1);
        putLe16(h + 510, 1);
        std::memcpy(h + kOrderMarkOffset, kOrderMark, 4);
        // The context is read from the cached header, so the fields above have to be filled in
        // first.
        TagCtx t = d.tagCtx(0);
        uint32_t root = d.allocPage();
        Node n;
        // An empty tree is one node that is root and leaf at once.
        n.attr = kAttrRoot | kAttrLeaf;
        d.putNode(root, std::move(n), t);
        d.setRoot(t, root);
        return true;
    });
    if (!ok) return nullptr;
    return f;
}

std::unique_ptr<CdxFile> CdxFile::open(const std::string& path, bool readOnly) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    CdxImpl& d = *f->d_;
    d.path = path;
    d.readOnly = readOnly;
    d.fd = os::openRegularFile(path, (readOnly ? O_RDONLY : O_RDWR) | O_NOFOLLOW);
    if (d.fd < 0) {
        d.raise(Failure{core::kGenOpen, errno, RddMessage::kIndexCannotOpen,
                        std::string("Cannot open the index file: ") + os::openErrorText(errno)},
                "OPEN");
        return nullptr;
    }
    bool ok = d.run<bool>("OPEN", false, false, [&] {
        if (d.fileEnd < 3 * kPage) corrupt("file too short");
        TagCtx dir = d.tagCtx(0);
        uint8_t opt = d.page(0).raw[14];
        if (!(opt & kOptCompound)) corrupt("not a compound index");
        // Takes the context of each tag now, so that a header that cannot be read fails the open
        // and not some later call.
        for (auto& [name, header] : d.directory()) d.tagCtx(header);
        (void)dir;
        return true;
    });
    if (!ok) return nullptr;
    return f;
}

std::vector<TagInfo> CdxFile::tags() {
    using V = std::vector<TagInfo>;
    return d_->run<V>("ORDERINFO", false, V{}, [&] {
        V out;
        for (auto& [name, header] : d_->directory()) out.push_back(d_->readInfo(header, name));
        return out;
    });
}

CdxTag CdxFile::tag(std::string_view name) {
    return d_->run<CdxTag>("SETORDER", false, CdxTag{}, [&] {
        auto e = d_->findTag(name);
        if (!e) return CdxTag{};
        // Called for its failure alone: when the header cannot be read, run returns the invalid
        // handle.
        d_->tagCtx(e->second);
        // The handle holds a plain pointer to the CdxImpl owned by this file, so it must not be
        // used after the file is destroyed.
        return CdxTag(d_.get(), e->second, e->first);
    });
}

int CdxFile::tagNumber(std::string_view name) {
    return d_->run<int>("ORDERINFO", false, 0, [&] {
        std::string up = core::asciiUpper(name);
        auto dir = d_->directory();
        for (size_t i = 0; i < dir.size(); ++i)
            if (dir[i].first == up) return static_cast<int>(i) + 1;
        return 0;
    });
}

CdxTag CdxFile::addTag(const TagInfo& info) {
    // The braces select the vector overload, as PackedKeys has no default constructor; the empty
    // list then skips the build.
    return addTag(info, {});
}

namespace {
// Keys is a changeable vector, which bulkBuild may sort in place, or a const PackedKeys, which has
// to be in order already.
template <class Keys>
CdxTag addTagFrom(CdxImpl& d, const TagInfo& info, Keys& keys, bool haveKeys) {
    std::string name;
    // Checked before run starts, so a bad definition costs neither the file nor the cached pages
    // anything; it also sets name to the upper-case form used below.
    if (const std::optional<Failure> bad = CdxImpl::checkTagInfo(info, name)) {
        d.raise(*bad, "CREATEORDER");
        return CdxTag{};
    }
    return d.run<CdxTag>("CREATEORDER", true, CdxTag{}, [&] {
        // Dropping the old tag and building the new one share one run, so packed keys found out of
        // order end the call before the pages are written and the old tag stays in the file.
        if (auto old = d.findTag(name)) d.dropTag(old->first, old->second);
        uint32_t header = d.newTag(info, name);
        if (haveKeys) {
            TagCtx t = d.tagCtx(header);
            d.bulkBuild(t, keys);
        }
        return d.makeTag(header, name);
    });
}

// Unlike addTagFrom this builds even from an empty key list, which empties the tag. A missing tag
// is an error here, while deleteTag just returns false for it.
template <class Keys>
bool reindexFrom(CdxImpl& d, std::string_view name, Keys& keys) {
    return d.run<bool>("REINDEX", true, false, [&] {
        auto e = d.findTag(name);
        if (!e)
            throw Failure{core::kGenNoOrder, 0, RddMessage::kNoSuchTag,
                          "No such tag: " + std::string(name)};
        TagCtx t = d.tagCtx(e->second);
        d.bulkBuild(t, keys);
        return true;
    });
}
}  // namespace

CdxTag CdxFile::addTag(const TagInfo& info, std::vector<KeyEntry> keys) {
    return addTagFrom(*d_, info, keys, !keys.empty());
}

CdxTag CdxFile::addTag(const TagInfo& info, const PackedKeys& keys) {
    // Either part counts as keys, so record numbers without key bytes reach bulkBuild and are
    // judged there, not taken for a request for an empty tag.
    return addTagFrom(*d_, info, keys, !keys.recnos.empty() || !keys.bytes.empty());
}

bool CdxFile::deleteTag(std::string_view name) {
    return d_->run<bool>("DELETEORDER", true, false, [&] {
        auto e = d_->findTag(name);
        if (!e) return false;
        d_->dropTag(e->first, e->second);
        return true;
    });
}

bool CdxFile::reindex(std::string_view name, std::vector<KeyEntry> keys) {
    return reindexFrom(*d_, name, keys);
}
bool CdxFile::reindex(std::string_view name, const PackedKeys& keys) {
    return reindexFrom(*d_, name, keys);
}

void CdxFile::setKeepCache(bool keep) {
    d_->keepCache = keep;
    if (!keep) beginRead();
}

bool CdxFile::lockTaken(bool forWrite) {
    CdxImpl& d = *d_;
    uint8_t bytes[4];
    // Read straight from the file, because a cached header page would show the old counter.
    if (preadFull(d.fd, bytes, sizeof bytes, kChangeCountOffset) != sizeof bytes) {
        d.changeCountKnown = false;
        beginRead();
        d.raise(Failure{core::kGenRead, errno, RddMessage::kIndexCannotRead,
                        "Cannot read the index file"},
                "ORDREAD");
        return false;
    }
    const uint32_t count = getLe32(bytes);
    // With 7 remembered, a 7 in the file keeps the pages and an 8 drops them. The first lock has
    // no remembered value and counts as a change.
    d.unchangedSinceLastLock = d.changeCountKnown && count == d.changeCount;
    if (!d.unchangedSinceLastLock) {
        beginRead();
        // Counts lock scopes that found a difference, not writes: a counter gone from 7 to 10 adds
        // one.
        ++d.othersChanges;
    }
    d.changeCount = count;
    d.changeCountKnown = true;
    // Notes that this scope still owes the file an advanced counter; a read-only file never does,
    // since run refuses its writing calls.
    d.changeDue = forWrite && !d.readOnly;
    d.keepCache = true;
    return true;
}

void CdxFile::lockReleased() {
    d_->keepCache = false;
    d_->changeDue = false;
}

bool CdxFile::unchangedSinceLastLock() const {
    return d_->unchangedSinceLastLock;
}

uint64_t CdxFile::othersChanges() const {
    return d_->othersChanges;
}

// Leaves the remembered changeCount alone, so the next lockTaken still compares with the value of
// the last scope; count is untouched on failure.
bool CdxFile::changeCountNow(uint32_t& count) const {
    uint8_t bytes[4];
    if (preadFull(d_->fd, bytes, sizeof bytes, kChangeCountOffset) != sizeof bytes) return false;
    count = getLe32(bytes);
    return true;
}

bool CdxFile::markChanged() {
    // Nothing is owed outside a write scope or once a page write has advanced the counter, so true
    // does not mean that this call moved it.
    if (!d_->changeDue) return true;
    return d_->run<bool>("COMMIT", true, false, [&] {
        d_->writeChangeCount();
        return true;
    });
}

void CdxFile::beginRead() {
    d_->dropCache();
    // The known end of the file is forgotten with the pages, as another process may have
    // lengthened the file.
    d_->haveEnd = false;
}

// Also false when the header cannot be read, after the error was raised.
bool CdxFile::oldOrder() {
    return d_->run<bool>("OPEN", false, false,
                         [&] { return !hasOrderMark(d_->page(0).raw.data()); });
}

bool CdxFile::needsRebuild(const std::string& path) {
    const int fd = os::openRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return false;
    // 24 bytes, just enough to cover both marks.
    uint8_t head[kOrderMarkOffset + 4];
    const ssize_t got = preadFull(fd, head, sizeof head, 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof head)) return false;
    // A header with zeros in both places has no stale mark but lacks the order mark too, so the
    // answer is true.
    return hasStaleMark(head) || !hasOrderMark(head);
}

bool CdxFile::stale() {
    return d_->run<bool>("OPEN", false, false,
                         [&] { return hasStaleMark(d_->page(0).raw.data()); });
}

bool CdxFile::setStale(bool stale) {
    return d_->run<bool>("COMMIT", true, false, [&] {
        Page& p = d_->page(0);
        if (stale) {
            std::memcpy(p.raw.data() + kStaleMarkOffset, kStaleMark, 4);
        } else {
            // Every tag was rebuilt: its keys are in the collation now.
            std::memset(p.raw.data() + kStaleMarkOffset, 0, 4);
            std::memcpy(p.raw.data() + kOrderMarkOffset, kOrderMark, 4);
        }
        d_->markDirty(0, p);
        // run would write the page only after the body, too late for the fdatasync below, which
        // must come after the write to make the mark durable.
        d_->writeDirty();
        if (os::io::fdatasync(d_->fd) != 0)
            throw Failure{core::kGenWrite, errno, RddMessage::kIndexCannotWrite,
                          "Cannot flush the index file"};
        return true;
    });
}

bool CdxFile::flush() {
    // No page is read: the pages kept for the lock scopes stay.
    if (d_->readOnly || os::io::fdatasync(d_->fd) == 0) return true;
    // Raised directly, since a failure inside run would drop the cached pages.
    d_->raise(Failure{core::kGenWrite, errno, RddMessage::kIndexCannotWrite,
                      "Cannot flush the index file"},
              "COMMIT");
    return false;
}

}  // namespace kb::rdd::cdx
