#pragma once
// The production index of an open table (internal to the table layer): the CDX file, one
// compiled order per tag, the cursor of the controlling order and the lock state.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/macro/MacroCompiler.h"
#include "platform/rdd/DirectKey.h"
#include "platform/rdd/Locks.h"
#include "platform/rdd/RecordContext.h"
#include "platform/rdd/cdx/CdxFile.h"

namespace kb::rdd {

struct OrderState {
    cdx::TagInfo info;  // as read from the file; keyType from the compiled key expression
    cdx::CdxTag tag;
    macro::MacroBlockPtr key;
    macro::MacroBlockPtr cond;        // null when the tag has no FOR condition
    std::optional<DirectKey> direct;  // the key made from the record bytes, when it can be
    core::Value top, bottom;          // scopes as given (NIL: none)
    std::string topKey, bottomKey;
};

struct IndexState {
    std::string path;
    std::unique_ptr<cdx::CdxFile> file;
    int lockFd = -1;
    bool shared = true;
    bool broken = false;
    bool stale = false;      // the file carries the out-of-step mark (CdxFile::stale)
    bool markTried = false;  // this session tried to put the mark on
    std::vector<OrderState> orders;
    std::unique_ptr<RecordContext> ctx;
    std::optional<cdx::CdxCursor> cursor;  // on the controlling order's tag
    uint32_t syncedRec = 0;                // the record the cursor stands on, 0 = out of step
    int lockDepth = 0;
    LockKind lockHeld = LockKind::Read;
    bool cacheUnderFileLock = false;
    // file->othersChanges() when seek last read the table's count and dropped its window.
    uint64_t tableSeenAt = 0;
    std::optional<core::Error> pending;  // the first engine failure of the running operation

    ~IndexState();
};

// Holds the index lock of a shared table for one operation (nested holds share it; a write
// inside a read hold takes the write lock). Exclusive tables need none: nobody else opens the
// files. While this table holds the file lock, reads need none either.
class IndexLock {
  public:
    IndexLock(IndexState& st, bool write, bool tableFileLocked);
    ~IndexLock();
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;
    bool ok() const { return ok_; }

  private:
    IndexState& st_;
    bool ok_ = false;
    bool counted_ = false;
};

}  // namespace kb::rdd
