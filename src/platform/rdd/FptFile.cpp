/*
 * Stores and fetches memos by block number: open takes the block size from the header, read turns
 * a block number into a byte offset and checks it against the file's present size, and write
 * appends and returns the number the record must keep. Header parsing is shared, since write reads
 * the header again under the allocation lock before it picks a block. The lock, the data, then the
 * next-free number is the order that keeps sessions apart and existing memos whole. Failures go
 * through raiseRddError and come back as null, false or 0. Flushing written memos to disk is left
 * to sync.
 */
#include "platform/rdd/FptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/Error.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "platform/rdd/FileIo.h"
#include "platform/rdd/Locks.h"
#include "platform/rdd/RddError.h"

namespace kb::rdd {

namespace {
// How long write waits for another session's allocation before it reports the memo file as locked.
constexpr int kAllocLockTimeoutMs = 2000;
}

std::unique_ptr<FptFile> FptFile::open(const std::string& path, bool readOnly, bool shared,
                                       Layout layout, bool readDamaged) {
    int fd;
    // Loops only while the error handler answers retry. A missing file is raised without that
    // choice, so it ends the loop at once with null.
    for (;;) {
        fd = os::openRegularFile(path, (readOnly ? O_RDONLY : O_RDWR) | O_NOFOLLOW);
        if (fd >= 0) break;
        int err = errno;
        if (!raiseRddError(core::kGenOpen, err == ENOENT ? 2 : (err == EACCES ? 5 : err), path,
                           RddMessage::kMemoCannotOpen,
                           "cannot open memo file: " + os::openErrorText(err), "OPEN",
                           err != ENOENT))
            return nullptr;
    }
    // The object owns the descriptor from here on, so the early return after a bad header closes
    // it through the destructor.
    std::unique_ptr<FptFile> f(new FptFile());
    f->fd_ = fd;
    f->path_ = path;
    f->readOnly_ = readOnly;
    f->shared_ = shared;
    f->layout_ = layout;
    // Opening needs only the block size that readHeader stores; the next-free number is dropped,
    // as it may be out of date by the time something is written.
    uint32_t nextFree = 0;
    if (!f->readHeader(nextFree, readDamaged)) return nullptr;
    return f;
}

// blockSize must lie between 1 and 65535: it is a divisor below and is stored in 16 bits. An
// existing file at the path loses its content as soon as it is opened here.
bool FptFile::create(const std::string& path, int blockSize) {
    int fd = os::openRegularFile(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        raiseRddError(core::kGenCreate, errno, path, RddMessage::kMemoCannotCreate,
                      "cannot create memo file: " + os::openErrorText(errno), "CREATE");
        return false;
    }
    unsigned char header[kHeaderSize] = {};
    // First block past the header, rounded up: with 64-byte blocks (512 + 63) / 64 = 8, with
    // 1024-byte blocks 1.
    uint32_t first = (kHeaderSize + blockSize - 1) / blockSize;
    putBe32(header, first);
    putBe16(header + 6, static_cast<uint16_t>(blockSize));
    const char* problem = nullptr;
    if (!pwriteFull(fd, header, sizeof header, 0))
        problem = "cannot write memo file header";
    else if (os::io::fdatasync(fd) != 0)
        problem = "cannot flush the memo file";
    // Saved before close, which may overwrite errno. A close failure is reported only when nothing
    // failed earlier, so the first cause is the one raised.
    int err = errno;
    if (::close(fd) != 0 && !problem) {
        problem = "cannot write memo file header";
        err = errno;
    }
    if (!problem) return true;
    ::unlink(path.c_str());  // no half-made memo file stays behind
    raiseRddError(core::kGenWrite, err, path, RddMessage::kMemoCannotWrite, problem, "CREATE");
    return false;
}

FptFile::~FptFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Asked of the system on each call, because other sessions may have appended since. A failed fstat
// gives 0, which the header check takes as a truncated file and read as a pointer outside it.
uint64_t FptFile::fileSize() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

// Sets blockSize_ as well as nextFree. With readDamaged a faulty header is noted in headerFault_
// and a standard block size assumed; write passes false, so such a file can be read from but gets
// no new memos.
bool FptFile::readHeader(uint32_t& nextFree, bool readDamaged) {
    unsigned char header[8];
    ssize_t n = preadFull(fd_, header, sizeof header, 0);
    if (n < 0) {
        raiseRddError(core::kGenRead, errno, path_, RddMessage::kMemoCannotRead,
                      "cannot read memo file header", "READ");
        return false;
    }
    const char* fault = nullptr;
    // Eight readable bytes are not enough: a file of 100 bytes has the fields but no whole header,
    // and counts as truncated.
    if (n < 8 || fileSize() < static_cast<uint64_t>(kHeaderSize))
        fault = "memo file is truncated";
    else if (layout_ == Layout::Fpt && getBe16(header + 6) == 0)
        fault = "memo file header has block size 0";
    if (fault && !readDamaged) {
        raiseRddError(core::kGenCorruption, 0, path_, RddMessage::kMemoDamaged, fault, "READ");
        return false;
    }
    if (fault) {
        headerFault_ = fault;
        blockSize_ = layout_ == Layout::Dbt ? kDbtBlockSize : kDefaultBlockSize;
        nextFree = 0;
        return true;
    }
    if (layout_ == Layout::Dbt) {
        nextFree = getLe32(header);
        blockSize_ = kDbtBlockSize;
        return true;
    }
    nextFree = getBe32(header);
    blockSize_ = getBe16(header + 6);
    return true;
}

// Turns an allocation failure into a raised error, so that no exception leaves read.
bool FptFile::sized(std::string& out, size_t length) {
    try {
        out.resize(length);
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        raiseRddError(core::kGenMem, 0, path_, RddMessage::kGeneric, "no memory for a memo",
                      "READ");
        return false;
    }
}

bool FptFile::read(uint32_t block, std::string& out, uint32_t* type) {
    out.clear();
    // Preset for the paths that have no block header to take a type from: the empty pointer and
    // the DBT layout.
    if (type) *type = 1;
    if (block == 0) return true;
    uint64_t size = fileSize();
    // Multiplied in 64 bits, since a 32-bit block number times the block size can pass 4 GB.
    uint64_t offset = static_cast<uint64_t>(block) * static_cast<uint64_t>(blockSize_);
    // With 64-byte blocks, block 7 starts at 448 and is refused, while block 8 starts at 512,
    // right behind the header.
    if (offset < static_cast<uint64_t>(kHeaderSize)) {
        raiseRddError(core::kGenCorruption, 0, path_, RddMessage::kMemoDamaged,
                      "memo pointer " + std::to_string(block) + " points into the memo file header",
                      "READ");
        return false;
    }
    if (offset + 8 > size) {
        raiseRddError(core::kGenCorruption, 0, path_, RddMessage::kMemoDamaged,
                      "memo pointer " + std::to_string(block) + " lies outside the memo file",
                      "READ");
        return false;
    }
    if (layout_ == Layout::Dbt) return readDbt(offset, size, out);
    unsigned char head[8];
    if (preadFull(fd_, head, 8, static_cast<off_t>(offset)) != 8) {
        raiseRddError(core::kGenRead, errno, path_, RddMessage::kMemoCannotRead,
                      "cannot read memo block", "READ");
        return false;
    }
    uint32_t length = getBe32(head + 4);
    // The subtraction cannot wrap, because offset + 8 <= size was checked above. In a file of 1024
    // bytes a memo at offset 960 may claim at most 56.
    if (static_cast<uint64_t>(length) > size - offset - 8) {
        raiseRddError(core::kGenCorruption, 0, path_, RddMessage::kMemoDamaged,
                      "memo block " + std::to_string(block) + " runs past the end of the memo file",
                      "READ");
        return false;
    }
    // A sparse file can claim gigabytes that cost no disk space; no memo the program writes
    // comes near the bound.
    if (length > kMaxMemoLength) {
        raiseRddError(core::kGenCorruption, 0, path_, RddMessage::kMemoDamaged,
                      "memo block " + std::to_string(block) + " claims " + std::to_string(length) +
                          " bytes, more than a memo may hold",
                      "READ");
        return false;
    }
    // Read with a block size guessed after header damage, a pointer may land inside another
    // memo: only a block headed as text or picture is taken for a memo.
    if (!headerFault_.empty() && getBe32(head) > 2) {
        raiseRddError(core::kGenCorruption, 0, path_, RddMessage::kMemoDamaged,
                      "memo block " + std::to_string(block) + " is not headed as a memo", "READ");
        return false;
    }
    if (type) *type = getBe32(head);
    if (!sized(out, length)) return false;
    if (length && preadFull(fd_, out.data(), length, static_cast<off_t>(offset + 8)) !=
                      static_cast<ssize_t>(length)) {
        out.clear();
        raiseRddError(core::kGenRead, errno, path_, RddMessage::kMemoCannotRead,
                      "cannot read memo block", "READ");
        return false;
    }
    return true;
}

// A dBase III memo runs to its first 0x1A (the end mark is two of them); a memo without one
// ends with the file.
bool FptFile::readDbt(uint64_t offset, uint64_t size, std::string& out) {
    char chunk[kDbtBlockSize];
    while (offset < size) {
        // The last chunk is cut to what the file still holds, so a short read here is an error and
        // not the end of the file.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, size - offset));
        const ssize_t n = preadFull(fd_, chunk, want, static_cast<off_t>(offset));
        if (n != static_cast<ssize_t>(want)) {
            out.clear();
            raiseRddError(core::kGenRead, errno, path_, RddMessage::kMemoCannotRead,
                          "cannot read memo block", "READ");
            return false;
        }
        // The first 0x1A is enough, so a mark split over two blocks does no harm: a 511-byte memo
        // has one 0x1A as the last byte of its first block and the other in the next.
        const void* end = std::memchr(chunk, 0x1A, want);
        const size_t take = end ? static_cast<size_t>(static_cast<const char*>(end) - chunk) : want;
        // Checked before appending, so out never grows past the limit. It counts from zero because
        // read cleared out before calling.
        if (out.size() + take > kMaxMemoLength) {
            out.clear();
            raiseRddError(core::kGenCorruption, 0, path_, RddMessage::kMemoDamaged,
                          "memo runs on for more than a memo may hold", "READ");
            return false;
        }
        out.append(chunk, take);
        if (end) return true;
        offset += want;
    }
    return true;
}

uint32_t FptFile::write(std::string_view data, uint32_t type) {
    // Comes before the read-only check: an empty memo needs no block, so it succeeds on a
    // read-only file too. The 0 returned is the empty pointer, the same value as after an error.
    if (data.empty()) return 0;
    if (readOnly_) {
        raiseRddError(core::kGenReadOnly, 0, path_, RddMessage::kMemoReadOnly,
                      "memo file is read-only", "WRITE");
        return 0;
    }
    // Held until the function returns, over reading the next-free number, writing the data and
    // storing the new number. Without it two sessions could pick the same block and overwrite each
    // other's memo.
    HeaderLockGuard guard(fd_, shared_, kAllocLockTimeoutMs);
    if (!guard.held()) {
        raiseRddError(core::kGenLock, core::kOsLockViolation, path_, RddMessage::kMemoLocked,
                      "cannot lock the memo file for writing", "WRITE");
        return 0;
    }
    uint32_t nextFree = 0;
    // Read afresh under the lock, since another session may have moved the next-free number since
    // the file was opened.
    if (!readHeader(nextFree, false)) return 0;
    uint64_t bs = static_cast<uint64_t>(blockSize_);
    uint64_t first = (kHeaderSize + bs - 1) / bs;
    // Never write over existing bytes, whatever the header claims.
    uint64_t block = std::max<uint64_t>({nextFree, first, (fileSize() + bs - 1) / bs});
    const bool dbt = layout_ == Layout::Dbt;
    // readDbt stops at the first 0x1A, so such a memo would come back cut short.
    if (dbt && data.find('\x1A') != std::string_view::npos) {
        raiseRddError(core::kGenWrite, 0, path_, RddMessage::kGeneric,
                      "a dBase III memo cannot hold the byte 0x1A", "WRITE");
        return 0;
    }
    if (data.size() > kMaxMemoLength) {
        raiseRddError(core::kGenLimit, 0, path_, RddMessage::kMemoDamaged,
                      "memo is longer than a memo may hold", "WRITE");
        return 0;
    }
    // The end marks or the block header count towards the space. A text of 100 bytes needs 108 in
    // FPT, two blocks of 64, and 102 in DBT, one block of 512.
    uint64_t total = dbt ? data.size() + 2 : 8 + data.size();
    uint64_t blocks = (total + bs - 1) / bs;
    // The next-free number is stored in 32 bits, so the block after this memo must fit as well,
    // not just its first one.
    if (block + blocks > 0xFFFFFFFFull || data.size() > 0xFFFFFFFFull) {
        raiseRddError(core::kGenLimit, 0, path_, RddMessage::kMemoFull, "memo file is full",
                      "WRITE");
        return 0;
    }
    // Whole blocks are written, padded with zeros, so the file ends on a block boundary after the
    // memo.
    std::vector<unsigned char> buf(blocks * bs, 0);
    if (dbt) {
        std::memcpy(buf.data(), data.data(), data.size());
        buf[data.size()] = buf[data.size() + 1] = 0x1A;
    } else {
        putBe32(buf.data(), type);
        putBe32(buf.data() + 4, static_cast<uint32_t>(data.size()));
        std::memcpy(buf.data() + 8, data.data(), data.size());
    }
    // The data goes before the header. If either write fails, the caller gets no pointer, and the
    // file-size term above makes later memos start behind whatever did reach the file.
    if (!pwriteFull(fd_, buf.data(), buf.size(), static_cast<off_t>(block * bs))) {
        raiseRddError(core::kGenWrite, errno, path_, RddMessage::kMemoCannotWrite,
                      "cannot write memo: " + std::string(std::strerror(errno)), "WRITE");
        return 0;
    }
    unsigned char next[4];
    if (dbt)
        putLe32(next, static_cast<uint32_t>(block + blocks));
    else
        putBe32(next, static_cast<uint32_t>(block + blocks));
    // Only the first four bytes change; the block size at offset 6 stays as it was.
    if (!pwriteFull(fd_, next, 4, 0)) {
        raiseRddError(core::kGenWrite, errno, path_, RddMessage::kMemoCannotWrite,
                      "cannot write memo file header", "WRITE");
        return 0;
    }
    return static_cast<uint32_t>(block);
}

// Pointers kept from before become invalid: they first lie outside the file, and once new memos
// are written they may hit one of those. The caller has to clear or replace them.
bool FptFile::reset() {
    uint32_t first = (kHeaderSize + blockSize_ - 1) / blockSize_;
    unsigned char next[4];
    if (layout_ == Layout::Dbt)
        putLe32(next, first);
    else
        putBe32(next, first);
    // Cuts first and renumbers second. If the second step fails, the old, higher next-free number
    // stays, and later memos merely start further out. Keeping the header bytes preserves the
    // block size.
    if (os::io::ftruncate(fd_, kHeaderSize) != 0 || !pwriteFull(fd_, next, 4, 0)) {
        raiseRddError(core::kGenWrite, errno, path_, RddMessage::kMemoCannotWrite,
                      "cannot empty the memo file", "ZAP");
        return false;
    }
    return true;
}

bool FptFile::sync() {
    // Nothing can have been written through a read-only open, so there is nothing to flush.
    if (readOnly_) return true;
    if (os::io::fdatasync(fd_) != 0) {
        raiseRddError(core::kGenWrite, errno, path_, RddMessage::kMemoCannotWrite,
                      "cannot flush the memo file", "COMMIT");
        return false;
    }
    return true;
}

}  // namespace kb::rdd
