// The SYLK reader.

#include "FuzzSupport.h"
#include "files/SylkFileSpec.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietErrors quiet;
    // The reader takes a path, so the input goes through a scratch file rewritten on every run.
    const std::string file = fuzz::putFile("fuzz.slk", fuzz::bytesOf(data, size));
    files::SylkFileSpec sheet;
    sheet.read(file);
    return 0;
}
