// Tables opened for the "DBFNTX" driver: dBase III memos (.DBT) read and written, and a table
// beside NTX index files opened read-only with a message.
#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "platform/dbserver/DbServer.h"
#include "support/DbaseIII.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::dbserver {
namespace {

using core::Value;

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

void writeDbaseIII(kb::test::TempDir& dir) {
    kb::test::writeDbaseIIITable(dir.path().string(), "ALT");
}

TEST(DbtMemo, ReadAndWrittenInTheDbaseIIILayout) {
    kb::test::TempDir dir;
    kb::test::ScopedRecordingServices rec;
    writeDbaseIII(dir);
    {
        DbServer s(dir.file("ALT.DBF"), true, false, "DBFNTX");
        ASSERT_TRUE(s.used());
        EXPECT_EQ(s.fieldGet(Value("NOTIZ")).asString(), "erste Zeile\r\nzweite");
        ASSERT_TRUE(s.lockCurrentRecord());
        s.fieldPut(Value("NOTIZ"), Value(std::string(600, 'x') + "\r\nEnde"));
        EXPECT_TRUE(s.commit());
        s.unlock();
    }
    const std::string dbt = kb::test::slurp(dir.file("ALT.DBT"));
    // The new memo starts at the block that was free, ends with two 0x1A and moves the header
    // past its two blocks; the old memo stays where it was.
    EXPECT_EQ(le32(dbt, 0), 4u);
    ASSERT_EQ(dbt.size(), 4u * 512);
    EXPECT_EQ(dbt.substr(1024, 3), "xxx");
    EXPECT_EQ(dbt.substr(1024 + 602, 4), "Ende");
    EXPECT_EQ(dbt.substr(1024 + 606, 2), "\x1A\x1A");
    EXPECT_EQ(dbt.substr(512, 11), "erste Zeile");
    const std::string dbf = kb::test::slurp(dir.file("ALT.DBF"));
    EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0x83);  // still a dBase III table
    DbServer again(dir.file("ALT.DBF"), true, true, "DBFNTX");
    EXPECT_EQ(again.fieldGet(Value("NOTIZ")).asString(), std::string(600, 'x') + "\r\nEnde");
    EXPECT_TRUE(rec->boxes.empty());
}

TEST(DbtMemo, ATableBesideNtxIndexesIsOnlyRead) {
    kb::test::TempDir dir;
    kb::test::ScopedRecordingServices rec;
    writeDbaseIII(dir);
    kb::test::spit(dir.file("alt.ntx"), std::string(1024, '\0'));
    DbServer s(dir.file("ALT.DBF"), true, false, "DBFNTX");
    ASSERT_TRUE(s.used());
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_NE(rec->boxes[0].text.find("NTX"), std::string::npos);
    EXPECT_EQ(s.fieldGet(Value("NAME")).asString(), "Anna      ");
    {
        core::ErrorHandlerScope quiet([](core::Error&) { return Value(false); });
        s.fieldPut(Value("NAME"), Value("Bert"));
        EXPECT_TRUE(s.commit());
    }
    DbServer check(dir.file("ALT.DBF"), true, true, "DBFNTX");
    EXPECT_EQ(check.fieldGet(Value("NAME")).asString(), "Anna      ");
}

}  // namespace
}  // namespace kb::dbserver
