#pragma once
// The table a server works on, by its own name: its file's name in upper case. A second open
// of the same table gets another alias ("PERSONEN_2"), so windows find their editors, send
// their change notices and read their orders under this name, never under the alias.

#include "platform/core/Symbol.h"
#include "platform/dbserver/DbServer.h"
#include "platform/rdd/WorkAreas.h"

namespace kb::dbserver {

inline core::Symbol tableSym(const DbServer& server) {
    const std::string name = rdd::WorkAreas::defaultAlias(server.fileName());
    return name.empty() ? server.nameSym() : core::Symbol(name);
}

}  // namespace kb::dbserver
