/*
 * Appends rows from another data folder to the tables of the current one and carries their
 * references over to the new numbers. appendCopy writes a single row by its CopyRules; the import
 * functions pick the source rows, fill in the rules and collect old-to-new pairs in NumberMaps.
 * Referenced tables therefore go before the rows that point to them, while a firm's role fields,
 * which point to persons copied later, are filled in a second pass by mapFirmRoles. Failures come
 * back as null, an empty optional, a result of 0 or a smaller count.
 */
#include "data/DataFolderImport.h"

#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "data/KeyNumbering.h"
#include "platform/core/Object.h"
#include "platform/os/Folders.h"

namespace kb::data {

using core::Value;

namespace {

// A value that is not a number reads as 0, which the callers treat as "no number".
double numberIn(dbserver::DbServer& server, const std::string& field) {
    const Value v = server.fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

bool hasField(const dbserver::DbServer& server, const std::string& field) {
    return server.fieldPos(Value(field)) > 0;
}

// The class is made by its registered name and must be a BufferServer. A table that did not open
// is closed here, so a caller gets either a usable table or null.
std::shared_ptr<BufferServer> makeTable(const std::string& table, core::Args args) {
    core::ObjectPtr made = core::ClassRegistry::instance().create(core::Symbol(table), args);
    auto server = std::dynamic_pointer_cast<BufferServer>(made);
    if (server && server->used()) return server;
    if (server) server->close();
    return nullptr;
}

// The key width of a numbered table's tag: firm numbers have 4 digits, every other key 10.
int keyWidth(const std::string& keyField) {
    return keyField == "FIRMENNR" ? 4 : 10;
}

// True when a row of the target holds the number in its key field.
bool numberTaken(BufferServer& target, const std::string& keyField, double n) {
    // Sets the controlling order and moves the record pointer, so it has to run before the new row
    // is appended. The number is compared again after the seek, so a hit on another key does not
    // count as taken.
    if (!target.setOrder(Value(keyField))) return false;
    return target.seek(Value(keyText(n, keyWidth(keyField)))) && numberIn(target, keyField) == n;
}

// The next number of the table for the pending row: the firm counter for firms, else the
// table's counter (through the numbered commit's first step). False when it could not be had.
bool giveNewNumber(BufferServer& target, const std::string& keyField) {
    if (keyField == "FIRMENNR") {
        const int64_t n = getFirmenNr(true);
        if (n <= 0) return false;
        target.fieldPut(Value(keyField), Value(static_cast<double>(n)));
        return true;
    }
    // The copy has already put the source's number into the key field; it is cleared before
    // assignNumber fills in the next one.
    target.fieldPut(Value(keyField), Value(0));
    const CounterSpec spec{keyField.c_str(), keyField.c_str(), keyField.c_str()};
    return assignNumber(target, spec);
}

// A source table: through its class when there is one, else as a plain buffered table.
std::shared_ptr<BufferServer> openSource(const std::string& folder, const std::string& table) {
    const std::string file = tableFileIn(folder, table);
    return file.empty() ? nullptr : openSourceTable(table, file);
}

// Every row of the source in record order, for the callback.
void eachRow(BufferServer& source, const std::function<void()>& row) {
    // Order 0 walks the rows in record order, independent of any index. The callback must leave
    // the source on its row, since skip() continues from there.
    source.setOrder(Value(0));
    for (source.goTop(); !source.eof(); source.skip()) row();
}

void closeBoth(const std::shared_ptr<BufferServer>& a, const std::shared_ptr<BufferServer>& b) {
    if (a) a->close();
    if (b) b->close();
}

// Puts the mapped role holders into the firms at the target's record numbers, each under its
// lock.
void mapFirmRoles(const std::vector<uint32_t>& firms, const NumberMap& persons) {
    // Without new firms or without person pairs there is nothing to map, and FIRMA is not opened
    // at all.
    if (firms.empty() || persons.empty()) return;
    auto firma = openTargetTable("FIRMA");
    if (!firma) return;
    for (uint32_t rec : firms) {
        if (!firma->goTo(rec) || !firma->lockCurrentRecord()) continue;
        for (const std::string& field : firmRoleFields()) {
            const auto it = persons.find(numberIn(*firma, field));
            // A role field of 0 means that nobody holds the role. The test matters when a source
            // person had number 0 and so left a pair such as 0 -> 31: without it, each empty role
            // would be given person 31.
            if (it != persons.end() && it->first != 0)
                firma->fieldPut(Value(field), Value(it->second));
        }
        // A failed write shows its error; the other firms still get their roles.
        (void)firma->commit();
        firma->unlock();
    }
    firma->close();
}

}  // namespace

std::string tableFileIn(const std::string& folder, const std::string& table,
                        const std::string& extension) {
    return os::findFileCaseInsensitive(folder, table + extension);
}

std::shared_ptr<BufferServer> openTargetTable(const std::string& table) {
    return makeTable(table, {});
}

std::shared_ptr<BufferServer> openSourceTable(const std::string& table, const std::string& file) {
    const Value args[] = {Value(file), Value(true), Value(true)};
    // Asked first because a source may be a table without a registered class; such a file is still
    // readable by field name as a plain BufferServer.
    if (core::ClassRegistry::instance().has(core::Symbol(table)))
        return makeTable(table, core::Args(args));
    auto plain = std::make_shared<BufferServer>(Value(file), true, true);
    if (plain->used()) return plain;
    plain->close();
    return nullptr;
}

std::optional<double> appendCopy(BufferServer& target, BufferServer& source,
                                 const CopyRules& rules) {
    const std::string key = rules.keyField ? rules.keyField : "";
    const bool keyed = !key.empty() && hasField(target, key);
    const double old = keyed && hasField(source, key) ? numberIn(source, key) : 0;
    // Decided before append(), because numberTaken moves the target to another record. With
    // renumber off, source number 12 stays 12 if the target has no 12; if 12 is taken, or the
    // source holds 0, the row gets the next number.
    const bool keep = keyed && !rules.renumber && old > 0 && !numberTaken(target, key, old);
    if (!target.append()) return std::nullopt;
    source.copyRecordToServer(target);
    // The lookup uses the source's value, not the copied one. Fixed values follow and the key
    // comes last, so a later step wins where two of them name the same field.
    for (const auto& [field, map] : rules.mapped) {
        if (!hasField(target, field)) continue;
        const auto it = map->find(numberIn(source, field));
        if (it != map->end()) target.fieldPut(Value(field), Value(it->second));
    }
    for (const auto& [field, value] : rules.fixed) target.fieldPut(Value(field), value);
    bool ok = true;
    if (keyed) {
        if (keep)
            target.fieldPut(Value(key), Value(old));
        else
            ok = giveNewNumber(target, key);
    }
    // The qualified call bypasses the table class's own commit, so its extra work is not run for
    // plan rows. When no number could be had, neither commit is called.
    ok = ok && (rules.flushAtEnd ? target.BufferServer::commit(Value(false)) : target.commit());
    // Read back after the commit and before the unlock, so the answer is the number the row really
    // holds, whether kept or newly given.
    const double number = keyed ? numberIn(target, key) : 0;
    target.unlock();
    if (!ok) return std::nullopt;
    return number;
}

double importPlan(const std::string& folder, uint32_t recNo) {
    auto source = openSource(folder, "POS");
    if (!source) return 0;
    source->setOrder(Value(0));
    if (!source->goTo(recNo) || source->eof()) {
        source->close();
        return 0;
    }
    // Taken before the source is closed: the rows of the four row tables are found by this old
    // number.
    const double oldNr = numberIn(*source, "BAUSTNR");
    auto target = openTargetTable("POS");
    // The counter is advanced when the target is open, so a POS that cannot be opened uses up no
    // plan number.
    const int64_t newNr = target ? getBaustNr(true) : 0;
    std::optional<double> written;
    if (newNr > 0) {
        CopyRules plan;
        plan.fixed = {{"BAUSTNR", Value(static_cast<double>(newNr))}};
        written = appendCopy(*target, *source, plan);
    }
    closeBoth(source, target);
    if (!written) return 0;
    // A row table whose rows did not all reach the disk leaves the plan incomplete: no success.
    bool complete = true;
    for (const char* table : {"POSALLG", "POSARB", "POSPERS", "POSSUB"}) {
        auto from = openSource(folder, table);
        auto to = from ? openTargetTable(table) : nullptr;
        if (from && to) {
            CopyRules row;
            row.fixed = {{"BAUSTNR", Value(static_cast<double>(newNr))}};
            row.flushAtEnd = true;
            eachRow(*from, [&] {
                // Rows of other plans fail the first test and are passed over without touching
                // complete; a matching row that was not written clears it.
                if (numberIn(*from, "BAUSTNR") == oldNr && !appendCopy(*to, *from, row))
                    complete = false;
            });
            if (!to->dbserver::DbServer::commit()) complete = false;
        }
        closeBoth(from, to);
    }
    return complete ? static_cast<double>(newNr) : 0;
}

int importRows(const std::string& table, const std::string& file,
               const std::vector<uint32_t>& records, const char* keyField,
               const std::function<void()>& afterRow) {
    auto source = openSourceTable(table, file);
    auto target = source ? openTargetTable(table) : nullptr;
    int written = 0;
    if (source && target) {
        source->setOrder(Value(0));
        CopyRules rules;
        rules.keyField = keyField;
        for (uint32_t rec : records) {
            // A record number listed twice is copied twice; with a key field the second copy finds
            // its number taken and gets the next one. afterRow also runs for rows that were not
            // written, so a progress display still reaches its end.
            if (source->goTo(rec) && !source->eof() && appendCopy(*target, *source, rules))
                ++written;
            if (afterRow) afterRow();
        }
    }
    closeBoth(source, target);
    return written;
}

const std::vector<std::string>& firmRoleFields() {
    static const std::vector<std::string> fields = {"NRARBEITGE", "NRLEITERSI", "NRSICHERSP",
                                                    "NRBRANDSCH", "NRERSTHILF"};
    return fields;
}

// Example: source firm 7 becomes 23, and its persons 4 and 9, found by FIRMENNR 7, become 51 and
// 52 with FIRMENNR 23. A role field holding 9 was copied as it stood and is set to 52 at the end.
double importContractor(const std::string& folder, uint32_t recNo) {
    auto source = openSource(folder, "FIRMA");
    if (!source) return 0;
    source->setOrder(Value(0));
    auto target = source->goTo(recNo) && !source->eof() ? openTargetTable("FIRMA") : nullptr;
    const double oldNr = numberIn(*source, "FIRMENNR");
    std::optional<double> newNr;
    if (target) {
        CopyRules firm;
        firm.keyField = "FIRMENNR";
        firm.renumber = true;
        newNr = appendCopy(*target, *source, firm);
    }
    // The record number has to be read while the target is still open and on the appended row;
    // mapFirmRoles later finds the firm by it in an instance of its own.
    const uint32_t firmRecord = target ? target->recNo() : 0;
    closeBoth(source, target);
    if (!newNr || *newNr <= 0) return 0;

    NumberMap persons;
    auto from = openSource(folder, "PERSONEN");
    auto to = from ? openTargetTable("PERSONEN") : nullptr;
    if (from && to) {
        CopyRules person;
        person.keyField = "PERSONENNR";
        person.renumber = true;
        person.fixed = {{"FIRMENNR", Value(*newNr)}};
        eachRow(*from, [&] {
            if (numberIn(*from, "FIRMENNR") != oldNr) return;
            const double old = numberIn(*from, "PERSONENNR");
            // emplace keeps the first pair when the source holds a person number twice, so roles
            // go to the first of those persons.
            if (const auto n = appendCopy(*to, *from, person)) persons.emplace(old, *n);
        });
    }
    closeBoth(from, to);
    mapFirmRoles({firmRecord}, persons);
    return *newNr;
}

const std::vector<std::string>& firstVersionMasterTables() {
    // The order matters: FIRMA stands before PERSONEN, whose FIRMENNR is mapped through the pairs
    // collected while FIRMA was copied.
    static const std::vector<std::string> tables = {"ARBAB",    "FIRMA",    "GEFAHR",
                                                    "PERSONEN", "SUBUNTER", "VERSCH"};
    return tables;
}

const std::vector<std::string>& firstVersionPlanRowTables() {
    static const std::vector<std::string> tables = {"POSALLG", "POSARB", "POSPERS", "POSSUB"};
    return tables;
}

int64_t importFirstVersion(const std::string& folder, bool withFirms,
                           const std::function<void(const std::string&, bool)>& onTable) {
    int64_t count = 0;
    // Rules hold pointers to the maps inside. They stay valid while further tables are added,
    // because std::map does not move its elements.
    std::map<std::string, NumberMap> maps;
    std::vector<uint32_t> firms;
    // Each row of a first-version table (read as a plain table, without the dictionary) that
    // is no system row, with the target table of the data folder; a missing file is skipped.
    auto eachRowOf = [&](const std::string& table, bool planRows,
                         const std::function<void(BufferServer&, BufferServer&)>& row) {
        const std::string file = tableFileIn(folder, table);
        auto from =
            file.empty() ? nullptr : std::make_shared<BufferServer>(Value(file), true, true);
        if (!from || !from->used()) {
            if (from) from->close();
            return;
        }
        if (onTable) onTable(table, planRows);
        auto to = openTargetTable(table);
        // A table without a SYSTEM field has no system rows to leave out, so all of its rows are
        // passed on.
        const bool system = hasField(*from, "SYSTEM");
        if (to) {
            eachRow(*from, [&] {
                if (!system || !from->fieldGet(Value("SYSTEM")).asLogical()) row(*from, *to);
            });
            // A failed flush has shown its error box; the count says what was appended.
            (void)to->dbserver::DbServer::commit();
        }
        closeBoth(from, to);
    };
    // GEFAHR and VERSCH are not listed: their rows are copied without key handling and leave no
    // old-to-new pairs.
    const std::map<std::string, const char*> keys = {{"ARBAB", "ARBABNR"},
                                                     {"FIRMA", "FIRMENNR"},
                                                     {"PERSONEN", "PERSONENNR"},
                                                     {"SUBUNTER", "SUBUNTERNR"}};
    for (const std::string& table : firstVersionMasterTables()) {
        if (table == "FIRMA" && !withFirms) continue;
        CopyRules rules;
        const auto key = keys.find(table);
        if (key != keys.end()) rules.keyField = key->second;
        // When firms are left out, the FIRMA map is empty and each person's FIRMENNR stays as
        // copied.
        if (table == "PERSONEN") rules.mapped = {{"FIRMENNR", &maps["FIRMA"]}};
        eachRowOf(table, false, [&](BufferServer& from, BufferServer& to) {
            const double old = rules.keyField ? numberIn(from, rules.keyField) : 0;
            const auto n = appendCopy(to, from, rules);
            if (!n) return;
            ++count;
            // Kept numbers are recorded too, as 12 -> 12; a renumbered row gives a pair such as 12
            // -> 40. A source number of 0 gets no pair, so empty references stay 0.
            if (rules.keyField && old != 0) maps[table].emplace(old, *n);
            if (table == "FIRMA") firms.push_back(to.recNo());
        });
    }
    // Has to wait until PERSONEN is copied, since the new person numbers are not known while the
    // firms are being written.
    mapFirmRoles(firms, maps["PERSONEN"]);

    NumberMap& plans = maps["POS"];
    CopyRules plan;
    plan.mapped = {{"FIRMENNR", &maps["FIRMA"]}};
    eachRowOf("POS", false, [&](BufferServer& from, BufferServer& to) {
        const int64_t newNr = getBaustNr(true);
        // Without a new number the plan is skipped and leaves no pair, so its rows are skipped
        // further down as well.
        if (newNr <= 0) return;
        plan.fixed = {{"BAUSTNR", Value(static_cast<double>(newNr))}};
        if (!appendCopy(to, from, plan)) return;
        ++count;
        // A plan number that occurs twice keeps its first pair.
        plans.emplace(numberIn(from, "BAUSTNR"), static_cast<double>(newNr));
    });

    const std::map<std::string, std::pair<const char*, const char*>> references = {
        {"POSARB", {"ARBABNR", "ARBAB"}},
        {"POSPERS", {"PERSONENNR", "PERSONEN"}},
        {"POSSUB", {"SUBUNTERNR", "SUBUNTER"}}};
    for (const std::string& table : firstVersionPlanRowTables()) {
        CopyRules row;
        row.flushAtEnd = true;
        const auto ref = references.find(table);
        // POSALLG has no entry in references, so BAUSTNR is the one field changed in its rows.
        if (ref != references.end()) row.mapped = {{ref->second.first, &maps[ref->second.second]}};
        eachRowOf(table, true, [&](BufferServer& from, BufferServer& to) {
            const auto planNr = plans.find(numberIn(from, "BAUSTNR"));
            // Rows of plans that were not taken over, such as system plans, have no pair here and
            // are dropped instead of being attached to a wrong plan.
            if (planNr == plans.end()) return;
            row.fixed = {{"BAUSTNR", Value(planNr->second)}};
            if (appendCopy(to, from, row)) ++count;
        });
    }
    return count;
}

}  // namespace kb::data
