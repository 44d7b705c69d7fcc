#pragma once

namespace kb::catalogues {

// Registers the catalogue editors' windows (the lists, edit, new-record, copy windows and
// pages of FIRMKAT, GEFAHR, INFORM and VERSCH) for creation by name.
void registerCatalogueClasses();

}  // namespace kb::catalogues
