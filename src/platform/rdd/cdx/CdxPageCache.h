#pragma once
// The page cache of one open index file, and the call boundary: pages are read into the cache
// on first use and decoded into nodes on demand; a writing call marks the pages it changes and
// writes them when it ends (new pages first, the pages they replace next, headers last). Between
// calls the cache is dropped unless it is kept for exclusive use (see CdxFile.h).

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/rdd/cdx/CdxNode.h"
#include "platform/rdd/cdx/FileIo.h"

namespace kb::rdd::cdx {

struct Page {
    std::array<uint8_t, kPage> raw{};
    std::optional<Node> node;
    int keyLength = 0;  // of the decoded node
    char fill = ' ';
    bool dirty = false;
    bool fresh = false;   // beyond the old end of the file or newly allocated
    bool header = false;  // part of a tag header
};

// The tag as the current call sees it.
struct TagCtx {
    uint32_t header = 0;
    int keyLength = 0;
    char fill = ' ';
    uint32_t root = 0;
    bool unique = false;
    bool descending = false;
    const uint8_t* weights = nullptr;  // keyWeights() of the tag's key type
};

struct CdxPageCache {
    std::string path;
    int fd = -1;
    bool readOnly = false;
    bool keepCache = false;
    uint64_t fileEnd = 0;
    bool haveEnd = false;
    std::unordered_map<uint32_t, Page> cache;
    std::vector<uint32_t> dirtyList;  // pages marked dirty in this call (may repeat)
    // Expression pages of the tag headers seen while the cache lives (a page loaded later is
    // flagged as a header from it, so that node() needs only the page's flag).
    std::unordered_set<uint32_t> headerPages;
    // Changes whenever the cached pages or their decoded nodes may have changed: the cache was
    // dropped, a writing call began or ended, a root moved, a key type was set. Whatever is
    // remembered between calls (tag contexts, a cursor's leaf) is used only while it is unchanged.
    uint64_t epoch = 1;
    std::vector<TagCtx> keptCtx;  // tag contexts read in this epoch

    // The change counter of the file header (see CdxFile::lockTaken): the value this file last
    // saw or wrote, and whether the next write of the running lock scope must advance it.
    uint32_t changeCount = 0;
    bool changeCountKnown = false;
    bool changeDue = false;
    bool unchangedSinceLastLock = false;
    uint64_t othersChanges = 0;

    CdxPageCache() = default;
    CdxPageCache(const CdxPageCache&) = delete;
    CdxPageCache& operator=(const CdxPageCache&) = delete;
    ~CdxPageCache() {
        if (fd >= 0) ::close(fd);
    }

    void changed() {
        ++epoch;
        keptCtx.clear();
    }

    void dropCache() {
        // A map that once held a large tag would clear its whole bucket array on every call.
        if (cache.bucket_count() > 256)
            std::unordered_map<uint32_t, Page>().swap(cache);
        else if (!cache.empty())
            cache.clear();
        dirtyList.clear();
        if (!headerPages.empty()) headerPages.clear();
        changed();
    }

    // The failure as a core::Error of this file, handed to core::raiseError.
    void raise(const Failure& f, const char* operation);

    // The start of a call: the cache dropped unless kept, the file's end known.
    void beginCall() {
        if (!keepCache) {
            dropCache();
            haveEnd = false;
        }
        if (!haveEnd) {
            struct stat st {};
            if (::fstat(fd, &st) != 0)
                throw Failure{core::kGenRead, errno, RddMessage::kIndexCannotRead,
                              "Cannot read the index file"};
            fileEnd = static_cast<uint64_t>(st.st_size);
            haveEnd = true;
        }
    }

    void checkOffset(uint32_t off, const char* what) const {
        if (off == kNone || off % kPage != 0 || off < 2 * kPage ||
            static_cast<uint64_t>(off) + kPage > fileEnd)
            corrupt(std::string(what) + " points outside the file (" + std::to_string(off) + ")");
    }

    Page& page(uint32_t off) {
        auto it = cache.find(off);
        if (it != cache.end()) return it->second;
        if (static_cast<uint64_t>(off) + kPage > fileEnd)
            corrupt("page past the end of the file (" + std::to_string(off) + ")");
        Page p;
        // One pread: a page lies inside the file, so only a damaged file reads short (every shared
        // call reads its pages anew, so this stays the plain call).
        ssize_t n = ::pread(fd, p.raw.data(), kPage, static_cast<off_t>(off));
        if (n < 0)
            throw Failure{core::kGenRead, errno, RddMessage::kIndexCannotRead,
                          "Cannot read the index file"};
        if (n != static_cast<ssize_t>(kPage))
            corrupt("short page at offset " + std::to_string(off));
        p.header = !headerPages.empty() && headerPages.count(off) != 0;
        return cache.emplace(off, std::move(p)).first->second;
    }

    Node& node(const TagCtx& t, uint32_t off) {
        checkOffset(off, "node pointer");
        Page& p = page(off);
        if (p.header) corrupt("node pointer to a tag header (" + std::to_string(off) + ")");
        if (!p.node || p.keyLength != t.keyLength || p.fill != t.fill) {
            Node n;
            decodeNode(p.raw.data(), t.keyLength, t.fill, n, off);
            p.node = std::move(n);
            p.keyLength = t.keyLength;
            p.fill = t.fill;
        }
        return *p.node;
    }

    void markDirty(uint32_t off, Page& p) {
        if (!p.dirty) {
            p.dirty = true;
            dirtyList.push_back(off);
        }
    }
    void touch(uint32_t off) { markDirty(off, cache.at(off)); }
    // Gives the cached page at off (one of this call's) the node n of tag t and marks it dirty.
    void putNode(uint32_t off, Node&& n, const TagCtx& t) {
        Page& p = cache.at(off);
        p.node = std::move(n);
        p.keyLength = t.keyLength;
        p.fill = t.fill;
        markDirty(off, p);
    }

    // Writes the dirty pages of this call (nodes encoded first), the change counter before them
    // when it is due; fails the call on I/O errors.
    void writeDirty();
    // Advances the change counter in the file (and in a cached file header) when it is due.
    void writeChangeCount();
};

}  // namespace kb::rdd::cdx
