// The fixture itself: every table of the dictionary is created with its tags, and the data
// layer reads the folder and the dictionary from it.
#include <gtest/gtest.h>

#include "DataFolder.h"
#include "data/DictDbServer.h"
#include "platform/core/Globals.h"
#include "platform/rdd/DbfTable.h"

namespace kb::data::test {

TEST(DataFolder, CreatesEveryTableWithItsTags) {
    DataFolder folder;
    EXPECT_EQ(core::getGlobal(core::Symbol("DBFPATH")).asString(), folder.folder());
    ASSERT_EQ(DataFolder::dictionary().tables.size(), 27u);
    for (const auto& def : DataFolder::dictionary().tables) {
        auto table = rdd::DbfTable::open(folder.file(def.name + ".DBF"));
        ASSERT_TRUE(table) << def.name;
        EXPECT_EQ(table->fCount(), static_cast<int>(def.fields.size())) << def.name;
        EXPECT_EQ(table->orderCount(), static_cast<int>(def.tags.size())) << def.name;
    }
    EXPECT_TRUE(dictOpen());
}

}  // namespace kb::data::test
