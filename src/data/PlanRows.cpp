#include "data/PlanRows.h"

#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/PlanTables.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"

namespace kb::data {

using core::Value;

namespace {

std::string textOf(const Value& v) {
    return v.isString() ? v.asString() : std::string();
}

std::string trimmedField(BufferServer& server, const char* field) {
    return core::allTrim(textOf(server.fieldGet(Value(field))));
}

std::shared_ptr<BufferServer> openRows(const std::string& table) {
    if (table == "POSALLG") return openTable<PosAllg>(false);
    if (table == "POSARB") return openTable<PosArb>(false);
    if (table == "POSPERS") return openTable<PosPers>(false);
    if (table == "POSGEFST") return openTable<PosGefSt>(false);
    return openTable<PosSub>(false);
}

double numberIn(BufferServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

std::string useText(double baustNr, const std::string& what) {
    // The plan number as the plan list shows it, without a thousands separator.
    return core::parmSubst(core::resString(1956, "Plan %1: %2"),
                           Value(std::to_string(static_cast<int64_t>(baustNr))), Value(what));
}

// The rows of one row table whose field holds key, each as a use of the page's caption.
void rowUses(const std::string& table, const char* field, double key, const std::string& what,
             std::vector<std::string>& uses) {
    auto rows = openRows(table);
    if (!rows->used()) return;
    rows->setOrder(Value("BAUSTNR"));
    for (rows->goTop(); !rows->eof(); rows->skip())
        if (numberIn(*rows, field) == key) uses.push_back(useText(planOf(*rows), what));
    rows->close();
}

// Puts the server on the first row of the plan in its "BaustNr" order; false when it has none.
bool seekPlan(BufferServer& rows, double baustNr) {
    if (!rows.used()) return false;
    rows.setOrder(Value("BAUSTNR"));
    rows.seek(Value(keyText(baustNr, 10)), true);
    return !rows.eof() && planOf(rows) == baustNr;
}

}  // namespace

double planOf(BufferServer& row) {
    const Value v = row.fieldGet(Value("BAUSTNR"));
    return v.isNumber() ? v.asNumber() : 0;
}

const std::vector<std::string>& deletedRowTables() {
    static const std::vector<std::string> tables = {"POSALLG", "POSARB", "POSPERS", "POSSUB"};
    return tables;
}

const std::vector<std::string>& copiedRowTables() {
    static const std::vector<std::string> tables = {"POSALLG", "POSARB", "POSPERS", "POSGEFST",
                                                    "POSSUB"};
    return tables;
}

bool deleteRowsOfPlan(BufferServer& rows, double baustNr) {
    bool all = true;
    seekPlan(rows, baustNr);
    for (; !rows.eof() && planOf(rows) == baustNr; rows.skip()) {
        // Every row of the plan goes, so the others' positions need no renumbering.
        if (!rows.lockCurrentRecord() || !rows.BufferServer::deleteRecord()) all = false;
        rows.unlock();
    }
    return all;
}

std::vector<std::string> deletePlanRows(double baustNr,
                                        const std::function<void(const std::string&)>& onTable) {
    std::vector<std::string> kept;
    for (const std::string& table : deletedRowTables()) {
        if (onTable) onTable(table);
        auto rows = openRows(table);
        if (!rows->used()) {
            kept.push_back(table);
            continue;
        }
        const bool stayed = !deleteRowsOfPlan(*rows, baustNr);
        rows->close();
        if (stayed) kept.push_back(table);
    }
    return kept;
}

namespace {

// Appends each row's values to its table under the plan number target. The positions are taken
// over as they are: nothing to renumber. Each row goes into the table's record; the files are
// flushed once, after the last.
int appendRowsTo(const std::string& table, const std::vector<Value>& rows, double target) {
    int appended = 0;
    if (rows.empty()) return 0;
    auto to = openRows(table);
    if (to->used()) {
        for (const Value& values : rows) {
            if (!to->append()) continue;
            to->setFieldValues(values);
            to->fieldPut(Value("BAUSTNR"), Value(target));
            if (to->BufferServer::commit(Value(false))) ++appended;
        }
        // A failed flush has shown its error box; the count says what was appended.
        (void)to->dbserver::DbServer::commit();
        to->unlock();
    }
    to->close();
    return appended;
}

}  // namespace

int copyPlanRows(double source, double target) {
    int copied = 0;
    // Rows copied into their own plan would be met again by the walk over the source.
    if (source == target) return 0;
    for (const std::string& table : copiedRowTables()) {
        std::vector<Value> rows;
        auto from = openRows(table);
        if (seekPlan(*from, source))
            for (; !from->eof() && planOf(*from) == source; from->skip())
                rows.push_back(from->fieldValues());
        from->close();
        copied += appendRowsTo(table, rows, target);
    }
    return copied;
}

void PlanRowsSeen::take(double baustNr) {
    tables_.clear();
    for (const std::string& table : copiedRowTables()) {
        auto rows = openRows(table);
        Table& seen = tables_[table];
        if (rows->used()) {
            seen.count = rows->recCount();
            if (seekPlan(*rows, baustNr))
                for (; !rows->eof() && planOf(*rows) == baustNr; rows->skip())
                    seen.alive.insert(rows->recNo());
        }
        rows->close();
    }
}

void PlanRowsSeen::dropped(const std::string& table, uint32_t recNo) {
    tables_[table].dropped.insert(recNo);
}

int PlanRowsSeen::storeAnew(double source, double target) const {
    if (source == target || source <= 0 || target <= 0) return 0;
    // The deleted rows are read where the index still files them under the old number.
    struct ShowDeleted {
        bool was = core::runtime().deletedHidden;
        ShowDeleted() { core::runtime().deletedHidden = false; }
        ~ShowDeleted() { core::runtime().deletedHidden = was; }
    };
    int stored = 0;
    for (const std::string& table : copiedRowTables()) {
        const auto at = tables_.find(table);
        std::vector<Value> taken;
        auto from = openRows(table);
        {
            ShowDeleted all;
            if (seekPlan(*from, source))
                for (; !from->eof() && planOf(*from) == source; from->skip()) {
                    const uint32_t r = from->recNo();
                    const bool take = !from->deleted() ||
                                      (at != tables_.end() && !at->second.dropped.contains(r) &&
                                       (at->second.alive.contains(r) || r > at->second.count));
                    if (take) taken.push_back(from->fieldValues());
                }
        }
        from->close();
        stored += appendRowsTo(table, taken, target);
    }
    return stored;
}

std::string firmKatDescription(const std::string& code) {
    const std::string kat = core::allTrim(code);
    auto cats = openTable<FirmKat>(true);
    std::string text = kat;
    if (cats->used()) {
        cats->setOrder(Value("FIRMKAT"));
        if (cats->seek(Value(kat)) && trimmedField(*cats, "FIRMKAT") == kat) {
            const std::string field = "BESCHR" + appstate::appState().cLanguage;
            text = core::allTrim(textOf(cats->fieldGet(Value(field))));
        }
    }
    cats->close();
    return text;
}

std::string firmKatQuestion(const std::string& planKat, const std::string& firmKat) {
    auto replace = [](std::string text, const std::string& mark, const std::string& by) {
        const auto at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), by);
        return text;
    };
    std::string text = replace(
        core::resString(1063, "Baustelle eines '%1' . Der Auftragnehmer ist aber ein(e) '%2'!"),
        "%1", firmKatDescription(planKat));
    text += "\r\n" + core::resString(1260, "Weitermachen ?");
    return replace(text, "%2", firmKatDescription(firmKat));
}

