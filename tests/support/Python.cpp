/*
 * Runs the Python interpreter as a child process and waits for it, with all it prints going to a
 * log file. Scripts and import checks both go through runPython, each with a log in its own
 * temporary folder. The answer for each module is kept for the rest of the process.
 */
#include "support/Python.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "support/TempDir.h"

extern char** environ;

namespace kb::test {

int runPython(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> argv{kPython};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers lead into the strings of argv, which must stay unchanged until the spawn; the
    // null pointer ends the list.
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in order: output goes to the log first, then errors are
    // duplicated from it, so both share one file position. Swapped, errors would go to the
    // parent's output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kPython, &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A script that exits with 3 gives 3; one ended by a signal gives -1, like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PythonRun runPythonScript(const std::string& script, const std::vector<std::string>& args) {
    TempDir dir;
    const std::string file = dir / "script.py";
    spit(file, script);
    std::vector<std::string> all{file};
    all.insert(all.end(), args.begin(), args.end());
    PythonRun run;
    run.status = runPython(all, dir / "log");
    run.output = slurp(dir / "log");
    return run;
}

bool pythonDbfAvailable() {
    return !pythonModuleMissing("dbf", "python3-dbf");
}

std::optional<std::string> pythonModuleMissing(const std::string& module,
                                               const std::string& package) {
    static std::map<std::string, std::optional<std::string>> known;
    if (auto it = known.find(module); it != known.end()) return it->second;
    std::optional<std::string> reason;
    if (::access(kPython, X_OK) != 0) {
        reason = std::string(kPython) + " is not installed";
    } else {
        TempDir dir;
        if (runPython({"-c", "import " + module}, dir / "log") != 0)
            reason = package + " is not installed for " + std::string(kPython) +
                     " (scripts/setup installs it)";
    }
    // An importable module is stored too, with an empty reason, so it is not tried again.
    known[module] = reason;
    return reason;
}

}  // namespace kb::test
