// A compound index beside a valid table (the dictionary's field table): every tag is walked
// both ways and sought, then a record is appended, changed and committed, which writes the
// keys into every tag.

#include <algorithm>

#include "FuzzSupport.h"
#include "platform/os/FileOps.h"
#include "platform/rdd/DbfTable.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string table = [] {
        std::string bytes;
        os::readWholeFile(KB_FUZZ_DATA_DIR "/FIELDSPC.DBF", bytes);
        return bytes;
    }();
    fuzz::QuietErrors quiet;
    const std::string path = fuzz::putFile("FIELDSPC.DBF", table);
    fuzz::putFile("FIELDSPC.CDX", fuzz::bytesOf(data, size));
    auto t = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
    if (!t) return 0;
    const int tags = std::min(t->orderCount(), 16);
    for (int n = 1; n <= tags; ++n) {
        if (!t->setOrder(n)) continue;
        int steps = 0;
        for (t->goTop(); !t->eof() && steps < 300; t->skip(1)) ++steps;
        for (t->goBottom(); !t->bof() && steps < 600; t->skip(-1)) ++steps;
        t->seek(core::Value("A"), true);
        t->seek(core::Value(1), true);
        t->seek(core::Value("ZZZ"), false, true);
        (void)t->orderKeyCount();
    }
    // A damaged index may refuse any write; what counts is that nothing crashes.
    if (t->append()) {
        for (int f = 1; f <= t->fCount(); ++f) (void)t->fieldPut(f, t->fieldGet(f));
        (void)t->fieldPut(1, core::Value("FUZZ"));
        (void)t->commit();
    }
    (void)t->close();
    return 0;
}
