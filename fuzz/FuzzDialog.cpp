// The dialog template reader.

#include <string>

#include "FuzzSupport.h"
#include "platform/gui/DialogTemplate.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietErrors quiet;
    std::string error;
    // The parsed template and the error text are both dropped; only getting through parse matters
    // here.
    gui::DialogTemplate::parse(fuzz::bytesOf(data, size), &error);
    return 0;
}
