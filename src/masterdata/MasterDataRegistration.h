#pragma once
// Registers the master-data editors' windows by name (start-up calls it).

namespace kb::catalogues {
struct EntityMember;
}

namespace kb::masterdata {

void registerMasterDataClasses();
void registerFirmaWindows();
void registerPersonenWindows();
void registerSubUnterWindows();
void registerKundenWindows();
void registerBaustellWindows();
void registerArbAbGrWindows();
void registerPersonGrWindows();

// The settings of a register on one form without pages (clients, sites): the list from a
// start record, the name field required (1080), the key drawn from its counter at the first
// save, the copy clearing only the key.
void setSimpleRegister(catalogues::EntityMember& m, const char* keyField, const char* tag,
                       const char* nameField);

}  // namespace kb::masterdata
