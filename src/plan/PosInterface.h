#pragma once
// The import of a plan's site data from an administration program's DBF tables, configured in
// "POSinterface.ini" in the data folder: which table to list ([General] TablePath, Order), the
// list's columns ([DisplayFields], key = field, value = caption), which plan fields to fill from
// which source ([TransferFields], key = plan field, value = source) and an optional customer
// table looked up by a key field of the listed record (KundenPath, KundenOrder, KundenField).
//
// A source is a field of the listed table, "kunden." and a field of the customer table, or two
// such names joined by one comma, the second used when the first gives a blank value. A source
// whose name contains "plzort" holds post code and place together: a target whose name contains
// "plz" takes the post code from it, else one containing "ort" the place.
//
// Everything here works on open tables and an INI object; the page's button shows the list.
// Both administration tables are only read, shared and read-only, and closed again by the
// caller on every way out.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/BufferServer.h"

namespace kb::files {
class IniFileSpec;
}
namespace kb::gui {
class ListViewItem;
}

namespace kb::plan {

using IniEntries = std::vector<std::pair<std::string, std::string>>;

struct PosInterfaceConfig {
    std::string tablePath;  // as written in the file
    std::string order;
    IniEntries displayFields;
    IniEntries transferFields;
    std::string kundenPath;  // as written
    std::string kundenOrder;
    std::string kundenField;
};

// "POSinterface.ini" in the data folder, in whatever case it was written; "" when there is none.
std::string posInterfaceFile(const std::string& dataPath);

// A path from the file: "\" read as the separator, and the existing file found whatever the
// case of its letters; "" when no file exists there.
std::string existingPath(const std::string& written);

// Reads the configuration in the order that writes missing [General] keys back with their
// defaults. Without a configuration the text of the message that ends the import: the table
// that does not exist, then an empty [DisplayFields], then an empty [TransferFields].
std::optional<PosInterfaceConfig> readPosInterface(files::IniFileSpec& ini, std::string& message);

// Opens an administration table by its path, shared and read-only; null when it does not open.
std::shared_ptr<data::BufferServer> openAdminTable(const std::string& path);

// One list item per record of the open table from its top in its current order, with each
// field's formatted text and the record number as value under the key column (the first
// display field).
std::vector<std::shared_ptr<gui::ListViewItem>> importListItems(data::BufferServer& table,
                                                                const std::string& keyColumn);

// The customer table of the chosen record: opened, set to its order and positioned by an exact
// seek of the listed record's key field (past its end when no customer has the key). Null when
// no path is configured, nothing exists there, or the table does not open or lacks the order or
// the listed table lacks the key field: the "kunden." sources then read empty.
std::shared_ptr<data::BufferServer> openCustomerTable(const PosInterfaceConfig& config,
                                                      data::BufferServer& importTable);

// The text of one source (no comma) in the current records, as the field holds it; a
// "kunden." source reads "" without a customer table. A field that does not exist reads "".
std::string getVwFieldValue(data::BufferServer& importTable, data::BufferServer* kunden,
                            const std::string& source);

// Checks every entry before anything is written: the target must be an existing character or
// memo field of the plan other than the language SPR, and each source must name a field of its
// table (a "kunden." source only when a customer table is open). The message for the first
// entry that fails ("" when all pass).
std::string checkTransferFields(const IniEntries& transfer, data::BufferServer& plan,
                                data::BufferServer& importTable, data::BufferServer* kunden);

// The value each target receives, in file order (the fallback, the post code and place split).
IniEntries transferValues(const IniEntries& transfer, data::BufferServer& importTable,
                          data::BufferServer* kunden);

// Checks, then writes the values into the plan's record buffer; false (nothing written) with
// the message when an entry is refused.
bool transferToPlan(const IniEntries& transfer, data::BufferServer& plan,
                    data::BufferServer& importTable, data::BufferServer* kunden,
                    std::string& message);

}  // namespace kb::plan