bool standardProtection(const std::string& kat, const std::string& spr, Value& schutzA,
                        Value& bemerk) {
    const std::string c = core::allTrim(kat);
    const std::string l = core::allTrim(spr);
    auto schutz = openTable<SchutzA>(true);
    bool found = false;
    if (schutz->used()) {
        schutz->setOrder(Value("FIRMKAT"));
        if (schutz->seek(Value(c)) && !schutz->eof() && trimmedField(*schutz, "FIRMKAT") == c) {
            schutzA = schutz->fieldGet(Value("SCHUTZA" + l));
            bemerk = schutz->fieldGet(Value("BEMERK" + l));
            found = true;
        }
    }
    schutz->close();
    return found;
}

int copyStandardHazards(BufferServer& rows, const std::string& kat, const std::string& spr,
                        double baustNr) {
    const std::string c = core::allTrim(kat);
    const std::string l = core::allTrim(spr);
    int written = 0;
    auto hazards = openTable<AllGef>(true);
    if (hazards->used()) {
        hazards->setOrder(Value("FIRMKAT"));
        hazards->seek(Value(c));
        for (; !hazards->eof() && trimmedField(*hazards, "FIRMKAT") == c; hazards->skip()) {
            if (!rows.append()) continue;
            rows.fieldPut(Value("BAUSTNR"), Value(baustNr));
            rows.fieldPut(Value("POSNR"), Value(double(written + 1)));
            rows.fieldPut(Value("BESCHR"), hazards->fieldGet(Value("BESCHR" + l)));
            rows.fieldPut(Value("SCHUTZM"), hazards->fieldGet(Value("SCHUTZM" + l)));
            rows.fieldPut(Value("BEMERK"), hazards->fieldGet(Value("BEMERK" + l)));
            if (rows.commit(Value(false))) ++written;
            rows.unlock();
        }
    }
    hazards->close();
    return written;
}

