// The ZIP layer on libzip: any archive is unpacked with a password into a folder that holds a
// file of the entries' names or none (overwriting or keeping what stands there, by the input's
// length) and refused or taken whole.

#include "FuzzSupport.h"
#include "platform/zip/ZipClass.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietErrors quiet;
    fuzz::clearScratch();
    const std::string archive = fuzz::putFile("fuzz.zip", fuzz::bytesOf(data, size));
    const bool keep = (size & 1) != 0;
    if (keep) fuzz::putFile("out/POS.DBF", "kept");
    zip::ZipClass z(nullptr, archive);
    z.destPath(fuzz::scratchFolder() + "out/");
    z.overwrite(!keep);
    z.include("*.*");
    z.options(z.options() + " -sgeheim");
    z.unzip();
    return 0;
}
