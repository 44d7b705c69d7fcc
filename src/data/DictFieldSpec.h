#pragma once
// Field specifications built from the data dictionary (Dict2Fs), and the record rules that the
// dictionary attaches to fields (DictValidBlock).

#include <memory>
#include <string>

#include "platform/dbserver/DbServer.h"
#include "platform/dbserver/FieldSpec.h"
#include "platform/macro/MacroCompiler.h"

namespace kb::data {

// The language suffix of the dictionary's caption and description fields: the text of string
// 5371, empty when it is "D" (German lives in the unsuffixed fields).
std::string languageSuffix();

class Dict2Fs : public dbserver::FieldSpec {
    KB_OBJECT(Dict2Fs)
  public:
    Dict2Fs(dbserver::HyperLabelPtr label, char type, int length, int decimals);

    // Builds the field spec of the field on whose "TABLES.DBF" row `tables` stands, with
    // the attributes of the "FIELDSPC.DBF" row named specName when there is one. A validation
    // text that does not evaluate to a code block is reported; the field then has none.
    static std::shared_ptr<Dict2Fs> build(const std::string& specName, dbserver::DbServer& tables,
                                          dbserver::DbServer& fieldSpecs);

    const std::string& dictPicture() const { return dictPicture_; }  // CDICTPICTURE
    const std::string& lookup() const { return lookup_; }            // CLOOKUP
    const std::string& lookOrder() const { return lookOrder_; }      // CLOOKORDER
    const std::string& lookExpr() const { return lookExpr_; }        // CLOOKEXPR

  private:
    std::string dictPicture_;
    std::string lookup_;
    std::string lookOrder_;
    std::string lookExpr_;
};

// One record rule: an expression over the record's (buffered) fields that must yield .T.
// before the record may be saved.
class DictValidBlock {
  public:
    DictValidBlock(int fieldPos, std::string validString, std::string validMsg);

    int fieldPos() const { return fieldPos_; }
    const std::string& validString() const { return validString_; }
    const std::string& validMsg() const { return validMsg_; }
    bool compiled() const { return static_cast<bool>(block_); }

    // False only when the rule yielded .F.; a rule that fails to compile or run, or yields no
    // logical, is reported in a box owned by `owner` and passes. The rule sees the fields of
    // `server` as its record (the buffered values of a record buffer).
    bool checkValue(dbserver::DbServer& server, const core::ObjectPtr& owner);

  private:
    uint16_t fieldPos_;
    std::string validString_;
    std::string validMsg_;
    macro::MacroBlockPtr block_;  // compiled at the first check
};

}  // namespace kb::data
