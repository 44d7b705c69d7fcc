#include "data/TableChangeStamp.h"

#include <sys/stat.h>

#include "platform/dbserver/DbServer.h"
#include "platform/rdd/DbfTable.h"

namespace kb::data {

namespace {

bool tableStat(const dbserver::DbServer& server, struct stat& st) {
    const rdd::DbfTable* t = server.table();
    // The descriptor the table was opened with: no name is looked up again.
    return t && t->osHandle() >= 0 && ::fstat(t->osHandle(), &st) == 0;
}

std::string contentOf(const dbserver::DbServer& server, const struct stat& st) {
    std::string stamp = std::to_string(st.st_size);
    uint32_t count = 0;
    if (server.table()->indexChangeCount(count)) stamp += ":" + std::to_string(count);
    return stamp;
}

}  // namespace

std::string tableChangeStamp(const dbserver::DbServer& server) {
    struct stat st {};
    if (!tableStat(server, st)) return {};
    // The times step by the clock's tick (by seconds on many shared folders): a write within
    // the tick of the last read leaves them as they were, but moves the index's change counter.
    return contentOf(server, st) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

std::string tableContentStamp(const dbserver::DbServer& server) {
    struct stat st {};
    return tableStat(server, st) ? contentOf(server, st) : std::string();
}

}  // namespace kb::data
