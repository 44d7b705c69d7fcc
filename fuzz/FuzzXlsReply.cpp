// The program's side of the .xls reader: the reply a reader child sends back, which a child
// ended half-way by a fault of the library may have left in any state. Runs in-process, so it
// reaches far more inputs than the xls target, which starts a child for every run.

#include "FuzzSupport.h"
#include "platform/xls/XlsReply.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int rc = 0;
    xls::XlsCells cells;
    xls::parseXlsReply(std::string(fuzz::bytesOf(data, size)), rc, cells);
    return 0;
}
