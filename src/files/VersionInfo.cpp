/*
 * Answers three questions: what the running program is, which system it runs on, and which of two
 * program versions is newer. The program's data are constants of the build, and any other file
 * name gives an object still marked as not found. System data come from uname() and os-release and
 * are put into the shape of Windows version fields, which osVersionText() lists as text. Version
 * texts are first split into two numbers and a patch level, and comparing uses these parts alone.
 */
#include "files/VersionInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

#ifndef KB_VERSION
#define KB_VERSION "0.0.0"
#endif

namespace kb::files {

namespace {

// The distribution's name from os-release, e.g. "Debian GNU/Linux 12 (bookworm)".
std::string distributionName() {
    // The second name is tried when the first cannot be read and also when it has no PRETTY_NAME
    // line. If neither helps, the answer is plain "Linux".
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        // os-release is often a link to the second name: that one is read then.
        std::string text;
        if (!os::readWholeFile(path, text, os::kTextFileMax)) continue;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            std::string v = line.substr(12);
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\''))
                v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    return "Linux";
}

// Moves the caller's pointer behind the digits, so refresh() can walk along a release text:
// "6.1.0-18-amd64" gives 6, 1 and 0 and stops at the dash. Without a digit it gives 0 and the
// pointer stays.
uint32_t leadingNumber(const char*& p) {
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
    return v;
}

int32_t leadingInt(std::string_view s) {
    size_t i = 0;
    bool neg = false;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000000000)
        v = v * 10 + (s[i++] - '0');
    return static_cast<int32_t>(neg ? -v : v);
}

}  // namespace

std::string QVersionInfo::fixRessourceString(std::string_view text) {
    // The cast keeps UTF-8 text whole: where char is signed, the bytes of an umlaut are negative
    // and would pass for control characters.
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) < 32) return std::string(text.substr(0, i));
    return std::string(text);
}

QVersionInfo::QVersionInfo(const core::Value& fileName) {
    bool own = !fileName.isString() || fileName.asString().empty();
    cFileName = own ? os::exeFileName() : fileName.asString();
    if (!own) return;  // other files have no version resource here
    lNotFound = false;
    cVersion = KB_VERSION;
    cProductVersion = KB_VERSION;
    cProductName = "Kerbato2";
    cFileDescription = "Kerbato2 - Operativer Sicherheitsplan";
    cDate = core::hex8(nDateMs) + ":" + core::hex8(nDateLs);
}

ClsOsVersion::ClsOsVersion() {
    refresh();
}

void ClsOsVersion::refresh() {
    struct utsname u {};
    // On failure only these three fields change; the others keep their former values.
    if (::uname(&u) != 0) {
        cOsName = "Error getting Windows Version";
        nBuildNumber = 0;
        nPlatformId = 0;
        return;
    }
    const char* p = u.release;
    nMajorVersion = leadingNumber(p);
    if (*p == '.') ++p;
    nMinorVersion = leadingNumber(p);
    if (*p == '.') ++p;
    nBuildNumber = leadingNumber(p);
    // The NT family on a workstation, without service pack or terminal services.
    nPlatformId = 2;
    nProductType = 1;
    szCsdVersion = 0;
    nServicePackMajor = 0;
    nServicePackMinor = 0;
    nSuiteMask = 0;
    lTerminalServer = false;
    cOsName = distributionName() + "      Version:  " + std::to_string(nMajorVersion) + "." +
              std::to_string(nMinorVersion) +
              "      SP:  0.0      Build:  " + std::to_string(nBuildNumber);
    checkXpu();
}

std::string ClsOsVersion::osVersionText() const {
    std::string out;
    auto line = [&](std::string label, const std::string& value) {
        label.resize(std::max<size_t>(label.size(), 20), ' ');
        out += label + value + "\r\n";
    };
    line("OsName:", cOsName);
    line("MajorVersion:", std::to_string(nMajorVersion));
    line("MinorVersion:", std::to_string(nMinorVersion));
    line("BuildNumber:", std::to_string(nBuildNumber));
    line("PlatformID:", std::to_string(nPlatformId));
    line("ServicePackMajor:", std::to_string(nServicePackMajor));
    line("ServicePackMinor:", std::to_string(nServicePackMinor));
    line("SuiteMask:", std::to_string(nSuiteMask));
    line("ProductType:", std::to_string(nProductType));
    // refresh() sets nSuiteMask to 0, so this line and the next say "no" unless the public field
    // was set from outside since then.
    line("TS installed:", (nSuiteMask & 0x0010) ? "yes" : "no");
    line("single user TS :", (nSuiteMask & 0x0100) ? "yes" : "no");
    if (!cXpuVersion.empty()) line("XPU Version:", cXpuVersion);
    if (lXpuRunning) line("XPU is installed", "");
    if (lTerminalServer) out += "running on Terminal Server\r\n";
    return out;
}

QProgVersion::QProgVersion(const core::Value& text) {
    if (!text.isString()) return;
    const std::string& s = text.asString();
    size_t dot = s.find('.');
    // Without a dot both numbers stay 0. "2.51j" gives 2 and 51 here and patch level "j" below.
    if (dot != std::string::npos) {
        nMajor = leadingInt(std::string_view(s).substr(0, dot));
        nMinor = leadingInt(std::string_view(s).substr(dot + 1));
    }
    // A text ending in a digit gets a blank, which sorts before the letters, so "2.51" counts as
    // older than "2.51a".
    if (s.empty() || (s.back() >= '0' && s.back() <= '9'))
        cPatchLevel = " ";
    else
        cPatchLevel = std::string(1, s.back());
}

// True when the other version is the newer one, not this one. Minor numbers compare as whole
// numbers: seen from "2.9", "2.51" is newer because 9 < 51. Equal versions give false, as do
// "2.51j" and "2.51J".
bool QProgVersion::isNewer(const QProgVersion& other) const {
    if (nMajor != other.nMajor) return nMajor < other.nMajor;
    if (nMinor != other.nMinor) return nMinor < other.nMinor;
    return core::lowerAnsi(cPatchLevel) < core::lowerAnsi(other.cPatchLevel);
}

bool QProgVersion::isNewer(const core::Value& other) const {
    if (other.isString()) return isNewer(QProgVersion(other));
    // Reached only for a value that is no text. The false at the end counts only if raiseError()
    // returns.
    core::Error e;
    e.genCode = core::kGenArg;
    e.funcSym = core::Symbol("ISNEWER");
    core::setDescription(e, core::resString(1744, "Eine Versionsangabe wird erwartet."),
                         "version text or QPROGVERSION expected");
    e.arg = other.toText();
    e.argType = other.typeCode();
    e.argNum = 1;
    e.argTypeReq = core::kTypeString;
    e.canDefault = true;
    core::raiseError(e);
    return false;
}

}  // namespace kb::files
