#pragma once
// Versions: of a program file (QVersionInfo), of the running operating system (ClsOsVersion),
// and program version texts such as "2.51j" (QProgVersion).
//
// Program files here carry no version resource; the running program's own version,
// description and product name come from the build.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

namespace kb::files {

class QVersionInfo {
  public:
    // An empty name means the running program's own file.
    explicit QVersionInfo(const core::Value& fileName = {});
    // The text up to its first control character.
    static std::string fixRessourceString(std::string_view text);

    std::string cFileDescription;
    std::string cVersion;
    std::string cProductName;
    std::string cProductVersion;
    std::string cFileName;
    std::string cDate;
    uint32_t nDateLs = 0;
    uint32_t nDateMs = 0;
    bool lNotFound = true;
};

class ClsOsVersion {
  public:
    ClsOsVersion();
    void refresh();
    void checkXpu() {}  // no terminal-server add-on exists here
    std::string osVersionText() const;

    std::string cOsName;
    uint32_t nMajorVersion = 0;
    uint32_t nMinorVersion = 0;
    uint32_t nBuildNumber = 0;
    uint32_t nPlatformId = 0;
    uint8_t szCsdVersion = 0;
    uint16_t nServicePackMajor = 0;
    uint16_t nServicePackMinor = 0;
    uint16_t nSuiteMask = 0;
    uint8_t nProductType = 0;
    bool lTerminalServer = false;
    bool lXpuRunning = false;
    std::string cXpuVersion;
};

class QProgVersion {
  public:
    explicit QProgVersion(const core::Value& text = {});
    // True when `other` is newer than this version. A value that is neither a text nor a
    // QProgVersion raises an argument error and gives false.
    bool isNewer(const core::Value& other) const;
    bool isNewer(const QProgVersion& other) const;

    int32_t nMajor = 0;
    int32_t nMinor = 0;
    std::string cPatchLevel;
};

}  // namespace kb::files
