#pragma once
// The print engine's list printer as the list print dialog reaches it by class name:
// VPEDATAPRINTER created with (owner window, NIL, server, title, landscape) and
// VPEDATAPRINTERCOLUMN with (server, field name). The engine is linked in, so both are always
// registered. START lists every record the server shows (from its first record, or from the
// top key when one is set) with its notifications suspended; PREVIEW hands the document to the
// installed print handler; DESTROY releases the columns and puts the server back on the record
// it stood on when the printer was created.

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/dbserver/DbServer.h"
#include "platform/print/DbServerRecordSource.h"
#include "platform/print/VpeDataPrinter.h"

namespace kb::browse {

class VpeDataPrinterColumnObject : public core::Object {
    KB_OBJECT(VpeDataPrinterColumnObject)
  public:
    explicit VpeDataPrinterColumnObject(core::Args args);
    std::string field;
};

class VpeDataPrinterObject : public core::Object {
    KB_OBJECT(VpeDataPrinterObject)
  public:
    explicit VpeDataPrinterObject(core::Args args);
    ~VpeDataPrinterObject() override;

    bool addColumn(const core::Value& column);
    core::Value maxPages(const core::Value& n);
    core::Value scopeTop(const core::Value& key);
    core::Value scopeBottom(const core::Value& key);
    bool start();
    bool preview();
    bool print();
    void destroy() override;
    print::VpeDataPrinter* printer() const { return printer_.get(); }

  private:
    std::shared_ptr<dbserver::DbServer> server_;
    std::unique_ptr<print::DbServerRecordSource> source_;
    std::unique_ptr<print::VpeDataPrinter> printer_;
    bool atEnd_ = true;
    uint32_t record_ = 0;
};

void registerListPrinterClasses();

}  // namespace kb::browse
