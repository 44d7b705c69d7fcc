#include "catalogues/CatalogueRegistration.h"

#include "catalogues/CatalogueMembers.h"

namespace kb::catalogues {

void registerCatalogueClasses() {
    registerAllGefWindows();
    registerArbAbWindows();
    registerFirmKatWindows();
    registerGefahrWindows();
    registerInformWindows();
    registerSchutzAWindows();
    registerVerschWindows();
}

}  // namespace kb::catalogues
