// The string table reader and the line and code-page conversions under it.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietErrors quiet;
    const std::string_view bytes = fuzz::bytesOf(data, size);
    std::vector<std::string> problems;
    // Lookups run only when parse yields a module; the numbers include both ends of the 16-bit
    // range above zero.
    if (auto module = core::StringModule::parse(bytes, &problems))
        for (int id : {1, 1850, 1860, 65535}) module->find(id);
    const std::string utf8 = core::cp1252ToUtf8(bytes);
    // Takes text the converter itself produced, while the next call gets the raw bytes, which may
    // be malformed UTF-8.
    core::utf8ToCp1252(utf8);
    core::utf8ToCp1252(bytes);
    core::printableText(bytes);
    core::splitLines(bytes);
    return 0;
}
