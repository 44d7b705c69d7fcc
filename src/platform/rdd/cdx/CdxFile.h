#pragma once
// The compound index engine: one CDX file holding any number of tags, each a B+tree of 512-byte
// pages in the FoxPro compact layout, so that the files are exchanged with other xBase programs.
//
// The engine stores keys as byte strings of the tag's key length with record numbers, and the
// key and FOR expressions of each tag as plain texts; computing keys is the caller's business
// (see CdxKey.h for the byte forms of C, N, D and L keys).
//
// File layout (all header fields little-endian):
//   page 0-1     file header: the header of the tag directory (root, free-page list, key length
//                10, options 0xE0, signature 1); the directory's keys are the upper-case tag
//                names, its record numbers the file offsets of the tag headers
//   tag header   two pages: root (0), free list (4, -1), key length (12), options (14: 0x20
//                compact + 0x40 compound, +1 unique, +8 FOR), signature (15), descending (502),
//                FOR position and length (504, 506), key position and length (508, 510), the
//                expression pool from 512: key expression, NUL, FOR expression, NUL
//   node         attributes (0 interior, +1 root, +2 leaf), key count, left and right sibling
//                (-1 = none); interior: entries of key, record number and child offset (the two
//                numbers big-endian), each entry the greatest (key, record) of its child; leaf:
//                free space, record-number mask, duplicate and trailing masks, their bit widths,
//                the entry width in bytes, the entries' packed numbers from byte 24 and the key
//                bytes (without duplicate prefix and trailing fill) packed from the end.
// Keys with equal bytes are ordered by record number. A descending tag is stored in ascending
// order like any other and only flagged in its header; its cursor walks the order backwards
// (record numbers of equal keys included), as FoxPro does.
// Unique tags keep only the first (key, record) inserted for a key; a later insert of the same
// key is skipped. Removing that entry does not bring another record of the key back: the caller
// inserts the next record of that key when it wants one (a rebuild does it anyway).
//
// Pages are cached only during one call, unless setKeepCache(true) is given (exclusive use) or the
// caller holds the index lock in shared use (lockTaken): every call starts from the file as it
// stands, so another workstation's writes are seen once it has released its lock. In shared use
// the pages are kept across lock scopes while the file's change counter shows that nobody else
// wrote; every writer advances it under the write lock (lockTaken). What the engine keeps between
// calls besides the pages (the tag headers as read, a cursor's leaf) lives exactly as long as the
// kept pages and is forgotten with every write, so it never outlives what the pages would show.
// Every writing call writes its pages before it returns (new pages first, the pages they replace
// next, headers last); flush() makes them durable.
//
// A tag handle names its header by file offset: a tag deleted by another writer while a handle
// is held makes the handle's calls fail (as a damaged header) until the caller asks for it anew.
//
// Failures (I/O, damaged pages, bad arguments) become a core::Error handed to core::raiseError
// (damaged pages as kGenCorruption with the file name); the call then returns its failure result
// and the file is left as it was before the call, as far as the failed call had not written.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kb::rdd::cdx {

inline constexpr int kMaxKeyLength = 240;
inline constexpr int kMaxTagNameLength = 10;

struct KeyEntry {
    std::string key;
    uint32_t recno = 0;
};

// Keys of exactly the tag's key length packed side by side, one record number each, already in
// (key, record number) order: the cheap form for building a large tag.
struct PackedKeys {
    PackedKeys(std::string_view keyBytes, std::span<const uint32_t> recordNumbers)
        : bytes(keyBytes), recnos(recordNumbers) {}
    std::string_view bytes;
    std::span<const uint32_t> recnos;
};

struct TagInfo {
    std::string name;     // upper case, at most 10 characters
    std::string keyExpr;  // the key expression as text
    std::string forExpr;  // the FOR condition as text, "" when none
    bool unique = false;
    bool descending = false;
    int keyLength = 0;   // 1..240 bytes
    char keyType = 'C';  // C, N, D or L; not stored in the file (see CdxTag::setKeyType)
};

class CdxFile;
struct CdxImpl;

