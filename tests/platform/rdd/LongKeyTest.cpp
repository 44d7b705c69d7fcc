// Keys of the longest length (240 bytes: four blanks and a path of 236) added one by one in
// nearly ascending order, as a document register grows.
//
// Known fault, not mended yet: the index reports "loop in the tree" on a commit after some
// 9,000 such appends (interior pages hold only two keys of this length). Run it with
// --gtest_also_run_disabled_tests.

#include <gtest/gtest.h>

#include "IndexSupport.h"
#include "RddTestSupport.h"

namespace kb::rdd::test {
namespace {

using core::Value;

TEST(LongKeys, DISABLED_ManyAppendsInAscendingOrderKeepTheTreeSound) {
    TempDir dir;
    const std::string path = dir.file("DOK.DBF");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("K", "C", 4), row("P", "C", 236)})));
    {
        auto t = openExclusive(path);
        ASSERT_TRUE(t->createOrder(spec("KP", "K+UPPER(P)")));
        ASSERT_TRUE(t->commit());
    }
    auto t = openShared(path);
    for (int i = 1; i <= 20000; ++i) {
        ASSERT_TRUE(t->append());
        t->fieldPut("P", Value("/home/bau/Dokumente/Baustelle/Datei" + std::to_string(i) + ".pdf"));
        ASSERT_TRUE(t->commit()) << "append " << i;
        t->unlock();
    }
    EXPECT_EQ(verifyTags(*t), "");
}

}  // namespace
}  // namespace kb::rdd::test
