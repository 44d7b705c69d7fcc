#pragma once
// The cells of the first worksheet of an Excel ".xls" file, by row number (from 1) and column
// letter, read through libfreexl. See README.md.

#include <string>
#include <string_view>

#include "platform/core/Object.h"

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
    bool used() const { return handle_ != nullptr; }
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
    const void* handle_ = nullptr;
};

// Registers MSEXCELTABLE for creation by name.
void registerXlsClasses();

}  // namespace kb::xls
