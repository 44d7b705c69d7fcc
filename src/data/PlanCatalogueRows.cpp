/*
 * Filters catalogue rows by the plan's categories for the offers and writes chosen ones into the
 * plan's rows. The offers pass through offeredToPlan and hand out record numbers, by which
 * insertSubstances later finds the substances again. The two functions that change several
 * existing rows first collect their record numbers, then lock them all, and only then write. The
 * servers passed in are moved, so a caller must not count on its position afterwards.
 */
#include "data/PlanCatalogueRows.h"

#include <algorithm>
#include <set>

#include "appstate/AppUtilities.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "data/PlanRows.h"
#include "data/PlanTables.h"
#include "platform/core/Collation.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Value;

namespace {

std::string textOf(const Value& v) {
    return v.isString() ? v.asString() : std::string();
}

double numberIn(BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

// The record numbers of the plan's rows on rows (order "BaustNr") whose position is above p.
std::vector<uint32_t> rowsBehind(BufferServer& rows, double baustNr, double p) {
    // Collected before anything is written, since changing POSNR or deleting rows during the walk
    // could shift what skip() reaches next.
    std::vector<uint32_t> out;
    rows.setOrder(Value("BaustNr"));
    if (rows.seek(Value(keyText(baustNr, 10))))
        for (; !rows.eof() && numberIn(rows, "BAUSTNR") == baustNr; rows.skip())
            if (numberIn(rows, "POSNR") > p) out.push_back(rows.recNo());
    return out;
}

// Locks every record or none.
bool lockAll(BufferServer& rows, const std::vector<uint32_t>& records) {
    for (size_t i = 0; i < records.size(); ++i)
        if (!rows.rLock(records[i])) {
            // When the third lock is refused, the first two are released again, so the caller can
            // give up with none of them held.
            for (size_t j = 0; j < i; ++j) rows.unlock(records[j]);
            return false;
        }
    return true;
}

}  // namespace

bool offeredToPlan(Pos& plan, const std::string& kat) {
    return core::allTrim(kat).empty() || plan.isFirmKat(Value(kat));
}

std::vector<CatalogueEntry> catalogueOffer(BufferServer& catalogue, Pos& plan,
                                           const std::string& textColumn) {
    std::vector<CatalogueEntry> out;
    for (catalogue.goTop(); !catalogue.eof(); catalogue.skip())
        if (offeredToPlan(plan, textOf(catalogue.fieldGet(Value("FIRMKAT")))))
            out.push_back({textOf(catalogue.fieldGet(Value(textColumn))), catalogue.recNo()});
    return out;
}

void sortEntries(std::vector<CatalogueEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return core::collateUtf8(a.text, b.text) < 0;
    });
}

std::vector<CatalogueEntry> substanceOffer(BufferServer& gefStoff, Pos& plan,
                                           const std::string& spr) {
    const std::string column = "BESCHR" + core::allTrim(spr);
    gefStoff.setOrder(Value("FirmKat"));
    std::vector<CatalogueEntry> out = catalogueOffer(gefStoff, plan, column);
    std::set<uint32_t> seen;
    // The second walk can meet the same records again; insert() reports true only for a record not
    // yet offered, so a substance found by both orders appears once.
    for (const auto& e : out) seen.insert(e.recNo);
    const double firm = numberIn(plan, "FIRMENNR");
    gefStoff.setOrder(Value("FirmenNr"));
    if (gefStoff.seek(Value(keyText(firm, 4))))
        for (; !gefStoff.eof() && numberIn(gefStoff, "FIRMENNR") == firm; gefStoff.skip())
            if (offeredToPlan(plan, textOf(gefStoff.fieldGet(Value("FIRMKAT")))) &&
                seen.insert(gefStoff.recNo()).second)
                out.push_back({textOf(gefStoff.fieldGet(Value(column))), gefStoff.recNo()});
    sortEntries(out);
    return out;
}

bool reloadStandardHazards(BufferServer& rows, const std::string& kat, const std::string& spr,
                           double baustNr) {
    // The bound lies far below the positions in use, so rows at 0 are taken too.
    const std::vector<uint32_t> old = rowsBehind(rows, baustNr, -1e300);
    if (!lockAll(rows, old)) return false;
    // Every row of the plan goes: the server's own delete would renumber rows that go too.
    bool deleted = true;
    for (uint32_t rec : old)
        if (rows.goTo(rec) && !rows.BufferServer::deleteRecord()) deleted = false;
    rows.unlock();
    // A row that could not go has shown its error; copying now would put the standard rows
    // beside it twice, so the plan keeps the rows it has.
    if (deleted) copyStandardHazards(rows, kat, spr, baustNr);
    // True means that the locks were granted, not that the rows were replaced.
    return true;
}

