#pragma once
// The hazard search of the work-section edit window and the insertion into its language pages.
//
// SEARCHGEFAHR (the pages' "..." buttons, whose click goes on to the edit window, and F5 in a
// page's hazard field): the hazards of the window's firm category and the general ones, each
// once, sorted by short text, in ARBABLVCHOICEDIALOG (found by name) as wide as the canvas of
// the window's owner and 400 pixels high; none gives 1635. The chosen hazard goes behind the
// old texts ("Hinten anfügen") or in front of them (AMANFANG, "Vorne einfügen"), into every
// language page (Yes to 1363; pages not yet shown are made) or only into the page it was asked
// from (No), through GEFAHRSELECT of the page. The texts reach the record buffer at once and
// the table with the window's save; the German page then focuses GEFAHRD.

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace kb::browse {
class LvChoiceDialog;
}
namespace kb::data {
struct HazardEntry;
}

namespace kb::catalogues {

class EntityEdit;
class EntityPage;

// The choice's columns, its size (that width, 400 pixels high) and one item per entry: the
// short text (right-trimmed) with the record number as its value, the one-line description;
// then AUTOSIZE.
void fillHazardChoice(browse::LvChoiceDialog& choice, const std::vector<data::HazardEntry>& entries,
                      int width);
// True when texts were inserted.
bool arbAbSearchGefahr(EntityEdit& w);
// Hazard text h and measure text m into the page's GEFAHR and SCHUTZM fields of its language.
void arbAbGefahrSelect(EntityPage& page, const std::string& h, const std::string& m, bool front);
// F5 in the page's hazard field runs the owner's SEARCHGEFAHR.
void arbAbHazardKeys(EntityPage& page);

}  // namespace kb::catalogues

// The method table entries of the edit, new-record and copy windows, and of the pages.
#define KB_ARBAB_EDIT_METHODS(Cls) \
    KB_METHOD_FN(Cls, "SEARCHGEFAHR", [](Cls& w) { return ::kb::catalogues::arbAbSearchGefahr(w); })
#define KB_ARBAB_PAGE_METHODS(Cls)                                                    \
    KB_METHOD_FN(Cls, "GEFAHRSELECT",                                                 \
                 [](Cls& p, const std::string& h, const std::string& m, bool front) { \
                     ::kb::catalogues::arbAbGefahrSelect(p, h, m, front);             \
                 })