int copyStandardTexts(BufferServer& pos, const std::string& kat, const std::string& spr,
                      double baustNr) {
    // A plan without a language takes the program's, as its site-data page would have given it.
    std::string l = core::allTrim(spr);
    if (l.empty()) l = appstate::appState().cLanguage;
    Value schutzA, bemerk;
    if (standardProtection(kat, l, schutzA, bemerk)) {
        pos.fieldPut(Value("SCHUTZA"), schutzA);
        pos.fieldPut(Value("BEMERK"), bemerk);
    }
    auto rows = openTable<PosAllg>(false);
    const int written = rows->used() ? copyStandardHazards(*rows, kat, l, baustNr) : 0;
    rows->close();
    return written;
}

std::vector<std::string> planUses(const std::string& table, double key) {
    std::vector<std::string> uses;
    if (key == 0) return uses;
    if (table == "PERSONEN") {
        struct Role {
            const char* field;
            int id;
            const char* text;
        };
        static constexpr Role kRoles[] = {
            {"NRARBEITGE", 1409, "Arbeitgeber"},
            {"NRLEITERSI", 1160, "Leiter der Dienststelle für Arbeitssicherheit"},
            {"NRSICHERSP", 1216, "Sicherheitssprecher"},
            {"NRBRANDSCH", 1596, "Brandschutz-Beauftragter für die Baustelle"},
            {"NRERSTHILF", 1597, "Erste-Hilfe-Beauftragter für die Baustelle"},
            {"NRTECHLEIT", 1064, "Baustellenleiter"},
            {"NRBAULEIT", 1256, "Vorarbeiter"},
            {"NRBEAUFTRS", 1957, "Beauftragter Sicherheit"},
            {"NRSK", 1215, "Sicherheitskoordinator"}};
        auto plans = openTable<Pos>(true);
        if (plans->used()) {
            plans->setOrder(Value("BAUSTNR"));
            for (plans->goTop(); !plans->eof(); plans->skip())
                for (const Role& r : kRoles)
                    if (numberIn(*plans, r.field) == key)
                        uses.push_back(useText(planOf(*plans), core::resString(r.id, r.text)));
            plans->close();
        }
        rowUses("POSPERS", "PERSONENNR", key, core::resString(1169, "Mitarbeiter"), uses);
    } else if (table == "SUBUNTER") {
        rowUses("POSSUB", "SUBUNTERNR", key, core::resString(1226, "Subunternehmen"), uses);
    } else if (table == "ARBAB") {
        rowUses("POSARB", "ARBABNR", key, core::resString(1048, "Arbeitsabschnitte"), uses);
    }
    return uses;
}

}  // namespace kb::data
