/*
 * Reads and parses a string module file and hands the result, null when reading fails, to the
 * library or program slot of the shared string table, replacing whatever the slot held.
 */
#include "platform/os/StringModules.h"

#include <vector>

#include "platform/core/Services.h"
#include "platform/os/FileOps.h"

namespace kb::os {

std::shared_ptr<const core::StringModule> loadStringModule(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes, kTextFileMax)) return nullptr;
    std::vector<std::string> problems;
    auto m = core::StringModule::parse(bytes, &problems);
    for (const std::string& p : problems)
        core::services().debugOutput("string module " + path + ", " + p);
    return m;
}

bool loadLibraryModule(const std::string& path) {
    auto m = loadStringModule(path);
    // Taken before the move, which leaves m null on success as well.
    const bool ok = m != nullptr;
    core::stringTable().setLibraryModule(std::move(m));
    return ok;
}

bool loadProgramModule(const std::string& path) {
    auto m = loadStringModule(path);
    const bool ok = m != nullptr;
    core::stringTable().setProgramModule(std::move(m));
    return ok;
}

}  // namespace kb::os
