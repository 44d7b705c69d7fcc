#include "catalogues/CatalogueRegistration.h"

#include "catalogues/CatalogueMembers.h"

namespace kb::catalogues {

void registerCatalogueClasses() {
    registerArbAbWindows();
    registerArtTaetWindows();
    registerFirmKatWindows();
    registerGefahrWindows();
    registerGefStoffWindows();
    registerInformWindows();
    registerLaerMessWindows();
    registerMaschGerWindows();
    registerVerschWindows();
}

}  // namespace kb::catalogues
