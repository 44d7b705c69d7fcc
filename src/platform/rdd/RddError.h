#pragma once
// How the table layer reports a run-time error: an error record of the subsystem "DBFCDX" with
// the file name, handed to the installed handler.

#include <string>

#include "platform/core/Error.h"

namespace kb::rdd {

// The text in the program language for one of the driver's technical descriptions (the one an
// error record of the driver would show).
std::string rddText(const std::string& technical, int genCode = core::kGenCorruption);

// Raises the error; true when the handler answered "retry" (only possible when canRetry).
bool raiseRddError(int genCode, int osCode, const std::string& fileName,
                   const std::string& description, const char* operation, bool canRetry = false);

}  // namespace kb::rdd
