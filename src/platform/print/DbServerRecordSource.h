#pragma once
// The records of a table server as the engine's list printer reads them: from the server's
// current record to the end of its view, fields by name (a server's computed fields too), the
// headings from the fields' hyper labels, and the key of the controlling order for key ranges.
#include <string>

#include "platform/dbserver/DbServer.h"
#include "platform/print/VpeRecordSource.h"

namespace kb::print {

class DbServerRecordSource : public VpeRecordSource {
  public:
    explicit DbServerRecordSource(dbserver::DbServer& server) : server_(server) {}

    core::Value fieldValue(const std::string& name) const override;
    std::string fieldCaption(const std::string& name) const override;
    void skip(long n = 1) override { server_.skip(n); }
    bool eof() const override { return server_.eof(); }
    // The controlling order's key of the current record as text ("" without an order).
    std::string currentKey() const override;
    // A soft seek in the controlling order; false without one.
    bool seekKey(const std::string& key) override;

  private:
    dbserver::DbServer& server_;
};

}  // namespace kb::print
