#pragma once
// Index keys of the common forms made straight from the record bytes, without the expression
// compiler (internal to the table layer): a field, UPPER(field), STR(field,n[,d]), DTOS(field)
// and concatenations of the text forms with "+". Building a tag over many records spends most of
// its time making keys, and nearly every key of the data dictionary has one of these forms.
//
// The bytes are those the compiled expression gives for the same record (the key of a value,
// cdx::keyFromValue): a form is taken only for fields of the right type, and a record whose key
// could come out otherwise is left to the compiler (make() answers false): a text byte that the
// code page does not carry through UTF-8 unchanged, or a number that STR would not write as the
// field holds it (too wide for n, another count of decimals, a form of its own such as a leading
// zero, more digits than a double keeps, a negative zero).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rdd/DbfStructure.h"

namespace kb::rdd {

class DirectKey {
  public:
    // The direct form of a key expression over the table's fields; nullopt when the expression
    // is of none of the forms, or its key type (C, N or D) is not keyType.
    static std::optional<DirectKey> compile(std::string_view expr, const DbfStructure& structure,
                                            char keyType, int keyLength);

    // The key of a record image (the table's record length) into key; false when this record's
    // key must come from the compiler.
    bool make(const char* image, std::string& key) const;
    // The same key appended to out (out unchanged when false).
    bool appendTo(const char* image, std::string& out) const;

  private:
    enum class Kind { Text, Upper, Str, Dtos, Number, Date };
    struct Part {
        Kind kind = Kind::Text;
        int offset = 0;  // of the field in the record
        int length = 0;  // of the field
        int width = 0;   // STR's width
        int decimals = 0;
    };
    bool appendStr(const Part& p, const char* field, std::string& key) const;
    std::vector<Part> parts_;
    char keyType_ = 'C';
    size_t keyLength_ = 0;
};

}  // namespace kb::rdd
