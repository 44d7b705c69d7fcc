#include "support/XlsFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

extern char** environ;

namespace kb::test {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Reads "sheet TAB row TAB column TAB kind TAB value" lines (value escaped: \\ \n \t) and
// writes the workbook.
constexpr const char* kScript = R"PY(
import sys, datetime, xlwt
cells_file, target = sys.argv[1], sys.argv[2]
book = xlwt.Workbook(encoding="utf-8")
sheets = {}
date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)
with open(cells_file, encoding="utf-8") as f:
    lines = [l.rstrip("\n") for l in f if l.strip("\n")]
for sheet in sorted({int(l.split("\t", 1)[0]) for l in lines} | {0}):
    sheets[sheet] = book.add_sheet("Tabelle%d" % (sheet + 1))
for line in lines:
    sheet, row, column, kind, value = line.split("\t", 4)
    ws, r, c = sheets[int(sheet)], int(row) - 1, ord(column) - ord("A")
    value = unescape(value)
    if kind == "n":
        ws.write(r, c, float(value))
    elif kind == "d":
        ws.write(r, c, datetime.datetime.strptime(value, "%Y-%m-%d"), date_style)
    else:
        ws.write(r, c, value)
book.save(target)
)PY";

std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Runs python3 with the arguments, its output into the log file; the exit status.
int runPython(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> argv{kPython};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kPython, &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<std::string> xlwtMissing() {
    static const std::optional<std::string> reason = []() -> std::optional<std::string> {
        if (::access(kPython, X_OK) != 0) return std::string(kPython) + " is not installed";
        TempDir dir;
        if (runPython({"-c", "import xlwt"}, dir / "log") != 0)
            return "python3-xlwt is not installed for " + std::string(kPython) +
                   " (scripts/setup installs it)";
        return std::nullopt;
    }();
    return reason;
}

std::optional<std::string> writeXls(const std::string& path, const std::vector<XlsCell>& cells) {
    if (auto why = xlwtMissing()) return why;
    TempDir dir;
    spit(dir / "make.py", kScript);
    std::string lines;
    for (const XlsCell& c : cells) {
        const char kind = c.kind == XlsCell::Number ? 'n' : c.kind == XlsCell::Date ? 'd' : 's';
        lines += std::to_string(c.sheet) + "\t" + std::to_string(c.row) + "\t" + c.column + "\t" +
                 kind + "\t" + escaped(c.value) + "\n";
    }
    spit(dir / "cells.tsv", lines);
    if (runPython({dir / "make.py", dir / "cells.tsv", path}, dir / "log") != 0)
        return "xlwt could not write " + path + ": " + slurp(dir / "log");
    return std::nullopt;
}

}  // namespace kb::test
