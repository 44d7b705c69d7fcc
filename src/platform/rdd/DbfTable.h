#pragma once
// One open DBF table: the dBase III / FoxPro 2.x file layout, its FPT memo file, the record
// buffer, natural-order navigation, writes and locks.
//
// File layout: a 32-byte header (version, date of the last update YY MM DD, record count,
// header length, record length, code page mark), 32-byte field descriptors (name, type,
// offset in the record, length, decimals), 0x0D, then the records (deletion flag " " or "*"
// followed by the fields as CP1252 text) and the end-of-file mark 0x1A. Tables with memo
// fields get version 0xF5 and a memo file "<base>.FPT" whose block numbers the records hold
// as ten right-aligned digits.
//
// Record buffers hold the file's CP1252 bytes; fieldGet/fieldPut convert to and from the
// UTF-8 values of the program.
//
// Sharing. A shared table re-reads the record count from the header when it locks, goes to
// the top or bottom and appends, and re-reads a record when it goes to it or locks it, so the
// committed changes and appends of another workstation are seen after its unlock. A seek in a
// table with an index keeps the count and the read-ahead window while the index's change
// counter shows that no other process wrote (every shared record write and append of a table
// with tags goes out under the index write lock and moves the counter). An
// exclusive table keeps the count in memory and gathers appended records in a write-behind
// buffer that a commit, a lock change and close write out. See Locks.h for the lock scheme.
//
// Writes: a changed record is written when the record pointer moves, on unlock, commit and
// close; commit writes the record, then the header's count and date, then flushes the files
// (table, memo, index) to the disk, so a committed record survives the program being killed
// at any instant.
// The old image of the current record (oldRecord()) is the record as the file holds it until
// a change is written; it is copied aside only when the record is first changed, so a read
// copies each record once. TableHooks hears of every record write.
//
// Production index. A table opens "<base>.CDX" beside it when it exists (see DbfOrders.cpp):
// every tag's key and FOR expressions are compiled over the record images, every record write
// updates every tag before the record itself is written (the old image's key removed, the new
// one inserted), and navigation follows the controlling order when one is set (order 0 is the
// natural order). In shared use the index is read and written under a lock byte of the index
// file; its pages stay cached from one lock to the next while the file's change counter shows
// that no other process wrote it (every write scope advances it, see CdxFile::lockTaken), and
// without any check while this table holds the file lock; exclusive use keeps the pages cached. A
// damaged index or a tag expression that does not compile is reported once (an error naming the
// index file) and the table goes on in natural order without the index until it is rebuilt; a
// writable table puts the out-of-step mark on it (CdxFile::stale), so that every later open reports
// it until reindex() or a new index replaces it (see README.md, "Write failures"). Bit 0x01 of the
// header's table flags (byte 28) tells other xBase programs that a production index with tags
// goes with the table: createOrder sets it, deleteOrder of the last tag clears it, and a
// read-write open puts it right when the files disagree (a damaged index leaves it as it is).
// A record
// whose keys cannot be written because another workstation holds the index lock too long is
// not written either: it stays pending, and the write reports the lock error.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/rdd/DbfStructure.h"
#include "platform/rdd/FptFile.h"
#include "platform/rdd/cdx/RddMessage.h"

