#include "data/DataFolderReorg.h"

#include <set>

#include "appstate/EnhancedAppState.h"
#include "data/CatalogueTables.h"
#include "data/DataFolderLock.h"
#include "data/KeyNumbering.h"
#include "data/MasterTables.h"
#include "data/PlanRows.h"
#include "data/PlanTables.h"
#include "data/SwapJournal.h"
#include "platform/core/Globals.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"

namespace kb::data {

using core::Value;

namespace {

template <class Rows>
void deleteRowsWithoutPlan(const std::set<double>& plans) {
    auto rows = openTable<Rows>(false);
    if (!rows->used()) return;
    rows->setOrder(Value(0));
    for (rows->goTop(); !rows->eof(); rows->skip()) {
        if (plans.count(planOf(*rows)) || !rows->lockCurrentRecord()) continue;
        // A row that cannot go now (its error shown) goes at the next reorganisation.
        (void)rows->deleteRecord();
        rows->unlock();
    }
    rows->close();
}

// A numbered table whose counter, key field and tag share one name.
template <class Table>
NumberedTable numbered(const char* name) {
    return {[] { return std::shared_ptr<BufferServer>(openTable<Table>(false)); },
            {name, name, name}};
}

// The data folder of the descriptors (all lie in one), else that of the tables by default.
std::string folderOf(const std::vector<ServerInfoPtr>& tables) {
    if (!tables.empty()) return tables.front()->pathName;
    const Value path = core::getGlobal("DBFPATH");
    return path.isString() ? path.asString() : std::string();
}

}  // namespace

bool deleteOrphanPlanRows() {
    auto pos = openTable<Pos>(true);
    // Without the plans every row would look orphaned.
    if (!pos->used()) return false;
    std::set<double> plans;
    pos->setOrder(Value(0));
    for (pos->goTop(); !pos->eof(); pos->skip()) plans.insert(planOf(*pos));
    pos->close();
    deleteRowsWithoutPlan<PosAllg>(plans);
    deleteRowsWithoutPlan<PosArb>(plans);
    deleteRowsWithoutPlan<PosPers>(plans);
    deleteRowsWithoutPlan<PosSub>(plans);
    return true;
}

bool repairKeyCounters() {
    return moveCountersPastNumbersInUse(
        {numbered<AllGef>("ALLGEFNR"), numbered<ArbAb>("ARBABNR"), numbered<GefStoff>("GEFSTOFFNR"),
         numbered<LaerMess>("LAERMESSNR"), numbered<MaschGer>("MASCHGERNR"),
         numbered<Personen>("PERSONENNR"), numbered<SchutzA>("SCHUTZANR"),
         numbered<SubUnter>("SUBUNTERNR")});
}

bool checkDataFolder(const std::vector<ServerInfoPtr>& tables, const core::ObjectPtr& owner,
                     const std::function<void()>& reorganise) {
    DataFolderLock lock(folderOf(tables), owner);
    if (!lock.held()) return false;
    // Before any table is looked at: a table whose swap was cut off would otherwise be found
    // missing or unreadable. A swap that cannot be recovered keeps its table out of the check.
    recoverSwaps(folderOf(tables), Value(owner));
    bool failed = false;
    {
        auto box = core::services().openWaitBox(
            owner, {}, core::resString(1083, "Dateien werden geprüft ..."));
        for (const auto& info : tables) {
            if (box) box->setText(info->caption);
            if (!info->check(Value(owner))) failed = true;
        }
        if (box) box->close();
    }
    if (failed && reorganise) reorganise();
    return true;
}

bool reorgDataFolder(const std::vector<ServerInfoPtr>& tables, const core::ObjectPtr& owner,
                     std::vector<std::string>* failed) {
    DataFolderLock lock(folderOf(tables), owner);
    if (!lock.held()) return false;
    // Another workstation's run may have been cut off since this one started.
    recoverSwaps(folderOf(tables), Value(owner));
    auto box = core::services().openWaitBox(owner, core::resString(1197, "Reorganisation"), {});
    appstate::appState().oMaschGer.reset();
    auto phase = [&box](int id, const char* text) {
        if (box) box->setText(core::resString(id, text));
    };
    std::vector<std::string> failures;
    // The copies of an earlier run that failed go before anything is touched.
    for (const auto& info : tables) info->removeCopyLeftovers(Value(owner));

    phase(1354, "verwaiste Sätze löschen");
    if (!deleteOrphanPlanRows()) failures.emplace_back("POS");

    phase(1152, "Indexe werden aufgebaut");
    for (const auto& info : tables) {
        if (!info->reorg(Value(owner), box.get())) failures.push_back(info->name);
    }

    phase(1422, "fortlaufende Nummern werden kontrolliert");
    if (!repairKeyCounters()) failures.emplace_back("NUMMERN");

    if (box) box->close();
    const bool ok = failures.empty();
    if (failed) *failed = std::move(failures);
    return ok;
}

}  // namespace kb::data
