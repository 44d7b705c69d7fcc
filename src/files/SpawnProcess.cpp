/*
 * Builds an argument list from a program and an argument text, starts it through os::Process and
 * passes on waiting and ending. The constructor stores the texts and calls initiate(), which fills
 * argv_ and starts the process; the other methods act on that same process_ member.
 */
#include "files/SpawnProcess.h"

#include <sched.h>

#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"

namespace kb::files {

std::vector<std::string> splitCommandLine(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        // Trailing blanks end here and add no empty argument.
        if (i >= s.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < s.size()) {
            char c = s[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c == '\\') {
                size_t n = 0;
                while (i < s.size() && s[i] == '\\') {
                    ++n;
                    ++i;
                }
                if (i < s.size() && s[i] == '"') {
                    arg.append(n / 2, '\\');
                    // An odd backslash uses up the quote as a literal. After an even run the quote
                    // stays unread, and the next turn treats it as grouping.
                    if (n % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(c);
            ++i;
        }
        // Pushed even when empty, so a pair of quotes standing alone passes an empty argument.
        out.push_back(std::move(arg));
    }
    return out;
}

SpawnProcess::SpawnProcess(const core::Value& program, const core::Value& arguments,
                           const core::Value& showState, const core::Value& workingFolder) {
    if (program.isString()) program_ = program.asString();
    if (arguments.isString() && !arguments.asString().empty())
        arguments_ = " " + arguments.asString();
    if (showState.isNumber()) showState_ = static_cast<int>(showState.asNumber());
    if (workingFolder.isString()) workingFolder_ = workingFolder.asString();
    // The result of the start is not returned here; callers ask spawnedOk().
    if (!core::trimBlanksAndTabs(program_ + arguments_).empty()) initiate();
    sched_yield();
}

bool SpawnProcess::initiate() {
    argv_.clear();
    // Without a program, the first word of the arguments is the one to start. A given program is
    // never split, so a path with blanks stays whole.
    if (program_.empty()) {
        argv_ = splitCommandLine(core::trimBlanksAndTabs(arguments_));
    } else {
        argv_.push_back(program_);
        for (auto& a : splitCommandLine(arguments_)) argv_.push_back(std::move(a));
    }
    // Guards the begin() + 1 and front() below, which need at least one element.
    if (argv_.empty()) return false;
    std::vector<std::string> args(argv_.begin() + 1, argv_.end());
    bool ok = process_.start(argv_.front(), args, workingFolder_);
    // Written on failure only, so a code from an earlier failed start outlasts a later success.
    if (!ok) lastErrCode_ = static_cast<uint32_t>(process_.lastErrorCode());
    return ok;
}

bool SpawnProcess::isStillActive() {
    return process_.isRunning();
}

SpawnProcess& SpawnProcess::waitUntilFinished(const core::Value& window, const core::Value&) {
    // The window's presence alone matters: it selects the wait that keeps processing events.
    if (window.isObject() && window.asObject())
        process_.waitUntilFinished([] { core::services().processEvents(); });
    else
        process_.waitUntilFinished();
    return *this;
}

SpawnProcess& SpawnProcess::endProcess() {
    if (isStillActive()) process_.endProcess();
    sched_yield();
    return *this;
}

void SpawnProcess::killProcess() {
    // Does nothing once the program has ended, as in endProcess().
    if (isStillActive()) process_.killProcess();
    sched_yield();
}

}  // namespace kb::files
