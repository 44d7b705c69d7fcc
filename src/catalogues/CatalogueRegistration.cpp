#include "catalogues/CatalogueRegistration.h"

#include "catalogues/CatalogueMembers.h"

namespace kb::catalogues {

void registerCatalogueClasses() {
    registerArbAbWindows();
    registerFirmKatWindows();
    registerGefahrWindows();
    registerInformWindows();
    registerVerschWindows();
}

}  // namespace kb::catalogues
