/*
 * Starts other programs, follows them to their end and, on top of that, collects their output or
 * hands documents and web addresses to the desktop. A start resolves the program in absolute PATH
 * folders, describes the child's descriptors, signals and process group, and spawns it with a
 * filtered copy of the environment. From then on the process id and the reaped flag carry the
 * state: polling reaps the child and records its exit code, and signals are sent only while it is
 * unreaped. Redirections have to be set before the start. The desktop functions go through one
 * replaceable opener, which by default starts the tool and watches it briefly.
 */
#include "platform/os/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/core/Services.h"
#include "platform/core/Symbol.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace kb::os {

namespace {

// Frees the spawn records on every path out of start().
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    // Each flag is set only after its init call has succeeded, because destroying a record that
    // was never initialised is undefined.
    bool actionsReady = false, attrReady = false;
    ~SpawnSetup() {
        if (actionsReady) posix_spawn_file_actions_destroy(&actions);
        if (attrReady) posix_spawnattr_destroy(&attr);
    }
};

}  // namespace

// Splits PATH and keeps only absolute elements, in their order: "/usr/bin::.:/opt/x" gives
// /usr/bin and /opt/x.
std::vector<std::string> programFolders() {
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> folders;
    size_t from = 0;
    for (;;) {
        const size_t colon = path.find(':', from);
        // Without a further colon the length is npos, which takes the rest of the text.
        std::string folder = path.substr(from, colon == std::string::npos ? colon : colon - from);
        if (!folder.empty() && folder[0] == '/') folders.push_back(std::move(folder));
        if (colon == std::string::npos) return folders;
        from = colon + 1;
    }
}

std::string findProgram(const std::string& name) {
    // A name with a slash is already a path and is returned unchecked; if it does not exist, the
    // spawn reports that. An empty name comes back empty, which start() turns into ENOENT.
    if (name.empty() || name.find('/') != std::string::npos) return name;
    for (const std::string& folder : programFolders()) {
        const std::string candidate = withTrailingSeparator(folder) + name;
        struct stat st {};
        // Folders can pass the X_OK test as well, so a regular file is asked for first.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Copies the environment with PATH reduced to the folders findProgram() searches, so the child
// looks for programs in the same places.
ChildEnvironment::ChildEnvironment() {
    std::string path;
    for (const std::string& folder : programFolders()) path += (path.empty() ? "" : ":") + folder;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "PATH=", 5) != 0) entries_.emplace_back(*e);
    // Without an absolute element PATH is left out: the shells and execvp then search their
    // own absolute defaults, whereas an empty PATH would mean the current folder.
    if (!path.empty()) entries_.push_back("PATH=" + path);
    // The pointers are taken only once entries_ is complete: a later push_back could move the
    // strings and leave them dangling. The null pointer after them ends the list for posix_spawn.
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
}

// Does not end the program, only sees to it that no zombie stays behind. One that is still running
// is left to a detached thread, so the destructor does not block; the thread gets a copy of the id
// because the object is gone by then.
Process::~Process() {
    if (pid_ <= 0 || reaped_) return;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    const pid_t pid = pid_;
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool Process::start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& workingFolder) {
    lastError_ = 0;
    // pid_ is not cleared when the program ends, so an object that has started one program refuses
    // a second.
    if (pid_ > 0) {
        lastError_ = EBUSY;
        return false;
    }
    // Looked up here, before the child changes into its working folder, and only in absolute
    // PATH elements: a "." or empty element would run a program of that name from a (shared)
    // document folder.
    const std::string file = findProgram(program);
    if (file.empty()) {
        lastError_ = ENOENT;
        return false;
    }
    SpawnSetup setup;
    // The posix_spawn functions return the error number instead of setting errno. Each step runs
    // only while rc is 0, so the first error is the one that reaches lastError_.
    int rc = posix_spawn_file_actions_init(&setup.actions);
    if (rc == 0) setup.actionsReady = true;
    // Without a redirection the child reads from /dev/null and meets the end of input at once, so
    // it cannot wait for the keyboard.
    if (rc == 0)
        rc = stdinFd_ >= 0
                 ? posix_spawn_file_actions_adddup2(&setup.actions, stdinFd_, 0)
                 : posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy made by dup2 does not inherit close-on-exec, so a pipe end opened with O_CLOEXEC
    // still reaches the child as descriptor 1.
    if (rc == 0 && stdoutFd_ >= 0)
        rc = posix_spawn_file_actions_adddup2(&setup.actions, stdoutFd_, 1);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // File actions run in the order they are added. This one must follow the dup2 calls, or it
    // would close their source descriptors first.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
#endif
    if (rc == 0 && !workingFolder.empty())
        rc = posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.c_str());
    if (rc == 0) rc = posix_spawnattr_init(&setup.attr);
    if (rc == 0) setup.attrReady = true;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored signals and the signal mask are inherited across exec. Resetting both keeps the
    // settings of this program from making the child deaf to SIGTERM, for example.
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attr, &all);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attr, &none);
    // A group of its own, so that ending the program ends whatever it started too.
    if (rc == 0) rc = posix_spawnattr_setpgroup(&setup.attr, 0);
    // The attributes set above have no effect unless their flags are named here.
    if (rc == 0)
        rc = posix_spawnattr_setflags(
            &setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    if (rc != 0) {
        lastError_ = rc;
        return false;
    }
    std::vector<char*> argv;
    // The child sees the name as the caller gave it, not the path found. The pointers borrow from
    // the parameters, which outlive the spawn call.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ChildEnvironment environment;
    rc = posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attr, argv.data(),
                     environment.get());
    if (rc != 0) {
        lastError_ = rc;
        return false;
    }
    // The state changes only after a successful spawn, so start() can be tried again after a
    // failure.
    pid_ = pid;
    reaped_ = false;
    exitCode_.reset();
    return true;
}

