#pragma once
// Catalogue rows that belong either to a firm category or to a contractor firm (the hazardous
// substances and the machines): a System row (the shipped standard data) carries its firm
// category FIRMKAT and the firm number 0, an own row a contractor firm FIRMENNR and no
// category.

#include <optional>
#include <string>

namespace kb::dbserver {
class DbServer;
}

namespace kb::data {

// The own contractor firm of program type "E".
struct OwnFirm {
    double nr = 0;
    std::string name;  // FNAME, right-trimmed
};

// The first record of FIRMA in its default order (opened shared and read-only, then closed);
// none when the table does not open or holds no firm.
std::optional<OwnFirm> ownFirm();

// Before the first save of a row: a System row keeps no contractor firm (FIRMENNR 0), an own
// row no firm category (FIRMKAT empty).
void settleOwner(dbserver::DbServer& row);

// A row that is not System made outside program type "S" (a new row, or a copy of any row):
// no firm category and, in program type "E", the own firm. Answers the own firm put in.
std::optional<OwnFirm> presetOwnRow(dbserver::DbServer& row);

}  // namespace kb::data
