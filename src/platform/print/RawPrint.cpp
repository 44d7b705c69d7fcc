#include "platform/print/RawPrint.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/os/FileOps.h"
#include "platform/os/Process.h"

namespace kb::print {

namespace {

std::string& lpPath() {
    static std::string p = "lp";
    return p;
}

// Writing to a pipe whose reader has gone raises SIGPIPE; it is blocked for this thread
// while the job is written and a pending one is taken back afterwards.
class SigpipeGuard {
  public:
    SigpipeGuard() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~SigpipeGuard() {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            timespec zero{0, 0};
            sigtimedwait(&set_, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

  private:
    sigset_t set_, old_;
};

}  // namespace

void setLpProgram(std::string path) {
    lpPath() = path.empty() ? "lp" : std::move(path);
}
const std::string& lpProgram() {
    return lpPath();
}

RawPrintResult printRaw(const std::string& printer, std::string_view bytes,
                        const std::string& documentName) {
    RawPrintResult r;
    // A queue name is one word; a leading "-" would be read as an option of lp.
    if (!printer.empty() &&
        (printer[0] == '-' || printer.find_first_of(" \t\r\n/") != std::string::npos)) {
        r.error = RawPrintError::Open;
        r.detail = "not a printer name: " + printer;
        return r;
    }
    std::vector<std::string> args;
    if (!printer.empty()) args.insert(args.end(), {"-d", printer});
    args.insert(args.end(), {"-o", "raw"});
    if (!documentName.empty()) args.insert(args.end(), {"-t", documentName});

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.error = RawPrintError::Open;
        r.detail = std::string("pipe: ") + std::strerror(errno);
        return r;
    }
    // Started as every program is (found in absolute PATH elements only, a clean environment,
    // a process group of its own), reading the job from the pipe.
    os::Process lp;
    lp.redirectStdin(fds[0]);
    const bool started = lp.start(lpPath(), args);
    close(fds[0]);
    if (!started) {
        close(fds[1]);
        r.error = RawPrintError::Open;
        r.detail = "cannot start " + lpPath() + ": " + std::strerror(lp.lastErrorCode());
        return r;
    }
    bool written = true;
    {
        SigpipeGuard guard;
        size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = write(fds[1], bytes.data() + off, bytes.size() - off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                written = false;
                r.detail = std::string("write: ") + std::strerror(errno);
                break;
            }
            off += size_t(n);
        }
        close(fds[1]);
    }
    lp.waitUntilFinished();  // no time-out: until the program has ended
    if (!written) {
        r.error = RawPrintError::Write;
        return r;
    }
    if (lp.exitCode().value_or(-1) != 0) {
        r.error = RawPrintError::Start;
        r.detail = lpPath() + " refused the job (status " +
                   std::to_string(lp.exitCode().value_or(-1)) + ")";
    }
    return r;
}

RawPrintResult printRawFile(const std::string& printer, const std::string& file,
                            std::string_view initSequence, const std::string& documentName) {
    std::string content;
    if (!os::readWholeFile(file, content, os::kDocumentFileMax)) {
        RawPrintResult r;
        r.error = RawPrintError::Open;
        r.detail = "cannot read " + file;
        return r;
    }
    return printRaw(printer, std::string(initSequence) + content, documentName);
}

}  // namespace kb::print
