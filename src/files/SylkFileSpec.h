#pragma once
// SYLK spreadsheet files: cells are collected in memory and the whole sheet is written at once,
// one record per line, in UTF-8 or CP1252 (see SylkCharset). The reader turns such a file back
// into rows of values.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace kb::files {

class IniFileSpec;

// The character set of a written sheet. The spreadsheets of Linux desktops read a SYLK file
// only as UTF-8 (their SYLK import takes no character set), those of Windows only as CP1252.
enum class SylkCharset { Utf8, Cp1252 };
// The user's setting, section "Export", key "SYLK-Zeichensatz": "CP1252" (or "ANSI") for
// files that go to Windows spreadsheets, "UTF-8"; without one, the platform's own.
SylkCharset sylkCharset(IniFileSpec* ini);
// The setting of the user's INI file.
SylkCharset sylkCharsetSetting();

struct SylkCell {
    SylkCell(uint32_t row, uint32_t col, const core::Value& value);
    // The writer's order: by column, then by row.
    bool compare(const SylkCell& other) const {
        return nCol < other.nCol || (nCol == other.nCol && nRow <= other.nRow);
    }
    uint32_t nRow;
    uint32_t nCol;
    std::string cFtd;     // the value part of the cell record
    std::string cFormat;  // picture and font references; not written
    uint32_t nLen = 0;    // display length that widens the column
    uint32_t nFont = 0;
    core::Value uValue;
};

struct SylkColumn {
    uint32_t nCol;
    uint32_t nWidth;
};

struct SylkFont {
    SylkFont(const core::Value& faceName, const core::Value& pointSize, const core::Value& bold,
             const core::Value& italic, const core::Value& underline);
    std::string cFormat;
};

class SylkFileSpec {
  public:
    explicit SylkFileSpec(std::string fullPath = {}) : fullPath_(std::move(fullPath)) {}

    // Picture and font are optional: a number is a picture/font number, a text a picture to
    // register, a SylkFont (passed through addCellFont first) a font. Returns the number of
    // cells, or 0 when nothing was added (an empty text or date).
    size_t addCellValue(const core::Value& row, uint32_t col, const core::Value& value,
                        const core::Value& picture = {}, const core::Value& font = {});
    size_t addCellFormula(const core::Value& row, uint32_t col, const core::Value& formula,
                          const core::Value& value, const core::Value& picture = {},
                          const core::Value& font = {});
    uint32_t addCellFormat(const std::string& picture);
    uint32_t addCellFont(const core::Value& faceName, const core::Value& pointSize,
                         const core::Value& bold, const core::Value& italic,
                         const core::Value& underline);

    uint32_t currentRow() const { return currentRow_; }
    void setCurrentRow(uint32_t row) { currentRow_ = row; }
    uint32_t currentCol() const { return currentCol_; }
    void setCurrentCol(uint32_t col) { currentCol_ = col; }
    uint32_t skipLine(uint32_t count = 1) { return currentRow_ += count; }

    // Writes the sheet; false when the file cannot be created or written.
    bool create(const std::string& fullPath);
    // Opens the written file in the desktop's program for its type.
    bool execute() const;
    void cleanup();

    // Rows of values, or nothing when the file cannot be opened, is no SYLK file, or makes a
    // sheet of more than kMaxSheetCells (rows times columns, by its cells or its B record).
    std::optional<std::vector<std::vector<core::Value>>> read(const std::string& fullPath);

    const std::string& fullPath() const { return fullPath_; }
    uint32_t highestRow() const { return maxRow_; }
    uint32_t highestCol() const { return maxCol_; }
    // The character set create() writes; the reader takes both.
    SylkCharset charset = sylkCharsetSetting();
    // The pause after writing, so that the file is complete before a program opens it.
    std::chrono::milliseconds pauseAfterCreate{500};

    // The identifier written after "ID;P".
    static constexpr const char* kProgramId = "Kerbato2";
    // The largest sheet the reader builds: far beyond any the program writes or imports.
    static constexpr size_t kMaxSheetCells = size_t{1} << 22;

  private:
    std::string fullPath_;
    std::vector<SylkCell> cells_;
    std::vector<SylkColumn> columns_;
    std::vector<std::string> formats_;
    std::vector<std::string> fonts_;
    uint32_t maxRow_ = 0;
    uint32_t maxCol_ = 0;
    uint32_t datePicture_ = 0;
    uint32_t currentRow_ = 0;
    uint32_t currentCol_ = 0;
};

}  // namespace kb::files
