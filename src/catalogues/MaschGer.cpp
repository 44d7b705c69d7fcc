// The machines-and-equipment catalogue: each machine with its description and use in three
// languages, internal code, manufacturer and type; a System row per firm category, an own row
// per contractor firm; numbered from the counter MASCHGERNR, with linked documents of kind
// "MG". Plans read the descriptions through the application's machine cache, which every
// save empties.
#include "appstate/EnhancedAppState.h"
#include "catalogues/CatalogueMembers.h"
#include "catalogues/FirmRowCatalogue.h"

namespace kb::catalogues {

namespace {

// The next description asked for is read from the table again; no cache is made here.
void cleanMachineCache() {
    if (const core::ObjectPtr& cache = appstate::appState().oMaschGer)
        cache->sendIfDefined("CLEAN");
}

}  // namespace

const EntityMember& maschGerMember() {
    static const EntityMember m =
        firmRowMember({"MASCHGER",
                       {1421, "Maschinen und Geräte"},
                       {1423, "Maschine oder Gerät ändern"},
                       {1424, "Maschine oder Gerät anlegen"},
                       {{112, {1533, "interner Kodex"}},
                        {114, {1532, "Hersteller"}},
                        {116, {1534, "Typ Maschine/Gerät"}},
                        {118, {1229, "System"}}},
                       {"MASCHGERNR", "MASCHGERNR", "MaschGerNR", 10},
                       "MG",
                       {1474, "Maschine/Gerät ist noch nicht gespeichert - jetzt speichern?"},
                       cleanMachineCache});
    return m;
}

KB_FIRMROW_CATALOGUE(MaschGer, "MASCHGER", maschGerMember)

}  // namespace kb::catalogues
