#pragma once
// The rows of one firm category in the ten catalogue and master tables, deleted when the
// category goes (headless: no window, no message).
//
// The tables are walked in this order: ALLGEF, ARBAB, ARBABGR, DOKUMENT, GEFAHR, GEFSTOFF,
// MASCHGER, PERSONEN, SCHUTZA, VERSCH. Each is created by its class name (its own file in the
// data folder, shared, read-write); one that does not open is skipped (the data layer reports
// it). In record order, a row belongs to the category when its FIRMKAT trimmed on both sides
// is the key exactly; in a table with a SYSTEM field only the rows marked SYSTEM go. A row that
// cannot be locked stays. A run-time error ends the walk: the rows deleted so far stay deleted.

#include <functional>
#include <string>
#include <vector>

#include "catalogues/EntityMember.h"

namespace kb::catalogues {

struct CascadeTable {
    const char* table;
    ResText text;
};
// The ten tables in their order, with the wait-box text of each.
const std::vector<CascadeTable>& categoryCascadeTables();

struct CascadeResult {
    int deleted = 0;
    // A run-time error broke the walk off; its description.
    bool failed = false;
    std::string error;
};

// Deletes the category's rows; announce is called with each table before it is opened.
CascadeResult deleteCategoryRows(const std::string& key,
                                 const std::function<void(const CascadeTable&)>& announce = {});

}  // namespace kb::catalogues
