#pragma once
// Pieces the tests of the table classes share: rows written straight into a table of the data
// folder, a table class opened by name, and the application state's settings restored after
// each test.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataFolder.h"
#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"

namespace kb::data::test {

using Fields = std::vector<std::pair<std::string, core::Value>>;

// Appends a record with the values, past every table class; answers its record number.
uint32_t addRow(const DataFolder& folder, const std::string& table, const Fields& fields);
// The same for a table file anywhere (a source folder of an import).
uint32_t addRowToFile(const std::string& file, const Fields& fields);
// The stored value of a field of a record, read past every table class.
core::Value storedValue(const DataFolder& folder, const std::string& table, uint32_t record,
                        const std::string& field);

// How many records the table holds, deleted ones included.
uint32_t recordCount(const DataFolder& folder, const std::string& table);

// Creates a table class by name with (file, shared, read-only) as given.
std::shared_ptr<AppDbServer> openByName(const std::string& table, core::Args args = {});

// Keeps the application state's language, description field, type, firm list and machine
// cache, and puts them back.
class AppStateGuard {
  public:
    AppStateGuard();
    ~AppStateGuard();
    // Program language and the description field that goes with it.
    static void setLanguage(const std::string& letter);

  private:
    std::string language_;
    core::Symbol beschr_;
    std::string typ_;
    std::optional<appstate::ChoiceArray> firms_;
    core::ObjectPtr maschGer_;
    std::shared_ptr<appstate::LookupTables> lookups_;
};

}  // namespace kb::data::test
