#pragma once
// Starting and watching other programs. A program is started with an argument list (never
// through a shell, so no argument can change which command runs), stdin from /dev/null (or a
// descriptor given), the
// signal mask and dispositions reset, and no descriptor of ours beyond stdout and stderr.
//
// A Process that is destroyed while its program runs leaves the program running; the program
// is reaped in the background when it ends, so that it leaves no zombie.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb::os {

// The absolute elements of PATH, in order (PATH unset: /usr/local/bin, /usr/bin, /bin); a
// relative or empty element, which would name the current folder, is left out.
std::vector<std::string> programFolders();

// The program file that a name without "/" stands for: the first executable regular file of
// that name in an absolute element of PATH (a relative or empty element is never searched);
// "" when there is none. A name with "/" comes back as it is.
std::string findProgram(const std::string& name);

// The environment every program is started with: ours, with PATH holding only
// programFolders(), so that no script run finds its helpers in the current folder (a share).
class ChildEnvironment {
  public:
    ChildEnvironment();
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;
    // The entries as exec takes them, ending with a null pointer.
    char** get() { return pointers_.data(); }

  private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

class Process {
  public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts the program (a name without "/" is found by findProgram) with the arguments given,
    // each passed whole, in a process group of its own and with ChildEnvironment; an empty
    // working folder means ours. False on failure, with
    // lastErrorCode() holding the system's error number. A Process starts one program.
    bool start(const std::string& program, const std::vector<std::string>& arguments = {},
               const std::string& workingFolder = {});

    // The program's stdout goes into this descriptor (for the next start; -1: ours).
    void redirectStdout(int fd) { stdoutFd_ = fd; }
    // The program reads its stdin from this descriptor (for the next start; -1: /dev/null).
    void redirectStdin(int fd) { stdinFd_ = fd; }

    bool spawnedOk() const { return pid_ > 0; }
    pid_t processId() const { return pid_; }
    int lastErrorCode() const { return lastError_; }

    // True while the program has not ended (false when none was started).
    bool isRunning();
    // Returns when the program has ended (true) or the timeout has passed (false); the callback
    // runs between the polls (for example to let window events run). Returns at once when no
    // program was started.
    bool waitUntilFinished(const std::function<void()>& betweenPolls = {},
                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // The exit status once the program has ended; 128 + the signal number when a signal ended
    // it; nothing while it runs or when none was started.
    std::optional<int> exitCode() const { return exitCode_; }

    // Asks the program and whatever it started (its process group) to end (SIGTERM); nothing
    // once the program has been seen to end.
    void endProcess();
    // Ends the program and its process group at once (SIGKILL); nothing once the program has
    // been seen to end.
    void killProcess();

  private:
    void noteStatus(int status);
    void signalGroup(int signal);

    pid_t pid_ = 0;
    int stdoutFd_ = -1;
    int stdinFd_ = -1;
    bool reaped_ = false;
    int lastError_ = 0;
    std::optional<int> exitCode_;
};

// Reads the descriptor (a pipe) up to the end of what its writer sends, keeping at most maxBytes
// (overflow, when given, tells whether more came). False when the deadline came first or the
// pipe cannot be watched.
bool readToEnd(int fd, std::chrono::steady_clock::time_point deadline, size_t maxBytes,
               std::string& out, bool* overflow = nullptr);

// Runs the program to its end and answers what it wrote on stdout (at most maxBytes; stderr
// stays ours). Nothing when it could not start, ended with a status other than 0, or did not
// end within the timeout (it is then killed with whatever it started).
std::optional<std::string> runForOutput(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds timeout,
                                        size_t maxBytes = 1 << 20);

// The working folder of the desktop tools (xdg-open, xdg-email, lp): shell scripts that run
// helpers, which must never come from a document's (shared) folder or ours. The home folder,
// which no other user writes ("/" when it is no absolute folder).
std::string desktopToolFolder();

// Opens ("open", also for an empty verb: xdg-open) or prints ("print": lp) a document; the
// path is passed as one argument (made absolute), never through a shell. The working folder
// is the home folder, which no other user writes (the openers are scripts that run helpers). True
// when the program was started and did not report a failure within a few seconds; false for another
// verb, and for "print" of a type the print system does not print itself (see isDirectlyPrintable;
// the caller names the file in its message).
bool openDocument(const std::string& path, const std::string& verb = "open");
// True for an address that the desktop browser may be given: "http://" or "https://" (any
// case) followed by at least one character, with no blank or control character in it.
bool isWebAddress(std::string_view address);
// Hands a web address to the desktop browser (xdg-open, the address as its one argument). Any
// other address (file:, a path, a command) is refused with a debug line and answers false;
// otherwise as openDocument.
bool openWebAddress(const std::string& address);

// What starts xdg-open and lp for the two functions above: the program, its arguments and the
// working folder (the home folder); true when it was handed over. The default starts the program
// and waits a few seconds for a failure. Tests install a recording stand-in; an empty one puts
// the default back. Answers the previous one.
using DesktopOpener =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder)>;
DesktopOpener setDesktopOpener(DesktopOpener opener);
// True for the file types that lp prints without another program: PDF, PostScript, plain
// text and the common image formats (by extension, case ignored).
bool isDirectlyPrintable(const std::string& path);

}  // namespace kb::os
