#pragma once
// Registers the master-data editors' windows by name (start-up calls it).

namespace kb::masterdata {

void registerMasterDataClasses();
void registerFirmaWindows();
void registerPersonenWindows();

}  // namespace kb::masterdata
