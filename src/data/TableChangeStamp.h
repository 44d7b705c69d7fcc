#pragma once
// Whether a table changed since a window last read it, cheaply and for every process: the
// size and the modification and change times of the open table file. Every commit of any
// process writes the record and the header into that file, so a stamp that differs from the
// one taken at the last read means the rows may differ; an equal stamp means no write
// reached the file (within the file system's time resolution).

#include <string>

namespace kb::dbserver {
class DbServer;
}

namespace kb::data {

// Empty when the server has no open table.
std::string tableChangeStamp(const dbserver::DbServer& server);

}  // namespace kb::data
