/*
 * Wraps one POSIX file descriptor and converts between the code page on disk and UTF-8 in memory.
 * A path is set first, then create() or open() fills fd_; without an open file the reads give
 * empty text and the writes and position calls give 0. Reads and writes share the descriptor's
 * single position, so they continue where the last call stopped, and eof_ is set by some of the
 * reads when they run out of data. The temporary file and the CSV writer build on this base, while
 * the string helper stands alone.
 */
#include "files/FFileSpec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

namespace kb::files {

// Splits at the last slash and then at the last dot of the name, so dots in folder names do no
// harm: "/a.b/plan.tar.gz" gives path "/a.b/", name "plan.tar" and extension ".gz". A name such as
// ".profile" is all extension, and drive stays empty. Joining the parts gives the trimmed input
// again.
PathParts qSplitPath(std::string_view p) {
    PathParts parts;
    p = core::allTrimView(p);
    size_t slash = p.find_last_of('/');
    std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : p.substr(0, slash + 1);
    std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    parts.path = std::string(folder);
    if (dot == std::string_view::npos) {
        parts.fileName = std::string(name);
    } else {
        parts.fileName = std::string(name.substr(0, dot));
        parts.extension = std::string(name.substr(dot));
    }
    return parts;
}

// Digits are found from the lowest up and put in front: 1000 leaves remainder 20 ("K") and
// quotient 28 ("S"), giving "SK".
std::string number2CharString(uint32_t n) {
    std::string out;
    while (n > 0) {
        uint32_t d = n % 35;
        out.insert(out.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
        n /= 35;
    }
    return out;
}

FFileSpec::FFileSpec(std::string fullPath) {
    setFullPath(fullPath);
}

FFileSpec::~FFileSpec() {
    if (fd_ >= 0) ::close(fd_);
}

// Splitting and joining only trims the outer blanks. A file already open stays open; the new path
// counts from the next open or create on.
void FFileSpec::setFullPath(std::string_view path) {
    PathParts parts = qSplitPath(path);
    fullPath_ = parts.drive + parts.path + parts.fileName + parts.extension;
}

// Closes the current file before anything can fail, so after a false answer no file is open, not
// even the earlier one.
bool FFileSpec::openWith(int flags) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    eof_ = false;
    if (fullPath_.empty()) return false;
    // Never through a link at the name, never waiting on a FIFO or a device.
    fd_ = os::openRegularFile(fullPath_, flags | O_NOFOLLOW, 0666);
    return fd_ >= 0;
}

bool FFileSpec::create() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    eof_ = false;
    if (fullPath_.empty()) return false;
    // A fresh file renamed over the name: what stood there (a link too) is replaced, never
    // written through.
    fd_ = os::createReplacing(fullPath_);
    return fd_ >= 0;
}

// Every mode other than 2 opens read only.
bool FFileSpec::open(int mode) {
    return openWith(mode == 2 ? O_RDWR : O_RDONLY);
}

