#pragma once
// The rules of a new record's name: required (1109), and not taken by the first row that a seek
// of the typed name, trimmed and in capitals, finds in the server's current order. The row takes
// the name when its field and the typed name are equal without trailing blanks (case kept); a
// row whose name only begins with the typed one does not take it.

#include <functional>
#include <memory>

#include "catalogues/EntityEdit.h"

namespace kb::masterdata {

// rows: a server of the table on the order to seek in (closed here), or one that did not open.
bool newNameFree(catalogues::EntityEdit& w, const core::Symbol& name, dbserver::DbServer& rows,
                 int takenId, const char* takenText);

// The edit window's rule: the name field may not be empty (1080).
std::function<bool(catalogues::EntityEdit&)> requiredField(const core::Symbol& name);

}  // namespace kb::masterdata