// Returns true when the writer has closed its end, and also on a read error; false means that time
// ran out or the poll failed. What has arrived so far is in out either way.
bool readToEnd(int fd, std::chrono::steady_clock::time_point deadline, size_t maxBytes,
               std::string& out, bool* overflow) {
    if (overflow) *overflow = false;
    char buf[65536];
    for (;;) {
        // Worked out anew in each round, so interruptions and small portions of data do not extend
        // the deadline. Less than a whole millisecond counts as none.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;  // the time is up, or the pipe cannot be watched
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;  // the end of what the writer sends
        // What exceeds the limit is still read but dropped, so the writer does not block on a full
        // pipe. With maxBytes 100, 90 bytes in out and 30 read, room is 10: ten are kept and
        // overflow is set.
        const size_t room = maxBytes - std::min(maxBytes, out.size());
        if (static_cast<size_t>(n) > room && overflow) *overflow = true;
        out.append(buf, std::min(static_cast<size_t>(n), room));
    }
}

// One deadline covers both the reading and the wait for the end. Text is returned only for exit
// code 0; a failed start, a timeout and any other code give nullopt.
std::optional<std::string> runForOutput(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds timeout, size_t maxBytes) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    Process p;
    p.redirectStdout(fds[1]);
    // Our own write end is closed right after this, whether or not the start worked. While it
    // stayed open, the read end would never report the end of the output.
    const bool started = p.start(program, arguments);
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // overrun is about time, not size: output beyond maxBytes is cut without being reported.
    const bool overrun = !readToEnd(fds[0], deadline, maxBytes, out);
    ::close(fds[0]);
    if (overrun) {
        // The wait after the kill has no time limit; it collects the child so that none is left to
        // the destructor.
        p.killProcess();
        p.waitUntilFinished();
        return std::nullopt;
    }
    // A program can close its output and run on, so its end is awaited separately with what is
    // left of the time, at least 0.
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!p.waitUntilFinished({}, std::max(remaining, std::chrono::milliseconds(0)))) {
        p.killProcess();
        p.waitUntilFinished();
        return std::nullopt;
    }
    if (p.exitCode() != 0) return std::nullopt;
    return out;
}

// Exit code 3 is kept as 3; a death by signal becomes 128 plus its number, as shells report it, so
// SIGKILL (9) gives 137.
void Process::noteStatus(int status) {
    reaped_ = true;
    if (WIFEXITED(status))
        exitCode_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        exitCode_ = 128 + WTERMSIG(status);
    else
        exitCode_ = -1;
}

// Asking also reaps: the first call after the program's end collects its status. From then on the
// system may reuse the id, so reaped_ keeps it from being waited for or signalled again.
bool Process::isRunning() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return true;
    if (r == pid_)
        noteStatus(status);
    else
        reaped_ = true;  // reaped elsewhere: it has ended, its status is unknown
    return false;
}