void FFileSpec::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Collects raw bytes up to the next LF, the end of the file or `longest` bytes (0 means no limit),
// leaving decoding to the callers so that each can apply its own code page.
std::string FFileSpec::readLineBytes(size_t longest) {
    // Lines are read in blocks; the position goes back to just behind the line end.
    std::string line;
    if (fd_ < 0) return line;
    const size_t block = 4096;
    int64_t start = ::lseek(fd_, 0, SEEK_CUR);
    char buf[block];
    for (;;) {
        size_t want = block;
        // The last block is cut to what the limit still allows, so no byte beyond it is read and
        // the position needs no correction when no LF turns up.
        if (longest > 0 && line.size() + want > longest) want = longest - line.size();
        if (want == 0) break;
        ssize_t n = ::read(fd_, buf, want);
        if (n <= 0) break;
        std::string_view chunk(buf, static_cast<size_t>(n));
        size_t lf = chunk.find('\n');
        if (lf != std::string_view::npos) {
            line.append(chunk.substr(0, lf));
            ::lseek(fd_, start + static_cast<int64_t>(line.size() + 1), SEEK_SET);
            // The CR goes only after the seek, which needs the full byte count: for "abc" CR LF
            // read from position 100, line holds 4 bytes and the position becomes 100 + 4 + 1 =
            // 105.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line.append(chunk);
    }
    if (!line.empty() && line.back() == '\r') {
        // A CR at the very end of the file belongs to the line end.
        line.pop_back();
    }
    return line;
}

std::string FFileSpec::readLine(size_t longest) {
    int64_t before = currentPos();
    std::string bytes = readLineBytes(longest);
    // An empty line also gives no bytes but moves the position past its line end, so only a read
    // that moved nothing marks the end. The flag thus comes with the read after the last line.
    if (bytes.empty() && currentPos() == before) eof_ = true;
    return core::cp1252ToUtf8(bytes);
}

std::string FFileSpec::readLineOem(size_t longest) {
    return core::cp850ToUtf8(readLineBytes(longest));
}

// Makes a single read of at most `longest` bytes, with 0 taken as 256. When no LF is among them
// the whole piece is returned with any CR still in it, and the next call goes on behind it.
std::string FFileSpec::readLineLf(size_t longest) {
    if (fd_ < 0) return {};
    if (longest == 0) longest = 256;
    int64_t start = currentPos();
    std::string buf(longest, '\0');
    ssize_t n = ::read(fd_, buf.data(), longest);
    if (n <= 0) {
        eof_ = true;
        return {};
    }
    buf.resize(static_cast<size_t>(n));
    size_t lf = buf.find('\n');
    if (lf == std::string::npos) return core::cp1252ToUtf8(buf);
    std::string line = buf.substr(0, lf);
    std::erase(line, '\r');
    ::lseek(fd_, start + static_cast<int64_t>(lf + 1), SEEK_SET);
    return core::cp1252ToUtf8(line);
}

// Repeats short reads until count bytes are there. eof_ is set only when fewer arrive, so a read
// ending exactly at the end of the file leaves it unset.
std::string FFileSpec::readBuffer(size_t count) {
    if (fd_ < 0) return {};
    std::string buf(count, '\0');
    size_t got = 0;
    while (got < count) {
        ssize_t n = ::read(fd_, buf.data() + got, count - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    buf.resize(got);
    if (got < count) eof_ = true;
    return core::cp1252ToUtf8(buf);
}

// readBuffer() has already decoded the bytes as CP1252, so they are encoded back before being read
// as CP850.
std::string FFileSpec::readBufferOem(size_t count) {
    std::string ansi = core::utf8ToCp1252(readBuffer(count));
    return core::cp850ToUtf8(ansi);
}

// Continues after partial writes and interrupted calls. Failure shows only as a result smaller
// than count, so callers have to compare the two.
size_t FFileSpec::writePtr(const void* data, size_t count) {
    if (fd_ < 0) return 0;
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < count) {
        ssize_t n = os::io::write(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// The result counts bytes on disk, not in the UTF-8 text: "ä" is two bytes in memory but counts as
// one.
size_t FFileSpec::write(std::string_view text) {
    std::string bytes = core::utf8ToCp1252(text);
    return writePtr(bytes.data(), bytes.size());
}

// The count includes the two bytes of the line end.
size_t FFileSpec::writeLine(std::string_view text) {
    std::string bytes = core::utf8ToCp1252(text) + "\r\n";
    return writePtr(bytes.data(), bytes.size());
}

size_t FFileSpec::writeLineOem(std::string_view text) {
    std::string bytes = core::utf8ToCp850(text) + "\r\n";
    return writePtr(bytes.data(), bytes.size());
}

size_t FFileSpec::closePage() {
    return writePtr("\f", 1);
}

// Origin 1 counts from the current position, 2 from the end and any other value from the start.
// When the seek is refused the position has not moved, so that one is returned.
int64_t FFileSpec::seek(int64_t offset, int origin) {
    eof_ = false;
    if (fd_ < 0) return 0;
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(fd_, offset, whence);
    return r < 0 ? currentPos() : r;
}

int64_t FFileSpec::goTop() {
    return seek(0, 0);
}

int64_t FFileSpec::goBottom() {
    if (fd_ < 0) return 0;
    return ::lseek(fd_, 0, SEEK_END);
}

int64_t FFileSpec::currentPos() const {
    if (fd_ < 0) return 0;
    off_t r = ::lseek(fd_, 0, SEEK_CUR);
    return r < 0 ? 0 : r;
}

// A value that is no number, or a negative one, goes to the start of the file; a fraction is cut
// off.
int64_t FFileSpec::setCurrentPos(const core::Value& pos) {
    if (fd_ < 0) return 0;
    int64_t p = pos.isNumber() ? static_cast<int64_t>(pos.asNumber()) : 0;
    off_t r = ::lseek(fd_, p < 0 ? 0 : p, SEEK_SET);
    return r < 0 ? 0 : r;
}

std::string FFileSpec::getContent() {
    contentRefused_ = false;
    if (fd_ < 0) return {};
    // Read through the guarded layer with a bound: the size the file claims reserves nothing,
    // and a file past the bound (a sparse giant on the share) is refused with its name.
    std::string buf;
    bool read = false;
    int err = 0;
    try {
        read = os::readAll(fd_, buf, kContentMax);
        // Saved at once, because the calls that build the message may overwrite errno before it is
        // looked at.
        err = errno;
    } catch (const std::bad_alloc&) {
        contentRefused_ = true;
        core::errBox(core::Value(), core::resString(5603, "Fehler bei der Speicher-Reservierung!"));
        core::breakTo(core::Value());
        return {};
    }
    if (!read) {
        contentRefused_ = true;
        const std::string text =
            err == EFBIG
                ? core::parmSubst(core::resString(1863,
                                                  "Die Datei %1 ist größer als %2 MB und wird "
                                                  "nicht geladen."),
                                  fullPath_, std::to_string(kContentMax >> 20))
                : core::parmSubst(
                      core::resString(1854, "Die Datei %1 kann nicht gelesen werden: %2"),
                      fullPath_, os::openErrorText(err));
        core::errBox(core::Value(), core::Value(text));
        core::breakTo(core::Value());
        return {};
    }
    return core::cp1252ToUtf8(buf);
}

TempFileSpec::TempFileSpec() {
    // The name is reserved at once (created empty with O_EXCL in the private temporary
    // folder), so two objects never share a file and nothing is opened through a link.
    fullPath_ = os::createTempFile(".TMP");
}

// Closes before erasing the name; the file is removed whether or not create() was ever called.
TempFileSpec::~TempFileSpec() {
    FFileSpec::close();
    if (!fullPath_.empty()) ::unlink(fullPath_.c_str());
}

// Empties the reserved file in place instead of replacing it as the base class does, so the name
// taken by the constructor stays in use throughout. On failure it logs the path and a clock value.
bool TempFileSpec::create() {
    if (!fullPath_.empty() && openWith(O_RDWR | O_TRUNC | O_NOFOLLOW)) {
        created_ = true;
        return true;
    }
    // The failure goes to a log in the per-user configuration folder.
    std::string log = os::windowsPath() + "TFError.LOG";
    int fd = os::openRegularFile(log, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        struct timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Milliseconds of the monotonic clock, not a time of day. The integer division drops the
        // rest: 12 s and 345678901 ns give 12345, logged with two zero decimals.
        double ticks =
            static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec / 1000000);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%16.2f", ticks);
        std::string num = buf;
        size_t dot = num.find('.');
        if (dot != std::string::npos) num[dot] = core::runtime().decimalSep;
        std::string line = fullPath_ + ", " + num + "\r\n";
        // A log line that cannot be written is lost; the failure itself is answered below.
        (void)os::io::write(fd, line.data(), line.size());
        ::close(fd);
    }
    return false;
}

void TempFileSpec::close() {
    FFileSpec::close();
}

// An empty block_ means no copy exists yet. The two extra bytes keep the block non-empty even for
// an empty text and leave it zero-terminated. It is never resized afterwards, so the pointer holds
// as long as the object does; a callee may write only within those bytes.
char* ApiString::asPsz() {
    if (block_.empty()) {
        block_.assign(text_.size() + 2, '\0');
        std::copy(text_.begin(), text_.end(), block_.begin());
    }
    return block_.data();
}

// Once the copy exists it wins over text_, so whatever a callee wrote into the block is what comes
// back.
std::string ApiString::asString() const {
    if (block_.empty()) return text_;
    return std::string(block_.data());
}

CsvFileSpec::CsvFileSpec(std::string fullPath, const core::Value& separator,
                         const core::Value& delimiter)
    : FFileSpec(std::move(fullPath)) {
    // Arguments that are not strings leave the defaults, comma and double quote, in place.
    if (separator.isString()) separator_ = separator.asString();
    if (delimiter.isString()) delimiter_ = delimiter.asString();
}

bool CsvFileSpec::writeRecord(const std::vector<core::Value>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line += separator_;
        const core::Value& v = values[i];
        // The separator is already written, so NIL leaves an empty column and later values keep
        // their places.
        if (v.isNil()) continue;
        if (v.isString()) {
            // A delimiter inside the text is doubled, so the line reads back as one value.
            std::string text = v.asString();
            if (!delimiter_.empty())
                for (size_t p = text.find(delimiter_); p != std::string::npos;
                     p = text.find(delimiter_, p + 2 * delimiter_.size()))
                    text.insert(p, delimiter_);
            line += delimiter_ + text + delimiter_;
        } else if (v.isDate()) {
            line += v.asDate().toText();
        } else if (v.isNumber()) {
            double d = v.asNumber();
            char buf[64];
            // Fractions are printed with ten decimals and lose their trailing zeros, so 2.5 passes
            // through "2.5000000000" back to "2.5"; whole numbers such as 3 get no decimal point.
            if (d != std::trunc(d)) {
                std::snprintf(buf, sizeof buf, "%.10f", d);
                std::string s = buf;
                while (s.back() == '0') s.pop_back();
                line += s;
            } else {
                std::snprintf(buf, sizeof buf, "%.0f", d);
                line += buf;
            }
        } else {
            line += v.toText();
        }
    }
    writeLine(line);
    return true;
}

}  // namespace kb::files
