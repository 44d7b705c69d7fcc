#pragma once
// The data layer's part of restoring a data folder from a backup archive: which tables are
// open elsewhere at the moment, and putting the restored files in the place of the folder's
// own.
//
// The restored files are first unpacked into a private staging folder. Each table's files (the
// ".DBF" with its ".FPT" or ".DBT" of the same name) then go through the journalled swap of
// SwapJournal.h, under the folder lock (DataFolderLock): the staged files are copied into the
// data folder under work names, the folder's own files are renamed aside, the copies renamed
// into place, the old production index (".CDX", which no longer fits the restored records) is
// erased, and last the originals. A failure renames every file of that table back; an
// interrupted swap is completed or undone at the next start.

#include <string>
#include <vector>

#include "data/ServerInfo.h"

namespace kb::data {

// The full names of the descriptors' table files that exist and cannot be opened exclusively
// now (open in another window or on another workstation), in list order. A descriptor without
// a folder uses the data folder DBFPATH.
std::vector<std::string> busyTableFiles(const std::vector<ServerInfoPtr>& tables);

// Puts every file of the staging folder into the destination folder (both with trailing
// separator) as described above; the staged files stay where they are. Failures are shown in
// boxes owned by owner (the lock's message 1672 included). True when every table's files
// stand in place; false when the lock could not be had (nothing was replaced) or a table's
// swap failed (that table keeps its old files; the others that went through keep the new).
bool placeRestoredFiles(const std::string& destination, const std::string& staging,
                        const core::ObjectPtr& owner);

}  // namespace kb::data
