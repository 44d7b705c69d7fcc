#include "platform/rdd/RddError.h"

#include "platform/core/Error.h"

namespace kb::rdd {

bool raiseRddError(int genCode, int osCode, const std::string& fileName,
                   const std::string& description, const char* operation, bool canRetry) {
    core::Error e;
    e.genCode = genCode;
    e.osCode = osCode;
    e.subSystem = "DBFCDX";
    e.description = description.empty() ? core::genCodeText(genCode) : description;
    e.operation = operation ? operation : "";
    e.fileName = fileName;
    e.canDefault = true;
    e.canRetry = canRetry;
    core::Value answer = core::raiseError(e);
    return canRetry && core::answerIsRetry(answer);
}

}  // namespace kb::rdd
