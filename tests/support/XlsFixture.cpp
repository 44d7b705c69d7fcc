/*
 * Writes small workbooks by handing the cells to a Python script through a tab-separated file in a
 * temporary folder. writeXls first asks whether the module is there, then writes script and cells,
 * runs the interpreter and, on a non-zero exit, returns its log as the reason. Both sides must
 * agree on the line format: sheet, row, column, kind and, last, the value.
 */
#include "support/XlsFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/Python.h"
#include "support/TempDir.h"

namespace kb::test {

namespace {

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

// Keeps a value on one line and in one field, since the script splits at line ends and tabs. The
// backslash is doubled too: otherwise the text C:\new would come back with a line break in it.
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

}  // namespace

std::optional<std::string> xlwtMissing() {
    return pythonModuleMissing("xlwt", "python3-xlwt");
}

std::optional<std::string> writeXls(const std::string& path, const std::vector<XlsCell>& cells) {
    if (auto why = xlwtMissing()) return why;
    TempDir dir;
    spit(dir / "make.py", kScript);
    std::string lines;
    for (const XlsCell& c : cells) {
        const char kind = c.kind == XlsCell::Number ? 'n' : c.kind == XlsCell::Date ? 'd' : 's';
        // The number 3 in row 2, column B of sheet 0 gives the fields 0, 2, B, n and 3; the script
        // makes row index 1 and column index 1 of them.
        lines += std::to_string(c.sheet) + "\t" + std::to_string(c.row) + "\t" + c.column + "\t" +
                 kind + "\t" + escaped(c.value) + "\n";
    }
    spit(dir / "cells.tsv", lines);
    // The log is read into the returned text before dir goes out of scope and takes the file with
    // it.
    if (runPython({dir / "make.py", dir / "cells.tsv", path}, dir / "log") != 0)
        return "xlwt could not write " + path + ": " + slurp(dir / "log");
    return std::nullopt;
}

}  // namespace kb::test
