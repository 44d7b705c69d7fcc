#include "platform/core/Error.h"

#include <cstdio>

#include "platform/core/Object.h"

namespace kb::core {

KB_DEFINE_CLASS_NAMED(ErrorObject, "ERROR", Object)

std::string genCodeText(int genCode) {
    switch (genCode) {
        case kGenNone:
            return "No error";
        case kGenArg:
            return "Argument error";
        case kGenBound:
            return "Bound error";
        case kGenStrOverflow:
            return "String overflow";
        case kGenNumOverflow:
            return "Numeric overflow";
        case kGenZeroDiv:
            return "Zero divisor";
        case kGenNumErr:
            return "Numeric error";
        case kGenSyntax:
            return "Syntax error";
        case kGenComplexity:
            return "Operation too complex";
        case kGenMem:
            return "Memory low";
        case kGenNoFunc:
            return "Undefined function";
        case kGenNoMethod:
            return "No exported method";
        case kGenNoVar:
            return "Variable does not exist";
        case kGenNoAlias:
            return "Alias does not exist";
        case kGenNoVarMethod:
            return "No exported variable";
        case kGenCreate:
            return "Create error";
        case kGenOpen:
            return "Open error";
        case kGenClose:
            return "Close error";
        case kGenRead:
            return "Read error";
        case kGenWrite:
            return "Write error";
        case kGenPrint:
            return "Print error";
        case kGenNotAnError:
            return "Unknown error";
        case kGenUnsupported:
            return "Operation not supported";
        case kGenLimit:
            return "Limit exceeded";
        case kGenCorruption:
            return "Corruption detected";
        case kGenDataType:
            return "Data type error";
        case kGenDataWidth:
            return "Data width error";
        case kGenNoTable:
            return "Work area not in use";
        case kGenNoOrder:
            return "Work area not indexed";
        case kGenShared:
            return "Exclusive required";
        case kGenUnlocked:
            return "Lock required";
        case kGenReadOnly:
            return "Write not allowed";
        case kGenAppendLock:
            return "Append lock failed";
        case kGenLock:
            return "Lock failure";
        default:
            return "Error " + std::to_string(genCode);
    }
}

namespace {
// One GUI thread; the stacks are per thread so that a helper thread never sees them.
thread_local std::vector<ErrorHandler> tHandlers;
thread_local int tProtectedDepth = 0;
thread_local std::vector<CallFrame> tFrames;
}  // namespace

ErrorHandlerScope::ErrorHandlerScope(ErrorHandler handler) {
    tHandlers.push_back(std::move(handler));
}
ErrorHandlerScope::~ErrorHandlerScope() {
    tHandlers.pop_back();
}
bool hasErrorHandler() {
    return !tHandlers.empty();
}

Value raiseError(Error& error) {
    if (tHandlers.empty()) {
        std::fprintf(stderr, "Kerbato2: %s%s%s%s%s\n", genCodeText(error.genCode).c_str(),
                     error.description.empty() ? "" : ": ", error.description.c_str(),
                     error.fileName.empty() ? "" : " - ", error.fileName.c_str());
        if (!error.canDefault && error.canSubstitute) return Value::emptyOf(error.substituteType);
        return Value(false);
    }
    // The handler runs with itself removed, so an error raised inside it reaches the handler
    // below (or stderr) instead of recursing.
    ErrorHandler handler = tHandlers.back();
    tHandlers.pop_back();
    struct Restore {
        ErrorHandler h;
        ~Restore() { tHandlers.push_back(std::move(h)); }
    } restore{handler};
    ++error.tries;
    return handler(error);
}

namespace {
bool gNetErr = false;
}  // namespace
bool netErr() {
    return gNetErr;
}
void setNetErr(bool on) {
    gNetErr = on;
}

bool breakTo(Value value) {
    if (tProtectedDepth == 0) return false;
    throw BreakSignal{std::move(value)};
}

bool inProtectedBlock() {
    return tProtectedDepth > 0;
}
int protectedDepth() {
    return tProtectedDepth;
}

bool protect(const std::function<void()>& body, const std::function<void(const Value&)>& recover) {
    ++tProtectedDepth;
    size_t frames = tFrames.size();
    try {
        body();
    } catch (BreakSignal& signal) {
        --tProtectedDepth;
        tFrames.resize(frames);
        if (recover) recover(signal.value);
        return false;
    } catch (...) {
        --tProtectedDepth;
        throw;
    }
    --tProtectedDepth;
    return true;
}

RoutineMarker::RoutineMarker(const char* name, int line) {
    tFrames.push_back({name, line});
}
RoutineMarker::~RoutineMarker() {
    if (!tFrames.empty()) tFrames.pop_back();
}

std::vector<CallFrame> callChain(int maxLevels) {
    std::vector<CallFrame> out;
    for (auto it = tFrames.rbegin();
         it != tFrames.rend() && static_cast<int>(out.size()) < maxLevels; ++it)
        out.push_back(*it);
    return out;
}

int callDepth() {
    return static_cast<int>(tFrames.size());
}

}  // namespace kb::core
