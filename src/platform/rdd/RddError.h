#pragma once
// How the table layer reports a run-time error: an error record of the subsystem "DBFCDX" with
// the file name, handed to the installed handler. Each failure names the message the user reads
// (RddMessage); its English description goes to the log.

#include <string>

#include "platform/core/Error.h"
#include "platform/rdd/cdx/RddMessage.h"

namespace kb::rdd {

// Raises the error; true when the handler answered "retry" (only possible when canRetry).
bool raiseRddError(int genCode, int osCode, const std::string& fileName, RddMessage message,
                   const std::string& description, const char* operation, bool canRetry = false);

}  // namespace kb::rdd
