#include "catalogues/CatalogueRegistration.h"

#include "catalogues/CatalogueMembers.h"

namespace kb::catalogues {

void registerCatalogueClasses() {
    registerArbAbWindows();
    registerFirmKatWindows();
    registerGefahrWindows();
    registerGefStoffWindows();
    registerInformWindows();
    registerMaschGerWindows();
    registerVerschWindows();
}

}  // namespace kb::catalogues
