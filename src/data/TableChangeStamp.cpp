#include "data/TableChangeStamp.h"

#include <sys/stat.h>

#include "platform/dbserver/DbServer.h"
#include "platform/rdd/DbfTable.h"

namespace kb::data {

std::string tableChangeStamp(const dbserver::DbServer& server) {
    const rdd::DbfTable* t = server.table();
    struct stat st {};
    // The descriptor the table was opened with: no name is looked up again.
    if (!t || t->osHandle() < 0 || ::fstat(t->osHandle(), &st) != 0) return {};
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

}  // namespace kb::data
