#include "masterdata/MasterDataRegistration.h"

namespace kb::masterdata {

void registerMasterDataClasses() {
    registerFirmaWindows();
    registerPersonenWindows();
}

}  // namespace kb::masterdata
