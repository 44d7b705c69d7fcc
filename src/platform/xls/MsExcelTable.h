#pragma once
// The cells of the first worksheet of an Excel ".xls" file, by row number (from 1) and column
// letter, read through libfreexl in a child process. See README.md.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/xls/XlsReply.h"

namespace kb::xls {

class MsExcelTable : public core::Object {
    KB_OBJECT(MsExcelTable)
  public:
    explicit MsExcelTable(const std::string& path);
    // Made by name: {path}.
    explicit MsExcelTable(core::Args args);
    ~MsExcelTable() override;
    MsExcelTable(const MsExcelTable&) = delete;
    MsExcelTable& operator=(const MsExcelTable&) = delete;

    // True while the file is open and its worksheet readable.
    bool used() const { return used_; }
    // Why the file could not be opened; empty when it was.
    const std::string& errorText() const { return error_; }
    const std::string& fileName() const { return path_; }

    // NIL, a number or a text (see README.md). The column is one letter, either case.
    core::Value getValue(int64_t row, std::string_view column) const;
    // Releases the file; a second call does nothing.
    void close();

  private:
    std::string path_;
    std::string error_;
    bool used_ = false;
    // The cells of columns A to Z that hold a value.
    XlsCells cells_;
};

// How long the reader may take and how much memory it may use before it counts as failed.
struct XlsReaderLimits {
    int seconds = 60;
    std::uint64_t memoryBytes = std::uint64_t{1} << 30;
};
XlsReaderLimits& xlsReaderLimits();

// Registers MSEXCELTABLE for creation by name.
void registerXlsClasses();

}  // namespace kb::xls
