#pragma once
// What the application state reads from the tables: the rows behind its lookup arrays and the
// name of the own contractor firm.

#include <optional>
#include <string>

#include "appstate/EnhancedAppState.h"
#include "appstate/Lookups.h"

namespace kb::data {

// Reads through the table classes (created by name; default file, shared, read-only).
class TableLookups : public appstate::LookupTables {
  public:
    bool readAll(const std::string& table, const std::string& order,
                 const std::vector<std::string>& fields,
                 const std::function<void(const std::vector<core::Value>&)>& row) override;
};

// The own contractor firm: the FIRMA row with the lowest FIRMENNR; its FNAMEI in the Italian
// program when filled, else FNAME; right-trimmed. "" when the table is missing or empty;
// none when the table is there but does not open (a damaged table is not an empty one).
std::optional<std::string> ownFirmName(const appstate::EnhancedAppState& state);

}  // namespace kb::data
