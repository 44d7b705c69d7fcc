/*
 * Decides whether the classes of each library are available and runs a library's initialisation
 * when they are not yet known. Most loaders go through loadLibrary, which tests the class,
 * initialises and tests again; the print engine has its own path because its classes are looked up
 * outside the class registry. The fault map feeds classKnown and the loaders, so a simulated fault
 * takes effect at the next call. The version helpers only choose the file names shown in messages.
 */
#include "appstate/RuntimeLibraries.h"

#include <map>

#include "platform/core/MessageBoxes.h"
#include "platform/core/Object.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/os/Folders.h"
#include "platform/pdf/PdfTool.h"
#include "platform/print/VpeInfo.h"
#include "platform/zip/ZipClass.h"

namespace kb::appstate {

namespace {

// The map lives inside the function so that it is built on first use, whatever the order in which
// static objects are initialised.
std::map<core::Symbol, LibraryFault>& faults() {
    static std::map<core::Symbol, LibraryFault> f;
    return f;
}

// Uses find instead of the index operator, so that asking about a class does not add an entry for
// it.
LibraryFault faultOf(const core::Symbol& className) {
    const auto it = faults().find(className);
    return it == faults().end() ? LibraryFault::None : it->second;
}

const core::Symbol kVpeDoc("VPEDOC");

bool classKnown(const core::Symbol& name) {
    if (print::vpeClassExists(name.name())) {
        // Engine classes all depend on the fault recorded under VPEDOC. Missing hides every one of
        // them, while InitFails hides VPEDOC alone, so VPEINFO remains known.
        const LibraryFault engine = faultOf(kVpeDoc);
        if (engine == LibraryFault::Missing) return false;
        return !(name == kVpeDoc && engine == LibraryFault::InitFails);
    }
    return faultOf(name) == LibraryFault::None && core::ClassRegistry::instance().has(name);
}

// The libraries this program links, by the class their loader tests, with the initialisation
// that makes their classes known.
struct LinkedLibrary {
    const char* className;
    void (*init)();
};
const LinkedLibrary kLinked[] = {
    {"ZIPCLASS", &zip::registerZipClasses},
    {"PDFTOOL", &pdf::registerPdfClasses},
};

// Returns a pointer into the constant table, or null when no linked library belongs to the class.
const LinkedLibrary* linkedLibrary(const core::Symbol& className) {
    for (const LinkedLibrary& l : kLinked)
        if (className == core::Symbol(l.className)) return &l;
    return nullptr;
}

core::Value noOwner() {
    return core::Value(core::ObjectPtr());
}

// Pads to at least two digits: 8 becomes "08", 28 stays "28".
std::string twoDigits(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

int digitValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The common steps: the class known already; the library found; its initialisation run; the
// class known afterwards.
bool loadLibrary(const core::Symbol& className, const std::string& fileName,
                 const core::Value& owner, const std::string& initFailure) {
    if (classKnown(className)) return true;
    const LinkedLibrary* library = linkedLibrary(className);
    if (!library || faultOf(className) == LibraryFault::Missing) {
        core::errBox(
            owner, core::parmSubst(core::resString(5641, "benötigte Bibliothek %1 nicht gefunden!"),
                                   fileName));
        return false;
    }
    // With InitFails the initialisation is skipped; the test below then fails and the caller's
    // failure text is shown.
    if (faultOf(className) != LibraryFault::InitFails) library->init();
    if (classKnown(className)) return true;
    core::errBox(owner, initFailure);
    return false;
}

std::string initFailureOf(std::string_view name) {
    return core::parmSubst(core::resString(5125, "Fehler beim Initialisieren von %1!"), name);
}

}  // namespace

std::string platformVersionText() {
    return "Kerbato2 Runtime Version 2.8";
}

int rtVersionFromText(std::string_view versionText) {
    const std::string upper = core::asciiUpper(versionText);
    // Positions in the upper-case copy are valid in versionText too, because ASCII folding keeps
    // the length. For "Kerbato2 Runtime Version 2.8" the rest is "2.8", which gives 2 * 10 + 8 =
    // 28.
    const auto at = upper.find("VERSION");
    if (at == std::string::npos) return 0;
    const std::string rest = core::allTrim(versionText.substr(at + 7));
    // The number read as the platform reads a text: digits, a point, digits; the rest ignored.
    // Ten times it, cut to a whole number: the whole part and the first decimal.
    size_t i = 0;
    const bool negative = i < rest.size() && rest[i] == '-';
    if (negative || (i < rest.size() && rest[i] == '+')) ++i;
    long long whole = 0;
    // Digits after the ninth are skipped but still consumed, which keeps whole from overflowing
    // and lets the decimal point behind them be found.
    for (int digits = 0; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i)
        if (digits++ < 9) whole = whole * 10 + (rest[i] - '0');
    long long tenth = 0;
    if (i + 1 < rest.size() && rest[i] == '.') tenth = digitValue(rest[i + 1]);
    long long version = whole * 10 + tenth;
    // The sign is applied after the decimal is added, so "-2.8" gives -28 and not -12.
    if (negative) version = -version;
    // Catches a text the number parse reads as zero: "0,5" stops at the comma, and its third
    // character then gives 5.
    if (version == 0 && !rest.empty())
        version = 10 * digitValue(rest[0]) + (rest.size() > 2 ? digitValue(rest[2]) : 0);
    return static_cast<int>(version);
}

int getRtVersion() {
    static int kept = 0;
    if (kept == 0) kept = rtVersionFromText(platformVersionText());
    return kept;
}

std::string vpeDllFileName(bool professional, int engineVersion, int platformVersion) {
    if (platformVersion == 28) {
        // The order of the tests matters: engine 6 is settled first, after which a professional
        // edition gets the VPE4P28 name whatever its engine number.
        if (engineVersion == 6) return professional ? "VPE6P28.dll" : "VPE6S28.dll";
        if (professional) return "VPE4P28.dll";
        if (engineVersion == 4) return "VPE4S28.dll";
        return "VPEDll28.dll";
    }
    return platformVersion == 27 ? "VPEDll27.dll" : "VPEDll.dll";
}

std::string cPPlusDllFileName(int platformVersion) {
    // The comparison is between texts, so the padding is needed: 9 becomes "09" and sorts below
    // "25", whereas a bare "9" would sort above it.
    const std::string digits = twoDigits(platformVersion);
    return digits <= "25" ? "CPPlus.DLL" : "CPPlus" + digits + ".DLL";
}

std::string rtsDllFileName(int platformVersion) {
    if (platformVersion == 28) return "RTScript28.dll";
    if (platformVersion == 27) return "RTScript27.dll";
    return "RTScript.dll";
}

std::string rtNationDllFileName(std::string_view base, int platformVersion) {
    return std::string(base) + (platformVersion > 26 ? twoDigits(platformVersion) : "") + ".dll";
}

bool loadRtDll(std::string_view className, std::string_view fileName, std::string_view) {
    return loadLibrary(core::Symbol(className), std::string(fileName), noOwner(),
                       initFailureOf(className));
}

bool loadVpeDll(bool mailButton, bool professional, int engineVersion) {
    if (classKnown(kVpeDoc)) return true;
    // A default mail program named Outlook wants the mail button whatever the caller asked.
    const std::string mailer = core::asciiUpper(
        os::registryString(os::RegistryRoot::LocalMachine, "SOFTWARE\\Clients\\Mail"));
    // Outlook can only switch the button on; a caller's true is never taken back.
    if (mailer.find("OUTLOOK") != std::string::npos) mailButton = true;
    const std::string file = vpeDllFileName(professional, engineVersion, getRtVersion());
    const std::string vpeInitFailure =
        core::resString(5138, "Fehler beim Initialisieren von VPEdll.DLL!");

    bool loaded = false;
    if (faultOf(kVpeDoc) == LibraryFault::Missing) {
        // Only the developer learns which file is missing; the user sees string 5138 below.
        if (os::isStartedFromIde())
            core::errBox(
                noOwner(),
                core::parmSubst(core::resString(5641, "benötigte Bibliothek %1 nicht gefunden!"),
                                file));
    } else {
        // The engine is linked in: its initialisation has nothing left to do.
        loaded = classKnown(kVpeDoc);
    }
    // Runs even when the document class failed to load. With InitFails the options are still set
    // and the result is false; with Missing, VPEINFO is hidden too and 5138 appears.
    if (classKnown(core::Symbol("VPEINFO"))) {
        print::VpeInfo info;
        if (mailButton) info.enableEmailButton(true);
        info.exeFileName(os::exeFileName());
    } else {
        core::errBox(noOwner(), vpeInitFailure);
    }
    return loaded;
}

bool loadCPPlusDll(const core::Value& owner) {
    return loadLibrary(core::Symbol("ZIPCLASS"), cPPlusDllFileName(getRtVersion()), owner,
                       core::resString(5126, "Fehler beim Initialisieren von CPPlus!"));
}

bool loadRtsDll() {
    if (classKnown(core::Symbol("RTSCRIPT"))) return true;
    // This program has no script engine.
    core::errBox(noOwner(), initFailureOf("RTScript"));
    return false;
}

bool loadRtNationDll(std::string_view) {
    return true;
}

bool appLoadVpeDll(bool sendByMail) {
    if (!loadVpeDll(sendByMail, false, 4)) return false;
    // Set on every successful call, also when the engine was already known and loadVpeDll returned
    // early.
    print::VpeInfo().enablePdfExport(true);
    return true;
}

bool loadPdfToolDll() {
    return loadRtDll("PDFTool", "PDFTool.DLL", "PDFToolInit");
}

// None removes the entry, so the map holds real faults only and an absent entry means None.
void setLibraryFault(const core::Symbol& className, LibraryFault fault) {
    if (fault == LibraryFault::None)
        faults().erase(className);
    else
        faults()[className] = fault;
}

}  // namespace kb::appstate
