/*
 * Lists the safety plans, deletes a plan together with its rows in other tables, and starts the
 * printing of a plan. The window binds its server to the grid first and then adds columns, search
 * orders and saved settings. A delete removes the plan's own row before data::deletePlanRows
 * clears the dependent tables by the plan number, which is read beforehand. Printing gets the same
 * server that the list uses, and registerPlanClasses makes all plan windows known.
 */
#include "plan/PosBrowser.h"

#include <QWidget>

#include "appstate/EnhancedAppState.h"
#include "appstate/RuntimeLibraries.h"
#include "browse/QbBrowser.h"
#include "data/PlanRows.h"
#include "plan/PlanRegistration.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

namespace {

// A value that is no object or no window gives null, so the constructor accepts missing or foreign
// arguments without an error.
gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

std::shared_ptr<dbserver::DbServer> serverOf(const Value& v) {
    return v.isObject() ? std::dynamic_pointer_cast<dbserver::DbServer>(v.asObject()) : nullptr;
}

// Any name other than the three tested gets the subcontractors' caption, so a further table would
// need its own line here.
std::string tableCaption(const std::string& table) {
    if (table == "POSALLG") return core::resString(1036, "Allgemeine Gefahren");
    if (table == "POSARB") return core::resString(1048, "Arbeitsabschnitte");
    if (table == "POSPERS") return core::resString(1169, "Mitarbeiter");
    return core::resString(1226, "Subunternehmen");
}

}  // namespace

KB_DEFINE_CLASS_NAMED(PosBrowser, "POSBROWSER", browse::StdBrowser,
                      KB_METHOD(PosBrowser, selectRecord))

PosBrowser::PosBrowser(core::Args args)
    : PosBrowser(windowOf(core::argAt(args, 0)), serverOf(core::argAt(args, 2)),
                 core::argAt(args, 3)) {}

PosBrowser::PosBrowser(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server, Value caller)
    : browse::StdBrowser(owner, std::move(server), std::move(caller)) {}

void PosBrowser::completeCreation() {
    browse::StdBrowser::completeCreation();
    setCaption(core::resString(1292, "Sicherheits-Pläne"));
    browse::QbBrowser* g = browser();
    if (!g || !server_) return;
    g->use(server_, std::vector<Value>{});
    g->grid()->setViewLogicAsCheckBox(true);
    // Firm number and category are shown only outside program type "E"; the other columns appear
    // in both cases.
    const bool full = !appstate::isEinzelVersion();
    using grid::ColumnKind;
    addColumn(core::resString(1229, "System"), Value("SYSTEM"));
    if (full) addColumn(core::resString(1176, "Nr."), Value("FIRMENNR"));
    addColumn(core::resString(1056, "Auftragnehmer"), Value("FNAME"), ColumnKind::Access, 100);
    if (full) addColumn(core::resString(1134, "Firmen-Kategorie"), Value("FIRMKAT"));
    addColumn(core::resString(1055, "Auftraggeber"), Value("AUFGEBER"), ColumnKind::Field, 100);
    addColumn(core::resString(1176, "Nr."), Value("BAUSTNR"));
    addColumn(core::resString(1061, "Baustelle"), Value("BAUSTELLNAME"), ColumnKind::Access, 300);
    addColumn(core::resString(1116, "Erfasst"), Value("DATERF"));
    addColumn(core::resString(1186, "PLZ"), Value("PLZ"));
    addColumn(core::resString(1180, "Ort"), Value("ORT"));
    addColumn(core::resString(1225, "Strasse"), Value("STR"));
    setupSearchOrders();
    restoreSettings();
    server_->goTop();
    enableBalloons();
}

