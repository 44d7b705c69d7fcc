#pragma once
// String module files (the translated tables of the program folder) read into the string
// table of core: through the guarded layer, so a link at the name is not followed, a FIFO is
// never waited on and a file past kTextFileMax is not taken.

#include <memory>
#include <string>

#include "platform/core/StringTable.h"

namespace kb::os {

// Reads a module file; null when the file cannot be read. Lines that are no entry are
// skipped, each with a debug line naming the file.
std::shared_ptr<const core::StringModule> loadStringModule(const std::string& path);

// Loads a module file into the library slot. A file that cannot be read leaves the slot empty
// (every library text then shows its default) and answers false.
bool loadLibraryModule(const std::string& path);
// The same for the program slot (core::unloadProgramModule puts the German table back).
bool loadProgramModule(const std::string& path);

}  // namespace kb::os
