/*
 * Makes the data layer's classes known to the core class registry in one call, so that code can
 * create them by name. The server classes come first, with BufferServer ahead of DictDbServer,
 * which derives from it, then the table classes, and last the descriptors and the record filter.
 * The list is kept by hand: a new class needs its own line here, and its header among the
 * includes.
 */
#include "data/DataRegistration.h"

#include "data/CatalogueTables.h"
#include "data/DocumentTables.h"
#include "data/FilterBlock.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "data/ServerInfo.h"

namespace kb::data {

void registerDataClasses() {
    core::registerClass<GeneralDbServer>();
    core::registerClass<BufferServer>();
    core::registerClass<DictDbServer>();
    core::registerClass<VirtFieldDbServer>();

    // The table classes, each under its table's name.
    core::registerClass<AllGef>();
    core::registerClass<ArbAb>();
    core::registerClass<ArbAbGr>();
    core::registerClass<ArtTaet>();
    core::registerClass<Baustell>();
    core::registerClass<Dokument>();
    core::registerClass<DokuLink>();
    core::registerClass<Firma>();
    core::registerClass<FirmKat>();
    core::registerClass<Gefahr>();
    core::registerClass<GefStoff>();
    core::registerClass<Inform>();
    core::registerClass<Kunden>();
    core::registerClass<LaerMess>();
    core::registerClass<MaschGer>();
    core::registerClass<Nummern>();
    core::registerClass<Personen>();
    core::registerClass<PersonGr>();
    core::registerClass<Pos>();
    core::registerClass<PosAllg>();
    core::registerClass<PosArb>();
    core::registerClass<PosGefSt>();
    core::registerClass<PosPers>();
    core::registerClass<PosSub>();
    core::registerClass<SchutzA>();
    core::registerClass<SubUnter>();
    core::registerClass<Versch>();

    // The table descriptors and the record filter.
    core::registerClass<ServerInfo>();
    // The descriptor and filter classes are not tables, so the count of 27 table classes in the
    // header leaves them out.
    core::registerClass<OrderInfo>();
    core::registerClass<FilterBlock>();
}

}  // namespace kb::data
