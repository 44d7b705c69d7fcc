#pragma once
// The check that the start-up runs before any table is opened: too little free disk space on
// the configuration folder's file system (which stands in for the Windows drive) or on the data
// folder's loses or corrupts data, so the start then ends with a warning.

#include <cstdint>
#include <functional>
#include <string>

namespace kb::appstate {

// The least free space that is enough: 10 MB.
inline constexpr std::int64_t kMinFreeDiskSpace = 10'485'760;

// Free bytes of the file system holding a folder, -1 when unknown (os::freeDiskSpace).
using FreeSpaceFunction = std::function<std::int64_t(const std::string& folder)>;

// String 5630 for the file system (its mount point stands where Windows names the drive) and
// the free bytes, in MB with two decimals and the program's decimal separator.
std::string diskSpaceWarning(const std::string& drive, std::int64_t freeBytes);

// The empty text when the start may go on, else the warning (shown in an error box when show
// is set). The Windows folder's file system is tested first; when it is short the data folder
// is not looked at. An empty data folder, or one whose file system cannot be found, is not
// tested. freeSpace defaults to os::freeDiskSpace.
std::string checkEnvironment(const std::string& windowsFolder, const std::string& dataFolder,
                             bool show, const FreeSpaceFunction& freeSpace = {});

}  // namespace kb::appstate
