#pragma once
// The server of an application table: every table class of the data folder derives from it
// and names its table, so that a server created without a file opens "<table>.DBF" in the data
// folder (the global DBFPATH), shared, read-write, through "DBFCDX"; once the table is open the
// dictionary rows of that table are applied.
//
// Windows create a table class by name with no arguments; lookups that need a second view of
// a table open their own instance with openTable<T>(true) (default file, shared, read-only)
// and close it before they return.

#include <memory>
#include <string>
#include <string_view>

#include "data/VirtFieldDbServer.h"

namespace kb::data {

class AppDbServer : public VirtFieldDbServer {
    KB_OBJECT(AppDbServer)
  public:
    // args: oFile, lShare, lReadOnly, cDriver; each may be NIL (default file, shared,
    // read-write, "DBFCDX"). dictTable: the dictionary rows to apply instead of those of the
    // opened file's name (empty: the file's).
    AppDbServer(std::string_view table, core::Args args, std::string dictTable = {});

    // The file a NIL oFile stands for: DBFPATH + table + ".DBF"; any other value as given.
    static core::Value defaultFile(std::string_view table, const core::Value& file);

    const std::string& tableName() const { return table_; }
    const std::string& dictTableName() const { return dictTable_; }

    using BufferServer::commit;

  protected:
    // The program language as a field suffix: "I" for Italian, "D" for everything else (a
    // damaged setting must not make field names that do not exist).
    static std::string language();
    // fgTrim of a text field as text ("" for other values).
    std::string text(std::string_view field);
    // The buffered text untrimmed ("" for other values).
    std::string rawText(std::string_view field);
    double number(std::string_view field);
    bool hasField(std::string_view field) const {
        return DbServer::fieldPos(core::Value(std::string(field))) > 0;
    }

  private:
    std::string table_;
    std::string dictTable_;
};

// Opens a table class on its default file, shared; read-only or read-write.
template <class T>
std::shared_ptr<T> openTable(bool readOnly) {
    const core::Value args[] = {core::Value(), core::Value(true), core::Value(readOnly)};
    return std::make_shared<T>(core::Args(args));
}

// A number as the right-aligned decimal text of an index key (STR(n, width)); asterisks when
// it does not fit.
std::string keyText(double n, int width);
// The leading number of a text as VAL reads it (0 when it does not begin with one).
double textValue(std::string_view text);
// Whole numbers without decimals, others in their general text form; no blanks.
std::string numberText(double n);
// The width of a field of the server's table (0 when the table has no such field).
size_t fieldWidth(const dbserver::DbServer& s, std::string_view name);
// The text with blanks appended up to the width of that field, as an index key holds it.
std::string paddedToField(const dbserver::DbServer& s, std::string_view name, std::string text);

}  // namespace kb::data
