#pragma once
// What the fuzz targets share: a private scratch folder per process (on /dev/shm when it is
// there, so that the many writes cost no disk), writing an input into a file there, and an
// error handler that answers every raised error with its default, as a careful caller would.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Error.h"

namespace kb::fuzz {

// The scratch folder of this process, with trailing "/"; made on the first call.
const std::string& scratchFolder();
// Writes the bytes into the scratch folder under the name; the full path.
std::string putFile(const std::string& name, std::string_view bytes);
// Removes every entry of the scratch folder (one level, and the files of its subfolders).
void clearScratch();
// The input as text.
inline std::string_view bytesOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Every error raised while it lives is answered with FALSE (the default).
class QuietErrors {
  public:
    QuietErrors();

  private:
    core::ErrorHandlerScope scope_;
};

}  // namespace kb::fuzz
