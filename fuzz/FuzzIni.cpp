// The INI reader: sections, keys and values of any file, and one write (read, change, write
// back) into it.

#include "FuzzSupport.h"
#include "platform/os/Profile.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietErrors quiet;
    const std::string file = fuzz::putFile("FUZZ.INI", fuzz::bytesOf(data, size));
    size_t values = 0;
    for (const std::string& section : os::listSections(file)) {
        for (const std::string& key : os::listKeys(file, section)) {
            os::getProfileString(file, section, key, "");
            os::getProfileInt(file, section, key, 0);
            if (++values > 64) break;
        }
        if (values > 64) break;
    }
    os::getProfileString(file, "General", "PackagePassword", "x");
    // A damaged file may refuse the write; what counts is that nothing crashes.
    (void)os::writeProfileString(file, "General", "Fuzz", "1");
    (void)os::deleteKey(file, "General", "Fuzz");
    return 0;
}
