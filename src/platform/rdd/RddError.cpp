/*
 * Builds the error record, hands it to the installed handler and turns the answer into a retry
 * flag; a null operation becomes an empty text.
 */
#include "platform/rdd/RddError.h"

namespace kb::rdd {

bool raiseRddError(int genCode, int osCode, const std::string& fileName, RddMessage message,
                   const std::string& description, const char* operation, bool canRetry) {
    core::Error e =
        rddErrorRecord(genCode, osCode, fileName, message, description, operation ? operation : "");
    e.canRetry = canRetry;
    core::Value answer = core::raiseError(e);
    return canRetry && core::answerIsRetry(answer);
}

}  // namespace kb::rdd
