#include "catalogues/CatalogueRegistration.h"

#include "catalogues/CatalogueMembers.h"

namespace kb::catalogues {

void registerCatalogueClasses() {
    registerFirmKatWindows();
    registerGefahrWindows();
    registerInformWindows();
    registerVerschWindows();
}

}  // namespace kb::catalogues
