#pragma once
// The expression context over one record image of a table: index keys, FOR conditions and
// other compiled expressions read the fields of that image (names case-insensitive, bare or
// with the table's alias), DELETED() and RECNO().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/macro/EvalContext.h"

namespace kb::rdd {

class DbfTable;

class RecordContext : public macro::EvalContext {
  public:
    // alias: the name under which expressions may qualify the fields ("" = only bare names).
    RecordContext(DbfTable& table, std::string alias);

    // The image the next evaluations read (record length bytes, kept by the caller).
    void setImage(const char* image, uint32_t recNo) {
        image_ = image;
        recNo_ = recNo;
    }

    int fieldHandle(const core::Symbol& alias, const core::Symbol& name) override;
    core::Value fieldValue(int handle) override;
    bool fieldText(int handle, std::string_view& text) override;
    char fieldType(int handle) override;
    bool hasAlias(const core::Symbol& alias) override;
    bool deleted() override { return image_ && image_[0] == '*'; }
    int64_t recNo() override { return recNo_; }

  private:
    DbfTable& table_;
    std::string alias_;
    const char* image_ = nullptr;
    uint32_t recNo_ = 0;
    std::vector<std::string> texts_;  // per field: the last text converted to UTF-8
};

}  // namespace kb::rdd
