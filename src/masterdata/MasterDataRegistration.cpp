/*
 * Registers the window classes of seven master-data areas by calling each area's own function
 * once.
 */
#include "masterdata/MasterDataRegistration.h"

namespace kb::masterdata {

void registerMasterDataClasses() {
    registerFirmaWindows();
    registerPersonenWindows();
    registerSubUnterWindows();
    registerKundenWindows();
    registerBaustellWindows();
    registerArbAbGrWindows();
    registerPersonGrWindows();
}

}  // namespace kb::masterdata
