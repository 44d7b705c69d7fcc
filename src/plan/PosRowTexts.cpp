/*
 * Edits a text cell of a plan grid page, in the page's row dialog or in a plain text dialog for
 * the one field. editRowText finds the field through currentColumnField, lets the chosen dialog
 * run, commits after OK and then notifies and refreshes the grid.
 */
#include "plan/PosRowTexts.h"

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "browse/QbBrowser.h"
#include "data/BufferServer.h"
#include "plan/PosPage3Form.h"
#include "plan/PosPageSupport.h"
#include "platform/core/StringFunctions.h"
#include "platform/grid/Grid.h"
#include "platform/gui/DialogWindow.h"
#include "ui/dialogs/TextEditDialog.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

std::string currentColumnField(PosPage3Form& page) {
    browse::QbBrowser* g = page.browser();
    if (!g || !g->grid()) return {};
    auto col = g->grid()->getColumn(g->grid()->currentColumn());
    return col ? std::string(col->fieldSym().name()) : std::string();
}

std::string columnCaption(PosPage3Form& page, const std::string& field) {
    browse::QbBrowser* g = page.browser();
    auto col = g && g->grid() ? g->grid()->getColumn(Symbol(field)) : nullptr;
    return col ? col->caption() : std::string();
}

// Returns false, with nothing shown, without a usable current row, when the column's field is not
// in fields, or when the row dialog cannot be created. Cancel still returns true.
bool editRowText(PosPage3Form& page, const std::vector<std::string>& fields, const char* rowDialog,
                 const TextDialogHook& hook) {
    auto rows = page.rowServer();
    const std::string field = currentColumnField(page);
    if (!rows || !rows->used() || rows->eof() ||
        std::find(fields.begin(), fields.end(), field) == fields.end())
        return false;
    browse::QbBrowser* g = page.browser();
    if (appstate::appState().lMitPosArbEditDialog && rowDialog && *rowDialog) {
        const Value args[] = {Value(page.shared_from_this()),
                              Value(std::static_pointer_cast<core::Object>(rows))};
        auto dialog = std::dynamic_pointer_cast<gui::DialogWindow>(
            core::ClassRegistry::instance().create(Symbol(rowDialog), core::Args(args, 2)));
        if (!dialog) return false;
        dialog->show(gui::SHOW_CENTERED);
        // Only a successful commit sends the record change. The refresh below runs in either case,
        // so the grid is also redrawn after Cancel.
        if (dialog->result() == 1 && commitLockedRow(page.planWindow(), *rows))
            rows->notify(dbserver::BindableServer::kRecordChange);
        if (g) g->refresh();
        return true;
    }
    const Value text = rows->fieldGet(Value(field));
    auto dialog = gui::makeWindow<ui::TextEditDialog>(&page, text, Value(true));
    dialog->setCaption(columnCaption(page, field));
    dialog->setSize({500, 300});
    if (hook.prepare) hook.prepare(*dialog);
    grid::Grid* grid = g ? g->grid() : nullptr;
    if (grid) grid->suspendNotification();
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() == 1) {
        rows->fieldPut(Value(field), Value(dialog->buffer()));
        // The result is not needed: a failed commit drops the buffered text, and the notices and
        // refresh below then show the stored one.
        commitLockedRow(page.planWindow(), *rows);
    } else if (hook.afterCancel) {
        hook.afterCancel();
    }
    // Must come before the notices below, or the grid would still be suspended when they are sent.
    if (grid) grid->resetNotification();
    rows->notify(dbserver::BindableServer::kFieldChange, Value(field));
    for (const std::string& other : hook.alsoChanged)
        rows->notify(dbserver::BindableServer::kFieldChange, Value(other));
    if (g) g->refresh();
    return true;
}

}  // namespace kb::plan
