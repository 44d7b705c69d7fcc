#pragma once
// DATAPRINTERCOLUMN: one column of a table list, shared by the list printout on the system
// printer (DataPrinter) and the character list preview (DataPreview): where its value comes
// from (a field by name, symbol or number; a code block or an object with EVAL, called with
// the column; a readable property of the server), its heading, width in characters, alignment,
// picture and running sum. The lists lay it out (nPos, nPixPos, nWidth, nRow).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Symbol.h"
#include "platform/core/Value.h"

namespace kb::dbserver {
class DbServer;
}

namespace kb::printing {

class DataPrinterColumn : public core::Object {
    KB_OBJECT(DataPrinterColumn)
  public:
    // Kinds of value source.
    static inline const core::Symbol kField{"FIELD"};
    static inline const core::Symbol kAccess{"ACCESS"};
    static inline const core::Symbol kCodeBlock{"CODEBLOCK"};

    // The heading: a text caption, else the field's hyper label, else the field name in proper
    // case ("NAME1" -> "Name1"). The kind, when not given, from the source; one that cannot be
    // found shows "Typ Spalte nicht feststellbar!" and the column shows "??". The width, when
    // not a number, is the longer of the heading and the current record's text.
    static std::shared_ptr<DataPrinterColumn> make(std::shared_ptr<dbserver::DbServer> server,
                                                   core::Value source,
                                                   const core::Value& caption = {},
                                                   core::Symbol kind = {},
                                                   const core::Value& length = {},
                                                   const core::Value& align = {});
    // Use make(): the width of a code-block column needs the column as the block's argument.
    DataPrinterColumn(std::shared_ptr<dbserver::DbServer> server, core::Value source);

    std::string cCaption;
    core::Value uValue;
    int nLen = 0;
    int nFieldPos = 0;
    int nPixPos = 0;
    int nPos = 0;
    int nWidth = 0;
    core::Symbol symType;
    std::shared_ptr<dbserver::DbServer> oServer;
    int nRow = 0;
    core::Symbol symAlign{"LEFT"};  // LEFT, RIGHT or CENTER
    bool lToSum = false;
    double nSum = 0;
    std::string cPicture;

    // The current record's text; without a picture: dates in the date format, logicals "X" or
    // " ", numbers of a field as wide as the field with its decimals, other numbers trimmed.
    std::string value();
    core::Value pureValue();
    // Adds the current record's number to the sum (only when lToSum); answers nSum.
    double checkSum();
    // The sum's text; empty unless summed and not 0.
    std::string sumValue() const;
    // The length and decimals of a numeric field column; length 0 for other columns.
    std::pair<int, int> fieldNumberSize() const;
    void destroy() override;

  private:
    void init(const core::Value& caption, core::Symbol kind, const core::Value& length,
              const core::Value& align);
    // The value of the source for the current record, by kind.
    core::Value raw();
};

// The columns of a list on one server, as the list printout and the preview keep them.
class ColumnList {
  public:
    explicit ColumnList(std::shared_ptr<dbserver::DbServer> server) : server_(std::move(server)) {}
    // A column as it comes; a field symbol, number or name becomes a column on the server; any
    // other value adds nothing. Answers the number of columns.
    int addColumn(const core::Value& column);
    int addColumn(std::shared_ptr<DataPrinterColumn> column);
    const std::vector<std::shared_ptr<DataPrinterColumn>>& columns() const { return columns_; }
    const std::shared_ptr<dbserver::DbServer>& server() const { return server_; }
    // Takes a server only.
    void setServer(std::shared_ptr<dbserver::DbServer> server);

  protected:
    // One column per field of the server when none was added.
    void addFieldsWhenEmpty();

    std::shared_ptr<dbserver::DbServer> server_;
    std::vector<std::shared_ptr<DataPrinterColumn>> columns_;
};

// A text laid out in n characters: RIGHT pads on the left, CENTER on both sides, others on
// the right; a longer text is cut to its first n characters.
std::string alignText(const std::string& text, int n, const core::Symbol& align);
// Each word with its first letter in upper case, the others in lower case.
std::string properCase(const std::string& text);

}  // namespace kb::printing