bool insertSubstances(BufferServer& rows, BufferServer& others, BufferServer& gefStoff,
                      double baustNr, double p, const std::vector<uint32_t>& substances,
                      const std::string& spr) {
    const std::string l = core::allTrim(spr);
    const std::vector<uint32_t> behind = rowsBehind(others, baustNr, p);
    // These locks come before the first append, so a refusal leaves nothing half inserted.
    if (!lockAll(others, behind)) return false;
    double k = 0;
    for (uint32_t rec : substances) {
        if (!gefStoff.goTo(rec) || gefStoff.eof() || !rows.append()) continue;
        rows.fieldPut(Value("BAUSTNR"), Value(baustNr));
        // k grows only for a record that was found and appended, so a missing substance leaves no
        // gap. With p = 3 and the second of three missing, the new rows stand at 4 and 5.
        rows.fieldPut(Value("POSNR"), Value(p + (++k)));
        rows.fieldPut(Value("GEFSTOFFNR"), gefStoff.fieldGet(Value("GEFSTOFFNR")));
        rows.fieldPut(Value("BESCHR"), gefStoff.fieldGet(Value("BESCHR" + l)));
        rows.fieldPut(Value("VERWEND"), gefStoff.fieldGet(Value("VERWEND" + l)));
        const bool stored = rows.commit();
        rows.unlock(rows.recNo());
        // A row that could not be written has shown its error; the rows behind move on by
        // the rows that were inserted, so no two share a position.
        if (!stored) {
            // Takes back the place of the failed row: if the third of three fails, k returns to 2
            // and the rows behind move by 2.
            --k;
            break;
        }
    }
    for (uint32_t rec : behind) {
        if (!others.goTo(rec)) continue;
        // The list dates from before the appends, so the new rows are not moved. With p = 3 and k
        // = 2 a row at 4 goes to 6, behind the new ones at 4 and 5.
        others.fieldPut(Value("POSNR"), Value(numberIn(others, "POSNR") + k));
        if (!others.commit()) break;  // its error is shown; the rest keep their positions
    }
    others.unlock();
    return true;
}

std::vector<WorkSectionEntry> workSectionOffer(BufferServer& arbAb, Pos& plan,
                                               const std::string& spr) {
    const std::string l = core::allTrim(spr);
    std::vector<WorkSectionEntry> out;
    arbAb.setOrder(Value("ArbAb"));
    for (arbAb.goTop(); !arbAb.eof(); arbAb.skip()) {
        if (!offeredToPlan(plan, textOf(arbAb.fieldGet(Value("FIRMKAT"))))) continue;
        WorkSectionEntry e;
        e.name = core::allTrim(textOf(arbAb.fieldGet(Value("ARBAB" + l))));
        e.description =
            appstate::firstLine(core::allTrim(textOf(arbAb.fieldGet(Value("BESCHR" + l)))));
        if (e.name.empty() && e.description.empty()) continue;
        e.recNo = arbAb.recNo();
        e.posNr = numberIn(arbAb, "POSNR");
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.posNr < b.posNr; });
    return out;
}

// Fills the fields without a commit: rows must stand on the row to fill and arbAb on the chosen
// section, and storing the result is left to the caller.
void fillWorkSectionRow(BufferServer& rows, BufferServer& arbAb, const std::string& spr,
                        bool machines) {
    const std::string l = core::allTrim(spr);
    auto copy = [&](const char* to, const std::string& from) {
        rows.fieldPut(Value(to), arbAb.fieldGet(Value(from)));
    };
    copy("ARBAB", "ARBAB" + l);
    copy("ARBABNR", "ARBABNR");
    copy("BESCHR", "BESCHR" + l);
    copy("MASCHINEN", "MASCHINEN" + l);
    // The catalogue's MASCHINEN without a language suffix holds the machine numbers, while the
    // suffixed field above holds the text.
    if (machines) copy("MASCHINENM", "MASCHINEN");
    copy("BEMERK", "BEMERK" + l);
    copy("GEFAHR", "GEFAHR" + l);
    copy("GEFDRITTE", "GEFDRITTE");
    copy("SCHUTZM", "SCHUTZM" + l);
}

}  // namespace kb::data
