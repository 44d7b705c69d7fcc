/*
 * Formats error objects as text records, appends them to a log file, and reports at the end of a
 * run what is still open. For a log entry, errorLogRecord gathers the version, program and time
 * lines and the error's fields, and appendErrorLog converts the result to CP1252 and writes it at
 * the end of the file. Values in errorLogSettings take precedence; where one is empty, the running
 * program's own data fill in. The exit report draws on two further pieces of shared state: a
 * counter that callers raise through countReportedError, since appending a record does not count
 * it, and a hook that names the open work areas.
 */
#include "appstate/ErrorLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "files/VersionInfo.h"
#include "platform/core/CodePage.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/Value.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

namespace kb::appstate {

namespace {

const char* const kCrLf = "\r\n";

std::string logical(bool b) {
    return core::Value(b).toText();
}

// A label of 16 characters and the colon, then the value without a blank.
void property(std::string& out, const char* label, const std::string& value) {
    // Short labels are padded so that the colons line up: "OsCode" gets ten blanks, while
    // "ExceptionAddress" already fills the 16 characters.
    std::string l(label);
    if (l.size() < 16) l.append(16 - l.size(), ' ');
    out += l;
    out += ':';
    // A value never starts a line of its own: a file name or an operation could otherwise
    // write a forged record into the shared log.
    out += core::printableLine(value);
    out += kCrLf;
}

// Counts for the whole run; nothing here resets it.
int gReportedErrors = 0;
// Empty until setOpenWorkAreasHook is called; the reports then simply list no work areas.
OpenWorkAreasHook gOpenWorkAreas;

}  // namespace

ErrorLogSettings& errorLogSettings() {
    // Created on first use and handed out by reference, so a change made by one caller holds for
    // every later record.
    static ErrorLogSettings settings;
    return settings;
}

std::string runtimeVersionText() {
    const auto& s = errorLogSettings();
    if (!s.runtimeVersion.empty()) return s.runtimeVersion;
    // The version info is built only when no runtime version was set.
    files::QVersionInfo own;
    return own.cProductName + " runtime, version " + own.cVersion;
}

void currentDateTime(std::string& date, std::string& time) {
    core::Date d;
    int seconds = 0;
    const auto& s = errorLogSettings();
    if (s.clock) {
        // A clock that is set replaces the system time completely, so it has to fill both the date
        // and the seconds since midnight.
        s.clock(d, seconds);
    } else {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        ::localtime_r(&now, &tm);
        // The C library counts years from 1900 and months from 0, hence the two corrections.
        d = core::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    }
    date = d.toText();
    char buf[16];
    // 3725 seconds become "01:02:05". The remainder by 100 keeps the hours to two digits, so the
    // text fits the buffer.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60,
                  seconds % 60);
    time = buf;
}

std::string programFileLine() {
    const auto& s = errorLogSettings();
    std::string file = s.programFile, version = s.programVersion;
    // File and version fall back separately: a file name that was set is kept even when only the
    // version has to come from the version info.
    if (file.empty() || version.empty()) {
        files::QVersionInfo own;
        if (file.empty()) file = own.cFileName;
        if (version.empty()) version = own.cVersion;
    }
    return "Program file: " + file + ", version " + version;
}

std::string errorLogPath() {
    std::string folder = errorLogSettings().folder;
    if (folder.empty()) folder = os::programPath();
    // The separator is added only where it is missing. If the folder is still empty here, the bare
    // log name remains, which is relative to the current directory.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + kErrorLogName;
}

std::string shownArg(const core::Error& error) {
    if (!error.argIsSecret || error.arg.empty()) return core::printableText(error.arg);
    // A password must not reach the shared log or the screen: only what kind of value it was.
    int type = error.argType != 0 ? error.argType : core::kTypeString;
    // A secret text of eight characters shows as three asterisks followed by its type name and 8
    // in brackets. The length counts characters, not UTF-8 bytes, and a value without a type code
    // is described as a string.
    return std::string("*** (") + core::typeCodeName(type) + ", " +
           std::to_string(core::utf8Length(error.arg)) + ")";
}

