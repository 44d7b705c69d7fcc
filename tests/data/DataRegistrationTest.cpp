// The classes that windows and the shell create by name.
#include <gtest/gtest.h>

#include "DataFolder.h"
#include "data/DataRegistration.h"
#include "data/FilterBlock.h"
#include "data/ServerInfo.h"
#include "platform/core/Object.h"

namespace kb::data::test {

TEST(DataRegistration, DescriptorsAndFiltersAreCreatedByName) {
    DataFolder folder({"POSARB"});
    // Registration has to come first, because the registry is then asked for the class by its
    // upper-case symbol.
    registerDataClasses();
    auto& registry = core::ClassRegistry::instance();
    const core::Value args[] = {core::Value("POSArb"), core::Value("Arbeitsabschnitte")};
    auto info = std::dynamic_pointer_cast<ServerInfo>(
        registry.create(core::Symbol("SERVERINFO"), core::Args(args)));
    ASSERT_TRUE(info);
    // The path is plain concatenation, so folder() already ends in its separator, and the table
    // name keeps the letter case it was given.
    EXPECT_EQ(info->fullPath(), folder.folder() + "POSArb.DBF");
    EXPECT_FALSE(info->orders.empty());  // the tags of the dictionary
    EXPECT_TRUE(registry.has(core::Symbol("ORDERINFO")));
    EXPECT_TRUE(registry.has(core::Symbol("FILTERBLOCK")));
}

}  // namespace kb::data::test
