#pragma once
// The structure of a table: its fields with name, type, length, decimals and their place in
// the record, and the conversion between the structure array {name, type, length, decimals}
// of the xBase world and this form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace kb::rdd {

struct FieldInfo {
    std::string name;  // upper-case, at most 10 characters
    char type = 'C';   // C N F D L M
    int length = 0;
    int decimals = 0;
    int offset = 0;  // within the record; byte 0 is the deletion flag
};

class DbfStructure {
  public:
    DbfStructure() = default;
    explicit DbfStructure(std::vector<FieldInfo> fields);

    // From an array of {name, type, length, decimals} rows. D, L and M get their fixed
    // lengths. Absent with `problem` set when a row is not a valid field.
    static std::optional<DbfStructure> fromArray(const core::Value& structure,
                                                 std::string* problem);
    // Checks names, types, lengths and decimals; empty when valid.
    std::string validate() const;

    core::Value toArray() const;  // DBSTRUCT
    const std::vector<FieldInfo>& fields() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    int recordLength() const { return recordLength_; }
    bool hasMemo() const;
    // 1-based position of a field, 0 when absent (case-insensitive).
    int fieldPos(std::string_view name) const;

    // Structures compare by count, names, types, lengths and decimals.
    bool sameAs(const DbfStructure& other) const;

  private:
    std::vector<FieldInfo> fields_;
    int recordLength_ = 1;
};

// N fields as xBase writes them: right-aligned in the field's width with its decimals, rounded
// half away from zero; a value that does not fit fills the field with "*".
std::string formatNumberField(double value, int length, int decimals);
// Blank or unreadable texts give 0.
double parseNumberField(std::string_view text);

}  // namespace kb::rdd
