/*
 * Registers the catalogue editors' window classes by calling each member's own registration
 * function once, which lets these windows be created by name from then on.
 */
#include "catalogues/CatalogueRegistration.h"

#include "catalogues/CatalogueMembers.h"

namespace kb::catalogues {

void registerCatalogueClasses() {
    registerAllGefWindows();
    registerArbAbWindows();
    registerArtTaetWindows();
    registerFirmKatWindows();
    registerGefahrWindows();
    registerGefStoffWindows();
    registerInformWindows();
    registerLaerMessWindows();
    registerMaschGerWindows();
    registerSchutzAWindows();
    registerVerschWindows();
}

}  // namespace kb::catalogues
