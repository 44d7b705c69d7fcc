#pragma once
// The double click on a text cell of a plan grid page: with the row dialogs switched on the
// page's row dialog (created by class name with the page and its row server) edits the row,
// else the text dialog edits that one field. Either way the row is written under its lock only
// after OK; a row another workstation holds gives 5178 and is read again.

#include <string>
#include <vector>

namespace kb::plan {

class PosPage3Form;

// The field of the grid's current column, "" when there is none.
std::string currentColumnField(PosPage3Form& page);
// The caption of the grid column on field.
std::string columnCaption(PosPage3Form& page, const std::string& field);
// Edits the current column's field of the current row when it is one of fields; true when
// something was offered for editing.
bool editRowText(PosPage3Form& page, const std::vector<std::string>& fields, const char* rowDialog);

}  // namespace kb::plan
