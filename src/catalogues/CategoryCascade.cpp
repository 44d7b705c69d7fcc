/*
 * Deletes the rows of one firm category table by table, following a fixed list. deleteCategoryRows
 * creates a server by its class name, hands it to deleteRowsOf and closes it before the next one
 * is created, so one table at most is held at a time. A run-time error is turned into a break that
 * ends the walk and comes back as the result's description.
 */
#include "catalogues/CategoryCascade.h"

#include "platform/core/Error.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

const std::vector<CascadeTable>& categoryCascadeTables() {
    static const std::vector<CascadeTable> tables{
        {"ALLGEF", {1036, "Allgemeine Gefahren"}},
        {"ARBAB", {1048, "Arbeitsabschnitte"}},
        {"ARBABGR", {1538, "Gruppen Arbeitsabschnitte"}},
        {"DOKUMENT", {1419, "Dokumente"}},
        {"GEFAHR", {1290, "Gefahren"}},
        {"GEFSTOFF", {1389, "Gefahrenstoffe"}},
        {"MASCHGER", {1421, "Maschinen und Geräte"}},
        {"PERSONEN", {1184, "Personen"}},
        {"SCHUTZA", {1291, "Schutz-Ausrüstungen"}},
        {"VERSCH", {1250, "Verschiedenes"}},
    };
    return tables;
}

namespace {

// The category's rows of one open table; the count of the rows deleted.
int deleteRowsOf(dbserver::DbServer& t, const std::string& key) {
    const Value firmKat("FIRMKAT"), system("SYSTEM");
    const bool hasSystem = t.fieldPos(system) > 0;
    const int catPos = t.fieldPos(firmKat);
    if (catPos <= 0) return 0;
    const int sysPos = hasSystem ? t.fieldPos(system) : 0;
    int deleted = 0;
    // Order 0 is the plain record order, so the walk reaches rows whatever index the table has.
    t.setOrder(Value(0));
    for (t.goTop(); !t.eof(); t.skip()) {
        const Value cat = t.fieldGet(Value(catPos));
        // With the key "AB" a row holding " AB " matches and one holding "ABC" does not. The key
        // itself is not trimmed here, so it has to come trimmed; an empty key matches the rows
        // whose category is blank.
        if (!cat.isString() || core::allTrim(cat.asString()) != key) continue;
        if (hasSystem) {
            const Value s = t.fieldGet(Value(sysPos));
            if (!s.isLogical() || !s.asLogical()) continue;
        }
        const uint32_t rec = t.recNo();
        if (!t.lockCurrentRecord()) continue;
        if (t.deleteRecord()) ++deleted;
        t.unlock(rec);
    }
    return deleted;
}

}  // namespace

CascadeResult deleteCategoryRows(const std::string& key,
                                 const std::function<void(const CascadeTable&)>& announce) {
    CascadeResult result;
    std::shared_ptr<dbserver::DbServer> current;
    auto closeCurrent = [&] {
        if (current && current->used()) current->close();
        current.reset();
    };
    const bool done = core::protect(
        [&] {
            // A run-time error of the walk breaks it off instead of going on with a guess.
            core::ErrorHandlerScope breakOff([](core::Error& e) {
                core::breakTo(Value(std::make_shared<core::ErrorObject>(e)));
                return Value(false);
            });
            for (const CascadeTable& t : categoryCascadeTables()) {
                if (announce) announce(t);
                current = std::dynamic_pointer_cast<dbserver::DbServer>(
                    core::ClassRegistry::instance().create(Symbol(t.table), core::Args()));
                // The count grows by whole tables: when an error breaks off inside one,
                // result.deleted holds only the tables finished before it.
                if (current && current->used()) result.deleted += deleteRowsOf(*current, key);
                closeCurrent();
            }
        },
        [&](const Value& v) {
            result.failed = true;
            if (auto* e =
                    v.isObject() ? dynamic_cast<core::ErrorObject*>(v.asObject().get()) : nullptr)
                result.error = e->error.description;
        });
    // Closes the table that an error left open; after a full walk there is nothing left to close.
    closeCurrent();
    if (!done) result.failed = true;
    return result;
}

}  // namespace kb::catalogues