namespace kb::rdd {

class DbfTable;
struct IndexState;
struct OrderState;

// What createOrder builds: one tag of the production index.
struct OrderSpec {
    std::string tag;      // tag name, at most 10 characters
    std::string keyExpr;  // key expression
    std::string forExpr;  // FOR condition, "" for none
    bool unique = false;
    bool descending = false;
    // Called after every progressStep records read (and once at the end) with the count read.
    std::function<void(uint32_t)> progress;
    uint32_t progressStep = 500;
};

// Told of every record the table writes, before it is written.
class TableHooks {
  public:
    virtual ~TableHooks() = default;
    // oldImage is empty for a record that is new with this write.
    virtual void recordWriting(DbfTable& table, uint32_t recNo, std::string_view oldImage,
                               std::string_view newImage) = 0;
};

struct OpenMode {
    bool shared = true;
    bool readOnly = false;
    // false: the production index stays closed (a damaged one is then neither read nor
    // reported; the table is in natural order and createOrder makes a new index).
    bool withIndex = true;
    // Exclusive read-write only: a header that claims more records than the file holds is
    // set to the whole records the file holds (missingRecords() tells how many were claimed
    // in vain) instead of refusing the file.
    bool fixCount = false;
    // The memo file is a dBase III ".DBT" (tables of the "DBFNTX" driver) in place of the FPT.
    bool dbtMemo = false;
    // With fixCount: a memo file whose header is damaged opens read-only with the default block
    // size (memoHeaderFault() tells what was wrong), so that copyTo takes out what it still
    // reads and copies the other memos empty.
    bool readDamagedMemo = false;
};

// What keeps a table file or its memo file from being opened: a header that cannot be read.
struct FileDamage {
    std::string file;   // the damaged file; "" when both read
    std::string fault;  // what is wrong, as the driver found it
    bool memo = false;  // the memo file's header, not the table file's
};

// What rebuildHeader did.
struct HeaderRebuild {
    bool rebuilt = false;
    uint32_t records = 0;  // the whole records kept
    std::string keptAs;    // the damaged file, kept beside the table under this name
    std::string reason;    // why it was not rebuilt
};

// One flush to the disk per file for a run of commits on this thread. While a batch lives, a
// commit still writes its records, memo blocks and index pages to the files (other workstations
// read them at once), but the flush to the disk waits for the end of the outermost batch or the
// table's close, whichever comes first. Only durability against a crash in the middle of the run
// is given up; a run of many small commits (renumbering rows) saves one flush per record.
class SyncBatch {
  public:
    SyncBatch();
    ~SyncBatch();  // the outermost batch flushes every table committed in it and still open
    SyncBatch(const SyncBatch&) = delete;
    SyncBatch& operator=(const SyncBatch&) = delete;
};

class DbfTable {
  public:
    // Opens a table; null after the open error was raised and not answered with retry.
    // Sharing conflicts raise GENCODE 21 with OSCODE 32, CANRETRY and CANDEFAULT.
    static std::unique_ptr<DbfTable> open(const std::string& path, OpenMode mode = {});
    // Creates the DBF (and the FPT when a memo field exists) from {name, type, len, dec} rows,
    // replacing a file of that name that nobody has open. False after raising an error.
    [[nodiscard]] static bool create(const std::string& path, const core::Value& structure);
    [[nodiscard]] static bool create(const std::string& path, const DbfStructure& structure);
    // The memo file name of a table file ("x.dbf" -> "x.fpt", "X.DBF" -> "X.FPT").
    static std::string memoPathFor(const std::string& dbfPath);
    // The dBase III memo file name ("x.dbf" -> "x.dbt", "X.DBF" -> "X.DBT").
    static std::string dbtPathFor(const std::string& dbfPath);
    // The production index file name ("x.dbf" -> "x.cdx", "X.DBF" -> "X.CDX").
    static std::string indexPathFor(const std::string& dbfPath);
    // Reads the production index of the table file (whatever the case of its name) as far as
    // its tag directory, every tag's header and the root and edge pages of every tree: ""
    // when it is readable or absent, else what is wrong. Nothing is raised.
    static std::string indexFault(const std::string& dbfPath);
    // True when the table file's production index is readable but must be rebuilt before use
    // (left out of step by a failed write, or its text keys in an earlier order): opening it
    // would raise an error. Nothing is raised.
    static bool indexNeedsRebuild(const std::string& dbfPath);
    // The records that the table file's header claims beyond the whole records the file
    // holds (0 when it holds them all or the header cannot be read). Nothing is raised.
    static uint32_t missingRecordsIn(const std::string& path);
    // Reads the table file's header and, when it has memo fields, its memo file's header as
    // an open reads them: the first that cannot be read, or none. A header that only claims
    // more records than the file holds is none here (missingRecordsIn). Nothing is raised.
    static FileDamage damageIn(const std::string& path, bool dbtMemo = false);
    // Writes a new header for a table file whose own cannot be read, from the structure its
    // records are meant to have: only when the data, taken after the header that structure
    // gives (or after the header length the file names), split into records of its length
    // whose deletion flags, dates, numbers, logicals and memo pointers read as such. Every
    // whole record is kept; the damaged file stays beside it as "<file>.damaged". The table
    // must be closed everywhere. Nothing is raised.
    static HeaderRebuild rebuildHeader(const std::string& path, const DbfStructure& structure);

    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Writes what is pending, releases every lock and closes the files; false when something
    // pending could not be written (the error was raised; the files are closed all the same).
    [[nodiscard]] bool close();
    bool isOpen() const { return fd_ >= 0; }

