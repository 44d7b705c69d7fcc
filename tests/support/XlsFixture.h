#pragma once
// Small Excel ".xls" files for tests, written at test time by Debian's python3-xlwt under
// /usr/bin/python3 (a python3 earlier on PATH may lack Debian's packages). Without xlwt the
// tests that need such a file skip with the reason.

#include <optional>
#include <string>
#include <vector>

namespace kb::test {

struct XlsCell {
    enum Kind { Number, Text, Date };
    int row = 1;  // from 1, as the sheets are read
    char column = 'A';
    Kind kind = Text;
    std::string value;  // a number's text ("3", "-1.5"), a text, a date "YYYY-MM-DD"
    int sheet = 0;      // the worksheet, from 0
};

inline XlsCell num(int row, char column, const std::string& value) {
    return {row, column, XlsCell::Number, value};
}
inline XlsCell txt(int row, char column, const std::string& value) {
    return {row, column, XlsCell::Text, value};
}

// Why no .xls file can be written here; nothing when python3-xlwt is available.
std::optional<std::string> xlwtMissing();
// Writes the cells into a new workbook at path (one sheet, or as many as the cells name). The
// reason when it failed.
std::optional<std::string> writeXls(const std::string& path, const std::vector<XlsCell>& cells);

}  // namespace kb::test

// Skips the current test when python3-xlwt is missing.
#define KB_REQUIRE_XLWT()                                                     \
    do {                                                                      \
        if (const auto kbWhyNoXlwt = ::kb::test::xlwtMissing())               \
            GTEST_SKIP() << "no .xls fixtures can be made: " << *kbWhyNoXlwt; \
    } while (0)
