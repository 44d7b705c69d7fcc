// The hazardous-substances catalogue: each substance with its description and use in three
// languages and its manufacturer; a System row per firm category, an own row per contractor
// firm; numbered from the counter GEFSTOFFNR, with linked documents of kind "GS".
#include "catalogues/CatalogueMembers.h"
#include "catalogues/FirmRowCatalogue.h"

namespace kb::catalogues {

const EntityMember& gefStoffMember() {
    static const EntityMember m =
        firmRowMember({"GEFSTOFF",
                       {1389, "Gefahrenstoffe"},
                       {1387, "Änderung Gefahrenstoff"},
                       {1388, "Anlegen Gefahrenstoff"},
                       {{112, {1532, "Hersteller"}}, {114, {1229, "System"}}},
                       {"GEFSTOFFNR", "GEFSTOFFNR", "GefStoffNR", 10},
                       "GS",
                       {1475, "Gefahrstoff ist noch nicht gespeichert - jetzt speichern?"},
                       {}});
    return m;
}

KB_FIRMROW_CATALOGUE(GefStoff, "GEFSTOFF", gefStoffMember)

}  // namespace kb::catalogues
