#include "appstate/EnvironmentCheck.h"

#include <cstdio>

#include "platform/core/MessageBoxes.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringTable.h"
#include "platform/os/Folders.h"

namespace kb::appstate {

std::string diskSpaceWarning(const std::string& drive, std::int64_t freeBytes) {
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", static_cast<double>(freeBytes) / 1'048'576.0);
    std::string megabytes = number;
    if (const auto dot = megabytes.find('.'); dot != std::string::npos)
        megabytes[dot] = core::runtime().decimalSep;
    return core::parmSubst(core::resString(5630, "Auf Laufwerk %1 sind nur mehr %2 frei!"), drive,
                           megabytes + " MB");
}

namespace {
// The warning for a folder's file system, or "" when it has enough space or cannot be read.
std::string shortOfSpace(const std::string& folder, const FreeSpaceFunction& freeSpace) {
    const std::int64_t bytes = freeSpace ? freeSpace(folder) : os::freeDiskSpace(folder);
    // -1: the file system cannot be found (a folder without any existing parent); the table
    // check reports such a folder later.
    if (bytes < 0 || bytes >= kMinFreeDiskSpace) return std::string();
    if (bytes == 0 && !os::isDrive(folder)) return std::string();
    std::string drive = os::mountPointOf(folder);
    if (drive.empty()) drive = folder;
    return diskSpaceWarning(drive, bytes);
}
}  // namespace

std::string checkEnvironment(const std::string& windowsFolder, const std::string& dataFolder,
                             bool show, const FreeSpaceFunction& freeSpace) {
    std::string warning = shortOfSpace(windowsFolder, freeSpace);
    // A network path without a drive letter, on Windows not tested, has no counterpart here:
    // a mounted share is an ordinary folder and is tested like any other.
    if (warning.empty() && !dataFolder.empty()) warning = shortOfSpace(dataFolder, freeSpace);
    // The SMB2 client-cache warning of newer Windows versions reads registry values that this
    // system does not have; no caller asks for it.
    if (!warning.empty() && show) core::errBox(core::Value(), warning);
    return warning;
}

}  // namespace kb::appstate
