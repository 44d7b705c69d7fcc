#pragma once
// The choice lists of the firm and person pages, built without windows: each row a display
// text (the fields without their trailing blanks, so that the tab stop lines the second column
// up) and the record number in its table, sorted stably by the text with "<" (rows of equal
// text keep their table order). Each opens its own shared read-only instance and closes it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace kb::dbserver {
class DbServer;
}

namespace kb::masterdata {

struct ChoiceRow {
    std::string text;
    uint32_t record = 0;
};

// The persons of that firm and those of no firm: name, a tab, the first telephone.
std::vector<ChoiceRow> personChoices(double firm);
// Every contractor firm: name, a tab, the place (trimmed).
std::vector<ChoiceRow> firmChoices();
// A text field's value ("" for another type).
std::string textOf(dbserver::DbServer& server, const char* field);

// The rows as the choice dialog's {text, record number} items.
core::Array choiceItems(const std::vector<ChoiceRow>& rows);

}  // namespace kb::masterdata
