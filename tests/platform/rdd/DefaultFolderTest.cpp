// A table named without a folder lives in the runtime's default folder.
#include "RddTestSupport.h"

#include "platform/core/Runtime.h"

namespace kb::rdd::test {

TEST(DefaultFolder, ABareTableNameIsCreatedAndOpenedInTheDefaultFolder) {
    TempDir dir;
    const std::string saved = core::runtime().defaultFolder;
    core::runtime().defaultFolder = dir.folder();
    ASSERT_TRUE(DbfTable::create("BARE.DBF", structureOf({row("NAME", "C", 10)})));
    EXPECT_TRUE(std::filesystem::exists(dir.file("BARE.DBF")));
    EXPECT_TRUE(DbfTable::open("BARE.DBF") != nullptr);
    // A name with a folder part is taken as it is.
    EXPECT_EQ(core::inDefaultFolder("sub/BARE.DBF"), "sub/BARE.DBF");
    EXPECT_EQ(core::inDefaultFolder(dir.file("BARE.DBF")), dir.file("BARE.DBF"));
    core::runtime().defaultFolder = saved;
    EXPECT_EQ(core::inDefaultFolder("BARE.DBF"), saved.empty() ? "BARE.DBF" : saved + "BARE.DBF");
}

}  // namespace kb::rdd::test