    // --- information
    const std::string& fileName() const { return path_; }
    std::string memoFileName() const { return memo_ ? memo_->fileName() : std::string(); }
    bool shared() const { return shared_; }
    bool readOnly() const { return readOnly_; }
    uint32_t recCount() const { return recCount_; }  // RECCOUNT
    uint32_t lastRec() const { return recCount_; }   // LASTREC
    int header() const { return headerLength_; }     // HEADER
    int recordLength() const { return structure_.recordLength(); }
    int fCount() const { return structure_.fieldCount(); }
    std::string fieldName(int pos) const;  // "" when out of range
    int fieldPos(std::string_view name) const { return structure_.fieldPos(name); }
    const FieldInfo* fieldInfo(int pos) const;
    core::Value dbStruct() const { return structure_.toArray(); }
    const DbfStructure& structure() const { return structure_; }
    int osHandle() const { return fd_; }
    bool ansi() const { return true; }
    core::Date lastUpdate() const { return lastUpdate_; }
    // The records that the header claimed and the file did not hold when an open with
    // fixCount set the count to the whole records (0 otherwise).
    uint32_t missingRecords() const { return missingRecords_; }
    // What was wrong with the memo file's header when readDamagedMemo opened it all the same.
    std::string memoHeaderFault() const { return memo_ ? memo_->headerFault() : std::string(); }