bool Process::waitUntilFinished(const std::function<void()>& betweenPolls,
                                std::optional<std::chrono::milliseconds> timeout) {
    // Without a timeout this value is not consulted and the loop runs until the program ends.
    const auto deadline =
        std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    auto pause = std::chrono::milliseconds(1);
    while (isRunning()) {
        // The caller's work runs at least once, also when a busy machine has already used up
        // the time.
        if (betweenPolls) betweenPolls();
        if (timeout && std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        // The pause doubles while it is below 20 ms, giving 1, 2, 4, 8, 16 and then 32 ms. Short
        // programs are noticed quickly and long ones cost little.
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
    return true;
}

void Process::signalGroup(int signal) {
    // Until the program is reaped its number names its group and nothing else, even when the
    // program itself has ended and only what it started still runs.
    if (pid_ > 0 && !reaped_ && ::kill(-pid_, signal) != 0 && errno == ESRCH)
        (void)::kill(pid_, signal);  // no group (yet): the program alone
}

// Only sends the request, which a program may handle or ignore. Neither this nor killProcess()
// waits, so the end has to be collected through isRunning() or waitUntilFinished().
void Process::endProcess() {
    signalGroup(SIGTERM);
}

void Process::killProcess() {
    signalGroup(SIGKILL);
}

// Gives the desktop tools a working folder that exists and does not depend on where the document
// lies.
std::string desktopToolFolder() {
    const std::string home = homeFolder();
    return !home.empty() && home.front() == '/' && directoryExists(home) ? home : std::string("/");
}

bool isDirectlyPrintable(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot in front of the last slash belongs to a folder, so "a.b/readme" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = core::asciiUpper(std::string_view(path).substr(dot + 1));
    for (const char* known :
         {"PDF", "PS", "EPS", "TXT", "JPG", "JPEG", "PNG", "GIF", "TIF", "TIFF", "BMP"})
        if (ext == known) return true;
    return false;
}

namespace {

bool startAndWatch(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder) {
    Process p;
    if (!p.start(program, arguments, workingFolder)) {
        core::services().debugOutput(
            program + " could not be started: " + lastOsErrorText(p.lastErrorCode()));
        return false;
    }
    // Five seconds are enough to catch a tool that fails early, while events go on being handled.
    // On a timeout the program keeps running and the destructor of p sees to its reaping.
    if (!p.waitUntilFinished([] { core::services().processEvents(); }, std::chrono::seconds(5)))
        return true;  // still busy with the document: it was handed over
    return p.exitCode() == 0;
}

// Held in a function so that it is constructed on first use. The reference lets setDesktopOpener()
// replace the value in place; an empty opener means startAndWatch().
DesktopOpener& desktopOpener() {
    static DesktopOpener opener;
    return opener;
}

bool runDesktopOpener(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder) {
    const DesktopOpener& opener = desktopOpener();
    return opener ? opener(program, arguments, workingFolder)
                  : startAndWatch(program, arguments, workingFolder);
}

}  // namespace

// Hands back the previous opener, so a caller can put it back later.
DesktopOpener setDesktopOpener(DesktopOpener opener) {
    return std::exchange(desktopOpener(), std::move(opener));
}

bool openDocument(const std::string& path, const std::string& verb) {
    const char* program = nullptr;
    if (verb.empty() || verb == "open")
        program = "xdg-open";
    else if (verb == "print")
        program = "lp";
    // A verb other than "", "open" and "print" leaves program null and is refused.
    if (!program || path.empty()) return false;
    if (verb == "print" && !isDirectlyPrintable(path)) {
        core::services().debugOutput("no direct printing for " + path);
        return false;
    }
    // An absolute path: it cannot read as an option, and it holds in the document's folder.
    std::string argument = path;
    if (argument.front() != '/') {
        // With a null buffer getcwd allocates one of fitting size, which has to be freed here.
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd) return false;
        argument = std::string(cwd) + "/" + path;
        std::free(cwd);
    }
    return runDesktopOpener(program, {argument}, desktopToolFolder());
}

bool isWebAddress(std::string_view address) {
    const std::string upper = core::asciiUpper(address.substr(0, 8));
    size_t scheme = 0;
    if (upper.rfind("HTTP://", 0) == 0)
        scheme = 7;
    else if (upper.rfind("HTTPS://", 0) == 0)
        scheme = 8;
    if (scheme == 0 || address.size() == scheme) return false;
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    return true;
}

bool openWebAddress(const std::string& address) {
    if (!isWebAddress(address)) {
        core::services().debugOutput("not a web address, not opened: " + address);
        return false;
    }
    // The scheme comes first, so the address cannot read as an option of xdg-open.
    return runDesktopOpener("xdg-open", {address}, desktopToolFolder());
}

}  // namespace kb::os
