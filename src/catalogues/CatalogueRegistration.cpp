#include "catalogues/CatalogueRegistration.h"

#include "catalogues/CatalogueMembers.h"

namespace kb::catalogues {

void registerCatalogueClasses() {
    registerArbAbWindows();
    registerArtTaetWindows();
    registerFirmKatWindows();
    registerGefahrWindows();
    registerInformWindows();
    registerLaerMessWindows();
    registerVerschWindows();
}

}  // namespace kb::catalogues
