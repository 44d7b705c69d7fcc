/*
 * Deletes the plans of a number range with their rows in four dependent tables. Nothing is deleted
 * unless all five tables opened. Plans are walked in ascending number, and under a plan's lock its
 * dependent rows go before the plan itself.
 */
#include "data/PlanRangeDeletion.h"

#include <memory>
#include <vector>

#include "appstate/AppUtilities.h"
#include "data/AppDbServer.h"
#include "data/PlanRows.h"
#include "data/PlanTables.h"

namespace kb::data {

using core::Value;

int64_t deletePlanRange(
    uint64_t lower, uint64_t upper,
    const std::function<void(const std::string&, const std::string&)>& progress) {
    auto pos = openTable<Pos>(false);
    std::vector<std::shared_ptr<BufferServer>> rows = {
        openTable<PosAllg>(false), openTable<PosArb>(false), openTable<PosPers>(false),
        openTable<PosSub>(false)};
    bool open = pos->used();
    for (const auto& r : rows) open = open && r->used();
    // -1 tells a table that did not open from a range in which nothing was deleted, which gives 0.
    int64_t deleted = -1;
    if (open) {
        deleted = 0;
        pos->setOrder(Value("BAUSTNR"));
        // Without an exact match the seek goes to the next higher number: with lower 100 and plans
        // 90 and 120 it starts at 120.
        pos->seek(Value(keyText(static_cast<double>(lower), 10)), true);
        for (; !pos->eof(); pos->skip()) {
            const double nr = planOf(*pos);
            if (nr > static_cast<double>(upper)) break;
            if (nr < static_cast<double>(lower) || pos->fieldGet(Value("SYSTEM")).asLogical())
                continue;
            // The plan is locked before anything of it goes: a plan another workstation holds
            // keeps its rows.
            if (!pos->lockCurrentRecord()) continue;
            const Value site = pos->fieldGet(Value("BBESCHR"));
            const std::string plan =
                numberText(nr) + " " + appstate::firstLine(site.isString() ? site.asString() : "");
            if (progress) progress(plan, "");
            for (size_t i = 0; i < rows.size(); ++i) {
                // The names pair with rows by index, so both lists must keep the same order.
                if (progress) progress(plan, deletedRowTables()[i]);
                deleteRowsOfPlan(*rows[i], nr);
            }
            if (pos->deleteRecord()) ++deleted;
            pos->unlock();
        }
    }
    pos->close();
    for (const auto& r : rows) r->close();
    return deleted;
}

}  // namespace kb::data
