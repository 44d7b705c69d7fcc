// Keys of the longest length (240 bytes: four blanks and a path of 236) added one by one, as a
// document register grows: in ascending order, in descending order and as several ascending
// runs side by side. An interior page holds only two such keys, so a split that leaves the
// single entry on the side no key reaches again makes the tree a level deeper every few pages
// until it is taken for a loop.

#include <gtest/gtest.h>

#include <cstdio>

#include "IndexSupport.h"
#include "RddTestSupport.h"

namespace kb::rdd::test {
namespace {

using core::Value;

TEST(LongKeys, ManyAppendsInEveryOrderKeepTheTreeSound) {
    constexpr int kRows = 12000;
    const struct {
        const char* name;
        int (*number)(int i);
    } orders[] = {
        {"ascending", [](int i) { return i; }},
        {"descending", [](int i) { return kRows - i; }},
        {"seven ascending runs", [](int i) { return (i % 7) * 100000 + i; }},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        TempDir dir;
        const std::string path = dir.file("DOK.DBF");
        ASSERT_TRUE(DbfTable::create(path, structureOf({row("K", "C", 4), row("P", "C", 236)})));
        auto t = openExclusive(path);
        ASSERT_TRUE(t->createOrder(spec("KP", "K+UPPER(P)")));
        // The tree is the point here, not the disk: one flush for the run.
        SyncBatch batch;
        for (int i = 1; i <= kRows; ++i) {
            ASSERT_TRUE(t->append());
            char number[16];
            std::snprintf(number, sizeof number, "%09d", order.number(i));
            EXPECT_TRUE(t->fieldPut(
                "P", Value(std::string("/home/bau/Dokumente/Baustelle/Datei") + number + ".pdf")));
            ASSERT_TRUE(t->commit()) << "append " << i;
        }
        EXPECT_EQ(verifyTags(*t), "");
        ASSERT_TRUE(t->setOrder(1));
        EXPECT_EQ(t->orderKeyCount(), kRows);
    }
}

}  // namespace
}  // namespace kb::rdd::test
