// The production index of a table: opening and compiling its tags, keeping every tag in step
// with the record writes, navigation and seek in the controlling order, scopes, and building
// tags from the records.
//
// Engine calls run under a local error handler that keeps the first failure: a damaged index
// is then reported once, as the engine described it (naming the index file), the index is set
// aside and the table goes on in natural order. Errors of the table itself (record reads) and
// of the expressions (FOR, key, filter) reach the caller's handler as they are. A cursor step
// that stays inside the leaf kept from its last call needs no handler: it cannot fail.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/Runtime.h"
#include "platform/core/Symbol.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/rdd/DbfTable.h"
#include "platform/rdd/FileIo.h"
#include "platform/rdd/IndexState.h"
#include "platform/rdd/RddError.h"
#include "platform/rdd/cdx/CdxKey.h"

namespace kb::rdd {

IndexState::~IndexState() {
    if (lockFd >= 0) ::close(lockFd);
}

namespace {

// Another workstation holds the index lock only for one index operation.
constexpr int kIndexLockTimeoutMs = 5000;
constexpr size_t kScanBytes = 1024 * 1024;

// Keeps the first error raised while it lives and answers "give up".
class Capture {
  public:
    Capture()
        : scope_([this](core::Error& e) {
              if (!error) error = e;
              return core::Value(false);
          }) {}
    std::optional<core::Error> error;

