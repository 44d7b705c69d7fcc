#pragma once
// What the engine's list printer reads: the records of a table from the current one to the
// end. DbServerRecordSource reads a table server; tests also use an in-memory source.
#include <string>

#include "platform/core/Value.h"

namespace kb::print {

class VpeRecordSource {
  public:
    virtual ~VpeRecordSource() = default;
    // The value of a field (or computed property) of the current record; NIL when unknown.
    virtual core::Value fieldValue(const std::string& name) const = 0;
    // A field's heading when the source has one (a hyper label), else "".
    virtual std::string fieldCaption(const std::string& /*name*/) const { return {}; }
    virtual void skip(long n = 1) = 0;
    virtual bool eof() const = 0;
    // The key of the current record in the source's current order, and a soft seek to the
    // first record whose key is not below the value (eof when there is none). A source
    // without an order answers "" and false; the list then ignores the scope.
    virtual std::string currentKey() const { return {}; }
    virtual bool seekKey(const std::string& /*key*/) { return false; }
};

}  // namespace kb::print