    // --- navigation in natural order
    bool goTop();
    bool goBottom();
    bool skip(int64_t n = 1);
    bool goTo(uint32_t recNo);
    // Straight to the phantom record after the last (EOF), in one step: a walk to the last
    // record and one past it could land on a record another workstation appended meanwhile.
    bool goPastEnd();
    uint32_t recNo() const { return recNo_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool deleted() const {
        ensureRecord();
        return !eof_ && rec_[0] == '*';
    }
    // Re-reads the current record from the file, dropping unwritten changes.
    bool refresh();

    // --- fields (1-based positions)
    core::Value fieldGet(int pos);
    core::Value fieldGet(std::string_view name);
    // A field's value in a record image of this table (a memo read from the memo file).
    core::Value fieldFromImage(std::string_view image, int pos);
    [[nodiscard]] bool fieldPut(int pos, const core::Value& value);
    [[nodiscard]] bool fieldPut(std::string_view name, const core::Value& value);
    // The field's bytes as stored (CP1252; a memo's text, not its pointer).
    bool fieldGetRaw(int pos, std::string& out);
    // The current record as stored, and its image before the unwritten changes.
    const std::string& record() const {
        ensureRecord();
        return rec_;
    }
    const std::string& oldRecord() const {
        ensureRecord();
        return dirty_ || eof_ ? old_ : rec_;
    }
    // Reads a record as it stands in the file (header + (recno-1) * record length), with its
    // deletion flag; false when out of range or unreadable.
    bool readRawRecord(uint32_t recNo, std::string& out);

    // --- writes
    // Adds a record and makes it current; in shared mode it is locked for this table (other
    // record locks are released first when releaseLocks). Without fill the record is blank;
    // with it, fill runs on the new record (locked, current, its number taken) and puts its
    // values with fieldPut, and the record, its keys and the count are then written at once,
    // so no other workstation ever reads the new record blank. Nothing is written when the
    // append fails.
    [[nodiscard]] bool append(bool releaseLocks = true, const std::function<void()>& fill = {});
    [[nodiscard]] bool deleteRecord();
    [[nodiscard]] bool recall();
    [[nodiscard]] bool commit();
    // Flushes to the disk what commits left to a sync batch; false after raising the error.
    [[nodiscard]] bool syncDeferred();
    // Exclusive use only.
    [[nodiscard]] bool zap();
    [[nodiscard]] bool pack();
    // Copies the visible records (deleted ones skipped while they are hidden) into a new table
    // of the same structure. The record pointer is restored. With unreadableMemos a memo that
    // cannot be read (its pointer outside the memo file or no number) is copied empty and the
    // record number noted there, once per record, without raising; without it the copy fails.
    [[nodiscard]] bool copyTo(const std::string& path,
                              std::vector<uint32_t>* unreadableMemos = nullptr);

    // --- locks
    [[nodiscard]] bool rLock(
        uint32_t recNo);  // the phantom record locks harmlessly (no lock is taken)
    [[nodiscard]] bool rLock() { return rLock(recNo_); }
    bool unlock(uint32_t recNo);  // one record
    bool unlock();                // every lock of this table
    [[nodiscard]] bool fLock();
    bool isLocked(uint32_t recNo) const;
    bool fileLocked() const { return fileLocked_; }
    std::vector<uint32_t> rLockList() const { return locks_; }

    void setHooks(TableHooks* hooks) { hooks_ = hooks; }

    // --- filter: a block evaluated with each record current that navigation would show;
    // a record is hidden when it yields .F.
    void setFilter(core::BlockPtr block);
    void clearFilter();
    core::BlockPtr filter() const { return filter_; }

    // --- production index and orders (tag numbers are 1-based in creation order; n = -1 means
    // the controlling order in the order information calls)
    std::string indexFileName() const;  // "" while the table has no usable production index
    // The production index's change counter as the file holds it now, which every shared
    // record write and append of a table with tags advances (see CdxFile::lockTaken); false
    // without a usable index with tags or when it cannot be read.
    bool indexChangeCount(uint32_t& count) const;
    int orderCount() const;
    bool setOrder(int n);                 // 0: natural order; false (raised) when n has no tag
    bool setOrder(std::string_view tag);  // case-insensitive; "" is natural order
    int order() const { return order_; }
    std::string orderName(int n = -1) const;      // item 5 (controlling order's name)
    int orderNumber(std::string_view tag) const;  // item 6; 0 when absent
    std::string orderKey(int n = -1) const;       // item 2 (key expression)
    std::string orderFor(int n = -1) const;       // item 1 (FOR text, "" when none)
    bool orderDescending(int n = -1) const;       // item 22
    bool orderHasFor(int n = -1) const;           // item 23
    bool orderUnique(int n = -1) const;
    char orderKeyType(int n = -1) const;  // C, N, D or L; 0 when none
    int orderKeyLength(int n = -1) const;
    // Item 3: logical position of the current record in the controlling order (within the
    // scopes); 0 at EOF, without an order or when the record is not in the order.
    int64_t orderKeyPosition();
    // Number of keys of the controlling order within the scopes; 0 without an order.
    int64_t orderKeyCount();
    // The current record's key in the controlling order as a value (C as text, N as number,
    // D as date, L as logical); NIL without an order.
    core::Value orderKeyValue();
    // Items 39 and 40: the scopes of the controlling order (NIL clears one).
    bool setScopeTop(const core::Value& value);
    bool setScopeBottom(const core::Value& value);
    core::Value scopeTop() const;
    core::Value scopeBottom() const;
    void clearScope();
    // Seeks in the controlling order: exact when the found key begins with the sought key,
    // soft lands on the first visible key not smaller; last takes the last matching key.
    // Returns found(); without soft a failed seek leaves the table at EOF.
    bool seek(const core::Value& key, bool soft = false, bool last = false);
    bool found() const { return found_; }
    // Builds a tag anew from every record into the production index (created when the table
    // has none; a tag of the same name is replaced). These three need exclusive use.
    // False after raising an error.
    [[nodiscard]] bool createOrder(const OrderSpec& spec);
    [[nodiscard]] bool deleteOrder(std::string_view tag);
    // Rebuilds every tag from the records.
    [[nodiscard]] bool reindex();

  private:
    friend class SyncBatch;
    DbfTable() = default;
    // The disk flush of a commit: now, or recorded for the end of the sync batch.
    [[nodiscard]] bool flushToDisk();
    // Table, memo and index to the disk now; a failed flush is raised under the operation.
    [[nodiscard]] bool syncFiles(const char* operation = "COMMIT");
    bool openFiles(const std::string& path, OpenMode mode);
    bool goEdge(bool top);
    bool readHeader(bool repairAllowed);
    bool rereadCount();
    [[nodiscard]] bool writeHeader(bool countToo);
    // Sets or clears the production-index bit of the table flags as the index stands (a
    // usable index with tags sets it, none clears it, a damaged one leaves it); a read-only
    // table is left alone. False after raising the write's error.
    [[nodiscard]] bool syncIndexFlag(const char* operation);
    bool headerWriteFailed(const char* operation);  // raises the failed header write's error
    bool readRecord(uint32_t recNo, char* dst, bool forward);
    [[nodiscard]] bool writeRecord(uint32_t recNo, const char* src);
    [[nodiscard]] bool flushWriteBehind();
    // After a failed write of records first.. (images side by side): the index takes back
    // their keys and the count stops at the records the file holds.
    void dropUnwritten(uint32_t first, uint32_t count, const std::string& images);
    [[nodiscard]] bool flushCurrent();
    // The image of a new record: blank, or as fill put its values while it stood on it.
    std::string filledImage(uint32_t newRec, const std::function<void()>& fill);
    // Before the first change of the current record since it was read or written: its image
    // in the file is kept aside for the index, the hooks and oldRecord().
    void keepOldImage() {
        if (!dirty_) old_ = rec_;
    }
    // Shared use with a usable index: a record write, its keys and an append's count go out in
    // one hold of the index write lock, which advances the index's change counter, so that
    // another process that takes the lock later sees the counter moved and the table's bytes
    // as written (see seek, which keeps the count and the read-ahead window while it holds).
    bool writesUnderIndexLock() const;
    void dropCache() { cacheCount_ = 0; }
    bool loadCurrent();
    // Reads the current record when navigation in order settled on it without reading it.
    void ensureRecord() const {
        if (unread_ != 0) const_cast<DbfTable*>(this)->readUnread();
    }
    void readUnread();
    void toPhantom();
    bool visible(uint32_t recNo, const char* rec);
    // Reads a record for ordered navigation: from the read window when it holds it, the next
    // window when the walk goes on in natural order, else the single record.
    bool readRecordOrdered(uint32_t recNo, char* dst);
    // Production index (DbfOrders.cpp).
    bool openIndex();
    [[nodiscard]] bool indexWriting(uint32_t recNo, std::string_view oldImage,
                                    std::string_view newImage);
    bool orderActive() const;
    uint32_t orderFirst();
    uint32_t orderLast();
    uint32_t orderStep(uint32_t from, bool forward);
    uint32_t orderSettle(bool forward);
    bool loadOrders();
    bool indexFailed();     // sets a failed index aside and reports its failure; true when it did
    void markIndexStale();  // puts the out-of-step mark on the index file, once
    const OrderState* orderAt(int n) const;
    bool setScope(bool top, const core::Value& value);
    bool rebuildTags(std::vector<OrderState>& orders, const OrderSpec* progressFrom);
    [[nodiscard]] bool notifyWriting(uint32_t recNo, std::string_view oldImage,
                                     std::string_view newImage);
    // Natural order; 0 = none.
    uint32_t firstVisible();
    uint32_t lastVisible();
    uint32_t nextVisible(uint32_t from);
    uint32_t prevVisible(uint32_t from);
    bool checkWritable(const char* operation);
    // Raises why not when the table is open read-only or shared (the operation needs it alone).
    bool checkExclusive(const char* operation);
    bool raise(int genCode, int osCode, RddMessage message, const std::string& description,
               const char* operation);
    bool memoBlock(const FieldInfo& f, const char* rec, uint32_t& block);
    void releaseAllLocks();

    int fd_ = -1;
    std::string path_;
    std::unique_ptr<FptFile> memo_;
    bool shared_ = true;
    bool readOnly_ = false;
    bool fdReadOnly_ = false;
    DbfStructure structure_;
    unsigned char version_ = 0x03;
    unsigned char codePageMark_ = 0x03;
    unsigned char tableFlags_ = 0;  // header byte 28
    core::Date lastUpdate_;
    int headerLength_ = 0;
    uint32_t recCount_ = 0;
    bool headerDirty_ = false;
    bool fixCount_ = false;
    uint32_t missingRecords_ = 0;
    bool countBeyondFile_ = false;  // the header read refused a count the file does not hold

    uint32_t recNo_ = 1;
    bool eof_ = true;
    bool bof_ = true;
    std::string rec_;  // current record
    // Its image in the file while dirty_ (rec_ is that image while not); empty at end of file.
    std::string old_;
    std::string blank_;  // a blank record
    bool dirty_ = false;
    // The record that ordered navigation settled on without reading it (0: rec_ holds the
    // current record). With deleted records shown and no filter, an ordered walk needs no
    // record until a field, the deleted flag or the image is asked for.
    uint32_t unread_ = 0;
    uint32_t settledUnread_ = 0;

    std::string cache_;  // read-ahead window of records in natural order
    uint32_t cacheFirst_ = 0;
    uint32_t cacheCount_ = 0;
    std::string wbuf_;  // exclusive write-behind of consecutive records
    uint32_t wbufFirst_ = 0;
    uint32_t wbufCount_ = 0;

    std::vector<uint32_t> locks_;  // sorted
    bool fileLocked_ = false;
    bool syncPending_ = false;  // commits in a sync batch wait for their flush to the disk
    bool unsynced_ = false;     // a file was written since the files were last flushed
    TableHooks* hooks_ = nullptr;

    core::BlockPtr filter_;
    std::unique_ptr<IndexState> index_;
    bool indexSetAside_ = false;  // the index failed since the last commit
    int order_ = 0;
    bool found_ = false;
};

}  // namespace kb::rdd
