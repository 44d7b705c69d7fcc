/*
 * Gives the plan pages their common helpers for reading values, holding resources for a scope,
 * writing rows and choosing a group. The writing functions share one pattern: notifications are
 * suspended during the change, resumed, and followed by a message that suits the outcome.
 * appendRow ends in commitAppendedRow, and failed locks and appends end in reportLockedRow.
 */
#include "plan/PosPageSupport.h"

#include <QString>

#include <algorithm>

#include "browse/ChoiceDialog.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Control.h"
#include "platform/gui/DataWindow.h"
#include "ui/framework/GeneralDataWindow.h"
#include "ui/framework/WindowConventions.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

// Null when the first argument is not an object or not a window. The returned pointer does not
// keep the window alive.
gui::Window* pageOwner(core::Args args) {
    const Value o = core::argAt(args, 0);
    return o.isObject() ? dynamic_cast<gui::Window*>(o.asObject().get()) : nullptr;
}

std::shared_ptr<dbserver::BindableServer> ownerServer(gui::Window* owner) {
    auto* w = dynamic_cast<gui::DataWindow*>(owner);
    return w ? w->serverPtr() : nullptr;
}

// The page's key table keeps this block, so the block holds the page weakly; a strong pointer
// would keep the page alive through itself. The message goes to the page's owner, not to the page.
void bindOkKey(ui::GeneralDataWindow& page) {
    std::weak_ptr<core::Object> self = page.weak_from_this();
    page.conventions().setKey(123, ui::makeBlock([self](core::Args) {
                                  auto p = std::dynamic_pointer_cast<gui::Window>(self.lock());
                                  gui::Window* plan = p ? p->owner() : nullptr;
                                  if (plan) plan->sendIfDefined(Symbol("OKBUTTON"));
                                  return Value();
                              }));
}

// A value that is not a number reads as 0, so callers cannot tell it from a stored 0.
double numberField(data::BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

std::string textField(data::BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? v.asString() : std::string();
}

// A control may hold its number as text, which is trimmed before it is converted.
double numberOfControl(const gui::Control& c) {
    const Value v = c.value();
    if (v.isNumber()) return v.asNumber();
    if (v.isString()) return data::textValue(core::allTrim(v.asString()));
    return 0;
}

WaitPointer::WaitPointer(gui::Window* w) : w_(w) {
    if (w_) w_->setPointer(gui::POINTER_HOURGLASS);
}

// The arrow is set whatever pointer was shown before, so the scope should end before a dialog that
// needs the normal pointer.
WaitPointer::~WaitPointer() {
    if (w_) w_->setPointer(gui::POINTER_ARROW);
}

// The table may have been closed earlier in the scope; used() prevents a second close.
ScopedClose::~ScopedClose() {
    if (s_ && s_->used()) s_->close();
}

// The refresh comes before the notification, so the grid already shows the refreshed row behind
// the error box. Notifications must be active again when this is called.
void reportLockedRow(gui::Window* owner, data::BufferServer& rows) {
    rows.refresh();
    rows.notify(dbserver::BindableServer::kRecordChange);
    core::errBox(Value(owner ? owner->shared_from_this() : core::ObjectPtr()),
                 Value(core::resString(5178, "Kann Satz nicht sperren!")));
}

// Callers put their fields first and then call this. After false the row has been refreshed, so
// their values must not be assumed to be in it.
bool commitLockedRow(gui::Window* owner, data::BufferServer& rows) {
    if (!rows.lockCurrentRecord()) {
        reportLockedRow(owner, rows);
        return false;
    }
    rows.suspendNotification();
    const bool ok = data::commitAndRelease(rows);
    rows.resetNotification();
    if (!ok) {
        rows.refresh();
        // A row deleted at another workstation leaves the grid.
        rows.notify(data::droppedAfterDeletion(&rows) ? dbserver::BindableServer::kFileChange
                                                      : dbserver::BindableServer::kRecordChange);
    }
    return ok;
}

// Expects the notifications to be suspended, as appendRow does, and resumes them itself. The row
// is unlocked even when the commit failed.
bool commitAppendedRow(gui::Window* owner, data::BufferServer& rows) {
    const bool ok = rows.commit();
    rows.unlock(rows.recNo());
    rows.resetNotification();
    if (!ok) {
        reportLockedRow(owner, rows);
        return false;
    }
    rows.notify(dbserver::BindableServer::kAppend);
    return true;
}

bool appendRow(gui::Window* owner, data::BufferServer& rows, const std::function<void()>& fill) {
    rows.suspendNotification();
    if (!rows.append()) {
        rows.resetNotification();
        return false;
    }
    // fill runs on the new row while notifications are off, so the grid learns of the row only
    // once it is filled and committed.
    fill();
    return commitAppendedRow(owner, rows);
}

uint32_t chooseGroup(gui::Window* plan, const std::vector<std::pair<std::string, uint32_t>>& groups,
                     const std::string& caption) {
    if (groups.empty()) return 0;
    core::Array items;
    int width = 350;
    for (const auto& [text, recNo] : groups) {
        items.push_back(Value::array({Value(text), Value(static_cast<double>(recNo))}));
        // Ten units for each character, at least 350 and at most the plan's width: 30 characters
        // give 350, 50 give 500, or 400 in a plan 400 wide.
        width = std::max(width, 10 * static_cast<int>(QString::fromStdString(text).size()));
    }
    if (plan) width = std::min(width, plan->canvasArea().extent.width);
    auto dialog = gui::makeWindow<browse::ChoiceDialog>(plan, Value::array(items));
    dialog->setCaption(caption);
    dialog->setDialogSize({width, 300});
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1) return 0;
    const Value chosen = dialog->selected();
    const int n = chosen.isNumber() ? static_cast<int>(chosen.asNumber()) : 0;
    // The dialog counts from 1, so choice 2 returns the record number of groups[1]. Anything
    // outside the list returns 0, the same as no choice.
    if (n < 1 || n > static_cast<int>(groups.size())) return 0;
    return groups[static_cast<size_t>(n - 1)].second;
}

}  // namespace kb::plan
