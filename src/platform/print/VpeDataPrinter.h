#pragma once
// The engine's list printer: one column per chosen field, one row per record of a source from
// its current record to the end, headings on every page, optional sums and record count, a
// check block that can leave records out. START lays the list out into a document; PREVIEW and
// PRINT hand that document over.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Symbol.h"
#include "platform/core/Value.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "platform/print/VpeRecordSource.h"

namespace kb::print {

class VpeDataPrinterColumn {
  public:
    // The heading is the caption given, else the source's caption, else the field name in
    // proper case ("NAME1" -> "Name1").
    VpeDataPrinterColumn(VpeRecordSource& source, std::string fieldName, std::string caption = {});

    bool lToSum = false;
    std::string cPicture;  // display picture (TRANSFORM); "" = the value's own text
    std::string cCaption;
    int nLen = 0;           // width in characters; 0 = from heading and first value
    double nWidthMM = 0;    // width in millimetres; wins over nLen when set
    core::Symbol symAlign;  // LEFT, RIGHT or CENTER; empty: numbers right, others left

    const std::string& fieldName() const { return field_; }
    core::Value value() const { return source_->fieldValue(field_); }
    std::string valueText() const;  // the current record's value as printed
    std::string textOf(const core::Value& v) const;
    double nSum = 0;

  private:
    VpeRecordSource* source_;
    std::string field_;
};

class VpeDataPrinter {
  public:
    VpeDataPrinter(VpeRecordSource& source, std::string title, bool landscape = false);
    ~VpeDataPrinter();

    void addColumn(std::shared_ptr<VpeDataPrinterColumn> column);
    const std::vector<std::shared_ptr<VpeDataPrinterColumn>>& columns() const { return columns_; }

    std::string fontName = "Arial";
    double fontSize = 9;
    bool lCount = false;               // print the number of listed records at the end
    int maxPages = 0;                  // 0: no limit
    std::function<bool()> checkBlock;  // a record is listed only when it answers true
    // Key values of the source's order that limit the list ("" = no limit): it starts at the
    // first key not below scopeTop and ends after the last key whose start is not above
    // scopeBottom.
    std::string scopeTop, scopeBottom;
    std::string printDate;  // shown in the footer; default: today in the runtime format

    // Lays the list out; false when there is nothing to lay out (no columns).
    bool start();
    long recordsListed() const { return listed_; }
    VpeDoc& doc() { return *doc_; }
    bool preview() { return vpeHandOver(doc_, true); }
    bool print() { return vpeHandOver(doc_, false); }
    void destroy();

  private:
    struct Cell {
        VpeDataPrinterColumn* col;
        double x, width;
        int row;  // sub-row when the columns are wider than the page
        HAlign align;
    };
    // A cell's text with the font it prints in and its layout in the cell's width.
    struct Fitted {
        std::string font;  // mark-up prefix; "" when the cell stays empty
        std::string text;
        VpeTextLayout layout;
    };
    std::string font(double size, bool bold, HAlign align) const;
    Fitted fit(const Cell& c, const std::string& text, bool bold) const;
    // The texts of one block (nullopt leaves a cell empty), and rowTop: the top of each
    // sub-row from the block's top, each as high as its highest text, the last entry the
    // block's height.
    std::vector<Fitted> fitRow(const std::function<std::optional<std::string>(const Cell&)>& text,
                               bool bold, std::vector<double>& rowTop) const;
    void writeRow(const std::vector<Fitted>& texts, const std::vector<double>& rowTop, double y);
    void layoutColumns();
    void pageHead(int page);
    void pageFoot(int page);

    VpeRecordSource* source_;
    std::string title_;
    bool landscape_;
    std::vector<std::shared_ptr<VpeDataPrinterColumn>> columns_;
    std::vector<Cell> cells_;
    int subRows_ = 1;
    double lineHeight_ = 0;
    double blockRoom_ = 0;  // the height a record's block may take on a page; 0: any
    long listed_ = 0;
    std::shared_ptr<VpeDoc> doc_;
};

}  // namespace kb::print
