#include "masterdata/MasterDataRegistration.h"

namespace kb::masterdata {

void registerMasterDataClasses() {
    registerFirmaWindows();
    registerPersonenWindows();
    registerSubUnterWindows();
}

}  // namespace kb::masterdata
