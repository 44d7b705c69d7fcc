#include "platform/print/RawPrint.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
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
    std::vector<std::string> args = {lpPath()};
    if (!printer.empty()) args.insert(args.end(), {"-d", printer});
    args.insert(args.end(), {"-o", "raw"});
    if (!documentName.empty()) args.insert(args.end(), {"-t", documentName});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.error = RawPrintError::Open;
        r.detail = std::string("pipe: ") + std::strerror(errno);
        return r;
    }
    // Only an absolute PATH element is searched: "." or an empty element would run a program
    // of that name from the current folder, a share.
    const std::string program = os::findProgram(lpPath());
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    pid_t pid = 0;
    os::ChildEnvironment environment;
    int rc = program.empty()
                 ? ENOENT
                 : posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environment.get());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        r.error = RawPrintError::Open;
        r.detail = "cannot start " + lpPath() + ": " + std::strerror(rc);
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
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!written) {
        r.error = RawPrintError::Write;
        return r;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        r.error = RawPrintError::Start;
        r.detail = lpPath() + " refused the job (status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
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
