#pragma once
// Whether a table changed since a window last read it, cheaply and for every process: the
// size and the modification and change times of the open table file, and the change counter of
// its production index. Every commit of any process writes the record and the header into that
// file and, in a table with tags, moves the counter, so a stamp that differs from the one taken
// at the last read means the rows may differ; an equal stamp means no write reached the file.
// Without an index only the size and the times tell, within the file system's time resolution.

#include <string>

namespace kb::dbserver {
class DbServer;
}

namespace kb::data {

// Empty when the server has no open table.
std::string tableChangeStamp(const dbserver::DbServer& server);
// The part of the stamp that no clock takes part in: the size and the index's change counter
// (the size alone without an index). A shared folder whose times step by seconds shows a write
// within the same second only here.
std::string tableContentStamp(const dbserver::DbServer& server);

}  // namespace kb::data
