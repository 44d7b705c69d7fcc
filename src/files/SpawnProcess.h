#pragma once
// Starting another program and watching it. The program and its arguments are started as an
// argument list, never through a shell; a caller that hands one command-line text has it split
// by the usual quoting rules (splitCommandLine), so no text can change which command runs.
//
// A started program's main window cannot be found here: hwnd() stays empty and show() does
// nothing; starting, watching, waiting and ending work.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/os/Process.h"

namespace kb::files {

// Splits a command line as the Windows C runtime does: blanks and tabs separate arguments;
// double quotes group (a pair "" inside quotes is one quote); backslashes are literal except in
// front of a double quote, where 2n backslashes give n and open or close quoting, 2n+1 give n
// and a literal quote.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

class SpawnProcess {
  public:
    // Starts at once when program and arguments are not both empty.
    SpawnProcess(const core::Value& program = {}, const core::Value& arguments = {},
                 const core::Value& showState = {}, const core::Value& workingFolder = {});

    bool initiate();
    bool spawnedOk() const { return process_.spawnedOk(); }
    uint32_t dwProcessId() const { return static_cast<uint32_t>(process_.processId()); }
    uint32_t dwLastErrCode() const { return lastErrCode_; }
    int showState() const { return showState_; }
    // The program and arguments that initiate() starts.
    const std::vector<std::string>& argv() const { return argv_; }

    void* hwnd() const { return nullptr; }
    SpawnProcess& show(const core::Value& = {}) { return *this; }
    bool isStillActive();
    // Returns when the program has ended; with a window given, pending window events run
    // between the polls.
    SpawnProcess& waitUntilFinished(const core::Value& window = {},
                                    const core::Value& activate = {});
    SpawnProcess& endProcess();
    void killProcess();

  private:
    std::string program_;
    std::string arguments_;  // a blank in front of the arguments, or empty
    std::string workingFolder_;
    int showState_ = 1;
    uint32_t lastErrCode_ = 0;
    std::vector<std::string> argv_;
    os::Process process_;
};

}  // namespace kb::files
