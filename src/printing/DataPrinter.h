#pragma once
// DATAPRINTER: the records of a table as a list on the system printer, without the engine: a
// title, the column headings with a rule under them, one block of lines per record (a column
// that does not fit on the line starts the next line of the block), the column sums after the
// last record, and a footer with the date and "Seite" with the page number on every page.
//
// Usage (the data selection's print, when the engine's list printer is missing):
//   DataPrinter p(PrintingDevice(), server, Value(title), landscape);
//   p.setFontName("Arial"); p.setFontSizeProperty(10);
//   p.addColumn(DataPrinterColumn::make(server, "NAME", Value("Name")));  // lToSum, ... after
//   p.setCheckBlock(block); p.start(); p.destroy();
// The server is moved while printing and put back on its record by destroy().

#include <memory>
#include <vector>

#include "printing/DataPrinterColumn.h"
#include "printing/EnhancedPrinter.h"

namespace kb::dbserver {
class DbServer;
}

namespace kb::printing {

class DataPrinter : public EnhancedPrinter, public ColumnList {
  public:
    // A title that is not a text becomes the server's name. With landscape the device (the
    // default printer when none is given) is turned to landscape. dpi fixes the resolution.
    DataPrinter(const print::PrintingDevice& device, std::shared_ptr<dbserver::DbServer> server,
                const core::Value& title = {}, bool landscape = false, int dpi = 0);
    ~DataPrinter() override;

    std::string cTitle;
    int nPageNo = 0;

    // FONTSIZE: the body font's points (0: 10); the title is twice as large.
    void setFontSizeProperty(int points) { fontSize_ = points; }
    int fontSizeProperty() const { return fontSize_; }
    // MAXPAGES: 0 = no limit.
    void setMaxPages(int pages) { pageLimit_ = pages; }
    int maxPagesLimit() const { return pageLimit_; }
    void setScopeTop(core::Value key) { scopeTop_ = std::move(key); }
    void setScopeBottom(core::Value key) { scopeBottom_ = std::move(key); }
    // A code block or an object with EVAL, called with the server; FALSE leaves the record out.
    void setCheckBlock(core::Value block) { checkBlock_ = std::move(block); }

    void configure();
    void destroy() override;

  protected:
    bool printerExpose(int page) override;

  private:
    struct Rule {
        int x1, y1, x2, y2;
    };
    void printHeader();
    void printFooter();
    // The text fitted into the column by its alignment, and where it starts.
    std::pair<std::string, int> fit(const DataPrinterColumn& c, std::string text, bool trim) const;
    void drawRules();

    bool configured_ = false;
    int pageLimit_ = 0;
    core::Value scopeTop_, scopeBottom_, checkBlock_;
    uint32_t recNo_ = 0;
    int fontSize_ = 0;
    bool done_ = false;
    std::vector<Rule> rules_;
};

}  // namespace kb::printing
