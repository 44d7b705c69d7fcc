/*
 * Reads whole tables through their table classes: readAll passes the chosen fields of every row to
 * a callback, and ownFirmName scans FIRMA for one row. Both open the table, walk it from the top
 * to the end and close it again, so no position or open table is left behind for the next call.
 */
#include "data/TableLookups.h"

#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/Object.h"
#include "platform/os/Folders.h"

namespace kb::data {

using core::Value;

bool TableLookups::readAll(const std::string& table, const std::string& order,
                           const std::vector<std::string>& fields,
                           const std::function<void(const std::vector<Value>&)>& row) {
    const Value args[] = {Value(), Value(true), Value(true)};
    auto server = std::dynamic_pointer_cast<BufferServer>(core::ClassRegistry::instance().create(
        core::Symbol(core::upperAnsi(table)), core::Args(args)));
    if (!server) return false;
    // A table that did not open delivers no row, and the false result tells this apart from an
    // empty table, which gives true.
    if (!server->used()) {
        server->close();
        return false;
    }
    if (!order.empty()) server->setOrder(Value(order));
    // One vector serves all rows and is overwritten by the next, so the callback must copy what it
    // wants to keep.
    std::vector<Value> values(fields.size());
    for (server->goTop(); !server->eof(); server->skip(1)) {
        for (size_t i = 0; i < fields.size(); ++i) values[i] = server->fieldGet(Value(fields[i]));
        row(values);
    }
    server->close();
    return true;
}

std::optional<std::string> ownFirmName(const appstate::EnhancedAppState& state) {
    // A missing table is no error here: the table check creates it later in the start.
    const Value folder = core::getGlobal(core::Symbol("DBFPATH"));
    if (os::findFileCaseInsensitive(folder.isString() ? folder.asString() : std::string(),
                                    "FIRMA.DBF")
            .empty())
        return std::string();
    auto firma = openTable<Firma>(true);
    if (!firma->used()) return std::nullopt;
    std::string name;
    bool found = false;
    double lowest = 0;
    if (firma->used()) {
        for (firma->goTop(); !firma->eof(); firma->skip(1)) {
            const double nr = firma->fieldGet(Value("FIRMENNR")).asNumber();
            // The scan needs no index order. Only a strictly lower number replaces the pick: with
            // 3, 1, 1 the second row wins and the third is passed over.
            if (found && nr >= lowest) continue;
            found = true;
            lowest = nr;
            const auto pick = [&](const char* field) {
                const Value v = firma->fieldGet(Value(field));
                return v.isString() ? rTrim(v.asString()) : std::string();
            };
            name = state.cLanguage == "I" ? pick("FNAMEI") : std::string();
            if (name.empty()) name = pick("FNAME");
        }
    }
    firma->close();
    return name;
}

}  // namespace kb::data
