// A table with its memo file: the input is the DBF (its length in the first two bytes, as a
// part of the rest) and the FPT (the remainder). The table is opened shared and read-only, and
// exclusively with the record count repaired; every field of every record is read.

#include <algorithm>

#include "FuzzSupport.h"
#include "platform/rdd/DbfTable.h"

using namespace kb;

namespace {

void readAll(rdd::DbfTable& t) {
    const uint32_t count = std::min<uint32_t>(t.recCount(), 512);
    for (uint32_t r = 1; r <= count; ++r) {
        t.goTo(r);
        for (int f = 1; f <= t.fCount(); ++f) t.fieldGet(f);
        (void)t.deleted();
    }
    t.goBottom();
    t.skip(-3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    fuzz::QuietErrors quiet;
    const size_t rest = size - 2;
    const size_t dbfLength = std::min<size_t>(rest, data[0] | (data[1] << 8));
    const std::string_view dbf = fuzz::bytesOf(data + 2, dbfLength);
    const std::string_view fpt = fuzz::bytesOf(data + 2 + dbfLength, rest - dbfLength);
    const std::string path = fuzz::putFile("FUZZ.DBF", dbf);
    fuzz::putFile("FUZZ.FPT", fpt);
    if (auto t = rdd::DbfTable::open(path, rdd::OpenMode{true, true, false}); t) readAll(*t);
    rdd::OpenMode repair{false, false, false, true};
    if (auto t = rdd::DbfTable::open(path, repair); t) readAll(*t);
    return 0;
}
