#pragma once
// DATAPREVIEW: the records of a table as the lines of a paginated character list (title,
// column captions, one line per record, page footers with the date and "Seite", a sums block)
// shown in the character preview window. Same columns and scope as DataPrinter.
//
// Usage (the data selection's view): server on its first record;
//   DataPreview p(server, title); p.addColumn(DataPrinterColumn::make(server, "NAME"));
//   p.setCheckBlock(block); p.start(ownerWindow); p.destroy();
// lines(n) builds the lines for n lines per page without a window (what start shows).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "printing/DataPrinterColumn.h"

namespace kb::gui {
class Window;
}
namespace kb::dbserver {
class DbServer;
}

namespace kb::printing {

class DataPreview : public ColumnList {
  public:
    DataPreview(std::shared_ptr<dbserver::DbServer> server, std::string title = {});

    std::string cTitle;
    int nPageNo = 0;
    std::vector<std::string> aData;

    // A code block or an object with EVAL, called with the server; FALSE leaves the record out.
    void setCheckBlock(core::Value block) { checkBlock_ = std::move(block); }
    void setScopeTop(core::Value key) { scopeTop_ = std::move(key); }
    void setScopeBottom(core::Value key) { scopeBottom_ = std::move(key); }
    int lineWidth() const { return lineWidth_; }

    // Builds the lines for the preview window's page length (at least 15) and shows them
    // modally over the owner.
    void start(gui::Window* owner);
    // Builds aData for n lines per page (at least 15), from the current record (or the scope
    // top) to the end of the table or the range.
    const std::vector<std::string>& lines(int linesPerPage);
    void configure();
    void printHeader();
    void printFooter();
    void destroy();

  private:
    core::Value checkBlock_, scopeTop_, scopeBottom_;
    int lineWidth_ = 0;
};

// Whether the current record lies beyond the scope bottom (the controlling order's key value
// compared with it); false without a bottom or an order. Shared by both list classes.
bool beyondScopeBottom(dbserver::DbServer& server, const core::Value& bottom);
// The check block's answer for the current record (true without a block).
bool passesCheckBlock(dbserver::DbServer& server, const core::Value& block);

}  // namespace kb::printing
