/*
 * Supplies two name checks for edit windows: requiredField refuses a blank name, and newNameFree
 * also refuses one that the table already holds.
 */
#include "masterdata/NameCheck.h"

#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"

namespace kb::masterdata {

using core::Value;

bool newNameFree(catalogues::EntityEdit& w, const core::Symbol& name, dbserver::DbServer& rows,
                 int takenId, const char* takenText) {
    const std::string typed = w.controlText(name);
    if (core::allTrim(typed).empty()) {
        // Each way out leaves rows closed, so the caller cannot go on using it.
        if (rows.used()) rows.close();
        return w.refuse(1109, "Ein Schlüssel muß angegeben werden!", name);
    }
    bool taken = false;
    if (rows.used()) {
        if (rows.seek(Value(core::asciiUpper(core::allTrim(typed)))) && !rows.eof()) {
            const Value v = rows.fieldGet(Value(name));
            // A seek for BAU may stop at "Bauer"; comparing the whole field leaves "Bau" free. If
            // rows never opened, taken stays false.
            taken = v.isString() && core::rTrim(v.asString()) == core::rTrim(typed);
        }
        rows.close();
    }
    if (taken) return w.refuse(takenId, takenText, name);
    return true;
}

std::function<bool(catalogues::EntityEdit&)> requiredField(const core::Symbol& name) {
    return [name](catalogues::EntityEdit& w) {
        if (!core::allTrim(w.controlText(name)).empty()) return true;
        return w.refuse(1080, "Das Feld muss eingegeben werden!", name);
    };
}

}  // namespace kb::masterdata
