#pragma once
// Shared pieces of the dictionary tool's tests: a temporary folder removed afterwards and the
// shipped source.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"
#include "tools/mkdict/DictSource.h"

namespace kb::tools::mkdict::test {

using kb::test::TempDir;

inline std::string shippedSourceFolder() {
    return std::string(KB_SOURCE_DIR) + "/resources/dictionary";
}

// The shipped source, parsed once per test program.
inline const ParseResult& shippedSource() {
    static const ParseResult parsed = parseSourceFolder(shippedSourceFolder());
    return parsed;
}

}  // namespace kb::tools::mkdict::test
