#pragma once
// What is shared by the expression compiler tests: a recording error handler.

#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Value.h"

namespace kb::macro::test {

// Installs a handler that records every error and answers with a fixed value (false: the
// operation gives up).
class RecordingHandler {
  public:
    explicit RecordingHandler(core::Value answer = core::Value(false))
        : answer_(std::move(answer)), scope_([this](core::Error& e) {
              errors.push_back(e);
              return answer_;
          }) {}

    std::vector<core::Error> errors;

  private:
    core::Value answer_;
    core::ErrorHandlerScope scope_;
};

}  // namespace kb::macro::test
