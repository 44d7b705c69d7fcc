// Numbered work areas with aliases and the selected area.

#include <gtest/gtest.h>

#include "RddTestSupport.h"
#include "platform/rdd/WorkAreas.h"

namespace kb::rdd::test {
namespace {

TEST(WorkAreas, AreasAliasesSelectionAndClosing) {
    TempDir dir;
    ErrorRecorder errors;
    std::string pos = dir.file("Pos.dbf");
    ASSERT_TRUE(DbfTable::create(pos, structureOf({row("A", "C", 1)})));
    WorkAreas areas;
    EXPECT_EQ(areas.current(), nullptr);
    int a = areas.open(pos, {});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(areas.aliasOf(a), "POS");
    EXPECT_TRUE(areas.aliasInUse("pos"));
    EXPECT_EQ(areas.open(pos, {}), 0);  // alias in use
    EXPECT_TRUE(errors.has(core::kGenNoAlias));
    int b = areas.open(pos, {}, "pos2");
    EXPECT_EQ(b, 2);
    EXPECT_EQ(areas.selected(), 2);
    EXPECT_EQ(areas.areaOf("POS2"), 2);
    EXPECT_TRUE(areas.select("Pos"));
    EXPECT_EQ(areas.current(), areas.table(1));
    EXPECT_FALSE(areas.select("NONE"));
    EXPECT_EQ(areas.selected(), 1);
    ASSERT_TRUE(areas.table("POS")->rLock(1));  // phantom: harmless
    EXPECT_TRUE(areas.close(1));
    EXPECT_FALSE(areas.aliasInUse("POS"));
    EXPECT_EQ(areas.open(pos, {false, false}, "X"), 0);  // area 2 still has it open
    EXPECT_EQ(areas.open(pos, {}, "X"), 1);              // the lowest free number
    areas.select(7);
    EXPECT_EQ(areas.current(), nullptr);
    areas.closeAll();
    EXPECT_EQ(areas.count(), 0);
    EXPECT_EQ(areas.open(pos, {false, false}), 1);  // nobody holds it any more
}

}  // namespace
}  // namespace kb::rdd::test