std::string errorLogRecord(const std::string& logText, const core::Error& e) {
    std::string date, time;
    // Date and time come from one call, so they belong to the same moment.
    currentDateTime(date, time);
    std::string out;
    out += std::string(23, '*') + "ERROR" + std::string(32, '*') + kCrLf;
    out += runtimeVersionText() + kCrLf;
    out += programFileLine() + kCrLf;
    out += date + " " + time + kCrLf;
    out += std::string(" ") + kCrLf;
    out += std::string("Error message:") + kCrLf;
    out += std::string(14, '-') + kCrLf;
    out += logText + kCrLf;
    out += std::string("Error Object created:") + kCrLf;
    out += std::string(20, '-') + kCrLf;
    property(out, "SubSystem", e.subSystem);
    property(out, "SubCode", std::to_string(e.subCode));
    property(out, "GenCode", core::genCodeText(e.genCode));
    // This runtime has no function addresses, file handles, size limits or calling symbols in
    // its error record: those lines show 0 or stay empty.
    if (e.subCode == 4660) {
        // For this sub code the record reads osCode and argType as exception code and flags, so
        // both are printed in hexadecimal instead of as a system error and a type name.
        property(out, "ExceptionCode", core::hex8(static_cast<uint32_t>(e.osCode)));
        property(out, "ExceptionFlags", core::hex8(static_cast<uint32_t>(e.argType)));
        property(out, "ExceptionAddress", core::hex8(0));
        property(out, "ParamNumber", std::to_string(e.argNum));
        property(out, "ExceptionInfo", core::hex8(0));
    } else {
        property(out, "OsCode", std::to_string(e.osCode));
        property(out, "ArgType", core::typeCodeName(e.argType));
        property(out, "FuncPtr", "0");
        property(out, "ArgNum", std::to_string(e.argNum));
        property(out, "FuncSym", e.funcSym.name());
    }
    property(out, "Severity", std::to_string(e.severity));
    property(out, "CanDefault", logical(e.canDefault));
    property(out, "CanRetry", logical(e.canRetry));
    property(out, "CanSubstitute", logical(e.canSubstitute));
    property(out, "Operation", e.operation);
    property(out, "Description", e.description);
    // The technical text behind a description in the program language, on a line of its own.
    if (!e.detail.empty()) property(out, "Detail", e.detail);
    property(out, "FileName", e.fileName);
    property(out, "Tries", std::to_string(e.tries));
    property(out, "FileHandle", "0");
    property(out, "SubCodeText", e.subCodeText);
    property(out, "Arg", shownArg(e));
    property(out, "ArgTypeReq", core::typeCodeName(e.argTypeReq));
    property(out, "MaxSize", "0");
    property(out, "SubstituteType", core::typeCodeName(e.substituteType));
    property(out, "CallFuncSym", "");
    out += std::string(20, '-') + kCrLf;
    return out;
}

bool appendErrorLog(const std::string& logText, const core::Error& error) {
    const std::string path = errorLogPath();
    // A record the log refused is not lost without a sign: the debug output names the file.
    auto lost = [&](int code) {
        // Returning false lets each failing path report the loss and leave in a single statement.
        core::services().debugOutput("Error log record not written to " + path + ": " +
                                     os::openErrorText(code));
        return false;
    };
    std::string bytes;
    // No link is followed: the program folder may be shared and writable by others.
    int fd = os::openRegularFile(path, O_WRONLY | O_APPEND | O_NOFOLLOW);
    if (fd >= 0) {
        // A blank line separates the new record from those already in the file. A newly created
        // file skips it and starts directly with the record.
        bytes = kCrLf;
    } else if (errno == ENOENT) {
        // Creation is tried only after the first open reported that the file does not exist; any
        // other failure gives the record up instead of creating something.
        fd = os::openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd < 0) return lost(errno);
    } else {
        return lost(errno);
    }
    bytes += core::utf8ToCp1252(errorLogRecord(logText, error));
    bool ok = os::writeAll(fd, bytes);
    // Saved before close, which may change errno, so that a failed write is reported with its own
    // cause.
    const int writeError = errno;
    if (::close(fd) != 0) ok = false;
    return ok || lost(writeError);
}