// The result does not tell whether a plan was deleted: read-only mode, a declined question and a
// failed delete all answer true. Only a protected system record and a failed lock answer false.
bool PosBrowser::deleteRecord(const Value&) {
    if (!server_) return true;
    // The number is read now because the row is gone by the time deletePlanRows needs it.
    const Value nr = server_->fieldGet(Value("BAUSTNR"));
    const double baustNr = nr.isNumber() ? nr.asNumber() : 0;
    if (isReadOnly()) {
        core::msgBeep();
        return true;
    }
    const Value system = server_->fieldGet(Value("SYSTEM"));
    if (!appstate::isSystemVersion() && system.isLogical() && system.asLogical()) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(1230, "System-Satz darf nicht gelöscht werden!")));
        return false;
    }
    if (!standsOnRecord()) return true;
    if (!confirmDelete()) return true;
    if (!server_->lockCurrentRecord()) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5178, "Kann Satz nicht sperren!")));
        return false;
    }
    // The key, too, has to be taken while the server still stands on the plan; it serves to find
    // the place in the list after the delete.
    const Value key = server_->orderInfo(38);
    const bool ok = server_->deleteRecord();
    // The lock goes whatever the delete answered.
    server_->unlock();
    if (!ok) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5427, "Kann diesen Satz nicht löschen!")));
        if (status()) core::errBox(Value(shared_from_this()), Value(status()->description()));
        if (browse::QbBrowser* g = browser()) {
            g->refresh();
            g->setFocus();
        }
        return true;
    }
    broadcastChange();
    // The list stands on the plan that followed, or on the new last one.
    if (!key.isNil()) server_->seek(key, true);
    if (server_->eof() || server_->deleted()) server_->goBottom();

    // The owner window is disabled while the dependent rows are deleted, so it takes no input
    // meanwhile, and enabled again before any message appears.
    QWidget* ownerWidget = owner() ? owner()->widget() : nullptr;
    if (ownerWidget) ownerWidget->setEnabled(false);
    const std::string deleting = core::resString(1164, "Löschen");
    std::vector<std::string> kept;
    {
        auto box = core::services().openWaitBox(shared_from_this(), {}, deleting);
        // The callback gets each table's name and shows its caption in the wait box. The result
        // names the tables that still hold rows of the plan.
        kept = data::deletePlanRows(baustNr, [&](const std::string& table) {
            if (box) box->setText(deleting + " " + tableCaption(table));
        });
        if (box) box->close();
    }
    if (ownerWidget) ownerWidget->setEnabled(true);
    if (!kept.empty()) {
        std::string text =
            core::resString(2520,
                            "Folgende Tabellen enthalten noch Zeilen des gelöschten Plans; die "
                            "Reorganisation entfernt sie:");
        for (const std::string& t : kept) text += "\r\n" + t;
        core::errBox(Value(shared_from_this()), Value(text));
    }
    if (browse::QbBrowser* g = browser()) {
        g->refresh();
        g->setFocus();
    }
    server_->skip(0);
    return true;
}

void PosBrowser::selectRecord() {
    printPlan(owner() ? owner()->shared_from_this() : core::ObjectPtr(), server_);
}

bool printPlan(const core::ObjectPtr& owner, const std::shared_ptr<dbserver::DbServer>& pos) {
    if (!pos || !appstate::appLoadVpeDll()) return false;
    const Value args[] = {Value(owner), Value(std::static_pointer_cast<core::Object>(pos))};
    auto printer = core::ClassRegistry::instance().create(Symbol("POSPRINT"), core::Args(args, 2));
    if (!printer) return false;
    // Printing goes on only if INITIALIZE answers with a logical true; no answer, or one of
    // another type, counts as a refusal.
    const Value ready = printer->sendIfDefined(Symbol("INITIALIZE"));
    if (!ready.isLogical() || !ready.asLogical()) return false;
    printer->send(Symbol("PROCESS"), {Value(true)});
    return true;
}

void registerPlanWindows();
void registerSiteDataPage();

void registerPlanClasses() {
    gui::registerWindowClass<PosBrowser>();
    registerPlanWindows();
    registerSiteDataPage();
    registerPlanPages();
    registerPlanRowClasses();
    registerPlanHazardPages();
}

}  // namespace kb::plan
