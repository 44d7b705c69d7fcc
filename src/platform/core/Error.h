#pragma once
// The error system: the error record that every run-time error becomes, the stack of installed
// handlers that decide what the failing operation does next, protected blocks with a recovery
// point that BREAK reaches, and the chain of active routines.
//
// A failing operation fills an Error and calls raiseError(). The answer is a Value:
//   true                     -> the operation tries again (only when canRetry)
//   false                    -> the operation gives up with its default result
//   a value of substituteType -> the operation goes on with it (only when canSubstitute)
//   NIL                      -> (handler inert, at shutdown) the operation takes its default
// An abort answer never returns: the handler calls breakTo(), which unwinds to the innermost
// protected block. Exceptions never leave a library otherwise.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Symbol.h"
#include "platform/core/Value.h"

namespace kb::core {

// Generic error codes.
enum GenCode : int {
    kGenNone = 0,
    kGenArg = 1,
    kGenBound = 2,
    kGenStrOverflow = 3,
    kGenNumOverflow = 4,
    kGenZeroDiv = 5,
    kGenNumErr = 6,
    kGenSyntax = 7,
    kGenComplexity = 8,
    kGenMem = 11,
    kGenNoFunc = 12,
    kGenNoMethod = 13,
    kGenNoVar = 14,
    kGenNoAlias = 15,
    kGenNoVarMethod = 16,
    kGenCreate = 20,
    kGenOpen = 21,
    kGenClose = 22,
    kGenRead = 23,
    kGenWrite = 24,
    kGenPrint = 25,
    kGenNotAnError = 28,
    kGenUnsupported = 30,
    kGenLimit = 31,
    kGenCorruption = 32,
    kGenDataType = 33,
    kGenDataWidth = 34,
    kGenNoTable = 35,
    kGenNoOrder = 36,
    kGenShared = 37,
    kGenUnlocked = 38,
    kGenReadOnly = 39,
    kGenAppendLock = 40,
    kGenLock = 41,
};
// The text of a generic code in the program language ("Fehler beim Öffnen", ...), from the
// string table (ids 1800-1839).
std::string genCodeText(int genCode);

// OS codes that the sharing rule of the default handler looks for.
enum OsCode : int { kOsSharingViolation = 32, kOsLockViolation = 33 };

struct Error {
    int genCode = kGenNone;
    int subCode = 0;
    std::string subCodeText;
    int osCode = 0;
    int severity = 2;  // 1 warning, 2 error, 3 catastrophic
    bool canDefault = false;
    bool canRetry = false;
    bool canSubstitute = false;
    int substituteType = kTypeVoid;
    std::string description;
    // The technical text of the failure (English, with offsets and counts) when DESCRIPTION has
    // been given in the program language; only the error log shows it.
    std::string detail;
    std::string subSystem;
    std::string operation;
    std::string fileName;
    Symbol funcSym;
    std::string arg;
    int argType = 0;
    int argNum = 0;
    int argTypeReq = 0;
    int tries = 0;
    Value cargo;
    // Set by a caller whose arguments hold secrets (passwords): the log and the dialog show
    // only the type and length of ARG.
    bool argIsSecret = false;
};

// An error record travels as an object where a Value is needed (the argument of a BREAK,
// the recovery's parameter).
class ErrorObject : public Object {
    KB_OBJECT(ErrorObject)
  public:
    explicit ErrorObject(Error e) : error(std::move(e)) {}
    Error error;
};

using ErrorHandler = std::function<Value(Error&)>;

// Puts the text in the program language in place and keeps the technical one as DETAIL.
void setDescription(Error& error, std::string text, std::string technical);

// Hands the record to the innermost installed handler. With no handler installed the error is
// written to stderr and the operation takes its default (false; the empty substitute when it
// can only substitute).
Value raiseError(Error& error);

// Convenience for the common reading of an answer.
inline bool answerIsRetry(const Value& v) {
    return v.isLogical() && v.asLogical();
}

// NETERR: the network-error flag. The default handler sets it when it answers an open that
// failed on a sharing or lock violation quietly; the failing open reads it to tell its caller.
bool netErr();
void setNetErr(bool on);

// Installs a handler for the lifetime of the scope; handlers nest.
class ErrorHandlerScope {
  public:
    explicit ErrorHandlerScope(ErrorHandler handler);
    ~ErrorHandlerScope();
    ErrorHandlerScope(const ErrorHandlerScope&) = delete;
    ErrorHandlerScope& operator=(const ErrorHandlerScope&) = delete;
};
bool hasErrorHandler();

// The exception that carries a BREAK to the innermost protected block. Only protect() catches
// it; code in between lets it pass (RAII cleans up).
struct BreakSignal {
    Value value;
};

// BREAK: leaves to the recovery of the innermost protected block with the value. Outside any
// protected block it returns false and does nothing, so the caller decides how to end.
bool breakTo(Value value);
bool inProtectedBlock();
int protectedDepth();

// BEGIN SEQUENCE ... RECOVER USING v ... END: runs body; a BREAK inside reaches recover(v).
// Returns true when the body ran to its end.
bool protect(const std::function<void()>& body,
             const std::function<void(const Value&)>& recover = {});

// The chain of active routines, newest first. A routine that reports errors marks itself with
// KB_ROUTINE("NAME"); the marker is a cheap RAII frame.
struct CallFrame {
    const char* name;
    int line;
};
class RoutineMarker {
  public:
    RoutineMarker(const char* name, int line);
    ~RoutineMarker();
    RoutineMarker(const RoutineMarker&) = delete;
    RoutineMarker& operator=(const RoutineMarker&) = delete;
};
// At most maxLevels frames, innermost first.
std::vector<CallFrame> callChain(int maxLevels = 20);
int callDepth();

#define KB_ROUTINE_CAT2(a, b) a##b
#define KB_ROUTINE_CAT(a, b) KB_ROUTINE_CAT2(a, b)
#define KB_ROUTINE(name) \
    ::kb::core::RoutineMarker KB_ROUTINE_CAT(kbRoutine_, __LINE__)(name, __LINE__)

}  // namespace kb::core
