#include "data/DataRegistration.h"

#include "data/VirtFieldDbServer.h"

namespace kb::data {

void registerDataClasses() {
    core::registerClass<GeneralDbServer>();
    core::registerClass<BufferServer>();
    core::registerClass<DictDbServer>();
    core::registerClass<VirtFieldDbServer>();
}

}  // namespace kb::data