int reportedErrorCount() {
    return gReportedErrors;
}
void countReportedError() {
    ++gReportedErrors;
}

void setOpenWorkAreasHook(OpenWorkAreasHook hook) {
    gOpenWorkAreas = std::move(hook);
}
std::vector<std::string> openWorkAreas() {
    if (!gOpenWorkAreas) return {};
    return gOpenWorkAreas();
}

std::string memoryInfosText() {
    // No memory-manager statistics exist here; the report says what the run left behind.
    std::string out;
    // Fetched once, so the number and the list below it agree.
    auto areas = openWorkAreas();
    out += "Reported errors\t\t\t" + std::to_string(reportedErrorCount()) + kCrLf;
    out += "Open work areas\t\t\t" + std::to_string(areas.size()) + kCrLf;
    for (const auto& a : areas) out += "\t" + a + kCrLf;
    out += kCrLf;
    out += kCrLf;
    out += os::osVersionText() + " " + runtimeVersionText() + " GERMAN";
    return out;
}

void afMemoryInfos() {
    core::services().beep(-1);
    core::BoxRequest box;
    box.caption = "Memory-Infos";
    box.text = memoryInfosText();
    box.icon = core::BoxIcon::Information;
    box.buttons = core::BoxButtons::Ok;
    box.modality = core::BoxModality::System;
    core::services().messageBox(box);
}

// Gives the upper-case type names of the dump; the log records take theirs from core::typeCodeName
// instead. A code not listed yields "*UE*".
const char* type2String(int typeCode) {
    switch (typeCode) {
        case 7:
            return "STRING";
        case 5:
            return "ARRAY";
        case 6:
            return "OBJECT";
        case 3:
            return "FLOAT";
        case 14:
            return "DWORD";
        case 1:
            return "LONG";
        case 12:
            return "SHORT";
        case 15:
            return "REAL4";
        case 16:
            return "REAL8";
        case 0:
            return "VOID";
        default:
            return "*UE*";
    }
}

bool afDump(const std::string& folder) {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string path = dir + kDumpFileName;
    // Unlike the log, the dump is emptied on each run and holds only the latest state.
    int fd = os::openRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    // Referenced dynamic memory cannot be listed here; the work areas still open are what the
    // run left referenced.
    auto areas = openWorkAreas();
    // The cut comes before the heading is built, so with 130 open areas the heading says 100 and
    // matches the entries that follow.
    if (areas.size() > 100) areas.resize(100);
    std::string out =
        "Active References TO Dynamic Memory: " + std::to_string(areas.size()) + kCrLf;
    out += std::string(43, '-') + kCrLf;
    // Entries are numbered from 1. Only the number and the last line, with the work area's text,
    // differ between them; the other lines are fixed.
    for (size_t i = 0; i < areas.size(); ++i) {
        out += std::to_string(i + 1) + "." + kCrLf;
        out += std::string("  Created by : RegisterKid()") + kCrLf;
        out += std::string("  Value Type : ") + type2String(core::kTypeObject) + kCrLf;
        out += std::string("  Dyn. Addr. : 00000000") + kCrLf;
        out += std::string("  Size       : 0") + kCrLf;
        out += std::string("  Reference  : 00000000") + kCrLf;
        out += "  Value      : " + areas[i] + kCrLf + kCrLf;
    }
    // The whole text is built in UTF-8 and converted once, just before writing.
    bool ok = os::writeAll(fd, core::utf8ToCp1252(out));
    if (::close(fd) != 0) ok = false;
    return ok;
}

// Both steps ask the hook for the open work areas themselves, so it must still be callable at this
// point of the shutdown. The result of the dump is dropped: a dump that cannot be written does not
// hold up the exit.
void writeExitDiagnostics(const std::string& dumpFolder) {
    afMemoryInfos();
    afDump(dumpFolder);
}

}  // namespace kb::appstate
