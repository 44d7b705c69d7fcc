#pragma once
// The error log "RTERROR.LOG": one record per reported run-time error, appended with one
// open-write-close sequence (several workstations may share the program folder, so nothing is
// kept open and nothing is locked). Failures to open or write never stop the error dialog (the
// log is a trace for people); each leaves a line naming the file in the debug output.
//
// Also the exit diagnostics of a run that did not unwind completely. This runtime has no
// memory manager statistics and no dump of referenced dynamic memory; what can be known is
// reported instead: how many errors the handler reported, and the work areas that are still
// open (through a hook that the data layer installs).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Error.h"

namespace kb::appstate {

inline constexpr const char* kErrorLogName = "RTERROR.LOG";
inline constexpr const char* kDumpFileName = "RTDUMP.DMP";

// Where the record's environment lines come from. Every empty field (and an empty clock) means
// the live value: the program folder, the running program file and its version, the system
// clock. Tests fix them.
struct ErrorLogSettings {
    std::string folder;          // with trailing separator; "" = os::programPath()
    std::string runtimeVersion;  // "" = the runtime's own version text
    std::string programFile;     // "" = the running program file
    std::string programVersion;  // "" = its file version
    std::function<void(core::Date& date, int& secondsOfDay)> clock;
};
ErrorLogSettings& errorLogSettings();

// The runtime's version text, the second line of every record.
std::string runtimeVersionText();
// The current date in the program's date format, and the current time as hh:mm:ss.
void currentDateTime(std::string& date, std::string& time);
// "Program file: <path>, version <version>"
std::string programFileLine();

// The full path of the log file.
std::string errorLogPath();

// The text of one record (lines ended by CR LF), UTF-8. logText is the handler's error text
// with the call chain; it already ends with CR LF.
std::string errorLogRecord(const std::string& logText, const core::Error& error);
// The value of ARG as the log and the dialog show it: for a secret argument only its type and
// length.
std::string shownArg(const core::Error& error);

// Appends one record: an existing file first gets CR LF, a missing one is created. The text is
// written in the ANSI code page. False when the file could not be opened or written (a debug
// line names the file and why).
bool appendErrorLog(const std::string& logText, const core::Error& error);

// Number of errors the default handler has reported in this run (logged and asked).
int reportedErrorCount();
void countReportedError();

// The work areas still open at exit ("ALIAS (file)" lines); none unless the data layer
// installs the hook.
using OpenWorkAreasHook = std::function<std::vector<std::string>()>;
void setOpenWorkAreasHook(OpenWorkAreasHook hook);
std::vector<std::string> openWorkAreas();

// The text of the "Memory-Infos" report: what this runtime can tell, then two line ends and the
// system, runtime version and language line.
std::string memoryInfosText();
// Beeps and shows the report in a system-modal box without owner.
void afMemoryInfos();
// Writes the dump file (kDumpFileName, created anew) into the folder ("" = the current
// folder): one entry per open work area. Failures are silent; false then.
bool afDump(const std::string& folder = {});
// Both, as the end of the program calls them when the run did not unwind completely.
void writeExitDiagnostics(const std::string& dumpFolder = {});

// The name of a value type in the dump ("STRING", ..., "*UE*").
const char* type2String(int typeCode);

}  // namespace kb::appstate