// A handle of one tag of an open file; valid while the file is open and the tag exists.
class CdxTag {
  public:
    CdxTag() = default;
    bool valid() const { return impl_ != nullptr; }
    const std::string& name() const { return name_; }
    // Header facts read from the file now (name, expressions, flags, key length, type).
    TagInfo info() const;
    // The key type decides the trailing fill byte (blank for C, zero otherwise). The file does not
    // record it: a tag opened from a file is taken as C until the caller, who compiles the key
    // expression, sets the type.
    void setKeyType(char keyType);

    // Adds (key, recno); the key is padded with the fill byte or cut to the key length. Returns
    // true when the entry was added, false when a unique tag already holds the key or on error.
    [[nodiscard]] bool insert(std::string_view key, uint32_t recno);
    // Removes exactly (key, recno); false when it is not in the tag or on error.
    [[nodiscard]] bool remove(std::string_view key, uint32_t recno);
    // Number of keys; -1 on error.
    int64_t keyCount();
    // Logical (1-based, in the tag's direction) position of (key, recno); 0 when absent or on
    // error.
    int64_t keyPosition(std::string_view key, uint32_t recno);
    // Checks the tree (order, child ranges, sibling links, counts, equal leaf depth, free space).
    // "" when sound, else the first fault found.
    std::string verify();

  private:
    friend class CdxFile;
    friend class CdxCursor;
    friend struct CdxImpl;
    CdxTag(CdxImpl* impl, uint32_t header, std::string name)
        : impl_(impl), header_(header), name_(std::move(name)) {}
    CdxImpl* impl_ = nullptr;
    uint32_t header_ = 0;
    std::string name_;
};

// Navigation in a tag's logical order (descending tags backwards). The cursor keeps its entry
// (key, recno) and finds it again after changes by anyone, so it can live across calls.
class CdxCursor {
  public:
    explicit CdxCursor(CdxTag tag) : tag_(std::move(tag)) {}
    const CdxTag& tag() const { return tag_; }

    bool first();
    bool last();
    // Next/previous entry; past the end the cursor is off the order with eof() (bof() before the
    // first entry). next() from the bof state starts at the first entry, prev() from eof at the
    // last.
    bool next();
    bool prev();
    // next()/prev() when the step stays inside the leaf page kept from the cursor's last call and
    // nothing changed since (see setKeepCache): no file access, and no error can be raised. False,
    // with the cursor as it was, when the step needs the full call.
    bool tryNext();
    bool tryPrev();
    // Exact seek: the first entry (in logical order) whose key begins with the bytes of key (a
    // longer key is cut to the key length). Returns found. Not found: with soft the cursor stands
    // on the first entry that follows key in logical order (eof when none), else it is at eof.
    bool seek(std::string_view key, bool soft = false);
    // The last entry (in logical order) whose key begins with key; at eof when none.
    bool seekLast(std::string_view key);
    // Stands on exactly (key, recno); false (at eof) when the tag does not hold it.
    bool goTo(std::string_view key, uint32_t recno);

    bool positioned() const { return positioned_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    const std::string& key() const { return key_; }
    uint32_t recno() const { return recno_; }
    // Compares the current key's first bound.size() bytes with bound (<0, 0, >0): a scope check
    // (top: comparePrefix(top) >= 0, bottom: comparePrefix(bottom) <= 0, both in key order).
    int comparePrefix(std::string_view bound) const;
    // Logical position of the current entry, 0 when off the order.
    int64_t position();

  private:
    friend struct CdxImpl;
    void clear(bool eof, bool bof);
    // One entry on in the order (forward) or back.
    bool step(bool forward);
    CdxTag tag_;
    bool positioned_ = false;
    bool eof_ = false;
    bool bof_ = false;
    std::string key_;
    const uint8_t* weights_ = nullptr;  // the tag's key order, from the last position taken
    uint32_t recno_ = 0;
    uint32_t leaf_ = 0;  // hint: the leaf page and index where the entry was last seen
    int index_ = 0;
    // The leaf's page in the file's cache, valid while the cache's epoch is still hintEpoch_.
    const void* hintPage_ = nullptr;
    uint64_t hintEpoch_ = 0;
    char hintFill_ = ' ';
    bool hintDescending_ = false;
};

class CdxFile {
  public:
    // A new, empty file (an existing one is replaced); nullptr after the error was raised.
    static std::unique_ptr<CdxFile> create(const std::string& path);
    // An existing file; nullptr after the error was raised.
    static std::unique_ptr<CdxFile> open(const std::string& path, bool readOnly);
    ~CdxFile();
    CdxFile(const CdxFile&) = delete;
    CdxFile& operator=(const CdxFile&) = delete;

