#pragma once
// Records every error raised in its lifetime; answers retry while `retries` lasts (for errors
// that allow it), else "give up".

#include <vector>

#include "platform/core/Error.h"

namespace kb::test {

class ErrorRecorder {
  public:
    ErrorRecorder()
        : scope_([this](core::Error& e) {
              errors.push_back(e);
              if (retries > 0 && e.canRetry) {
                  --retries;
                  return core::Value(true);
              }
              return core::Value(false);
          }) {}
    std::vector<core::Error> errors;
    int retries = 0;
    bool has(int genCode) const {
        for (const auto& e : errors)
            if (e.genCode == genCode) return true;
        return false;
    }

  private:
    core::ErrorHandlerScope scope_;
};

}  // namespace kb::test