  private:
    core::ErrorHandlerScope scope_;
};

// Runs one engine call, keeping its failure in the state.
template <class F>
auto engine(IndexState& st, F&& f) {
    Capture c;
    auto r = f();
    if (c.error && !st.pending) st.pending = c.error;
    return r;
}

// One step of the cursor in logical order: inside the kept leaf without a handler (no error can
// arise there), else as an engine call.
bool step(IndexState& st, cdx::CdxCursor& c, bool forward) {
    if (forward ? c.tryNext() : c.tryPrev()) return true;
    return engine(st, [&] { return forward ? c.next() : c.prev(); });
}

// The key and FOR state of a record image in an order; false when the FOR condition excludes it.
// With keyAnyway the key is made for an excluded record too.
bool keyOf(IndexState& st, OrderState& o, const char* image, uint32_t recNo, std::string& key,
           bool keyAnyway = false) {
    st.ctx->setImage(image, recNo);
    bool in = true;
    if (o.cond) {
        core::Value v = o.cond->eval({});
        in = v.isLogical() && v.asLogical();
        if (!in && !keyAnyway) return false;
    }
    if (o.direct && o.direct->make(image, key)) return in;
    core::Value v = o.key->eval({});
    const size_t len = static_cast<size_t>(o.info.keyLength);
    if (o.info.keyType == cdx::kKeyChar && v.isString() &&
        std::all_of(v.asString().begin(), v.asString().end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // ASCII is the same in UTF-8 and CP1252: no conversion needed.
        const std::string& text = v.asString();
        key.assign(text, 0, std::min(len, text.size()));
        key.resize(len, ' ');
        return in;
    }
    key = cdx::keyFromValue(v, o.info.keyType, o.info.keyLength, false);
    if (key.empty())
        key.assign(static_cast<size_t>(o.info.keyLength), cdx::keyFillByte(o.info.keyType));
    return in;
}

char keyTypeOf(const core::Value& v) {
    if (v.isString()) return cdx::kKeyChar;
    if (v.isNumber()) return cdx::kKeyNumber;
    if (v.isDate()) return cdx::kKeyDate;
    if (v.isLogical()) return cdx::kKeyLogical;
    return 0;
}

// Key length of a value as the tag would store it.
int keyLengthOf(const core::Value& v, char type) {
    if (type == cdx::kKeyChar) return static_cast<int>(core::utf8ToCp1252(v.asString()).size());
    if (type == cdx::kKeyLogical) return 1;
    return 8;
}

// Where the cursor stands against the scopes in key order: -1 before the top, 1 after the bottom.
int scopeSide(const OrderState& o, const cdx::CdxCursor& c) {
    if (!o.topKey.empty() && c.comparePrefix(o.topKey) < 0) return -1;
    if (!o.bottomKey.empty() && c.comparePrefix(o.bottomKey) > 0) return 1;
    return 0;
}

// The cursor on the first (start) or last entry of the order within its scopes, visibility aside.
void positionAtEdge(IndexState& st, OrderState& o, cdx::CdxCursor& c, bool start) {
    bool desc = o.info.descending;
    // In key order the logical start is the top for ascending tags, the bottom for descending.
    const std::string& bound = start != desc ? o.topKey : o.bottomKey;
    if (bound.empty()) {
        engine(st, [&] { return start ? c.first() : c.last(); });
        return;
    }
    if (start) {
        // Ascending from the top: the first key not smaller. Descending from the bottom: the
        // greatest key that begins with it, else the greatest smaller one.
        engine(st, [&] { return c.seek(bound, true); });
        return;
    }
    // The logical end: the last entry that begins with the bound, else the one before the
    // first entry past it.
    if (engine(st, [&] { return c.seekLast(bound); })) return;
    engine(st, [&] { return c.seek(bound, true); });
    engine(st, [&] { return c.prev(); });
}

core::Value valueOfKey(const std::string& key, char type) {
    switch (type) {
        case cdx::kKeyChar:
            return core::Value(core::cp1252ToUtf8(key));
        case cdx::kKeyNumber:
            return core::Value(cdx::numberFromKey(key));
        case cdx::kKeyDate:
            return core::Value(core::Date::fromJulian(cdx::julianFromKey(key)));
        case cdx::kKeyLogical:
            return core::Value(!key.empty() && key[0] == 'T');
        default:
            return {};
    }
}

// Sorts with worker threads when there is much to sort: the slices are sorted apart and merged;
// the threads share nothing but what they sort.
template <class T, class Less>
void parallelSort(std::vector<T>& v, Less less) {
    if (std::is_sorted(v.begin(), v.end(), less)) return;
    unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    size_t slices = v.size() < 200000 ? 1 : std::min<size_t>(8, hw);
    if (slices <= 1) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    std::vector<size_t> bounds;
    for (size_t i = 0; i <= slices; ++i) bounds.push_back(v.size() * i / slices);
    auto at = [&v](size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
    {
        std::vector<std::thread> workers;
        for (size_t i = 0; i < slices; ++i)
            workers.emplace_back([&, i] { std::sort(at(bounds[i]), at(bounds[i + 1]), less); });
        for (auto& w : workers) w.join();
    }
    while (bounds.size() > 2) {
        std::vector<size_t> next;
        std::vector<std::thread> workers;
        for (size_t i = 0; i + 2 < bounds.size(); i += 2) {
            size_t a = bounds[i], m = bounds[i + 1], e = bounds[i + 2];
            workers.emplace_back([&, a, m, e] { std::inplace_merge(at(a), at(m), at(e), less); });
            next.push_back(a);
        }
        if (bounds.size() % 2 == 0) next.push_back(bounds[bounds.size() - 2]);
        next.push_back(bounds.back());
        for (auto& w : workers) w.join();
        bounds.swap(next);
    }
}

// The keys of one tag while it is built: packed side by side and sorted by (key, record number)
// eight key bytes at a time. Each round sorts small items of the next eight bytes (read from the
// keys once per round) within a run of keys equal so far, so that the sort itself works on
// contiguous memory; keys that share long prefixes (blank padding, a common word) cost a round
// per eight shared bytes instead of a long comparison for every pair. Character keys sort by the
// weights of their bytes (the collation), read into the items; the keys themselves stay as stored.
struct FlatKeys {
    size_t len = 0;
    std::string bytes;
    std::vector<uint32_t> recnos;
    const uint8_t* weights = nullptr;  // null: plain byte order

    struct Item {
        uint64_t chunk;  // key byte weights [depth, depth + 8) big-endian, zero past the key's end
        uint32_t recno;
        uint32_t idx;
        bool operator<(const Item& o) const {
            return chunk != o.chunk ? chunk < o.chunk : recno < o.recno;
        }
    };

    uint64_t chunkAt(uint32_t idx, size_t depth) const {
        const unsigned char* k = reinterpret_cast<const unsigned char*>(bytes.data()) +
                                 static_cast<size_t>(idx) * len + depth;
        size_t n = std::min<size_t>(8, len - depth);
        if (weights) {
            uint64_t v = 0;
            for (size_t i = 0; i < n; ++i) v = v << 8 | weights[k[i]];
            return v << (8 * (8 - n));
        }
        if (n == 8) return getBe64(k);
        return getBeBytes(k, static_cast<int>(n)) << (8 * (8 - n));
    }

    // Items [a, b) have equal key bytes before depth and are in record order.
    void sortRun(std::vector<Item>& items, size_t a, size_t b, size_t depth) const {
        for (size_t i = a; i < b; ++i) items[i].chunk = chunkAt(items[i].idx, depth);
        auto first = items.begin() + static_cast<std::ptrdiff_t>(a),
             last = items.begin() + static_cast<std::ptrdiff_t>(b);
        if (!std::is_sorted(first, last)) std::sort(first, last);
        if (depth + 8 < len)
            forEachTie(items, a, b, [&](size_t x, size_t y) { sortRun(items, x, y, depth + 8); });
    }

    // Calls f for every run of two or more items of equal chunk in [a, b).
    template <class F>
    static void forEachTie(const std::vector<Item>& items, size_t a, size_t b, F&& f) {
        for (size_t i = a; i < b;) {
            size_t j = i + 1;
            while (j < b && items[j].chunk == items[i].chunk) ++j;
            if (j - i > 1) f(i, j);
            i = j;
        }
    }

    // The keys' indexes in (key, record number) order.
    std::vector<uint32_t> order() const {
        const size_t n = recnos.size();
        std::vector<Item> items(n);
        for (size_t i = 0; i < n; ++i)
            items[i] =
                Item{chunkAt(static_cast<uint32_t>(i), 0), recnos[i], static_cast<uint32_t>(i)};
        parallelSort(items, std::less<Item>());
        if (len > 8) {
            std::vector<std::pair<size_t, size_t>> ties;
            forEachTie(items, 0, n, [&](size_t x, size_t y) { ties.emplace_back(x, y); });
            unsigned hw = std::max(1u, std::thread::hardware_concurrency());
            size_t threads = n < 200000 ? 1 : std::min<size_t>({8, hw, ties.size()});
            if (threads <= 1) {
                for (auto [x, y] : ties) sortRun(items, x, y, 8);
            } else {
                // The runs are apart from each other: worker threads take them one by one.
                std::atomic<size_t> next{0};
                std::vector<std::thread> workers;
                for (size_t w = 0; w < threads; ++w)
                    workers.emplace_back([&] {
                        for (size_t t; (t = next.fetch_add(1)) < ties.size();)
                            sortRun(items, ties[t].first, ties[t].second, 8);
                    });
                for (auto& w : workers) w.join();
            }
        }
        std::vector<uint32_t> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = items[i].idx;
        return out;
    }

    // Puts the keys into (key, record number) order, for the engine as packed keys.
    cdx::PackedKeys sort() {
        std::vector<uint32_t> idx = order();
        std::string sortedBytes(bytes.size(), '\0');
        std::vector<uint32_t> sortedRecnos(idx.size());
        constexpr size_t kAhead = 16;  // the keys are read in random order: ask for them early
        for (size_t i = 0; i < idx.size(); ++i) {
            if (i + kAhead < idx.size())
                __builtin_prefetch(bytes.data() + static_cast<size_t>(idx[i + kAhead]) * len);
            std::memcpy(sortedBytes.data() + i * len,
                        bytes.data() + static_cast<size_t>(idx[i]) * len, len);
            sortedRecnos[i] = recnos[idx[i]];
        }
        bytes.swap(sortedBytes);
        recnos.swap(sortedRecnos);
        return cdx::PackedKeys{bytes, recnos};
    }
};

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return core::asciiUpper(name);
}

}  // namespace

IndexLock::IndexLock(IndexState& st, bool write, bool tableFileLocked) : st_(st) {
    if (!st.shared) {
        ok_ = true;
        return;
    }
    if (tableFileLocked) {
        // Nobody else writes the table, so nobody writes its index: keep the pages.
        if (!st.cacheUnderFileLock) {
            st.file->setKeepCache(false);
            st.file->setKeepCache(true);
            st.cacheUnderFileLock = true;
        }
        if (!write) {
            ok_ = true;
            return;
        }
    } else if (st.cacheUnderFileLock) {
        st.cacheUnderFileLock = false;
        st.file->setKeepCache(false);
    }
    LockKind kind = write ? LockKind::Write : LockKind::Read;
    if (st.lockDepth > 0 && (kind == st.lockHeld || st.lockHeld == LockKind::Write)) {
        ++st.lockDepth;
        counted_ = ok_ = true;
        return;
    }
    if (!lockRangeWithin(st.lockFd, kLockBase, 1, kind, kIndexLockTimeoutMs)) {
        raiseRddError(core::kGenLock, core::kOsLockViolation, st.path, RddMessage::kIndexLocked,
                      "index file is locked by another user", write ? "ORDWRITE" : "ORDREAD");
        return;
    }
    // The pages kept from the last scope stay unless another process wrote since; a write
    // scope advances the file's change counter with its first page write.
    if (!st.file->lockTaken(write)) {
        if (st.lockDepth == 0) unlockRange(st.lockFd, kLockBase, 1);
        return;
    }
    st.lockHeld = kind;
    ++st.lockDepth;
    counted_ = ok_ = true;
}

IndexLock::~IndexLock() {
    if (!counted_) return;
    if (--st_.lockDepth == 0) {
        if (!st_.cacheUnderFileLock) st_.file->lockReleased();
        unlockRange(st_.lockFd, kLockBase, 1);
    }
}

// ---------------------------------------------------------------- open, compile

namespace {

// Compiles a tag's expressions and finds its key type from the blank record. "" when sound.
std::string compileOrder(IndexState& st, OrderState& o, const DbfStructure& structure,
                         const std::string& blank, bool checkLength) {
    Capture c;
    o.key = macro::compile(o.info.keyExpr, st.ctx.get());
    if (!o.key || c.error)
        return "key expression of tag " + o.info.name + " does not compile" +
               (c.error ? ": " + c.error->description : std::string());
    if (!o.info.forExpr.empty()) {
        o.cond = macro::compile(o.info.forExpr, st.ctx.get());
        if (!o.cond || c.error)
            return "FOR condition of tag " + o.info.name + " does not compile" +
                   (c.error ? ": " + c.error->description : std::string());
    }
    st.ctx->setImage(blank.data(), 0);
    core::Value v = o.key->eval({});
    if (c.error) return "key expression of tag " + o.info.name + " fails: " + c.error->description;
    char type = keyTypeOf(v);
    if (type == 0) return "key expression of tag " + o.info.name + " gives no key value";
    int len = keyLengthOf(v, type);
    if (checkLength) {
        if (type != cdx::kKeyChar && len != o.info.keyLength)
            return "key expression of tag " + o.info.name + " does not fit its key length";
    } else {
        if (len < 1 || len > cdx::kMaxKeyLength)
            return "key of tag " + o.info.name + " is " + std::to_string(len) +
                   " bytes long (1 to " + std::to_string(cdx::kMaxKeyLength) + " allowed)";
        o.info.keyLength = len;
    }
    o.info.keyType = type;
    o.direct = DirectKey::compile(o.info.keyExpr, structure, type, o.info.keyLength);
    return {};
}

}  // namespace

bool DbfTable::openIndex() {
    // The production index as it exists, whatever the case of its name.
    std::string path = os::findFileCaseInsensitive({}, indexPathFor(path_));
    if (path.empty()) return true;  // no production index
    auto st = std::make_unique<IndexState>();
    st->path = path;
    st->shared = shared_;
    st->ctx = std::make_unique<RecordContext>(*this, baseName(path_));
    st->file = engine(*st, [&] { return cdx::CdxFile::open(path, fdReadOnly_); });
    if (!st->file) {
        index_ = std::move(st);
        index_->broken = true;
        std::optional<core::Error> e = std::move(index_->pending);
        index_->pending.reset();
        if (e) core::raiseError(*e);
        return false;
    }
    st->lockFd = os::openRegularFile(path, (fdReadOnly_ ? O_RDONLY : O_RDWR) | O_NOFOLLOW);
    if (st->lockFd < 0) {
        int err = errno;
        index_ = std::move(st);
        index_->broken = true;
        raiseRddError(core::kGenOpen, err, path, RddMessage::kIndexCannotOpen,
                      "cannot open index file: " + os::openErrorText(err), "OPEN");
        return false;
    }
    if (!shared_) st->file->setKeepCache(true);
    index_ = std::move(st);
    return loadOrders();
}

bool DbfTable::loadOrders() {
    IndexState& st = *index_;
    std::string current = order_ > 0 && order_ <= static_cast<int>(st.orders.size())
                              ? st.orders[static_cast<size_t>(order_ - 1)].info.name
                              : std::string();
    st.orders.clear();
    st.cursor.reset();
    st.syncedRec = 0;
    order_ = 0;
    std::string problem;
    bool stale = false, oldOrder = false;
    {
        IndexLock lock(st, false, fileLocked_);
        if (!lock.ok()) {
            st.broken = true;
            return false;
        }
        std::vector<cdx::TagInfo> tags = engine(st, [&] { return st.file->tags(); });
        if (!st.pending) stale = engine(st, [&] { return st.file->stale(); });
        if (!st.pending && !stale) oldOrder = engine(st, [&] { return st.file->oldOrder(); });
        for (const auto& ti : tags) {
            if (st.pending) break;
            OrderState o;
            o.info = ti;
            o.tag = engine(st, [&] { return st.file->tag(ti.name); });
            if (!o.tag.valid()) break;
            problem = compileOrder(st, o, structure_, blank_, true);
            if (!problem.empty()) break;
            o.tag.setKeyType(o.info.keyType);
            st.orders.push_back(std::move(o));
        }
    }
    if (indexFailed()) return false;
    if (!problem.empty()) {
        st.broken = true;
        st.orders.clear();
        raiseRddError(core::kGenCorruption, 0, st.path, RddMessage::kBadKeyExpression, problem,
                      "OPEN");
        return false;
    }
    if (stale || oldOrder) {
        // A write failed while the index was kept (its keys may not match the records), or its
        // text keys are in byte order, not in the collation. It is not used until every tag is
        // rebuilt (reindex).
        st.broken = st.stale = true;
        raiseRddError(core::kGenCorruption, 0, st.path, RddMessage::kIndexMustBeRebuilt,
                      stale ? "index is out of step with its table after a failed write and must "
                              "be rebuilt"
                            : "index was built in an earlier text order and must be rebuilt",
                      "OPEN");
        return false;
    }
    if (!current.empty()) setOrder(current);
    return true;
}

bool DbfTable::indexFailed() {
    if (!index_ || !index_->pending) return false;
    core::Error e = *index_->pending;
    index_->pending.reset();
    index_->broken = true;
    index_->cursor.reset();
    order_ = 0;
    if (e.fileName.empty()) e.fileName = index_->path;
    indexSetAside_ = true;
    markIndexStale();
    core::raiseError(e);
    return true;
}

void DbfTable::markIndexStale() {
    IndexState& st = *index_;
    // One try per session: a lock that another workstation holds, or a disk that refuses
    // the write, would hold up every record write after it.
    if (st.stale || st.markTried || !st.file || fdReadOnly_ || readOnly_) return;
    st.markTried = true;
    // Best effort: when even this small write fails, the failure already raised stands.
    Capture quiet;
    IndexLock lock(st, true, fileLocked_);
    st.stale = lock.ok() && st.file->setStale(true);
}

// ---------------------------------------------------------------- maintenance

bool DbfTable::indexWriting(uint32_t recNo, std::string_view oldImage, std::string_view newImage) {
    if (index_ && index_->broken) {
        // Records written past an index that was set aside leave it out of step.
        markIndexStale();
        return true;
    }
    if (!index_ || index_->orders.empty()) return true;
    IndexState& st = *index_;
    IndexLock lock(st, true, fileLocked_);
    if (!lock.ok()) return false;  // the record is not written either
    st.syncedRec = 0;
    std::string oldKey, newKey, k;
    std::string other(static_cast<size_t>(structure_.recordLength()), ' ');
    for (OrderState& o : st.orders) {
        bool hadOld = !oldImage.empty() && keyOf(st, o, oldImage.data(), recNo, oldKey);
        bool hasNew = !newImage.empty() && keyOf(st, o, newImage.data(), recNo, newKey);
        if (hadOld && hasNew && oldKey == newKey) continue;
        if (hadOld) {
            bool removed = engine(st, [&] { return o.tag.remove(oldKey, recNo); });
            if (removed && o.info.unique) {
                // The key goes on to the first other record that has it, as a rebuild would.
                for (uint32_t r = 1; r <= recCount_ && !st.pending; ++r) {
                    if (r == recNo || !readRecord(r, other.data(), true)) continue;
                    if (keyOf(st, o, other.data(), r, k) && k == oldKey) {
                        engine(st, [&] { return o.tag.insert(k, r); });
                        break;
                    }
                }
            }
        }
        if (hasNew) {
            if (o.info.unique) {
                // A unique tag holds the first record of a key.
                cdx::CdxCursor c(o.tag);
                if (engine(st, [&] { return c.seek(newKey); }) && c.recno() > recNo) {
                    std::string held = c.key();
                    uint32_t heldRec = c.recno();
                    engine(st, [&] { return o.tag.remove(held, heldRec); });
                }
            }
            engine(st, [&] { return o.tag.insert(newKey, recNo); });
        }
        if (st.pending) break;
    }
    // A record whose keys stayed is a change all the same for the others' kept records.
    if (st.shared && !st.pending) engine(st, [&] { return st.file->markChanged(); });
    indexFailed();  // a damaged index is set aside; the record is written all the same
    return true;
}

// ---------------------------------------------------------------- building

bool DbfTable::rebuildTags(std::vector<OrderState>& orders, const OrderSpec* progressFrom) {
    IndexState& st = *index_;
    unsynced_ = true;
    const size_t len = static_cast<size_t>(structure_.recordLength());
    std::vector<FlatKeys> keys(orders.size());
    for (size_t t = 0; t < orders.size(); ++t) {
        keys[t].len = static_cast<size_t>(orders[t].info.keyLength);
        if (orders[t].info.keyType == cdx::kKeyChar)
            keys[t].weights = cdx::keyWeights(cdx::kKeyChar);
        keys[t].bytes.reserve(keys[t].len * recCount_);
        keys[t].recnos.reserve(recCount_);
    }
    uint32_t step = progressFrom && progressFrom->progressStep ? progressFrom->progressStep : 0;
    std::string buf;
    std::string key;
    const uint32_t chunk = static_cast<uint32_t>(std::max<size_t>(1, kScanBytes / len));
    for (uint32_t first = 1; first <= recCount_; first += chunk) {
        uint32_t n = std::min(chunk, recCount_ - first + 1);
        buf.resize(static_cast<size_t>(n) * len);
        off_t at = static_cast<off_t>(headerLength_) +
                   static_cast<off_t>(first - 1) * static_cast<off_t>(len);
        if (preadFull(fd_, buf.data(), buf.size(), at) != static_cast<ssize_t>(buf.size()))
            return raise(core::kGenRead, errno, RddMessage::kIndexCannotRead,
                         "cannot read records for the index", "ORDCREATE");
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t r = first + i;
            const char* rec = buf.data() + static_cast<size_t>(i) * len;
            for (size_t t = 0; t < orders.size(); ++t)
                if (!orders[t].cond && orders[t].direct &&
                    orders[t].direct->appendTo(rec, keys[t].bytes)) {
                    keys[t].recnos.push_back(r);
                } else if (keyOf(st, orders[t], rec, r, key)) {
                    keys[t].bytes.append(key);
                    keys[t].recnos.push_back(r);
                }
            if (step && r % step == 0 && progressFrom->progress) progressFrom->progress(r);
        }
    }
    if (progressFrom && progressFrom->progress) progressFrom->progress(recCount_);
    for (size_t t = 0; t < orders.size(); ++t) {
        OrderState& o = orders[t];
        cdx::PackedKeys packed = keys[t].sort();
        if (o.tag.valid()) {
            engine(st, [&] { return st.file->reindex(o.info.name, packed); });
        } else {
            o.tag = engine(st, [&] { return st.file->addTag(o.info, packed); });
        }
        keys[t] = FlatKeys();
        if (st.pending) break;
        o.tag.setKeyType(o.info.keyType);
    }
    return !st.pending;
}

bool DbfTable::createOrder(const OrderSpec& spec) {
    if (fd_ < 0) return false;
    // Other workstations know the tags they opened: a tag added under them would miss their keys.
    if (!checkExclusive("ORDCREATE")) return false;
    std::string name = core::asciiUpper(spec.tag);
    if (name.empty() || name.size() > static_cast<size_t>(cdx::kMaxTagNameLength))
        return raise(core::kGenArg, 0, RddMessage::kBadTagName,
                     "tag name must have 1 to 10 characters", "ORDCREATE");
    if (!flushCurrent() || !flushWriteBehind()) return false;
    rereadCount();
    if (!index_ || index_->broken) {
        // No usable production index: a new one takes the place of a damaged one.
        std::string path = index_ ? index_->path : indexPathFor(path_);
        index_.reset();
        order_ = 0;
        auto st = std::make_unique<IndexState>();
        st->path = path;
        st->shared = shared_;
        st->ctx = std::make_unique<RecordContext>(*this, baseName(path_));
        st->file = engine(*st, [&] { return cdx::CdxFile::create(path); });
        if (!st->file) {
            if (st->pending) core::raiseError(*st->pending);
            return false;
        }
        st->lockFd = os::openRegularFile(path, O_RDWR | O_NOFOLLOW);
        if (st->lockFd < 0)
            return raise(core::kGenOpen, errno, RddMessage::kIndexCannotOpen,
                         "cannot open index file: " + os::openErrorText(errno), "ORDCREATE");
        if (!shared_) st->file->setKeepCache(true);
        index_ = std::move(st);
    }
    IndexState& st = *index_;
    std::vector<OrderState> build(1);
    OrderState& o = build[0];
    o.info.name = name;
    o.info.keyExpr = spec.keyExpr;
    o.info.forExpr = spec.forExpr;
    o.info.unique = spec.unique;
    o.info.descending = spec.descending;
    std::string problem = compileOrder(st, o, structure_, blank_, false);
    if (!problem.empty())
        return raise(core::kGenArg, 0, RddMessage::kBadKeyExpression, problem, "ORDCREATE");
    {
        IndexLock lock(st, true, fileLocked_);
        if (!lock.ok()) return false;
        if (!rebuildTags(build, &spec)) {
            indexFailed();
            return false;
        }
    }
    std::string current = orderName();
    bool ok = loadOrders();
    if (ok && !current.empty()) setOrder(current);
    // A fresh tag is on the disk before the build answers: a power loss cannot tear it later.
    return ok && syncIndexFlag("ORDCREATE") && syncFiles("ORDCREATE");
}

bool DbfTable::deleteOrder(std::string_view tag) {
    if (!index_ || index_->broken)
        return raise(core::kGenNoOrder, 0, RddMessage::kNoControllingOrder,
                     "table has no production index", "ORDDESTROY");
    if (!checkExclusive("ORDDESTROY")) return false;
    if (orderNumber(tag) == 0)
        return raise(core::kGenNoOrder, 0, RddMessage::kNoSuchTag,
                     "tag " + std::string(tag) + " does not exist", "ORDDESTROY");
    IndexState& st = *index_;
    std::string current =
        order_ > 0 && !core::iequals(orderName(), tag) ? orderName() : std::string();
    {
        IndexLock lock(st, true, fileLocked_);
        if (!lock.ok()) return false;
        unsynced_ = true;
        engine(st, [&] { return st.file->deleteTag(tag); });
    }
    if (indexFailed()) return false;
    order_ = 0;
    if (!loadOrders()) return false;
    if (!current.empty()) setOrder(current);
    return syncIndexFlag("ORDDESTROY");
}

bool DbfTable::reindex() {
    // An index that is only out of step (its tags read well) is rebuilt like a sound one.
    if (!index_ || (index_->broken && !index_->stale) || index_->orders.empty()) return true;
    if (!checkExclusive("ORDLISTREBUILD")) return false;
    if (!flushCurrent() || !flushWriteBehind()) return false;
    rereadCount();
    IndexState& st = *index_;
    IndexLock lock(st, true, fileLocked_);
    if (!lock.ok()) return false;
    st.syncedRec = 0;
    if (!rebuildTags(st.orders, nullptr)) {
        indexFailed();
        return false;
    }
    if (st.stale) {
        if (!engine(st, [&] { return st.file->setStale(false); })) {
            indexFailed();
            return false;
        }
        st.stale = st.broken = st.markTried = false;
    }
    return syncIndexFlag("ORDLISTREBUILD") && syncFiles("ORDLISTREBUILD");
}

// ---------------------------------------------------------------- order information

bool DbfTable::indexNeedsRebuild(const std::string& dbfPath) {
    const std::string path =
        os::findFileCaseInsensitive({}, indexPathFor(core::inDefaultFolder(dbfPath)));
    return !path.empty() && cdx::CdxFile::needsRebuild(path);
}

std::string DbfTable::indexFault(const std::string& dbfPath) {
    const std::string path =
        os::findFileCaseInsensitive({}, indexPathFor(core::inDefaultFolder(dbfPath)));
    if (path.empty()) return {};
    // Read under the index lock, as every reader does, so that a write of another workstation
    // is never taken for damage; an index held too long is not judged.
    const int lockFd = os::openRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (lockFd < 0) return {};
    struct Held {
        int fd;
        ~Held() { ::close(fd); }  // closing the open drops its lock
    } held{lockFd};
    if (!lockRangeWithin(lockFd, kLockBase, 1, LockKind::Read, kIndexLockTimeoutMs)) return {};
    Capture c;
    auto fault = [&c](RddMessage message) {
        return c.error && !c.error->description.empty()
                   ? c.error->description
                   : rddMessageText(message, core::kGenCorruption);
    };
    std::unique_ptr<cdx::CdxFile> file = cdx::CdxFile::open(path, true);
    if (!file) return fault(RddMessage::kIndexCannotOpen);
    std::vector<cdx::TagInfo> tags = file->tags();
    if (c.error) return fault(RddMessage::kIndexDamaged);
    for (const cdx::TagInfo& ti : tags) {
        cdx::CdxTag tag = file->tag(ti.name);
        if (!tag.valid() || c.error) return fault(RddMessage::kIndexDamaged);
        const cdx::TagInfo header = tag.info();
        if (c.error || header.name.empty() || header.keyExpr.empty() || header.keyLength < 1)
            return fault(RddMessage::kIndexDamaged);
        // An empty tag has no first key; only a failure to read counts.
        cdx::CdxCursor cursor(tag);
        cursor.first();
        cursor.last();
        if (c.error) return fault(RddMessage::kIndexDamaged);
    }
    return {};
}

std::string DbfTable::indexFileName() const {
    return index_ && !index_->broken ? index_->path : std::string();
}

bool DbfTable::indexChangeCount(uint32_t& count) const {
    return index_ && !index_->broken && !index_->orders.empty() && index_->file &&
           index_->file->changeCountNow(count);
}

int DbfTable::orderCount() const {
    return index_ && !index_->broken ? static_cast<int>(index_->orders.size()) : 0;
}

const OrderState* DbfTable::orderAt(int n) const {
    if (n < 0) n = order_;
    if (n <= 0 || n > orderCount()) return nullptr;
    return &index_->orders[static_cast<size_t>(n - 1)];
}

bool DbfTable::setOrder(int n) {
    if (n < 0 || n > orderCount())
        return raise(core::kGenNoOrder, 0, RddMessage::kNoSuchTag,
                     "order " + std::to_string(n) + " does not exist", "ORDSETFOCUS");
    if (!flushCurrent()) return false;
    order_ = n;
    if (n > 0) {
        index_->cursor.emplace(index_->orders[static_cast<size_t>(n - 1)].tag);
    } else if (index_) {
        index_->cursor.reset();
    }
    if (index_) index_->syncedRec = 0;
    return true;
}

bool DbfTable::setOrder(std::string_view tag) {
    if (tag.empty()) return setOrder(0);
    int n = orderNumber(tag);
    if (n == 0)
        return raise(core::kGenNoOrder, 0, RddMessage::kNoSuchTag,
                     "tag " + std::string(tag) + " does not exist", "ORDSETFOCUS");
    return setOrder(n);
}

std::string DbfTable::orderName(int n) const {
    const OrderState* o = orderAt(n);
    return o ? o->info.name : std::string();
}

int DbfTable::orderNumber(std::string_view tag) const {
    for (int i = 1; i <= orderCount(); ++i)
        if (core::iequals(index_->orders[static_cast<size_t>(i - 1)].info.name, tag)) return i;
    return 0;
}

std::string DbfTable::orderKey(int n) const {
    const OrderState* o = orderAt(n);
    return o ? o->info.keyExpr : std::string();
}
std::string DbfTable::orderFor(int n) const {
    const OrderState* o = orderAt(n);
    return o ? o->info.forExpr : std::string();
}
bool DbfTable::orderDescending(int n) const {
    const OrderState* o = orderAt(n);
    return o && o->info.descending;
}
bool DbfTable::orderHasFor(int n) const {
    const OrderState* o = orderAt(n);
    return o && !o->info.forExpr.empty();
}
bool DbfTable::orderUnique(int n) const {
    const OrderState* o = orderAt(n);
    return o && o->info.unique;
}
char DbfTable::orderKeyType(int n) const {
    const OrderState* o = orderAt(n);
    return o ? o->info.keyType : 0;
}
int DbfTable::orderKeyLength(int n) const {
    const OrderState* o = orderAt(n);
    return o ? o->info.keyLength : 0;
}

core::Value DbfTable::orderKeyValue() {
    if (!orderActive() || eof_) return {};
    ensureRecord();
    if (eof_) return {};
    OrderState& o = index_->orders[static_cast<size_t>(order_ - 1)];
    std::string key;
    if (!keyOf(*index_, o, rec_.data(), recNo_, key)) return {};
    return valueOfKey(key, o.info.keyType);
}

int64_t DbfTable::orderKeyPosition() {
    if (!orderActive() || eof_ || !flushCurrent()) return 0;
    ensureRecord();
    if (eof_) return 0;
    IndexState& st = *index_;
    OrderState& o = st.orders[static_cast<size_t>(order_ - 1)];
    std::string key;
    if (!keyOf(st, o, rec_.data(), recNo_, key)) return 0;
    IndexLock lock(st, false, fileLocked_);
    if (!lock.ok()) return 0;
    int64_t pos = engine(st, [&] { return o.tag.keyPosition(key, recNo_); });
    if (pos > 0 && (!o.topKey.empty() || !o.bottomKey.empty())) {
        cdx::CdxCursor c(o.tag);
        if (!engine(st, [&] { return c.goTo(key, recNo_); }) || scopeSide(o, c) != 0) {
            pos = 0;
        } else {
            positionAtEdge(st, o, c, true);
            int64_t start = c.positioned() && scopeSide(o, c) == 0
                                ? engine(st, [&] { return c.position(); })
                                : 0;
            pos = start > 0 ? pos - start + 1 : 0;
        }
    }
    if (indexFailed()) return 0;
    return pos;
}

int64_t DbfTable::orderKeyCount() {
    if (!orderActive() || !flushCurrent()) return 0;
    IndexState& st = *index_;
    OrderState& o = st.orders[static_cast<size_t>(order_ - 1)];
    IndexLock lock(st, false, fileLocked_);
    if (!lock.ok()) return 0;
    int64_t count = 0;
    if (o.topKey.empty() && o.bottomKey.empty()) {
        count = engine(st, [&] { return o.tag.keyCount(); });
    } else {
        cdx::CdxCursor c(o.tag);
        positionAtEdge(st, o, c, true);
        int64_t first =
            c.positioned() && scopeSide(o, c) == 0 ? engine(st, [&] { return c.position(); }) : 0;
        positionAtEdge(st, o, c, false);
        int64_t last =
            c.positioned() && scopeSide(o, c) == 0 ? engine(st, [&] { return c.position(); }) : 0;
        count = first > 0 && last >= first ? last - first + 1 : 0;
    }
    if (indexFailed()) return 0;
    return std::max<int64_t>(count, 0);
}

// ---------------------------------------------------------------- scopes

bool DbfTable::setScope(bool top, const core::Value& value) {
    if (!orderActive())
        return raise(core::kGenNoOrder, 0, RddMessage::kNoControllingOrder, "no controlling order",
                     "ORDSCOPE");
    OrderState& o = index_->orders[static_cast<size_t>(order_ - 1)];
    std::string key;
    if (!value.isNil()) {
        key = cdx::keyFromValue(value, o.info.keyType, o.info.keyLength, true);
        if (key.empty() && o.info.keyType != cdx::kKeyChar)
            return raise(core::kGenDataType, 0, RddMessage::kSeekValueDoesNotFit,
                         "scope value does not fit the key of tag " + o.info.name, "ORDSCOPE");
    }
    (top ? o.top : o.bottom) = value;
    (top ? o.topKey : o.bottomKey) = key;
    index_->syncedRec = 0;
    return true;
}

bool DbfTable::setScopeTop(const core::Value& value) {
    return setScope(true, value);
}
bool DbfTable::setScopeBottom(const core::Value& value) {
    return setScope(false, value);
}

core::Value DbfTable::scopeTop() const {
    const OrderState* o = orderAt(-1);
    return o ? o->top : core::Value();
}
core::Value DbfTable::scopeBottom() const {
    const OrderState* o = orderAt(-1);
    return o ? o->bottom : core::Value();
}
void DbfTable::clearScope() {
    if (!orderActive()) return;
    OrderState& o = index_->orders[static_cast<size_t>(order_ - 1)];
    o.top = o.bottom = core::Value();
    o.topKey.clear();
    o.bottomKey.clear();
}

// ---------------------------------------------------------------- navigation

bool DbfTable::orderActive() const {
    return order_ > 0 && index_ && !index_->broken && index_->cursor.has_value();
}

uint32_t DbfTable::orderSettle(bool forward) {
    IndexState& st = *index_;
    OrderState& o = st.orders[static_cast<size_t>(order_ - 1)];
    cdx::CdxCursor& c = *st.cursor;
    for (;;) {
        if (st.pending || !c.positioned()) return 0;
        int side = scopeSide(o, c);
        if (o.info.descending) side = -side;
        bool take = side == 0;
        if (side != 0 && (forward ? side > 0 : side < 0)) return 0;  // past the scope's end
        if (take) {
            uint32_t r = c.recno();
            if (r > recCount_) rereadCount();
            if (r >= 1 && r <= recCount_ && !filter_ && !core::runtime().deletedHidden) {
                // Every record is visible: it is read when a field or its flag is asked for.
                st.syncedRec = r;
                settledUnread_ = r;
                return r;
            }
            if (r >= 1 && r <= recCount_ && readRecordOrdered(r, rec_.data()) &&
                visible(r, rec_.data())) {
                st.syncedRec = r;
                settledUnread_ = 0;
                return r;
            }
        }
        step(st, c, forward);
    }
}

uint32_t DbfTable::orderFirst() {
    IndexState& st = *index_;
    IndexLock lock(st, false, fileLocked_);
    if (!lock.ok()) return 0;
    positionAtEdge(st, st.orders[static_cast<size_t>(order_ - 1)], *st.cursor, true);
    uint32_t r = orderSettle(true);
    if (indexFailed()) return nextVisible(0);
    return r;
}

uint32_t DbfTable::orderLast() {
    IndexState& st = *index_;
    IndexLock lock(st, false, fileLocked_);
    if (!lock.ok()) return 0;
    positionAtEdge(st, st.orders[static_cast<size_t>(order_ - 1)], *st.cursor, false);
    uint32_t r = orderSettle(false);
    if (indexFailed()) return prevVisible(recCount_ + 1);
    return r;
}

uint32_t DbfTable::orderStep(uint32_t from, bool forward) {
    IndexState& st = *index_;
    IndexLock lock(st, false, fileLocked_);
    if (!lock.ok()) return 0;
    OrderState& o = st.orders[static_cast<size_t>(order_ - 1)];
    cdx::CdxCursor& c = *st.cursor;
    uint32_t r = 0;
    bool inStep = st.syncedRec == from && c.positioned() && c.recno() == from;
    if (!inStep && (from == 0 || from > recCount_)) {
        // From before the first record or from the phantom record past the end.
        if (from == 0 && forward) {
            r = orderFirst();
        } else if (from != 0 && !forward) {
            r = orderLast();
        }
        return r;
    }
    bool stepped = false;
    if (!inStep) {
        std::string image(static_cast<size_t>(structure_.recordLength()), ' ');
        std::string key;
        if (!readRecord(from, image.data(), true)) return 0;
        if (keyOf(st, o, image.data(), from, key, true) &&
            engine(st, [&] { return c.goTo(key, from); })) {
            // Standing on the record itself: the step follows.
        } else if (!st.pending) {
            // The record is not in the order (FOR): the walk goes on from where its key would be.
            engine(st, [&] { return c.seek(key, true); });
            // Equal keys stand in record number order (reversed in a descending tag).
            while (!st.pending && c.positioned() && c.key() == key &&
                   (o.info.descending ? c.recno() > from : c.recno() < from))
                step(st, c, true);
            if (forward) stepped = true;
        }
    }
    if (!stepped && !st.pending) step(st, c, forward);
    r = orderSettle(forward);
    if (indexFailed()) return forward ? nextVisible(from) : prevVisible(from);
    return r;
}

bool DbfTable::seek(const core::Value& value, bool soft, bool last) {
    found_ = false;
    if (fd_ < 0 || !flushCurrent()) return false;
    if (!orderActive())
        return raise(core::kGenNoOrder, 0, RddMessage::kNoControllingOrder, "no controlling order",
                     "DBSEEK");
    IndexState& st = *index_;
    OrderState& o = st.orders[static_cast<size_t>(order_ - 1)];
    std::string key = cdx::keyFromValue(value, o.info.keyType, o.info.keyLength, true);
    if (key.empty() && !(o.info.keyType == cdx::kKeyChar && value.isString()))
        return raise(core::kGenDataType, 0, RddMessage::kSeekValueDoesNotFit,
                     "seek value does not fit the key of tag " + o.info.name, "DBSEEK");
    uint32_t r = 0;
    {
        IndexLock lock(st, false, fileLocked_);
        if (!lock.ok()) return false;
        // The count and the read-ahead window stay while no other process wrote since they were
        // read: every record write and append of another process moves the index's counter.
        if (st.file->othersChanges() != st.tableSeenAt) {
            rereadCount();
            dropCache();
            st.tableSeenAt = st.file->othersChanges();
        }
        cdx::CdxCursor& c = *st.cursor;
        if (last)
            engine(st, [&] { return c.seekLast(key); });
        else
            engine(st, [&] { return c.seek(key, true); });
        r = orderSettle(!last);
        if (r && c.comparePrefix(key) == 0) found_ = true;
    }
    if (indexFailed()) {
        toPhantom();
        return false;
    }
    bof_ = false;
    if (found_ || (soft && r != 0)) {
        recNo_ = r;
        loadCurrent();
        return found_;
    }
    toPhantom();
    return false;
}

}  // namespace kb::rdd
