/*
 * Decides who owns a catalogue row by writing FIRMENNR and FIRMKAT on the server passed in, which
 * stays on its current record. Nothing here locks, appends or commits, so that remains with the
 * caller. The own firm is read afresh from the firm table at each call.
 */
#include "data/FirmOwnedRows.h"

#include "appstate/EnhancedAppState.h"
#include "data/MasterTables.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Value;

std::optional<OwnFirm> ownFirm() {
    auto firms = openTable<Firma>(true);
    std::optional<OwnFirm> own;
    if (firms->used()) {
        firms->goTop();
        if (!firms->eof()) {
            const Value nr = firms->fieldGet(Value("FIRMENNR"));
            const Value name = firms->fieldGet(Value("FNAME"));
            own = OwnFirm{nr.isNumber() ? nr.asNumber() : 0,
                          name.isString() ? core::rTrim(name.asString()) : std::string()};
        }
    }
    firms->close();
    return own;
}

void settleOwner(dbserver::DbServer& row) {
    // A SYSTEM value that is not a logical, nil for instance, counts as an own row and loses its
    // category.
    const Value system = row.fieldGet(Value("SYSTEM"));
    if (system.isLogical() && system.asLogical())
        row.fieldPut(Value("FIRMENNR"), Value(0));
    else
        row.fieldPut(Value("FIRMKAT"), Value(std::string()));
}

std::optional<OwnFirm> presetOwnRow(dbserver::DbServer& row) {
    row.fieldPut(Value("FIRMKAT"), Value(std::string()));
    if (!appstate::isEinzelVersion()) return std::nullopt;
    std::optional<OwnFirm> own = ownFirm();
    if (own) row.fieldPut(Value("FIRMENNR"), Value(own->nr));
    return own;
}

}  // namespace kb::data
