#pragma once
// Debian's python3 for the tests that need a program independent of ours (a workbook writer,
// an xBase reader): always /usr/bin/python3, since a python3 earlier on PATH may lack Debian's
// packages (scripts/setup installs them).

#include <optional>
#include <string>
#include <vector>

namespace kb::test {

inline constexpr const char* kPython = "/usr/bin/python3";

// Runs python3 with the arguments, its output and its errors into the log file; the exit
// status, -1 when it could not run.
int runPython(const std::vector<std::string>& args, const std::string& log);
// A script run by python3 with the arguments: its exit status (-1 when it could not run) and
// what it wrote to its output and its errors, in one text.
struct PythonRun {
    int status = -1;
    std::string output;
};
PythonRun runPythonScript(const std::string& script, const std::vector<std::string>& args = {});
// Whether python3-dbf, the xBase reader independent of ours, can be imported.
bool pythonDbfAvailable();
// Why the module cannot be imported (the Debian package named in the reason); nothing when it
// can. Asked once per module and run.
std::optional<std::string> pythonModuleMissing(const std::string& module,
                                               const std::string& package);

}  // namespace kb::test
