#include "platform/xls/MsExcelTable.h"

#include <fcntl.h>
#include <freexl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/os/FileOps.h"
#include "platform/os/Process.h"
#include "platform/xls/XlsReply.h"

namespace kb::xls {

KB_DEFINE_CLASS(MsExcelTable, core::Object, KB_METHOD_AS(MsExcelTable, "GETVALUE", getValue),
                KB_METHOD(MsExcelTable, close), KB_METHOD(MsExcelTable, used),
                KB_METHOD(MsExcelTable, errorText), KB_METHOD(MsExcelTable, fileName))

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The rows and columns read: a BIFF sheet has at most 65,536 rows, and a cell is addressed
// by one column letter.
constexpr unsigned kMaxRows = 65536;
constexpr unsigned short kColumns = kXlsColumns;
// The most the reader may send back.
constexpr size_t kMaxReply = size_t{256} << 20;

std::string reasonOf(int rc) {
    switch (rc) {
        case FREEXL_FILE_NOT_FOUND:
            return "file not found";
        case FREEXL_BIFF_PASSWORD:
            return "the workbook is protected by a password";
        case FREEXL_INSUFFICIENT_MEMORY:
            return "not enough memory";
        default:
            return "not a readable .xls file (freexl error " + std::to_string(rc) + ")";
    }
}

// The reply's layout is in XlsReply.h.
void putBytes(std::string& out, const void* p, size_t n) {
    out.append(static_cast<const char*>(p), n);
}

// The library opens by name only: it is given the name of the descriptor the parent opened
// through the file layer, which stands for that very file whatever takes its name meanwhile.
std::string readSheet(int fileFd) {
    std::string out;
    const void* handle = nullptr;
    const std::string opened = "/proc/self/fd/" + std::to_string(fileFd);
    int rc = freexl_open(opened.c_str(), &handle);
    if (rc == FREEXL_OK) rc = freexl_select_active_worksheet(handle, 0);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(handle, &rows, &columns);
    const int32_t code = rc;
    putBytes(out, &code, 4);
    if (rc == FREEXL_OK) {
        if (rows > kMaxRows) rows = kMaxRows;
        if (columns > kColumns) columns = kColumns;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) continue;
                const uint32_t row = r + 1;
                const auto column = static_cast<uint8_t>(c);
                uint8_t kind = 0;
                switch (cell.type) {
                    case FREEXL_CELL_INT:
                        kind = 1;
                        break;
                    case FREEXL_CELL_DOUBLE:
                        kind = 2;
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        if (cell.value.text_value) kind = 3;
                        break;
                    default:
                        break;
                }
                if (kind == 0) continue;
                putBytes(out, &row, 4);
                putBytes(out, &column, 1);
                putBytes(out, &kind, 1);
                if (kind == 1) {
                    const int64_t v = cell.value.int_value;
                    putBytes(out, &v, 8);
                } else if (kind == 2) {
                    putBytes(out, &cell.value.double_value, 8);
                } else {
                    const uint32_t n = static_cast<uint32_t>(std::strlen(cell.value.text_value));
                    putBytes(out, &n, 4);
                    putBytes(out, cell.value.text_value, n);
                }
                if (out.size() > kMaxReply) return out;  // the parent refuses it
            }
        }
    }
    if (handle) freexl_close(handle);
    out += "END!";
    return out;
}

// Runs in the child: reads the sheet and writes the reply into the pipe, then ends without
// running anything of the parent's (no exit handlers, no buffers flushed twice).
[[noreturn]] void readerChild(int fileFd, int fd, const XlsReaderLimits& limits) {
    // A fault of the library or a runaway allocation ends this process only. Under the
    // address sanitizer the address space is its shadow memory: no limit can be set then.
    if (!kSanitized && limits.memoryBytes > 0) {
        const rlimit memory{limits.memoryBytes, limits.memoryBytes};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // A fault ends this process as the signal it is, for the parent to see: none of the
    // parent's fault handlers (its error report) runs here.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        ::signal(sig, SIG_DFL);
    const std::string reply = readSheet(fileFd);
    const char* p = reply.data();
    size_t left = reply.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(2);
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::_exit(0);
}

}  // namespace

XlsReaderLimits& xlsReaderLimits() {
    static XlsReaderLimits limits;
    return limits;
}

MsExcelTable::MsExcelTable(const std::string& path) : path_(path) {
    if (path_.empty()) {
        error_ = "no file name";
        return;
    }
    // The file is opened here, as a regular file without following a link (a folder of
    // documents is shared), and the reader reads that descriptor.
    const int fileFd = os::openForReading(path_);
    if (fileFd < 0) {
        error_ =
            errno == ENOENT ? reasonOf(FREEXL_FILE_NOT_FOUND) : os::fileErrorText(path_, errno);
        return;
    }
    // The library is not trusted with the program: it reads the file in a child process, and
    // a crash, a hang or a runaway allocation there is a damaged file here.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("cannot start the .xls reader: ") + std::strerror(errno);
        ::close(fileFd);
        return;
    }
    const XlsReaderLimits limits = xlsReaderLimits();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        readerChild(fileFd, fds[1], limits);
    }
    ::close(fds[1]);
    ::close(fileFd);
    if (pid < 0) {
        error_ = std::string("cannot start the .xls reader: ") + std::strerror(errno);
        ::close(fds[0]);
        return;
    }
    std::string reply;
    bool tooLong = false;
    const bool timedOut = !os::readToEnd(
        fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds),
        kMaxReply + 8, reply, &tooLong);
    ::close(fds[0]);
    if (timedOut || tooLong) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    int rc = FREEXL_OK;
    if (timedOut) {
        error_ = "a damaged .xls file: the reader did not finish in time";
    } else if (WIFSIGNALED(status)) {
        error_ =
            "a damaged .xls file: the reader ended with signal " + std::to_string(WTERMSIG(status));
    } else if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
               !parseXlsReply(reply, rc, cells_)) {
        error_ = "a damaged .xls file: the reader failed";
    } else if (rc != FREEXL_OK) {
        error_ = reasonOf(rc);
    } else {
        used_ = true;
        return;
    }
    cells_.clear();
}

MsExcelTable::MsExcelTable(core::Args args)
    : MsExcelTable(core::argAt(args, 0).isString() ? core::argAt(args, 0).asString()
                                                   : std::string()) {}

MsExcelTable::~MsExcelTable() {
    close();
}

void MsExcelTable::close() {
    used_ = false;
    cells_.clear();
}

core::Value MsExcelTable::getValue(int64_t row, std::string_view column) const {
    if (!used_ || row < 1 || row > 0xFFFFFFFFLL || column.size() != 1) return {};
    const char letter = column[0];
    int index = -1;
    if (letter >= 'A' && letter <= 'Z') index = letter - 'A';
    if (letter >= 'a' && letter <= 'z') index = letter - 'a';
    if (index < 0) return {};
    const auto it = cells_.find({static_cast<uint32_t>(row), index});
    return it == cells_.end() ? core::Value() : it->second;
}

void registerXlsClasses() {
    core::registerClass<MsExcelTable>();
}

}  // namespace kb::xls
