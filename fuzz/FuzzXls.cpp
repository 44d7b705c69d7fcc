// The .xls reader as the program runs it: the library in a child process, its cells sent back
// and read here. A fault of the library must end the child only.

#include "FuzzSupport.h"
#include "platform/xls/MsExcelTable.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietErrors quiet;
    xls::xlsReaderLimits().seconds = 1;
    const std::string file = fuzz::putFile("fuzz.xls", fuzz::bytesOf(data, size));
    xls::MsExcelTable t(file);
    if (t.used())
        for (int row = 1; row <= 20; ++row)
            for (const char* column : {"A", "b", "Z"}) t.getValue(row, column);
    return 0;
}
