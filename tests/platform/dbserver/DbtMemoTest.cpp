// Tables opened for the "DBFNTX" driver: dBase III memos (.DBT) read and written, and a table
// beside NTX index files opened read-only with a message.
#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "platform/dbserver/DbServer.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::dbserver {
namespace {

using core::Value;

void le16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void le32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// A dBase III table (version 0x83) with NAME C 10 and NOTIZ M 10, one record whose memo sits
// in block 1 of its DBT.
void writeDbaseIII(kb::test::TempDir& dir) {
    std::string h(32 + 2 * 32 + 1, '\0');
    h[0] = static_cast<char>(0x83);
    h[1] = 126, h[2] = 12, h[3] = 27;
    le32(h, 4, 1);
    le16(h, 8, static_cast<uint16_t>(h.size()));
    le16(h, 10, 1 + 10 + 10);
    auto field = [&](size_t at, const char* name, char type) {
        for (size_t i = 0; name[i]; ++i) h[at + i] = name[i];
        h[at + 11] = type;
        h[at + 16] = 10;
    };
    field(32, "NAME", 'C');
    field(64, "NOTIZ", 'M');
    h[96] = 0x0D;
    const std::string record = std::string(" ") + "Anna      " + "         1";
    kb::test::spit(dir.file("ALT.DBF"), h + record + "\x1A");
    std::string dbt(512, '\0');
    le32(dbt, 0, 2);
    std::string memo = "erste Zeile\r\nzweite\x1A\x1A";
    memo.resize(512, '\0');
    kb::test::spit(dir.file("ALT.DBT"), dbt + memo);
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
        s.commit();
    }
    DbServer check(dir.file("ALT.DBF"), true, true, "DBFNTX");
    EXPECT_EQ(check.fieldGet(Value("NAME")).asString(), "Anna      ");
}

}  // namespace
}  // namespace kb::dbserver
