/*
 * Builds a catalogue's list window from its EntityMember description and guards its delete. The
 * constructor settles the server, completeCreation turns the start argument into a record, hands
 * the server to the grid, adds the columns and moves to the start record near the end.
 * deleteRecord puts a refusal and a question of its own in front of the list base's delete.
 */
#include "catalogues/EntityBrowser.h"

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "browse/QbBrowser.h"
#include "data/PlanRows.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

std::string ResText::get() const {
    return core::resString(id, text);
}

// The name is built from the table: GEFAHR gives _GEFAHREDIT.
Symbol EntityMember::editForm() const {
    return Symbol("_" + table.name() + "EDIT");
}

std::string languageField(const std::string& stem) {
    const std::string& lang = appstate::appState().cLanguage;
    return stem + (lang == "I" ? "I" : lang == "E" ? "E" : "D");
}

// An object that is not a DbServer counts as not passed. The result is null when the class creates
// nothing that is a DbServer, so callers have to test it.
std::shared_ptr<dbserver::DbServer> memberServer(const Value& passed, const Symbol& table) {
    if (passed.isObject())
        if (auto s = std::dynamic_pointer_cast<dbserver::DbServer>(passed.asObject())) return s;
    const Value args[] = {Value(), Value(true), Value(false)};
    return std::dynamic_pointer_cast<dbserver::DbServer>(
        core::ClassRegistry::instance().create(table, core::Args(args)));
}

namespace {

gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

}  // namespace

KB_DEFINE_CLASS(EntityBrowser, browse::StdBrowser)

EntityBrowser::EntityBrowser(core::Args args, const EntityMember& member)
    : browse::StdBrowser(windowOf(core::argAt(args, 0)),
                         memberServer(core::argAt(args, 2), member.table), core::argAt(args, 3),
                         member.passSelect ? core::argAt(args, 4) : Value()),
      member_(member),
      start_(core::argAt(args, 5)) {
    if (!member.preDelete.empty()) setPreDeleteMethod(member.preDelete);
}

void EntityBrowser::completeCreation() {
    browse::StdBrowser::completeCreation();
    browse::QbBrowser* g = browser();
    if (!server_ || !server_->used() || !g) return;
    // A key that is not found, or a record number below 1, leaves startRecord_ at 0 and the list
    // starts at the top.
    switch (member_.start) {
        case StartKind::Key:
            if (start_.isString() && !start_.asString().empty() && server_->seek(start_, true) &&
                server_->found())
                startRecord_ = server_->recNo();
            break;
        case StartKind::RecordNumber:
            if (start_.isNumber() && start_.asNumber() >= 1)
                startRecord_ = static_cast<uint32_t>(start_.asNumber());
            break;
        case StartKind::None:
            break;
    }
    g->use(server_, std::vector<Value>{});
    g->grid()->setViewLogicAsCheckBox(member_.checkBoxColumns);
    for (const ListColumn& c : member_.columns)
        if (!c.shownWhen || c.shownWhen())
            addColumn(c.caption.get(), Value(c.language ? languageField(c.field) : c.field), c.kind,
                      c.width);
    setupSearchOrders();
    restoreSettings();
    // The position is set after the search orders and the saved settings, so nothing these do to
    // the server decides where the list starts.
    if (startRecord_ >= 1)
        server_->goTo(startRecord_);
    else
        server_->goTop();
    if (gui::Control* search = control(101)) setFocusDelayed(search);
    setCaption(member_.listCaption.get());
    enableBalloons();
}

bool EntityBrowser::deleteRecord(const Value& ask) {
    if (member_.systemRows && server_ && !server_->eof() && !appstate::isSystemVersion()) {
        const Value system = server_->fieldGet(Value("SYSTEM"));
        if (system.isLogical() && system.asLogical()) {
            core::errBox(Value(shared_from_this()),
                         Value(core::resString(1230, "System-Satz darf nicht gelöscht werden!")));
            return false;
        }
    }
    // The plan check runs whatever ask says. A key that is not a number is looked up as 0.
    if (*member_.planKey != 0 && server_ && !server_->eof()) {
        const Value key = server_->fieldGet(Value(member_.planKey));
        const std::vector<std::string> uses =
            data::planUses(member_.table.name(), key.isNumber() ? key.asNumber() : 0);
        if (!uses.empty()) {
            // At most ten places are named while %1 gets the full number: 12 uses give ten names
            // followed by ", ...".
            const size_t shown = std::min<size_t>(uses.size(), 10);
            std::string named;
            for (size_t i = 0; i < shown; ++i) named += (i ? ", " : "") + uses[i];
            if (shown < uses.size()) named += ", ...";
            const std::string text = core::parmSubst(
                core::resString(1955,
                                "Dieser Satz wird an %1 Stellen verwendet (%2) - soll er "
                                "wirklich gelöscht werden?"),
                Value(static_cast<int64_t>(uses.size())), Value(named));
            // No also returns true, so true does not tell the caller that the row is gone. After
            // Yes the base gets false for ask, because the question has been put already.
            if (!core::noYesBox(shared_from_this(), core::resString(5418, "Satz löschen"), text))
                return true;
            return browse::StdBrowser::deleteRecord(Value(false));
        }
    }
    return browse::StdBrowser::deleteRecord(ask);
}

}  // namespace kb::catalogues
