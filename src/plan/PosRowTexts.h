#pragma once
// The double click on a text cell of a plan grid page: with the row dialogs switched on the
// page's row dialog (created by class name with the page and its row server) edits the row,
// else the text dialog edits that one field. Either way the row is written under its lock only
// after OK; a row another workstation holds gives 5178 and is read again.

#include <functional>
#include <string>
#include <vector>

namespace kb::ui {
class TextEditDialog;
}

namespace kb::plan {

class PosPage3Form;

// The field of the grid's current column, "" when there is none.
std::string currentColumnField(PosPage3Form& page);
// The caption of the grid column on field.
std::string columnCaption(PosPage3Form& page, const std::string& field);
// What a page adds to the text dialog: prepare runs on the dialog before it is shown (a select
// action, say); afterCancel runs when it ended without OK, while the grid's notifications are
// still suspended; alsoChanged names further fields whose cells are redrawn afterwards.
struct TextDialogHook {
    std::function<void(ui::TextEditDialog&)> prepare;
    std::function<void()> afterCancel;
    std::vector<std::string> alsoChanged;
};

// Edits the current column's field of the current row when it is one of fields; true when
// something was offered for editing. The row dialog is used only when one is named.
bool editRowText(PosPage3Form& page, const std::vector<std::string>& fields, const char* rowDialog,
                 const TextDialogHook& hook = {});

}  // namespace kb::plan