    const std::string& path() const;
    bool readOnly() const;

    // The tags in creation order (the order of their headers in the file); empty on error.
    std::vector<TagInfo> tags();
    // The tag of that name (case-insensitive); an invalid handle when absent or on error.
    CdxTag tag(std::string_view name);
    // 1-based number of the tag in creation order, 0 when absent.
    int tagNumber(std::string_view name);
    // Creates an empty tag (replacing a tag of the same name); invalid handle on error.
    CdxTag addTag(const TagInfo& info);
    // Creates a tag and fills it bottom-up from keys (sorted here when they are not sorted by key
    // and record number; unique tags keep the first record of each key).
    CdxTag addTag(const TagInfo& info, std::vector<KeyEntry> keys);
    // The same from packed keys; keys of another length or out of order fail with an error.
    CdxTag addTag(const TagInfo& info, const PackedKeys& keys);
    [[nodiscard]] bool deleteTag(std::string_view name);
    // Drops every key of the tag and fills it from keys as addTag does; the old pages are reused.
    [[nodiscard]] bool reindex(std::string_view name, std::vector<KeyEntry> keys);
    [[nodiscard]] bool reindex(std::string_view name, const PackedKeys& keys);

    // true: keep read pages between calls (only while nobody else writes the file).
    void setKeepCache(bool keep);
    // Shared use. The caller has just taken its lock on the index (forWrite: the write lock):
    // the pages kept from earlier lock scopes stay when the file's change counter (bytes 8-11
    // of the file header, the version number of the published layout) still holds the value this
    // file last saw or wrote, else they are dropped; pages are then kept until lockReleased().
    // With forWrite the first page write of the scope advances the counter, before any page is
    // written, so every other process sees the change when it next takes the lock. False after
    // the counter's read failed (raised; the pages are dropped).
    [[nodiscard]] bool lockTaken(bool forWrite);
    // The lock is released: calls made without it read from the file (the kept pages wait for
    // the next lockTaken to be judged).
    void lockReleased();
    // True when the last lockTaken found the counter as this file last saw or wrote it: nobody
    // else wrote the index since this process's previous lock scope.
    bool unchangedSinceLastLock() const;
    // How often lockTaken found the counter moved by another process (or saw it for the first
    // time): what a caller verified against the file at one value stays true while it holds.
    uint64_t othersChanges() const;
    // The change counter as the file holds it now (read without the lock: a look, not a scope);
    // false when it cannot be read.
    bool changeCountNow(uint32_t& count) const;
    // Inside a write scope (lockTaken(true)) that wrote no page: advances the counter all the
    // same, for a change that the caller keeps beside the index (a record whose keys stayed).
    // False after the error was raised.
    [[nodiscard]] bool markChanged();
    // Drops cached pages, so the next call reads what other workstations wrote.
    void beginRead();
    // Makes every written page durable (fdatasync); false after the error was raised.
    [[nodiscard]] bool flush();

    // The out-of-step mark: a write of the table or of this file failed, so the keys may no
    // longer match the records until every tag is rebuilt. It lives in reserved bytes of the
    // file header (other programs leave them zero and ignore them), so it stays with the file
    // wherever it is moved. stale() reads it from the file; false on a read error (raised).
    bool stale();
    // Sets or clears the mark and makes it durable; false after the error was raised. Clearing
    // it (every tag was rebuilt) also sets the order mark.
    [[nodiscard]] bool setStale(bool stale);
    // true when the file lacks the order mark: its character keys may be in plain byte order
    // (built before the collation or by another program), not in the collation that every
    // search assumes; like an out-of-step index it must be rebuilt before use. The mark sits in
    // reserved bytes of the file header next to the out-of-step mark; new files get it.
    bool oldOrder();
    // Without opening the index: true when the file at path carries the out-of-step mark or
    // lacks the order mark, so that it must be rebuilt before use; false when it does not, or
    // when its header cannot be read (a damaged or missing file is judged elsewhere). Nothing
    // is raised.
    static bool needsRebuild(const std::string& path);

  private:
    CdxFile();
    std::unique_ptr<CdxImpl> d_;
};

}  // namespace kb::rdd::cdx
