/*
 * Reads and writes a DBF table as a file of fixed-length records behind a header, together with
 * its memo file and index. One record is current in rec_; changes to it set dirty_, and moving,
 * unlocking, committing or closing first passes it through flushCurrent, which updates the index
 * before the record. An exclusive table gathers writes in wbuf_ and writes its count later, while
 * a shared table writes at once and relies on locks and on rereading the count. Reads look into
 * wbuf_ first, then into the window in cache_, then into the file. The position after the last
 * record is a blank phantom with eof_ set. Rebuilding a damaged header and copying a table are
 * done here as well.
 */
#include "platform/rdd/DbfTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/Symbol.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/rdd/FileIo.h"
#include "platform/rdd/IndexState.h"
#include "platform/rdd/Locks.h"
#include "platform/rdd/RddError.h"

namespace kb::rdd {

namespace {

// Appenders hold the header byte for microseconds; a longer wait means a file lock elsewhere.
constexpr int kAppendLockTimeoutMs = 500;
// Divided by the record length, this gives how many records one read fetches: 655 for records of
// 100 bytes.
constexpr size_t kReadWindowBytes = 64 * 1024;
// Bounds both the run of records an exclusive table holds back and the chunk that pack moves at a
// time.
constexpr size_t kWriteBehindBytes = 1024 * 1024;
constexpr unsigned char kEofMark = 0x1A;
constexpr unsigned char kCp1252Mark = 0x03;
constexpr off_t kTableFlagsOffset = 28;
constexpr unsigned char kHasIndexFlag = 0x01;

// Decides whether a file is taken for a table at all: readHeader refuses other version bytes, and
// damageIn does not report such files as damaged.
bool knownVersion(unsigned char v) {
    switch (v) {
        case 0x02:
        case 0x03:
        case 0x30:
        case 0x31:
        case 0x83:
        case 0x8B:
        case 0xF5:
        case 0xFB:
            return true;
        default:
            return false;
    }
}

// Folds the two permission errors into one code; errors without a case of their own pass through
// with their errno value.
int osCodeOf(int err) {
    switch (err) {
        case ENOENT:
            return 2;
        case EACCES:
        case EPERM:
            return 5;
        default:
            return err;
    }
}

// Field texts are mostly ASCII, which reads the same in CP1252 and UTF-8: checked eight bytes
// at a time, they need no conversion.
// Runs f when the scope ends.
template <class F>
struct AtScopeEnd {
    F f;
    // Runs on early returns too, which is how zap and pack mark the index as stale after a failure
    // at any step in between.
    ~AtScopeEnd() { f(); }
};
// Aggregates deduce their argument only from C++20 compilers that implement it (not clang 14).
template <class F>
AtScopeEnd(F) -> AtScopeEnd<F>;

bool isAscii(std::string_view s) {
    size_t i = 0;
    // The mask tests the top bit of eight bytes in one step, and memcpy avoids an unaligned read.
    // A text of 13 bytes takes one such step and five single ones in the loop below.
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ULL) return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- create / open / close

namespace {

// The companion file of a table: the extension's case follows the table's.
std::string companionPath(const std::string& dbfPath, const char* lower, const char* upper) {
    // A dot before the last slash belongs to a folder name, so "/data.d/cust" has no extension and
    // gets the lower-case one appended.
    size_t slash = dbfPath.find_last_of('/');
    size_t dot = dbfPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return dbfPath + lower;
    std::string ext = dbfPath.substr(dot + 1);
    // The extension counts as upper-case when it has no lower-case letter: "CUST.DBF" leads to
    // "CUST.FPT", while "cust.Dbf" leads to "cust.fpt".
    bool up = !ext.empty() && std::all_of(ext.begin(), ext.end(), [](char c) {
        return !std::islower(static_cast<unsigned char>(c));
    });
    return dbfPath.substr(0, dot) + (up ? upper : lower);
}

}  // namespace

std::string DbfTable::memoPathFor(const std::string& dbfPath) {
    return companionPath(dbfPath, ".fpt", ".FPT");
}
std::string DbfTable::dbtPathFor(const std::string& dbfPath) {
    return companionPath(dbfPath, ".dbt", ".DBT");
}
std::string DbfTable::indexPathFor(const std::string& dbfPath) {
    return companionPath(dbfPath, ".cdx", ".CDX");
}

namespace {
// The header of a new table of the structure holding count records: descriptors, terminator.
std::vector<unsigned char> headerImage(const DbfStructure& structure, uint32_t count) {
    const auto& fields = structure.fields();
    // A block of 32 bytes, 32 more for each field and the terminator: three fields make a header
    // of 129 bytes.
    const size_t headerLength = 32 + 32 * fields.size() + 1;
    std::vector<unsigned char> buf(headerLength, 0);
    const core::Date today = core::Date::today();
    buf[0] = structure.hasMemo() ? 0xF5 : 0x03;
    // The year is kept as its distance from 1900, so 2024 is stored as 124; readHeader adds the
    // 1900 back for values from 100 up.
    buf[1] = static_cast<unsigned char>(today.year() - 1900);
    buf[2] = static_cast<unsigned char>(today.month());
    buf[3] = static_cast<unsigned char>(today.day());
    putLe32(&buf[4], count);
    putLe16(&buf[8], static_cast<uint16_t>(headerLength));
    putLe16(&buf[10], static_cast<uint16_t>(structure.recordLength()));
    buf[29] = kCp1252Mark;
    for (size_t i = 0; i < fields.size(); ++i) {
        unsigned char* d = &buf[32 + 32 * i];
        // At most ten bytes go into a name slot of eleven, and the buffer starts zeroed, so the
        // name ends with a zero byte that readHeader stops at.
        std::memcpy(d, fields[i].name.data(), std::min<size_t>(fields[i].name.size(), 10));
        d[11] = static_cast<unsigned char>(fields[i].type);
        putLe32(d + 12, static_cast<uint32_t>(fields[i].offset));
        d[16] = static_cast<unsigned char>(fields[i].length);
        d[17] = static_cast<unsigned char>(fields[i].decimals);
    }
    buf[headerLength - 1] = 0x0D;
    return buf;
}
}  // namespace

bool DbfTable::create(const std::string& path, const core::Value& structure) {
    std::string problem;
    auto s = DbfStructure::fromArray(structure, &problem);
    if (!s) {
        raiseRddError(core::kGenCreate, 0, path, RddMessage::kBadStructure,
                      "invalid structure: " + problem, "CREATE");
        return false;
    }
    return create(path, *s);
}

bool DbfTable::create(const std::string& name, const DbfStructure& structure) {
    // The order protects an existing table: the structure is checked before the file is touched,
    // the file is opened without truncating, and it is emptied only once the write lock shows that
    // nobody else has it open. Errors are raised here and the result is false.
    const std::string path = core::inDefaultFolder(name);
    std::string problem = structure.validate();
    if (!problem.empty()) {
        raiseRddError(core::kGenCreate, 0, path, RddMessage::kBadStructure,
                      "invalid structure: " + problem, "CREATE");
        return false;
    }
    // Whether the file is new here: a file that is not ours to replace is never removed.
    bool made = true;
    // O_EXCL tells a new file from an existing one. An existing file is then opened as it is,
    // since its content may still be in use by others.
    int fd = os::openRegularFile(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = os::openRegularFile(path, O_RDWR | O_NOFOLLOW);
    }
    if (fd < 0) {
        int err = errno;
        raiseRddError(core::kGenCreate, osCodeOf(err), path, RddMessage::kTableCannotCreate,
                      "cannot create table: " + os::openErrorText(err), "CREATE");
        return false;
    }
    // A table that someone has open is never replaced under them. A lock that fails for
    // another reason says so: it is no sign of another user.
    if (int err = 0; !tryLockRange(fd, kOpenModeByte, 1, LockKind::Write, &err)) {
        ::close(fd);
        // Only a file made by this call is removed; an existing one was not changed yet and stays.
        if (made) ::unlink(path.c_str());
        if (err == EAGAIN || err == EACCES)
            raiseRddError(core::kGenCreate, core::kOsSharingViolation, path,
                          RddMessage::kTableInUse, "table is in use", "CREATE");
        else
            raiseRddError(core::kGenCreate, core::kOsLockViolation, path,
                          RddMessage::kTableCannotCreate,
                          "cannot create table: no lock: " + os::openErrorText(err), "CREATE");
        return false;
    }
    std::vector<unsigned char> buf = headerImage(structure, 0);
    buf.push_back(kEofMark);
    // A table that could not be made whole is taken away again (what it replaced was emptied
    // already), so that no half-written file is met later as a damaged table.
    const std::string memoPath = memoPathFor(path);
    auto fail = [&](RddMessage message, const char* what, bool memoMade) {
        // errno is saved first, because close and unlink below may change it before the error is
        // raised.
        int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        if (memoMade) ::unlink(memoPath.c_str());
        raiseRddError(core::kGenCreate, osCodeOf(err), path, message,
                      std::string(what) + ": " + os::openErrorText(err), "CREATE");
        return false;
    };
    if (os::io::ftruncate(fd, 0) != 0 || !pwriteFull(fd, buf.data(), buf.size(), 0))
        return fail(RddMessage::kTableCannotWrite, "cannot write table", false);
    if (structure.hasMemo() && !FptFile::create(memoPath)) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    // An index left beside the file belongs to the table it replaces; the new table would
    // otherwise open it as its production index and keep keys of records it never had.
    std::string index = indexPathFor(path);
    size_t dot = index.find_last_of('.');
    // Both spellings are removed, for instance "cust.cdx" and "cust.CDX", since a file system that
    // tells case apart may hold either. A missing file is the normal case and no failure.
    std::string otherCase = index.substr(0, dot) + (index.substr(dot) == ".CDX" ? ".cdx" : ".CDX");
    for (const std::string& old : {index, otherCase})
        if (::unlink(old.c_str()) != 0 && errno != ENOENT)
            return fail(RddMessage::kIndexCannotWrite, "cannot remove the old index",
                        structure.hasMemo());
    if (os::io::fdatasync(fd) != 0)
        return fail(RddMessage::kTableCannotWrite, "cannot flush the table to disk",
                    structure.hasMemo());
    // The fail lambda would close the descriptor a second time, so a failing close cleans up and
    // reports on its own.
    if (::close(fd) != 0) {
        fd = -1;
        int err = errno;
        ::unlink(path.c_str());
        if (structure.hasMemo()) ::unlink(memoPath.c_str());
        raiseRddError(core::kGenCreate, osCodeOf(err), path, RddMessage::kTableCannotWrite,
                      "cannot write table: " + os::openErrorText(err), "CREATE");
        return false;
    }
    return true;
}

uint32_t DbfTable::missingRecordsIn(const std::string& path) {
    // Compares the count in the header with the whole records the file has room for. With a header
    // of 97 bytes, records of 20 and a file of 1098 bytes there is room for 50, so a header that
    // says 60 gives 10. Files that cannot be read or that hold enough records give 0.
    const std::string file = core::inDefaultFolder(path);
    int fd = os::openRegularFile(file, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return 0;
    unsigned char h[12];
    struct stat st {};
    const bool read = ::fstat(fd, &st) == 0 && preadFull(fd, h, sizeof h, 0) == sizeof h;
    ::close(fd);
    if (!read) return 0;
    const uint32_t count = getLe32(h + 4);
    const uint64_t headerLength = getLe16(h + 8);
    const uint64_t recordLength = getLe16(h + 10);
    const auto size = static_cast<uint64_t>(st.st_size);
    if (recordLength == 0 || headerLength > size) return 0;
    const uint64_t whole = (size - headerLength) / recordLength;
    if (count <= whole) return 0;
    // A header that cannot be read at all claims nothing: its record length may be the damage.
    const FileDamage damage = damageIn(file);
    // Damage to the memo does not make the table's own count doubtful, so the missing records are
    // still reported then.
    return damage.file.empty() || damage.memo ? static_cast<uint32_t>(count - whole) : 0;
}

FileDamage DbfTable::damageIn(const std::string& path, bool dbtMemo) {
    // Runs the normal header and memo checks on a table object that is opened by hand, read-only
    // and without the open lock, and turns the error they raise into a result. An empty file name
    // in the result means that no damage was found, which includes a file that could not be
    // opened.
    FileDamage damage;
    const std::string file = core::inDefaultFolder(path);
    std::unique_ptr<DbfTable> t(new DbfTable());
    t->path_ = file;
    t->readOnly_ = true;
    t->fdReadOnly_ = true;
    t->fd_ = os::openRegularFile(file, O_RDONLY | O_NOFOLLOW);
    if (t->fd_ < 0) return damage;
    // A file without the version mark of a table is no table with a damaged header: it is
    // refused as before, and nothing of it is ever taken for records.
    unsigned char version = 0;
    if (preadFull(t->fd_, &version, 1, 0) != 1 || !knownVersion(version)) {
        ::close(t->fd_);
        t->fd_ = -1;
        return damage;
    }
    std::string fault;
    bool corrupt = false;
    {
        // Errors raised inside this scope are caught here instead of going to the caller's
        // handler. The first one is kept, as it names the cause and later ones may only follow
        // from it.
        core::ErrorHandlerScope keep([&](core::Error& e) {
            if (fault.empty()) {
                fault = e.detail.empty() ? e.description : e.detail;
                corrupt = e.genCode == core::kGenCorruption;
            }
            return core::Value(false);
        });
        if (!t->readHeader(false)) {
            // A count beyond the end of the file is left out here; missingRecordsIn reports that
            // case.
            if (corrupt && !t->countBeyondFile_) damage = {file, fault, false};
        } else if (t->structure_.hasMemo()) {
            const std::string named = dbtMemo ? dbtPathFor(file) : memoPathFor(file);
            const std::string memoPath = os::findFileCaseInsensitive({}, named);
            if (!memoPath.empty() &&
                !FptFile::open(memoPath, true, true,
                               dbtMemo ? FptFile::Layout::Dbt : FptFile::Layout::Fpt) &&
                corrupt)
                damage = {memoPath, fault, true};
        }
    }
    ::close(t->fd_);
    // With fd_ at -1 the destructor's close returns at once and neither flushes nor closes the
    // descriptor again.
    t->fd_ = -1;
    return damage;
}

namespace {

bool allOf(std::string_view bytes, std::string_view allowed) {
    return bytes.find_first_not_of(allowed) == std::string_view::npos;
}

// Whether the bytes read as one record of the structure: a deletion flag, and dates, numbers,
// logicals and memo pointers of the characters they are written with.
bool readsAsRecord(std::string_view rec, const DbfStructure& structure) {
    // With a wrong start or record length the flag position soon falls on field data, so this byte
    // alone rejects many wrong layouts. Character fields are not tested, since they may hold any
    // byte.
    if (rec[0] != ' ' && rec[0] != '*') return false;
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero byte as part of the set; a view made from a plain character
    // pointer would end before it.
    static constexpr std::string_view kDigits = "0123456789 \0"sv;
    for (const FieldInfo& f : structure.fields()) {
        const std::string_view v =
            rec.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.length));
        switch (f.type) {
            case 'D':
                if (!allOf(v, kDigits)) return false;
                break;
            case 'N':
            case 'F':
                if (!allOf(v, "0123456789 .-+*\0"sv)) return false;
                break;
            case 'L':
                if (!allOf(v, "TtFfYyNn? \0"sv)) return false;
                break;
            case 'M':
                // A pointer of four bytes is binary, so no set of characters can tell a good one
                // from a bad one.
                if (f.length == 10 && !allOf(v, kDigits)) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

HeaderRebuild DbfTable::rebuildHeader(const std::string& path, const DbfStructure& structure) {
    // The most a table may hold to be rebuilt: it is read whole into memory.
    constexpr uint64_t kMaxRebuilt = uint64_t{1} << 30;
    // Tries each possible start of the records and takes the first where every whole record reads
    // as one of the given structure. The new file is a fresh header, those records and an end
    // mark; the old file is kept beside it first. Failures are told through result.reason and
    // raise no error here.
    HeaderRebuild result;
    const std::string file = core::inDefaultFolder(path);
    if (!structure.validate().empty() || structure.fields().empty()) {
        result.reason = "no structure to rebuild it from";
        return result;
    }
    const int fd = os::openRegularFile(file, O_RDWR | O_NOFOLLOW);
    if (fd < 0) {
        result.reason = "cannot open table: " + os::openErrorText(errno);
        return result;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }  // the kernel drops the open lock with it
    } closer{fd};
    // Fails while anyone has the table open, shared or exclusive, so the file is not replaced
    // under a user.
    if (!tryLockRange(fd, kOpenModeByte, 1, LockKind::Write)) {
        result.reason = "table is in use";
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.reason = "cannot read table: " + os::openErrorText(errno);
        return result;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > kMaxRebuilt) {
        result.reason = "table file too large to rebuild";
        return result;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    if (preadFull(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        result.reason = "cannot read table: " + os::openErrorText(errno);
        return result;
    }
    // Made with a count of 0; the real count is patched in once the records have been found.
    const std::vector<unsigned char> fresh = headerImage(structure, 0);
    const auto recordLength = static_cast<uint64_t>(structure.recordLength());
    // Where the records start: after the header the file names, when that is one, else after
    // the header of the structure.
    std::vector<uint64_t> starts;
    if (size >= 12) {
        const uint64_t named = getLe16(reinterpret_cast<const unsigned char*>(bytes.data()) + 8);
        // A believable header has room for at least one field, 65 bytes, and otherwise grows in
        // steps of 32. One extra byte after the terminator is accepted, so 97 and 98 pass and 99
        // does not.
        if (named >= 32 + 32 + 1 && named <= size && (named - 33) % 32 <= 1)
            starts.push_back(named);
    }
    // The same start is not tried twice when the file's header and the structure agree on the
    // length.
    if (std::find(starts.begin(), starts.end(), fresh.size()) == starts.end())
        starts.push_back(fresh.size());
    for (const uint64_t start : starts) {
        if (start > size) continue;
        const uint64_t whole = (size - start) / recordLength;
        const uint64_t rest = (size - start) % recordLength;
        // With no whole record, only an end mark (or nothing) shows that the length fits.
        if (whole == 0 && rest > 1) continue;
        // append stops at the same limit, so a larger table could not have grown this way and the
        // layout is taken as wrong.
        if (whole > kMaxLockRecords) continue;
        bool fits = true;
        for (uint64_t r = 0; fits && r < whole; ++r)
            fits = readsAsRecord(
                std::string_view(bytes).substr(static_cast<size_t>(start + r * recordLength),
                                               static_cast<size_t>(recordLength)),
                structure);
        if (!fits) continue;
        std::string image(reinterpret_cast<const char*>(fresh.data()), fresh.size());
        putLe32(reinterpret_cast<unsigned char*>(image.data()) + 4, static_cast<uint32_t>(whole));
        // Only whole records are copied; the bytes of a torn last record or an old end mark are
        // left out.
        image.append(bytes, static_cast<size_t>(start), static_cast<size_t>(whole * recordLength));
        image.push_back(static_cast<char>(kEofMark));
        // The damaged file stays as it was under a name of its own: linked where the file
        // system allows it, else copied.
        result.keptAs = file + ".damaged";
        ::unlink(result.keptAs.c_str());
        // A copy kept from an earlier rebuild was just removed, because link refuses a name that
        // exists. If neither the link nor the copy succeeds, the table itself is left untouched.
        if (::link(file.c_str(), result.keptAs.c_str()) != 0 &&
            !os::writeFileAtomically(result.keptAs, bytes)) {
            result.reason = "cannot keep the damaged file as " + result.keptAs + ": " +
                            os::openErrorText(errno);
            result.keptAs.clear();
            return result;
        }
        if (!os::writeFileAtomically(file, image)) {
            result.reason = "cannot write table: " + os::openErrorText(errno);
            ::unlink(result.keptAs.c_str());
            result.keptAs.clear();
            return result;
        }
        result.rebuilt = true;
        result.records = static_cast<uint32_t>(whole);
        return result;
    }
    result.reason = "its records do not have the length of the structure";
    return result;
}

std::unique_ptr<DbfTable> DbfTable::open(const std::string& path, OpenMode mode) {
    // Opens the files, then the index, and ends on the first visible record. The index comes
    // before goTop because an active order decides which record is first. After a failed openFiles
    // the memo and descriptor are released here, so that the destructor finds nothing left to
    // flush.
    std::unique_ptr<DbfTable> t(new DbfTable());
    if (!t->openFiles(core::inDefaultFolder(path), mode)) {
        t->memo_.reset();
        if (t->fd_ >= 0) ::close(t->fd_);
        t->fd_ = -1;
        return nullptr;
    }
    // A damaged index is reported and leaves the table in natural order.
    if (mode.withIndex) {
        t->openIndex();
        if (!t->syncIndexFlag("OPEN")) return nullptr;
    }
    t->goTop();
    return t;
}

bool DbfTable::openFiles(const std::string& path, OpenMode mode) {
    path_ = path;
    shared_ = mode.shared;
    readOnly_ = mode.readOnly;
    // The count is corrected only in an exclusive, writable open, where no other user can be
    // working with the old one.
    fixCount_ = mode.fixCount && !mode.shared && !mode.readOnly;
    // An exclusive open needs a descriptor that can take a write lock, even to read.
    int flags = readOnly_ && shared_ ? O_RDONLY : O_RDWR;
    for (;;) {
        fd_ = os::openRegularFile(path, flags | O_NOFOLLOW);
        if (fd_ >= 0) break;
        int err = errno;
        // An exclusive read-only open asks for write access just to be able to take its lock;
        // where that is refused it goes on with a read-only descriptor and a read lock.
        if ((err == EACCES || err == EROFS) && flags == O_RDWR && readOnly_) {
            flags = O_RDONLY;
            continue;
        }
        // When the error handler answers true the loop tries again, so a file that has become
        // available meanwhile is opened without a new call.
        if (!raiseRddError(core::kGenOpen, osCodeOf(err), path, RddMessage::kTableCannotOpen,
                           "cannot open table: " + os::openErrorText(err), "OPEN", err != ENOENT))
            return false;
    }
    fdReadOnly_ = flags == O_RDONLY;
    // Shared opens hold read locks on the same byte and get along with each other, while the write
    // lock of an exclusive open conflicts with both kinds.
    LockKind kind = shared_ || fdReadOnly_ ? LockKind::Read : LockKind::Write;
    for (;;) {
        int err = 0;
        if (tryLockRange(fd_, kOpenModeByte, 1, kind, &err)) break;
        int os =
            err == EAGAIN || err == EACCES ? core::kOsSharingViolation : core::kOsLockViolation;
        std::string text = shared_ ? "table is open exclusively by another user"
                                   : "table is in use by another user";
        if (!raiseRddError(core::kGenOpen, os, path, RddMessage::kTableInUse, text, "OPEN", true))
            return false;
    }
    // Repair is limited to an exclusive, writable open: in a shared table, a record beyond the
    // count may be one that another user is just adding.
    if (!readHeader(!shared_ && !readOnly_)) return false;
    if (structure_.hasMemo()) {
        // The memo file as it exists, whatever the case of its name.
        const std::string named = mode.dbtMemo ? dbtPathFor(path) : memoPathFor(path);
        std::string memoPath = os::findFileCaseInsensitive({}, named);
        if (memoPath.empty()) memoPath = named;
        const bool readDamaged = mode.readDamagedMemo && fixCount_;
        memo_ =
            FptFile::open(memoPath, fdReadOnly_ || readDamaged, shared_,
                          mode.dbtMemo ? FptFile::Layout::Dbt : FptFile::Layout::Fpt, readDamaged);
        if (!memo_) return false;
    }
    // A blank record is spaces throughout, which also makes its deletion flag read as not deleted.
    blank_.assign(static_cast<size_t>(structure_.recordLength()), ' ');
    rec_ = blank_;
    return true;
}

DbfTable::~DbfTable() {
    // A failed flush raises its error here too; callers that must know close() first.
    (void)close();
}

bool DbfTable::close() {
    // A second call returns true and does nothing. Otherwise the current record goes into the
    // write-behind buffer, the buffer to the file, then the header and the sync. Each step stands
    // before "&& ok", so a failure in one does not keep the next from running.
    if (fd_ < 0) return true;
    bool ok = flushCurrent();
    ok = flushWriteBehind() && ok;
    // A shared append writes its count at once, so a header that is still waiting occurs only in
    // exclusive use.
    if (!shared_ && headerDirty_) ok = writeHeader(true) && ok;
    // A table that was written goes to the disk with its memo and index before it is let go, so
    // what close wrote (write-behind records, the header) or a rebuild left is not torn later.
    if (syncPending_)
        ok = syncDeferred() && ok;
    else if (unsynced_)
        ok = syncFiles("CLOSE") && ok;
    unsynced_ = false;
    indexSetAside_ = false;
    index_.reset();
    order_ = 0;
    memo_.reset();
    ::close(fd_);  // the kernel drops every lock of this open
    fd_ = -1;
    locks_.clear();
    fileLocked_ = false;
    cacheCount_ = 0;
    wbufCount_ = 0;
    return ok;
}

// Returns false in all cases, so that callers can report and leave with one return statement. The
// answer of the error handler is not used here.
bool DbfTable::raise(int genCode, int osCode, RddMessage message, const std::string& description,
                     const char* operation) {
    raiseRddError(genCode, osCode, path_, message, description, operation, false);
    return false;
}

// ---------------------------------------------------------------- header

bool DbfTable::readHeader(bool repairAllowed) {
    // Checks go from the outside in: file size, version byte, lengths, field descriptors, the sum
    // of the field lengths and at last the record count. Each one relies on those before it, as
    // the division by the record length does. The members for structure and count are set only
    // after their own checks have passed.
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return raise(core::kGenRead, errno, RddMessage::kTableCannotRead, "cannot read table",
                     "OPEN");
    uint64_t size = static_cast<uint64_t>(st.st_size);
    unsigned char h[32];
    if (size < 32 || preadFull(fd_, h, 32, 0) != 32)
        return raise(core::kGenCorruption, 0, RddMessage::kTableTruncated,
                     "table file is truncated (no complete header)", "OPEN");
    if (!knownVersion(h[0]))
        return raise(core::kGenCorruption, 0, RddMessage::kNotATable,
                     "not a DBF table (unknown version byte)", "OPEN");
    version_ = h[0];
    int yy = h[1];
    // Values from 100 up count from 1900, so 124 is 2024. Two-digit values are split at 80: 24
    // becomes 2024 and 95 becomes 1995.
    lastUpdate_ =
        core::Date::fromYmd(yy >= 100 ? 1900 + yy : (yy < 80 ? 2000 + yy : 1900 + yy), h[2], h[3]);
    uint32_t count = getLe32(h + 4);
    int headerLength = getLe16(h + 8);
    int recordLength = getLe16(h + 10);
    tableFlags_ = h[kTableFlagsOffset];
    codePageMark_ = h[29];
    if (headerLength < 32 + 32 + 1 || static_cast<uint64_t>(headerLength) > size)
        return raise(core::kGenCorruption, 0, RddMessage::kNotATable,
                     "header length " + std::to_string(headerLength) +
                         " disagrees with the file of " + std::to_string(size) + " bytes",
                     "OPEN");
    // The shortest possible record is the deletion flag and one byte of data.
    if (recordLength < 2)
        return raise(core::kGenCorruption, 0, RddMessage::kNotATable,
                     "record length " + std::to_string(recordLength) + " out of range", "OPEN");
    std::vector<unsigned char> hdr(static_cast<size_t>(headerLength));
    if (preadFull(fd_, hdr.data(), hdr.size(), 0) != static_cast<ssize_t>(hdr.size()))
        return raise(core::kGenRead, errno, RddMessage::kTableCannotRead,
                     "cannot read table header", "OPEN");
    std::vector<FieldInfo> fields;
    size_t pos = 32;
    bool terminated = false;
    // Descriptors are read until the terminator byte. A header that ends first, or that cuts a
    // descriptor short, leaves terminated unset and is refused below.
    while (pos < hdr.size()) {
        if (hdr[pos] == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + 32 > hdr.size()) break;
        const unsigned char* d = &hdr[pos];
        FieldInfo f;
        size_t n = 0;
        while (n < 11 && d[n] != 0) ++n;
        f.name = core::asciiUpper(
            core::rTrimView(std::string_view(reinterpret_cast<const char*>(d), n)));
        f.type = static_cast<char>(std::toupper(d[11]));
        f.length = d[16];
        f.decimals = d[17];
        bool ok = !f.name.empty();
        switch (f.type) {
            case 'C':
                ok = ok && f.length >= 1;
                f.decimals = 0;
                break;
            case 'N':
            case 'F':
                // Wider than DbfStructure::validate, which wants decimals of at most length - 2:
                // here a file with a field of length 2 and 1 decimal can still be opened.
                ok = ok && f.length >= 1 && f.length <= 20 && f.decimals < f.length;
                break;
            case 'D':
                ok = ok && f.length == 8;
                break;
            case 'L':
                ok = ok && f.length == 1;
                break;
            case 'M':
                ok = ok && (f.length == 10 || f.length == 4);
                break;
            default:
                ok = false;
        }
        if (!ok)
            return raise(core::kGenCorruption, 0, RddMessage::kNotATable,
                         "field descriptor " + std::to_string(fields.size() + 1) + " (" + f.name +
                             " " + std::string(1, f.type) + " " + std::to_string(f.length) +
                             ") out of range",
                         "OPEN");
        fields.push_back(std::move(f));
        pos += 32;
    }
    if (!terminated)
        return raise(core::kGenCorruption, 0, RddMessage::kNotATable,
                     "field descriptors do not end inside the header", "OPEN");
    if (fields.empty())
        return raise(core::kGenCorruption, 0, RddMessage::kNotATable, "no field descriptors",
                     "OPEN");
    structure_ = DbfStructure(std::move(fields));
    // The constructor has added up the field lengths and the flag, so this catches a descriptor
    // with a wrong length that looks fine by itself. Every record position in the file depends on
    // this number.
    if (structure_.recordLength() != recordLength)
        return raise(core::kGenCorruption, 0, RddMessage::kNotATable,
                     "record length " + std::to_string(recordLength) +
                         " disagrees with the fields (" +
                         std::to_string(structure_.recordLength()) + ")",
                     "OPEN");
    headerLength_ = headerLength;
    // An appender writes its record before the count, so the size taken after the count was
    // read holds every record it counts; the size taken before may miss one appended since.
    if (::fstat(fd_, &st) == 0) size = std::max(size, static_cast<uint64_t>(st.st_size));
    // The division drops the end mark and any torn record: 97 bytes of header, five records of 20
    // and the mark make 198 bytes and give 5.
    uint64_t fileRecords =
        (size - static_cast<uint64_t>(headerLength)) / static_cast<uint64_t>(recordLength);
    if (count > fileRecords && fixCount_) {
        // Every whole record stays; the ones the header claimed in vain are counted.
        missingRecords_ = count - static_cast<uint32_t>(fileRecords);
        recCount_ = static_cast<uint32_t>(fileRecords);
        if (!writeHeader(true)) return false;
        if (os::io::fdatasync(fd_) != 0)
            return raise(core::kGenWrite, errno, RddMessage::kTableCannotWrite,
                         "cannot flush the table to disk", "OPEN");
        return true;
    }
    // Lets damageIn tell this case from a header that is damaged itself.
    countBeyondFile_ = count > fileRecords;
    if (count > fileRecords)
        return raise(core::kGenCorruption, 0, RddMessage::kTableTruncated,
                     "table file is truncated: header says " + std::to_string(count) +
                         " records, file holds " + std::to_string(fileRecords),
                     "OPEN");
    recCount_ = count;
    if (fileRecords > count && repairAllowed) {
        // A record was written but its header update was lost: take the record in.
        recCount_ = static_cast<uint32_t>(std::min<uint64_t>(fileRecords, kMaxLockRecords));
        if (!writeHeader(true)) return false;
        if (os::io::fdatasync(fd_) != 0)
            return raise(core::kGenWrite, errno, RddMessage::kTableCannotWrite,
                         "cannot flush the table to disk", "OPEN");
    }
    return true;
}

bool DbfTable::rereadCount() {
    // An exclusive table has the true count in memory, and the file may lag behind it. A shared
    // one reads the count anew, and only a changed count costs the size check and drops the
    // window. If the check fails, recCount_ keeps its old value.
    if (!shared_) return true;
    unsigned char c[4];
    if (preadFull(fd_, c, 4, 4) != 4)
        return raise(core::kGenRead, errno, RddMessage::kTableCannotRead,
                     "cannot read table header", "READ");
    uint32_t count = getLe32(c);
    if (count != recCount_) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            return raise(core::kGenRead, errno, RddMessage::kTableCannotRead, "cannot read table",
                         "READ");
        uint64_t fileRecords =
            (static_cast<uint64_t>(st.st_size) - static_cast<uint64_t>(headerLength_)) /
            static_cast<uint64_t>(structure_.recordLength());
        if (count > fileRecords)
            return raise(core::kGenCorruption, 0, RddMessage::kTableTruncated,
                         "table file is truncated", "READ");
        recCount_ = count;
        dropCache();
    }
    return true;
}

bool DbfTable::writeHeader(bool countToo) {
    core::Date today = core::Date::today();
    unsigned char h[8];
    // Filled in so that the array matches the header's own offsets; the write below starts at byte
    // 1 and leaves the version byte in the file alone.
    h[0] = version_;
    h[1] = static_cast<unsigned char>(today.year() - 1900);
    h[2] = static_cast<unsigned char>(today.month());
    h[3] = static_cast<unsigned char>(today.day());
    putLe32(h + 4, recCount_);
    // Set before the write, since even a failed one may have changed part of the file.
    unsynced_ = true;
    // Seven bytes cover the date and the count, three only the date. A shared commit takes the
    // short form, because its count may be older than one another user has written meanwhile.
    if (!pwriteFull(fd_, h + 1, countToo ? 7 : 3, 1)) return headerWriteFailed("COMMIT");
    lastUpdate_ = today;
    if (countToo) headerDirty_ = false;
    return true;
}

bool DbfTable::headerWriteFailed(const char* operation) {
    return raise(core::kGenWrite, errno, RddMessage::kTableCannotWrite,
                 "cannot write table header: " + std::string(std::strerror(errno)), operation);
}

bool DbfTable::syncIndexFlag(const char* operation) {
    // A broken index says nothing reliable about its orders, so the flag in the file stays as it
    // is.
    if (readOnly_ || fdReadOnly_ || (index_ && index_->broken)) return true;
    const bool hasIndex = index_ && !index_->orders.empty();
    // Without a difference nothing is written, so opening a table normally leaves its file
    // unchanged.
    if (((tableFlags_ & kHasIndexFlag) != 0) == hasIndex) return true;
    // Only this one bit changes; the other bits of the byte are carried over from what readHeader
    // found.
    const auto flags = static_cast<unsigned char>(hasIndex ? tableFlags_ | kHasIndexFlag
                                                           : tableFlags_ & ~kHasIndexFlag);
    unsynced_ = true;
    if (!pwriteFull(fd_, &flags, 1, kTableFlagsOffset)) return headerWriteFailed(operation);
    tableFlags_ = flags;
    return true;
}

// ---------------------------------------------------------------- record I/O

bool DbfTable::readRecord(uint32_t recNo, char* dst, bool forward) {
    // The forward argument tells which way the caller is walking, so that the window is laid over
    // the records that come next. False means an invalid number, which raises nothing, or a failed
    // read, which does.
    const size_t len = static_cast<size_t>(structure_.recordLength());
    if (recNo == 0 || recNo > recCount_) return false;
    // The buffer is asked first because the file does not have these records yet.
    if (wbufCount_ && recNo >= wbufFirst_ && recNo < wbufFirst_ + wbufCount_) {
        std::memcpy(dst, wbuf_.data() + (recNo - wbufFirst_) * len, len);
        return true;
    }
    if (cacheCount_ && recNo >= cacheFirst_ && recNo < cacheFirst_ + cacheCount_) {
        std::memcpy(dst, cache_.data() + (recNo - cacheFirst_) * len, len);
        return true;
    }
    // The window about to be read may overlap records that are still held back, so they must reach
    // the file first.
    if (!flushWriteBehind()) return false;
    uint32_t window = static_cast<uint32_t>(std::max<size_t>(1, kReadWindowBytes / len));
    // Walking forward the window starts at the record, walking back it ends there. With 655
    // records to a window, going back from record 1000 loads 346 to 1000.
    uint32_t first = forward ? recNo : (recNo > window ? recNo - window + 1 : 1);
    uint32_t last = std::min<uint64_t>(recCount_, static_cast<uint64_t>(first) + window - 1);
    size_t bytes = static_cast<size_t>(last - first + 1) * len;
    cache_.resize(bytes);
    ssize_t n = preadFull(fd_, cache_.data(), bytes,
                          static_cast<off_t>(headerLength_) +
                              static_cast<off_t>(first - 1) * static_cast<off_t>(len));
    // The buffer has new bytes while cacheFirst_ still names the old place, so the window stays
    // invalid until the read has been checked.
    cacheCount_ = 0;
    if (n < 0)
        return raise(core::kGenRead, errno, RddMessage::kTableCannotRead,
                     "cannot read record: " + std::string(std::strerror(errno)), "READ");
    // Only whole records count. A short read is accepted as long as it contains the wanted record.
    uint32_t got = static_cast<uint32_t>(static_cast<size_t>(n) / len);
    if (recNo >= first + got)
        return raise(core::kGenCorruption, 0, RddMessage::kTableTruncated,
                     "table file is shorter than its record count", "READ");
    cacheFirst_ = first;
    cacheCount_ = got;
    std::memcpy(dst, cache_.data() + (recNo - first) * len, len);
    return true;
}

bool DbfTable::writeRecord(uint32_t recNo, const char* src) {
    const size_t len = static_cast<size_t>(structure_.recordLength());
    unsynced_ = true;
    // The window must show the new image at once, or the next read of this record would bring back
    // the old one.
    if (cacheCount_ && recNo >= cacheFirst_ && recNo < cacheFirst_ + cacheCount_)
        std::memcpy(cache_.data() + (recNo - cacheFirst_) * len, src, len);
    // Exclusive writes are held back as one unbroken run of records. Writing 5, 6 and 7 builds up
    // a run, a second write to 6 changes it in place, and a write to 20 flushes it and starts a
    // new one.
    if (!shared_) {
        if (wbufCount_ && recNo >= wbufFirst_ && recNo < wbufFirst_ + wbufCount_) {
            std::memcpy(wbuf_.data() + (recNo - wbufFirst_) * len, src, len);
            return true;
        }
        if (wbufCount_ && recNo == wbufFirst_ + wbufCount_ &&
            wbuf_.size() + len <= kWriteBehindBytes) {
            wbuf_.append(src, len);
            ++wbufCount_;
            return true;
        }
        if (!flushWriteBehind()) return false;
        wbuf_.assign(src, len);
        wbufFirst_ = recNo;
        wbufCount_ = 1;
        return true;
    }
    // Shared: the end-of-file mark is written only under the append lock, where the count is
    // known to be current; a record write never touches the byte after it.
    if (!pwriteFull(fd_, src, len,
                    static_cast<off_t>(headerLength_) +
                        static_cast<off_t>(recNo - 1) * static_cast<off_t>(len)))
        return raise(core::kGenWrite, errno, RddMessage::kTableCannotWrite,
                     "cannot write record: " + std::string(std::strerror(errno)), "WRITE");
    return true;
}

bool DbfTable::flushWriteBehind() {
    if (wbufCount_ == 0) return true;
    const size_t len = static_cast<size_t>(structure_.recordLength());
    // The end mark goes out only when the run reaches the last record; further up, that byte would
    // be the deletion flag of the record that follows.
    bool atEnd = wbufFirst_ + wbufCount_ - 1 >= recCount_;
    if (atEnd) wbuf_.push_back(static_cast<char>(kEofMark));
    bool ok = pwriteFull(fd_, wbuf_.data(), wbuf_.size(),
                         static_cast<off_t>(headerLength_) +
                             static_cast<off_t>(wbufFirst_ - 1) * static_cast<off_t>(len));
    // errno is saved here because the clean-up reads the file and may change it.
    int err = errno;
    // The mark is taken off again before dropUnwritten, which expects nothing but record images in
    // the buffer.
    if (atEnd) wbuf_.pop_back();
    if (!ok) dropUnwritten(wbufFirst_, wbufCount_, wbuf_);
    wbufCount_ = 0;
    wbuf_.clear();
    if (!ok)
        return raise(core::kGenWrite, err, RddMessage::kTableCannotWrite,
                     "cannot write records: " + std::string(std::strerror(err)), "WRITE");
    return true;
}

void DbfTable::dropUnwritten(uint32_t first, uint32_t count, const std::string& images) {
    // After a failed write this brings memory back in line with the file. For each record of the
    // run the index is moved from the image that should have been written to the one the file
    // really holds, or to none if the file ends before it.
    const size_t len = static_cast<size_t>(structure_.recordLength());
    struct stat st {};
    uint64_t inFile = 0;
    if (::fstat(fd_, &st) == 0 &&
        static_cast<uint64_t>(st.st_size) > static_cast<uint64_t>(headerLength_))
        inFile = (static_cast<uint64_t>(st.st_size) - static_cast<uint64_t>(headerLength_)) / len;
    std::string image(len, ' ');
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t r = first + i;
        std::string_view written(images.data() + static_cast<size_t>(i) * len, len);
        bool there =
            r <= inFile && preadFull(fd_, image.data(), len,
                                     static_cast<off_t>(headerLength_) +
                                         static_cast<off_t>(r - 1) * static_cast<off_t>(len)) ==
                               static_cast<ssize_t>(len);
        // The index takes back the keys of the image that did not reach the file (the
        // failure is raised already; the take-back is all that is left to try).
        (void)indexWriting(r, written, there ? std::string_view(image) : std::string_view());
    }
    // Appended records that did not reach the file no longer exist. With a count of 12 and room
    // for 10 in the file, the count falls to 10.
    if (recCount_ > inFile) recCount_ = static_cast<uint32_t>(inFile);
    dropCache();
    if (recNo_ > recCount_ && !eof_) toPhantom();
}

bool DbfTable::flushCurrent() {
    // The index and the hooks see the change before the record is written, and the index lock is
    // held over both steps so that other users do not meet one without the other. When a step
    // fails dirty_ stays set, which makes the calling move or unlock fail as well.
    if (!dirty_) return true;
    // The phantom has no place in the file, so a change marked on it is dropped.
    if (eof_ || fd_ < 0) {
        dirty_ = false;
        return true;
    }
    std::optional<IndexLock> held;
    if (writesUnderIndexLock()) {
        held.emplace(*index_, true, fileLocked_);
        if (!held->ok()) return false;  // stays dirty: nothing is lost
    }
    if (!notifyWriting(recNo_, old_, rec_)) return false;  // stays dirty: nothing is lost
    // A failing flush of older records inside writeRecord may already have moved the table to the
    // phantom. Then rec_ is blank and must not be handed to the index, which is why eof_ is tested
    // below.
    if (!writeRecord(recNo_, rec_.data())) {
        // Stays dirty, and the index takes back the keys of the image that was not written.
        if (!eof_) (void)indexWriting(recNo_, rec_, old_);
        return false;
    }
    dirty_ = false;  // the file holds rec_ now
    return true;
}

bool DbfTable::writesUnderIndexLock() const {
    return shared_ && index_ && !index_->broken && !index_->orders.empty();
}

bool DbfTable::readRawRecord(uint32_t recNo, std::string& out) {
    // The current record is flushed first, so its latest changes are part of what is read. The
    // position does not move.
    if (fd_ < 0 || !flushCurrent()) return false;
    if (recNo == 0 || recNo > recCount_) return false;
    out.resize(static_cast<size_t>(structure_.recordLength()));
    return readRecord(recNo, out.data(), true);
}

// ---------------------------------------------------------------- navigation

bool DbfTable::notifyWriting(uint32_t recNo, std::string_view oldImage, std::string_view newImage) {
    // The hooks hear of a change only after the index has accepted it.
    if (!indexWriting(recNo, oldImage, newImage)) return false;
    if (hooks_) hooks_->recordWriting(*this, recNo, oldImage, newImage);
    return true;
}

void DbfTable::setFilter(core::BlockPtr block) {
    filter_ = std::move(block);
}
void DbfTable::clearFilter() {
    filter_.reset();
}

bool DbfTable::visible(uint32_t recNo, const char* rec) {
    // This test comes before the filter, so the filter is not evaluated for hidden deleted
    // records.
    if (core::runtime().deletedHidden && rec[0] == '*') return false;
    if (!filter_) return true;
    // The filter reads the candidate through the table, as the current record.
    if (rec != rec_.data()) std::memcpy(rec_.data(), rec, rec_.size());
    // The position follows every candidate that the filter tests. A search can thus leave recNo_
    // on a record it rejected, and its caller has to set the position when the search is over.
    recNo_ = recNo;
    eof_ = false;
    core::Value v = filter_->eval({});
    // Only a logical false hides a record; a filter that yields a value of another type lets it
    // through.
    return !(v.isLogical() && !v.asLogical());
}

bool DbfTable::readRecordOrdered(uint32_t recNo, char* dst) {
    // Made for jumps, where loading a whole window for one record would be wasted. A record inside
    // the window or the buffer, or directly behind the window, goes through readRecord, which
    // reads ahead.
    const size_t len = static_cast<size_t>(structure_.recordLength());
    if (recNo == 0 || recNo > recCount_) return false;
    bool inWindow = cacheCount_ && recNo >= cacheFirst_ && recNo < cacheFirst_ + cacheCount_;
    bool inWbuf = wbufCount_ && recNo >= wbufFirst_ && recNo < wbufFirst_ + wbufCount_;
    if (inWindow || inWbuf || (cacheCount_ && recNo == cacheFirst_ + cacheCount_))
        return readRecord(recNo, dst, true);
    // Not in the write-behind buffer, so the file holds it.
    ssize_t n = preadFull(fd_, dst, len,
                          static_cast<off_t>(headerLength_) +
                              static_cast<off_t>(recNo - 1) * static_cast<off_t>(len));
    if (n < 0)
        return raise(core::kGenRead, errno, RddMessage::kTableCannotRead,
                     "cannot read record: " + std::string(std::strerror(errno)), "READ");
    if (static_cast<size_t>(n) != len)
        return raise(core::kGenCorruption, 0, RddMessage::kTableTruncated,
                     "table file is shorter than its record count", "READ");
    // Start a window here, so that a walk that goes on in natural order reads ahead.
    cache_.assign(dst, len);
    cacheFirst_ = recNo;
    cacheCount_ = 1;
    return true;
}

uint32_t DbfTable::firstVisible() {
    // Natural order starts from the places just outside the table: after 0 the first candidate is
    // 1, and before recCount_ + 1 it is the last record.
    return orderActive() ? orderFirst() : nextVisible(0);
}
uint32_t DbfTable::lastVisible() {
    return orderActive() ? orderLast() : prevVisible(recCount_ + 1);
}

uint32_t DbfTable::nextVisible(uint32_t from) {
    // A result of 0 means that no visible record follows, or that a read has failed and raised its
    // error.
    if (orderActive()) return orderStep(from, true);
    for (uint32_t r = from + 1; r <= recCount_; ++r) {
        if (!readRecord(r, rec_.data(), true)) return 0;
        if (visible(r, rec_.data())) return r;
    }
    return 0;
}

uint32_t DbfTable::prevVisible(uint32_t from) {
    if (orderActive()) return orderStep(from, false);
    // The lower bound of recCount_ keeps the start inside the table when the count has shrunk
    // since from was taken.
    for (uint32_t r = std::min(from - 1, recCount_); r >= 1; --r) {
        if (!readRecord(r, rec_.data(), false)) return 0;
        if (visible(r, rec_.data())) return r;
    }
    return 0;
}

void DbfTable::toPhantom() {
    // The one place that sets up the end-of-file state: number after the last record, blank image,
    // no pending change and no delayed read. bof_ is left to the callers, who differ on it.
    unread_ = settledUnread_ = 0;
    recNo_ = recCount_ + 1;
    rec_ = blank_;
    old_.clear();
    dirty_ = false;
    eof_ = true;
}

void DbfTable::readUnread() {
    const uint32_t r = unread_;
    unread_ = 0;
    // The position may have changed since the read was put off; a number that no longer matches is
    // dropped without reading.
    if (eof_ || r != recNo_) return;
    // If the record cannot be read after all, the table goes to the phantom, so callers test eof_
    // again after ensureRecord.
    if (!readRecordOrdered(r, rec_.data())) toPhantom();
}

bool DbfTable::loadCurrent() {
    // Settled on in order without being read: it is read when first needed.
    unread_ = settledUnread_ == recNo_ ? recNo_ : 0;
    settledUnread_ = 0;
    dirty_ = false;
    eof_ = false;
    return true;
}

bool DbfTable::goTop() {
    return goEdge(true);
}
bool DbfTable::goBottom() {
    return goEdge(false);
}

bool DbfTable::goEdge(bool top) {
    // Pending changes are written before the position is given up; if that fails, the table stays
    // where it is. The count and the window are renewed so that records added by others are found.
    if (fd_ < 0 || !flushCurrent()) return false;
    rereadCount();
    dropCache();
    uint32_t r = top ? firstVisible() : lastVisible();
    if (r == 0) {
        toPhantom();
        // A table without a visible record stands at both ends at once, with bof_ and eof_ set.
        bof_ = true;
        return true;
    }
    recNo_ = r;
    bof_ = false;
    return loadCurrent();
}

bool DbfTable::goTo(uint32_t recNo) {
    // A number outside the table is no error: it leads to the phantom and still returns true. The
    // filter and the deletion flag are not applied, so hidden records can be reached this way.
    if (fd_ < 0 || !flushCurrent()) return false;
    // Another user may have added the record since the count was last read.
    if (recNo > recCount_) rereadCount();
    if (shared_) dropCache();  // an exclusive table's window is always current
    bof_ = false;
    if (recNo >= 1 && recNo <= recCount_ && readRecordOrdered(recNo, rec_.data())) {
        recNo_ = recNo;
        // The image has just been read, so loadCurrent must not take an old note for a read that
        // is still to come.
        settledUnread_ = 0;
        return loadCurrent();
    }
    toPhantom();
    bof_ = recCount_ == 0;
    return true;
}

bool DbfTable::goPastEnd() {
    if (fd_ < 0 || !flushCurrent()) return false;
    rereadCount();
    dropCache();
    toPhantom();
    bof_ = false;
    return true;
}

bool DbfTable::skip(int64_t n) {
    if (fd_ < 0 || !flushCurrent()) return false;
    // Skipping by 0 rereads the current record, which in shared use shows what others have written
    // to it.
    if (n == 0) return eof_ ? true : refresh();
    if (n > 0) {
        bof_ = false;
        // The search keeps its own position, because evaluating a filter moves recNo_.
        uint32_t r = recNo_;
        for (int64_t i = 0; i < n && !eof_; ++i) {
            uint32_t next = nextVisible(r);
            // Going past the last visible record is a success that ends on the phantom, however
            // many steps were left.
            if (next == 0) {
                toPhantom();
                return true;
            }
            r = next;
        }
        if (!eof_) {
            recNo_ = r;
            return loadCurrent();
        }
        return true;
    }
    // From the phantom the walk back starts behind the last record, so a skip of -1 lands on the
    // last visible one.
    uint32_t r = eof_ ? recCount_ + 1 : recNo_;
    bool moved = false;
    for (int64_t i = 0; i < -n; ++i) {
        uint32_t prev = prevVisible(r);
        if (prev == 0) {
            // Before the first record: stay on the first visible one with BOF set.
            uint32_t first = firstVisible();
            if (first == 0) {
                toPhantom();
                bof_ = true;
                return true;
            }
            recNo_ = first;
            bof_ = true;
            return loadCurrent();
        }
        r = prev;
        moved = true;
    }
    if (moved) {
        recNo_ = r;
        bof_ = false;
        return loadCurrent();
    }
    return true;
}

bool DbfTable::refresh() {
    if (fd_ < 0) return false;
    // Unsaved changes to the current record are thrown away here, so callers that want to keep
    // them must flush or test dirty_ first.
    dirty_ = false;
    unread_ = 0;
    if (eof_) {
        rec_ = blank_;
        return true;
    }
    dropCache();
    // The record may be gone when the table has become shorter; the phantom takes its place and
    // the result is false.
    if (recNo_ > recCount_ || !readRecord(recNo_, rec_.data(), true)) {
        toPhantom();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- fields

std::string DbfTable::fieldName(int pos) const {
    const FieldInfo* f = fieldInfo(pos);
    return f ? f->name : std::string();
}

const FieldInfo* DbfTable::fieldInfo(int pos) const {
    // Positions count from 1 while the vector counts from 0. Callers get a null pointer for a
    // position outside the structure and must test for it.
    if (pos < 1 || pos > structure_.fieldCount()) return nullptr;
    return &structure_.fields()[static_cast<size_t>(pos - 1)];
}

bool DbfTable::memoBlock(const FieldInfo& f, const char* rec, uint32_t& block) {
    // A block of 0 stands for an empty memo. Text pointers are normally right-aligned, but digits
    // followed by blanks are read too, so 42 is found on either side of the field.
    const char* p = rec + f.offset;
    block = 0;
    if (f.length == 4) {
        block = getLe32(reinterpret_cast<const unsigned char*>(p));
        return true;
    }
    uint64_t v = 0;
    for (int i = 0; i < f.length; ++i) {
        char c = p[i];
        if (c == ' ' || c == '\0') {
            if (v != 0) break;  // trailing blanks after the digits
            continue;
        }
        if (c < '0' || c > '9')
            return raise(core::kGenCorruption, 0, RddMessage::kMemoDamaged,
                         "memo pointer of field " + f.name + " is not a number", "READ");
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so v stays far below the point where 64 bits would overflow.
        if (v > 0xFFFFFFFFull)
            return raise(core::kGenCorruption, 0, RddMessage::kMemoDamaged,
                         "memo pointer of field " + f.name + " out of range", "READ");
    }
    block = static_cast<uint32_t>(v);
    return true;
}

bool DbfTable::fieldGetRaw(int pos, std::string& out) {
    out.clear();
    const FieldInfo* f = fieldInfo(pos);
    if (!f)
        return raise(core::kGenBound, 0, RddMessage::kNoFieldAtPosition,
                     "field position " + std::to_string(pos) + " out of range", "FIELDGET");
    // An order may have settled on this record without reading it, so the bytes must be fetched
    // before rec_ is used.
    ensureRecord();
    // Other fields are handed out as stored, with their padding and without a change of code page.
    // A memo gives the bytes of its text, and an empty one succeeds with an empty result.
    if (f->type != 'M') {
        out.assign(rec_.data() + f->offset, static_cast<size_t>(f->length));
        return true;
    }
    uint32_t block = 0;
    if (!memoBlock(*f, rec_.data(), block)) return false;
    if (block == 0) return true;
    if (!memo_)
        return raise(core::kGenCorruption, 0, RddMessage::kMemoFileMissing,
                     "memo field without memo file", "FIELDGET");
    return memo_->read(block, out);
}

core::Value DbfTable::fieldGet(int pos) {
    ensureRecord();
    return fieldFromImage(rec_, pos);
}

core::Value DbfTable::fieldFromImage(std::string_view image, int pos) {
    // Works on any image of a full record, so values can be taken from one that is not current.
    // Memo text still comes from the memo file by the pointer inside the image.
    const FieldInfo* f = fieldInfo(pos);
    if (!f || image.size() < static_cast<size_t>(structure_.recordLength())) {
        raise(core::kGenBound, 0, RddMessage::kNoFieldAtPosition,
              "field position " + std::to_string(pos) + " out of range", "FIELDGET");
        return {};
    }
    const char* p = image.data() + f->offset;
    std::string_view text(p, static_cast<size_t>(f->length));
    switch (f->type) {
        case 'C':
            // Plain ASCII is the same in both encodings and skips the conversion. The padding
            // blanks stay in the value.
            return core::Value(isAscii(text) ? std::string(text) : core::cp1252ToUtf8(text));
        case 'N':
        case 'F':
            // Length and decimals go along with the value, so that the field's format is known
            // beyond this point.
            return core::Value::number(parseNumberField(text), f->length, f->decimals);
        case 'D':
            return core::Value(core::Date::fromDtos(text));
        case 'L':
            // Anything but these four letters reads as false, an empty field included.
            return core::Value(p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y');
        case 'M': {
            std::string bytes;
            uint32_t block = 0;
            // A pointer that is damaged or cannot be followed yields an empty text.
            if (memoBlock(*f, image.data(), block) && block != 0 && memo_)
                memo_->read(block, bytes);
            return core::Value(core::cp1252ToUtf8(bytes));
        }
        default:
            return {};
    }
}

core::Value DbfTable::fieldGet(std::string_view name) {
    int pos = fieldPos(name);
    if (pos == 0) {
        raise(core::kGenNoVar, 0, RddMessage::kNoSuchField,
              "field " + std::string(name) + " does not exist", "FIELDGET");
        return {};
    }
    return fieldGet(pos);
}

bool DbfTable::checkWritable(const char* operation) {
    if (fd_ < 0) return false;
    if (readOnly_)
        return raise(core::kGenReadOnly, 0, RddMessage::kTableReadOnly, "table is open read-only",
                     operation);
    // Shared writing needs a lock on the file or on the current record; exclusive use needs
    // neither.
    if (shared_ && !fileLocked_ && !isLocked(recNo_))
        return raise(core::kGenUnlocked, 0, RddMessage::kRecordNotLocked,
                     "record " + std::to_string(recNo_) + " is not locked", operation);
    return true;
}

bool DbfTable::checkExclusive(const char* operation) {
    if (readOnly_)
        return raise(core::kGenReadOnly, 0, RddMessage::kTableReadOnly, "table is open read-only",
                     operation);
    if (shared_)
        return raise(core::kGenShared, 0, RddMessage::kExclusiveRequired, "exclusive use required",
                     operation);
    return true;
}

bool DbfTable::fieldPut(int pos, const core::Value& value) {
    const FieldInfo* f = fieldInfo(pos);
    if (!f)
        return raise(core::kGenBound, 0, RddMessage::kNoFieldAtPosition,
                     "field position " + std::to_string(pos) + " out of range", "FIELDPUT");
    // Both tests of eof_ are needed: ensureRecord below may find that the record can no longer be
    // read and move to the phantom.
    if (eof_) return false;  // the phantom record takes no values
    if (!checkWritable("FIELDPUT")) return false;
    ensureRecord();
    if (eof_) return false;
    keepOldImage();  // a refused value leaves the record as it was, and dirty_ unset
    auto typeError = [&] {
        return raise(core::kGenDataType, 0, RddMessage::kWrongValueType,
                     "wrong type of value for field " + f->name, "FIELDPUT");
    };
    char* p = rec_.data() + f->offset;
    const size_t len = static_cast<size_t>(f->length);
    switch (f->type) {
        case 'C': {
            if (!value.isString()) return typeError();
            // Converted before it is fitted, because the field's length counts CP1252 bytes: an
            // "é" takes two bytes in UTF-8 and one here. Longer texts are cut, shorter ones filled
            // with blanks.
            std::string bytes = core::utf8ToCp1252(value.asString());
            bytes.resize(len, ' ');
            std::memcpy(p, bytes.data(), len);
            break;
        }
        case 'N':
        case 'F': {
            if (!value.isNumber()) return typeError();
            // A number whose whole part the field cannot hold is refused: asterisks in its
            // place would read back as 0 and lose the value the record held.
            std::string text = formatNumberField(value.asNumber(), f->length, f->decimals);
            // Asterisks are how formatNumberField reports a value that does not fit, which
            // includes infinity and NaN.
            if (text.find('*') != std::string::npos)
                return raise(core::kGenDataWidth, 0, RddMessage::kNumberTooLarge,
                             "number too large for field " + f->name, "FIELDPUT");
            std::memcpy(p, text.data(), len);
            break;
        }
        case 'D': {
            if (!value.isDate()) return typeError();
            std::string text = value.asDate().dtos();
            std::memcpy(p, text.data(), 8);
            break;
        }
        case 'L':
            if (!value.isLogical()) return typeError();
            p[0] = value.asLogical() ? 'T' : 'F';
            break;
        case 'M': {
            if (!value.isString()) return typeError();
            if (!memo_)
                return raise(core::kGenCorruption, 0, RddMessage::kMemoFileMissing,
                             "memo field without memo file", "FIELDPUT");
            std::string bytes = core::utf8ToCp1252(value.asString());
            uint32_t block = 0;
            // An empty text uses no memo block; its pointer is written as 0, or as blanks in the
            // text form.
            if (!bytes.empty()) {
                unsynced_ = true;
                // The text goes to the memo file at once, while the pointer waits in rec_ for the
                // next flush of the record.
                block = memo_->write(bytes);
                if (block == 0) return false;
            }
            if (f->length == 4) {
                putLe32(reinterpret_cast<unsigned char*>(p), block);
            } else {
                std::string text = block ? std::to_string(block) : std::string();
                // The digits are right-aligned: block 42 in a field of ten becomes eight blanks
                // and "42".
                text.insert(0, len - std::min(len, text.size()), ' ');
                std::memcpy(p, text.data(), len);
            }
            break;
        }
        default:
            return typeError();
    }
    dirty_ = true;
    return true;
}

bool DbfTable::fieldPut(std::string_view name, const core::Value& value) {
    int pos = fieldPos(name);
    if (pos == 0)
        return raise(core::kGenNoVar, 0, RddMessage::kNoSuchField,
                     "field " + std::string(name) + " does not exist", "FIELDPUT");
    return fieldPut(pos, value);
}

// ---------------------------------------------------------------- writes

bool DbfTable::append(bool releaseLocks, const std::function<void()>& fill) {
    // Adds a blank record, or one filled by the callback, and makes it current. In shared use the
    // append lock covers rereading the count, writing the record and writing the new count, so two
    // users cannot take the same number. The record goes out before the count, so that a reader
    // does not meet a count that includes an unwritten record.
    if (fd_ < 0) return false;
    if (readOnly_)
        return raise(core::kGenReadOnly, 0, RddMessage::kTableReadOnly, "table is open read-only",
                     "APPEND");
    if (!flushCurrent()) return false;
    const size_t len = static_cast<size_t>(structure_.recordLength());
    if (shared_) {
        if (releaseLocks && !fileLocked_) {
            // With releaseLocks set, the record locks held so far are given up before the new
            // record is locked.
            for (uint32_t r : locks_) unlockRange(fd_, recordLockOffset(r), 1);
            locks_.clear();
        }
        // Under our own file lock the header byte is ours already (and must not be released).
        HeaderLockGuard guard(fd_, !fileLocked_, kAppendLockTimeoutMs);
        if (!guard.held()) return false;  // another workstation holds the append lock
        // Must follow the lock: only now can no other user change the count that newRec is derived
        // from.
        if (!rereadCount()) return false;
        if (recCount_ >= kMaxLockRecords)
            return raise(core::kGenLimit, 0, RddMessage::kTableFull, "table is full", "APPEND");
        uint32_t newRec = recCount_ + 1;
        if (!fileLocked_) {
            // Locked before the count makes the record reachable, so no other user can lock it
            // first.
            if (!tryLockRange(fd_, recordLockOffset(newRec), 1, LockKind::Write)) return false;
            // locks_ stays sorted, because isLocked and unlock find their entry by binary search.
            locks_.insert(std::upper_bound(locks_.begin(), locks_.end(), newRec), newRec);
        }
        std::optional<IndexLock> held;
        if (writesUnderIndexLock()) {
            held.emplace(*index_, true, fileLocked_);
            if (!held->ok()) {
                unlock(newRec);
                return false;
            }
        }
        // The callback runs before the index or the file is touched, so both get the finished
        // values at once instead of a blank record and a later change.
        const std::string image = filledImage(newRec, fill);
        if (!notifyWriting(newRec, {}, image)) {
            // Filling has made the new record current, and it will not exist now; the phantom
            // replaces it.
            if (fill) toPhantom();
            unlock(newRec);
            return false;
        }
        std::string buf = image;
        // Image and end mark go out in one write, and the new mark follows the record that
        // overwrites the old mark.
        buf.push_back(static_cast<char>(kEofMark));
        const off_t at = static_cast<off_t>(headerLength_) +
                         static_cast<off_t>(newRec - 1) * static_cast<off_t>(len);
        // A record that could not be added leaves no keys and no bytes behind.
        auto takeBack = [&] {
            // The failure is raised already; taking the keys back is all that is left to try.
            (void)indexWriting(newRec, image, {});
            // The end mark returns to where the record began and the file is cut behind it, which
            // restores the former end.
            const unsigned char eofMark = kEofMark;
            if (pwriteFull(fd_, &eofMark, 1, at)) os::io::ftruncate(fd_, at + 1);
            recCount_ = newRec - 1;
            if (fill) toPhantom();
            unlock(newRec);
        };
        if (!pwriteFull(fd_, buf.data(), buf.size(), at)) {
            int err = errno;
            takeBack();
            return raise(core::kGenWrite, err, RddMessage::kTableCannotWrite,
                         "cannot append record: " + std::string(std::strerror(err)), "APPEND");
        }
        // Raised before writeHeader, which writes recCount_; takeBack lowers it again if that
        // fails.
        recCount_ = newRec;
        if (!writeHeader(true)) {
            takeBack();
            return false;
        }
        dropCache();
        recNo_ = newRec;
        rec_ = image;
        dirty_ = false;
    } else {
        if (recCount_ >= kMaxLockRecords)
            return raise(core::kGenLimit, 0, RddMessage::kTableFull, "table is full", "APPEND");
        uint32_t newRec = recCount_ + 1;
        const std::string image = filledImage(newRec, fill);
        if (!notifyWriting(newRec, {}, image)) {
            if (fill) toPhantom();
            return false;
        }
        ++recCount_;
        // The exclusive count stays in memory until commit or close writes the header, which saves
        // a header write for each appended record.
        headerDirty_ = true;
        // Into the write-behind buffer, so the record exists even if its changes are dropped.
        if (!writeRecord(newRec, image.data())) {
            (void)indexWriting(newRec, image, {});  // the write's failure is raised already
            // A failed flush may already have lowered the count through dropUnwritten, so it is
            // only ever reduced here.
            if (recCount_ >= newRec) recCount_ = newRec - 1;
            if (fill) toPhantom();
            return false;
        }
        recNo_ = newRec;
        rec_ = image;
        dirty_ = false;
    }
    eof_ = bof_ = false;
    return true;
}

std::string DbfTable::filledImage(uint32_t newRec, const std::function<void()>& fill) {
    // Without a callback the blank image is enough, and the current record stays as it is until
    // the append has succeeded.
    if (!fill) return blank_;
    // The new record is current while its values are put; only its image is written.
    unread_ = settledUnread_ = 0;
    recNo_ = newRec;
    rec_ = blank_;
    old_.clear();
    eof_ = bof_ = false;
    dirty_ = false;
    fill();
    // Putting values has set dirty_, but append writes this image itself; a later flush must not
    // write it a second time.
    dirty_ = false;
    return rec_;
}

bool DbfTable::deleteRecord() {
    if (eof_) return false;
    if (!checkWritable("DELETE")) return false;
    ensureRecord();
    if (eof_) return false;
    keepOldImage();
    // Only the flag in the image changes. The record keeps its place and number until pack removes
    // it, and recall can undo the mark.
    rec_[0] = '*';
    dirty_ = true;
    return true;
}

bool DbfTable::recall() {
    if (eof_) return false;
    if (!checkWritable("RECALL")) return false;
    ensureRecord();
    if (eof_) return false;
    keepOldImage();
    rec_[0] = ' ';
    dirty_ = true;
    return true;
}

bool DbfTable::commit() {
    if (fd_ < 0) return false;
    if (readOnly_) return true;
    // The current record may go into the write-behind buffer, so the buffer is emptied second.
    if (!flushCurrent() || !flushWriteBehind()) return false;
    // The record is in the file; now the header, then both files to the disk.
    if (!shared_) {
        // The header is also written when just the day has changed since the last update, so the
        // date in the file is that of the commit.
        if (headerDirty_ || lastUpdate_ != core::Date::today())
            if (!writeHeader(true)) return false;
    } else if (lastUpdate_ != core::Date::today()) {
        // The count was written under the append lock; a shared commit only dates the file.
        if (!writeHeader(false)) return false;
    }
    if (!flushToDisk()) return false;
    // The records are written, but an index that failed on the way is out of step: the
    // failure was raised and the commit does not pass for a success.
    if (indexSetAside_) {
        // Cleared once it has been reported, so the next commit is judged on its own.
        indexSetAside_ = false;
        return false;
    }
    return true;
}

namespace {
// The sync batches of this thread: how deep they nest and the tables whose flush waits.
thread_local int tBatchDepth = 0;
// Holds plain pointers; close takes its table off the list through syncDeferred before the object
// goes away.
thread_local std::vector<DbfTable*> tBatchTables;
}  // namespace

SyncBatch::SyncBatch() {
    ++tBatchDepth;
}

SyncBatch::~SyncBatch() {
    // Batches may nest; only the end of the outermost one flushes. A table committed ten times
    // inside it is listed once and flushed once.
    if (--tBatchDepth > 0) return;
    // Each flush takes its table off the list; a failed one has raised its error already.
    while (!tBatchTables.empty()) (void)tBatchTables.back()->syncDeferred();
}

bool DbfTable::flushToDisk() {
    // Inside a batch the result is true before anything has reached the disk; a failure shows only
    // when the batch ends or the table is closed.
    if (tBatchDepth > 0) {
        if (!syncPending_) tBatchTables.push_back(this);
        syncPending_ = true;
        return true;
    }
    return syncFiles();
}

bool DbfTable::syncFiles(const char* operation) {
    // The table goes first, then the memo, then the index. A failure on the way leaves unsynced_
    // set, so close tries the sync again.
    if (os::io::fdatasync(fd_) != 0)
        return raise(core::kGenWrite, errno, RddMessage::kTableCannotWrite,
                     "cannot flush the table to disk", operation);
    if (memo_ && !memo_->sync()) return false;
    if (index_ && !index_->broken && index_->file && !index_->file->flush()) return false;
    unsynced_ = false;
    return true;
}

bool DbfTable::syncDeferred() {
    if (!syncPending_) return true;
    // The mark and the list entry go before the sync is tried; otherwise a table that keeps
    // failing would hold the loop in ~SyncBatch forever.
    syncPending_ = false;
    std::erase(tBatchTables, this);
    return fd_ < 0 || syncFiles();
}

bool DbfTable::zap() {
    if (fd_ < 0) return false;
    if (!checkExclusive("ZAP")) return false;
    unsynced_ = true;
    // Records still held back are dropped instead of written, since the table is about to lose
    // them anyway.
    wbufCount_ = 0;
    wbuf_.clear();
    dirty_ = false;
    dropCache();
    // Until the tags are rebuilt below, a failure leaves the index out of step.
    bool rebuilt = false;
    AtScopeEnd markIfFailed{[&] {
        if (!rebuilt && index_) markIndexStale();
    }};
    unsigned char eofMark = kEofMark;
    // The file is cut to its header and gets an end mark directly behind it, the same form that
    // create writes.
    if (os::io::ftruncate(fd_, headerLength_) != 0 || !pwriteFull(fd_, &eofMark, 1, headerLength_))
        return raise(core::kGenWrite, errno, RddMessage::kTableCannotWrite,
                     "cannot empty the table", "ZAP");
    recCount_ = 0;
    if (!writeHeader(true)) return false;
    if (memo_ && !memo_->reset()) return false;
    if (os::io::fdatasync(fd_) != 0)
        return raise(core::kGenWrite, errno, RddMessage::kTableCannotWrite,
                     "cannot flush the table to disk", "ZAP");
    // The index is rebuilt last, from a table that is already empty on disk.
    if (!reindex()) return false;
    rebuilt = true;
    return goTop();
}

bool DbfTable::pack() {
    if (fd_ < 0) return false;
    if (!checkExclusive("PACK")) return false;
    // The records are read straight from the file below, so everything still held in memory has to
    // be there first.
    if (!flushCurrent() || !flushWriteBehind()) return false;
    unsynced_ = true;
    dropCache();
    // Until the tags are rebuilt below, a failure leaves the index out of step.
    bool rebuilt = false;
    AtScopeEnd markIfFailed{[&] {
        if (!rebuilt && index_) markIndexStale();
    }};
    const size_t len = static_cast<size_t>(structure_.recordLength());
    // One chunk is 1 MiB of whole records, 10485 at 100 bytes each, or a single record if one were
    // longer than that.
    const uint32_t chunk = static_cast<uint32_t>(std::max<size_t>(1, kWriteBehindBytes / len));
    auto placeOf = [&](uint32_t recNo) {
        return static_cast<off_t>(headerLength_) +
               static_cast<off_t>(recNo - 1) * static_cast<off_t>(len);
    };
    std::string in, out;
    // Counts the records already moved to the front. With 2 and 4 deleted out of five, records 1,
    // 3 and 5 go to places 1 to 3 and kept ends at 3.
    uint32_t kept = 0;
    // A pack stopped half-way has moved the survivors of the records before r to the front,
    // while their old places still hold them: those places are marked deleted so that no
    // record is there twice, and the chunk being moved is put back from memory.
    auto repair = [&](uint32_t r, const std::string* chunkRead) {
        // The chunk goes back first and the marks follow, because the failed write may have
        // reached into places that are to be marked.
        if (chunkRead) pwriteFull(fd_, chunkRead->data(), chunkRead->size(), placeOf(r));
        const char mark = '*';
        // Places 1 to kept hold the moved records; those behind them, up to the chunk at r, are
        // the old copies.
        for (uint32_t p = kept + 1; p < r; ++p) pwriteFull(fd_, &mark, 1, placeOf(p));
        os::io::fdatasync(fd_);
    };
    for (uint32_t r = 1; r <= recCount_; r += chunk) {
        uint32_t n = std::min(chunk, recCount_ - r + 1);
        in.resize(n * len);
        if (preadFull(fd_, in.data(), in.size(), placeOf(r)) != static_cast<ssize_t>(in.size())) {
            const int err = errno;
            repair(r, nullptr);
            return raise(core::kGenRead, err, RddMessage::kTableCannotRead, "cannot read records",
                         "PACK");
        }
        out.clear();
        for (uint32_t i = 0; i < n; ++i)
            if (in[i * len] != '*') out.append(in, i * len, len);
        // Writing at or before the place just read never overwrites unread records.
        if (!out.empty() && !pwriteFull(fd_, out.data(), out.size(), placeOf(kept + 1))) {
            const int err = errno;
            repair(r, &in);
            return raise(core::kGenWrite, err, RddMessage::kTableCannotWrite,
                         "cannot write records", "PACK");
        }
        kept += static_cast<uint32_t>(out.size() / len);
    }
    off_t end =
        static_cast<off_t>(headerLength_) + static_cast<off_t>(kept) * static_cast<off_t>(len);
    unsigned char eofMark = kEofMark;
    // A failure below needs the old count, both to put it back and to reach all of the old places.
    const uint32_t oldCount = recCount_;
    recCount_ = kept;
    // The count is lowered before the file is cut, so an interruption between the two leaves a
    // file that is too long rather than a count beyond its end.
    if (!writeHeader(true)) {
        recCount_ = oldCount;
        // Passing oldCount + 1 marks every place behind the kept records, as the whole table has
        // been moved by now.
        repair(oldCount + 1, nullptr);
        return false;
    }
    if (!pwriteFull(fd_, &eofMark, 1, end) || os::io::ftruncate(fd_, end + 1) != 0) {
        // The old places behind the new end are still read as records when the file's size
        // says more than its header.
        const int err = errno;
        repair(oldCount + 1, nullptr);
        return raise(core::kGenWrite, err, RddMessage::kTableCannotWrite,
                     "cannot shorten the table", "PACK");
    }
    if (os::io::fdatasync(fd_) != 0)
        return raise(core::kGenWrite, errno, RddMessage::kTableCannotWrite,
                     "cannot flush the table to disk", "PACK");
    if (!reindex()) return false;
    rebuilt = true;
    return goTop();
}

bool DbfTable::copyTo(const std::string& path, std::vector<uint32_t>* unreadableMemos) {
    if (fd_ < 0 || !flushCurrent()) return false;
    struct stat a {
    }, b{};
    // Device and inode identify the file itself, so a second name or a link to this table is
    // recognized too. Without this test, create would empty the source.
    if (::fstat(fd_, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        return raise(core::kGenCreate, 0, RddMessage::kCopyOntoItself,
                     "cannot copy a table onto itself", "COPY");
    if (!create(path, structure_)) return false;
    // A copy that could not be made whole is not left to be taken for data.
    const std::string targetPath = core::inDefaultFolder(path);
    auto removeCopy = [&] {
        ::unlink(targetPath.c_str());
        if (structure_.hasMemo()) ::unlink(memoPathFor(targetPath).c_str());
    };
    auto target = open(path, OpenMode{false, false});
    if (!target) {
        removeCopy();
        return false;
    }
    // The walk moves the current record, so the position is noted here and restored at the end,
    // after failures as well.
    uint32_t saved = recNo_;
    bool wasEof = eof_;
    // The copy takes what a walk through the table shows: the active order, the filter and the
    // setting for deleted records decide which records go and in what sequence.
    bool ok = goTop();
    std::vector<const FieldInfo*> memos;
    for (const auto& f : structure_.fields())
        if (f.type == 'M') memos.push_back(&f);
    std::string bytes;
    while (ok && !eof_) {
        if (!target->append()) {
            ok = false;
            break;
        }
        ensureRecord();
        target->keepOldImage();
        // The whole image is copied, deletion flag included, without converting any field. Memo
        // pointers are the exception and are replaced below, since they name blocks in the
        // source's memo file.
        target->rec_ = rec_;
        target->dirty_ = true;
        for (const FieldInfo* f : memos) {
            int pos = fieldPos(f->name);
            if (unreadableMemos) {
                // The memo's failure is kept here; the record goes on with the memo empty.
                bool failed = false;
                {
                    core::ErrorHandlerScope quiet([&failed](core::Error&) {
                        failed = true;
                        return core::Value(false);
                    });
                    // A failure can show in the result or only as a raised error; either one
                    // counts.
                    failed = !fieldGetRaw(pos, bytes) || failed;
                }
                if (failed) {
                    bytes.clear();
                    // A record with several unreadable memos is listed once.
                    if (unreadableMemos->empty() || unreadableMemos->back() != recNo_)
                        unreadableMemos->push_back(recNo_);
                }
            } else if (!fieldGetRaw(pos, bytes)) {
                ok = false;
                break;
            }
            // The copied pointer is cleared even for an empty memo, so that no block number of the
            // source stays in the target.
            std::memset(target->rec_.data() + f->offset, ' ', static_cast<size_t>(f->length));
            if (f->length == 4) std::memset(target->rec_.data() + f->offset, 0, 4);
            if (!bytes.empty()) {
                uint32_t block = target->memo_->write(bytes);
                if (block == 0) {
                    ok = false;
                    break;
                }
                if (f->length == 4) {
                    putLe32(reinterpret_cast<unsigned char*>(target->rec_.data() + f->offset),
                            block);
                } else {
                    std::string text = std::to_string(block);
                    // The digits end at the last byte of the field, over the blanks set above.
                    std::memcpy(target->rec_.data() + f->offset + f->length - text.size(),
                                text.data(), text.size());
                }
            }
        }
        if (ok) ok = skip(1);
    }
    if (ok) ok = target->commit();
    // Closed before the result is judged, because close can still fail to write; removeCopy then
    // takes the files away.
    ok = target->close() && ok;
    if (!ok) removeCopy();
    if (wasEof)
        goTo(recCount_ + 1);
    else
        goTo(saved);
    return ok;
}

// ---------------------------------------------------------------- locks

bool DbfTable::isLocked(uint32_t recNo) const {
    if (fileLocked_) return true;
    return std::binary_search(locks_.begin(), locks_.end(), recNo);
}

bool DbfTable::rLock(uint32_t recNo) {
    if (fd_ < 0 || recNo == 0) return false;
    if (!shared_) {
        // No other user can interfere with an exclusive table, so the lock is only noted in the
        // list and isLocked answers as in shared use.
        if (recNo <= recCount_ && !isLocked(recNo))
            locks_.insert(std::upper_bound(locks_.begin(), locks_.end(), recNo), recNo);
        return true;
    }
    if (fileLocked_ || isLocked(recNo)) return true;
    // The record may have been added by someone else since the count was last read.
    rereadCount();
    if (recNo > recCount_) return true;  // the phantom record: nothing to lock
    if (!tryLockRange(fd_, recordLockOffset(recNo), 1,
                      fdReadOnly_ ? LockKind::Read : LockKind::Write))
        return false;
    locks_.insert(std::upper_bound(locks_.begin(), locks_.end(), recNo), recNo);
    // The window may hold an image from before the lock, which another user could have changed
    // since.
    dropCache();
    if (recNo == recNo_ && !eof_ && !dirty_) refresh();  // what others committed before
    return true;
}

bool DbfTable::unlock(uint32_t recNo) {
    if (fd_ < 0) return false;
    // The change has to be in the file before others may lock the record. If writing fails, the
    // lock is kept along with the change.
    if (!flushCurrent()) return false;
    auto it = std::lower_bound(locks_.begin(), locks_.end(), recNo);
    // Releasing a record that is not in the list is no failure.
    if (it == locks_.end() || *it != recNo) return true;
    locks_.erase(it);
    if (shared_ && !fileLocked_) unlockRange(fd_, recordLockOffset(recNo), 1);
    dropCache();
    return true;
}

void DbfTable::releaseAllLocks() {
    // One call releases the whole range, which covers the record locks as well as the file lock.
    if (shared_ && (fileLocked_ || !locks_.empty()))
        unlockRange(fd_, kFileLockStart, kFileLockLength);
    locks_.clear();
    fileLocked_ = false;
    dropCache();
}

bool DbfTable::unlock() {
    if (fd_ < 0) return false;
    // Unlike unlock for one record, this gives up the locks even when writing has failed; the
    // result tells the caller about it.
    bool ok = flushCurrent() && flushWriteBehind();
    releaseAllLocks();
    return ok;
}

bool DbfTable::fLock() {
    if (fd_ < 0) return false;
    if (fileLocked_) return true;
    // In exclusive use the file lock is a mere note, as the open itself already keeps others out.
    if (!shared_) {
        fileLocked_ = true;
        return true;
    }
    if (!tryLockRange(fd_, kFileLockStart, kFileLockLength,
                      fdReadOnly_ ? LockKind::Read : LockKind::Write))
        return false;
    fileLocked_ = true;
    locks_.clear();  // the file lock covers them
    // Others may have added or changed records until the lock was granted, so the count, the
    // window and the current record are renewed. A record with unsaved changes is left alone.
    rereadCount();
    dropCache();
    if (!eof_ && !dirty_) refresh();
    return true;
}

}  // namespace kb::rdd
