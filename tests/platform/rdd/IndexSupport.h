#pragma once
// Shared pieces of the production index tests: reading every entry of a tag from the index
// file, and comparing every tag of a table with a fresh build of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "RddTestSupport.h"
#include "platform/rdd/DbfTable.h"
#include "platform/rdd/cdx/CdxFile.h"

namespace kb::rdd::test {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// Every (key, recno) of a tag in its logical order, read from the file as it stands.
inline Entries tagEntries(const std::string& cdxPath, const std::string& tag, char keyType) {
    Entries out;
    auto file = cdx::CdxFile::open(cdxPath, true);
    if (!file) return out;
    file->setKeepCache(true);  // nobody writes while the test reads
    cdx::CdxTag t = file->tag(tag);
    if (!t.valid()) return out;
    t.setKeyType(keyType);
    cdx::CdxCursor c(t);
    for (bool ok = c.first(); ok; ok = c.next()) out.emplace_back(c.key(), c.recno());
    return out;
}

// The tree invariants of every tag (CdxTag::verify); "" when all are sound.
inline std::string verifyTags(const DbfTable& table) {
    auto file = cdx::CdxFile::open(table.indexFileName(), true);
    if (!file) return "cannot open " + table.indexFileName();
    for (int n = 1; n <= table.orderCount(); ++n) {
        cdx::CdxTag t = file->tag(table.orderName(n));
        t.setKeyType(table.orderKeyType(n));
        std::string fault = t.verify();
        if (!fault.empty()) return table.orderName(n) + ": " + fault;
    }
    return {};
}

// Compares every tag of the (committed) table with the tags that a rebuild from its records
// gives: the table and index files are copied, the copy reindexed and both read entry by entry.
inline void expectTagsEqualFreshBuild(DbfTable& table, const std::string& scratchDir) {
    ASSERT_TRUE(table.commit());
    namespace fs = std::filesystem;
    std::string dbf = (fs::path(scratchDir) / "FRESH.DBF").string();
    std::string cdxPath = DbfTable::indexPathFor(dbf);
    fs::copy_file(table.fileName(), dbf, fs::copy_options::overwrite_existing);
    fs::copy_file(table.indexFileName(), cdxPath, fs::copy_options::overwrite_existing);
    if (!table.memoFileName().empty())
        fs::copy_file(table.memoFileName(), DbfTable::memoPathFor(dbf),
                      fs::copy_options::overwrite_existing);
    {
        auto fresh = DbfTable::open(dbf, {false, false});
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(fresh->reindex());
    }
    EXPECT_EQ(verifyTags(table), "");
    for (int n = 1; n <= table.orderCount(); ++n) {
        Entries live = tagEntries(table.indexFileName(), table.orderName(n), table.orderKeyType(n));
        Entries built = tagEntries(cdxPath, table.orderName(n), table.orderKeyType(n));
        EXPECT_EQ(live.size(), built.size()) << table.orderName(n);
        EXPECT_TRUE(live == built) << "tag " << table.orderName(n) << " differs from a fresh build";
    }
}

}  // namespace kb::rdd::test
