#include "masterdata/MasterDataRegistration.h"

namespace kb::masterdata {

void registerMasterDataClasses() {
    registerFirmaWindows();
    registerPersonenWindows();
    registerSubUnterWindows();
    registerKundenWindows();
    registerBaustellWindows();
}

}  // namespace kb::masterdata
