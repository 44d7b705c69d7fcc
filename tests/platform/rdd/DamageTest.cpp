// Damaged files are reported as run-time errors with the file name and never read past; a
// header count below the file's records is repaired on an exclusive open; a committed record
// survives the process being killed.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <random>

#include "RddTestSupport.h"
#include "platform/rdd/FileIo.h"

namespace kb::rdd::test {
namespace {

using core::Value;

class Damage : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("DAMAGE.DBF");
        memoPath = dir.file("DAMAGE.FPT");
        ASSERT_TRUE(DbfTable::create(
            path, structureOf({row("NAME", "C", 8), row("AMT", "N", 6, 2), row("NOTE", "M", 10)})));
        auto t = openExclusive(path);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NAME", Value("row" + std::to_string(i))));
            EXPECT_TRUE(t->fieldPut("AMT", Value(i * 1.5)));
            EXPECT_TRUE(t->fieldPut("NOTE", Value("memo of row " + std::to_string(i))));
        }
        EXPECT_TRUE(t->commit());
        headerLength = t->header();
        recordLength = t->recordLength();
        original = slurp(path);
    }
    void patch(size_t offset, const std::string& bytes) {
        std::string b = original;
        b.replace(offset, bytes.size(), bytes);
        spit(path, b);
    }
    // Opens and expects the open to fail with genCode and the message, naming the file.
    void expectOpenFails(int genCode, const char* what,
                         RddMessage message = RddMessage::kNotATable) {
        for (bool shared : {true, false}) {
            ErrorRecorder errors;
            EXPECT_FALSE(DbfTable::open(path, {shared, false})) << what;
            ASSERT_FALSE(errors.errors.empty()) << what;
            EXPECT_EQ(errors.errors[0].genCode, genCode)
                << what << ": " << errors.errors[0].description;
            EXPECT_FALSE(errors.errors[0].fileName.empty()) << what;
            // The user reads a text of the string table; the technical one is the log's.
            EXPECT_FALSE(errors.errors[0].detail.empty()) << what;
            // The message, with the system's reason in place of its full stop where there is one.
            std::string text = rddMessageText(message, genCode);
            text.pop_back();
            EXPECT_EQ(errors.errors[0].description.rfind(text, 0), 0u)
                << what << ": " << errors.errors[0].description << " / " << errors.errors[0].detail;
        }
    }
    size_t recordOffset(int recNo) const {
        return static_cast<size_t>(headerLength) +
               static_cast<size_t>(recNo - 1) * static_cast<size_t>(recordLength);
    }
    std::string memoField(int recNo, const std::string& pointer) {
        std::string p = pointer;
        p.insert(0, 10 - p.size(), ' ');
        patch(recordOffset(recNo) + 1 + 8 + 6, p);
        return p;
    }
    TempDir dir;
    std::string path, memoPath, original;
    int headerLength = 0, recordLength = 0;
};

TEST_F(Damage, BrokenHeadersAreReportedAsCorruption) {
    auto le16 = [](int v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    spit(path, original.substr(0, 20));
    expectOpenFails(core::kGenCorruption, "truncated header", RddMessage::kTableTruncated);
    patch(0, std::string(1, '\x42'));
    expectOpenFails(core::kGenCorruption, "unknown version");
    patch(8, le16(static_cast<int>(original.size()) + 100));
    expectOpenFails(core::kGenCorruption, "header longer than file");
    patch(8, le16(40));
    expectOpenFails(core::kGenCorruption, "header too short");
    patch(10, le16(recordLength + 1));
    expectOpenFails(core::kGenCorruption, "record length disagrees");
    patch(32 + 11, "X");
    expectOpenFails(core::kGenCorruption, "unknown field type");
    patch(32 + 32 + 16, std::string(1, '\x1E'));  // N field of 30 digits
    expectOpenFails(core::kGenCorruption, "field length out of range");
    patch(32 + 32 + 17, std::string(1, '\x06'));  // decimals as wide as the field
    expectOpenFails(core::kGenCorruption, "decimals out of range");
    patch(static_cast<size_t>(headerLength) - 1, " ");
    expectOpenFails(core::kGenCorruption, "no end of the field descriptors");
    spit(path, original.substr(0, recordOffset(3) + 5));
    expectOpenFails(core::kGenCorruption, "fewer records than the header says",
                    RddMessage::kTableTruncated);
}

TEST_F(Damage, ALowRecordCountIsRepairedExclusivelyAndToleratedShared) {
    patch(4, std::string("\x02\0\0\0", 4));  // a crash after writing record 3, before the header
    {
        ErrorRecorder errors;
        auto t = openShared(path);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->recCount(), 2u);
        EXPECT_TRUE(errors.errors.empty());
    }
    {
        ErrorRecorder errors;
        auto t = openExclusive(path);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->recCount(), 3u);
        t->goBottom();
        EXPECT_EQ(t->fieldGet("NAME").asString(), "row3    ");
        EXPECT_TRUE(errors.errors.empty());
    }
    EXPECT_EQ(static_cast<unsigned char>(slurp(path)[4]), 3);
}

// A header that counts a record the file lost (half of it left): refused by every open but the
// exclusive one that asks for the count to be set to the whole records.
TEST_F(Damage, AHighRecordCountIsSetToTheWholeRecordsOnlyWhenAsked) {
    spit(path, original.substr(0, recordOffset(3) + 5));
    EXPECT_EQ(DbfTable::missingRecordsIn(path), 1u);
    OpenMode fix{false, false};
    fix.fixCount = true;
    OpenMode fixReadOnly = fix;
    fixReadOnly.readOnly = true;
    for (OpenMode mode : {OpenMode{true, false}, OpenMode{false, false}, fixReadOnly}) {
        ErrorRecorder errors;
        EXPECT_FALSE(DbfTable::open(path, mode));
        EXPECT_EQ(errors.errors.size(), 1u);
    }
    {
        ErrorRecorder errors;
        auto t = DbfTable::open(path, fix);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->missingRecords(), 1u);
        EXPECT_EQ(t->recCount(), 2u);
        t->goTo(2);
        EXPECT_EQ(t->fieldGet("NOTE").asString(), "memo of row 2");
        EXPECT_TRUE(errors.errors.empty());
    }
    EXPECT_EQ(DbfTable::missingRecordsIn(path), 0u);
    EXPECT_EQ(slurp(path).substr(0, recordOffset(3)), [&] {
        std::string b = original.substr(0, recordOffset(3));
        b[4] = 2;
        b.replace(1, 3, slurp(path).substr(1, 3));  // the date of the update
        return b;
    }());
    auto t = openShared(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->missingRecords(), 0u);
}

// A copy told to go on past unreadable memos copies them empty and names their records; one
// that is not told fails.
TEST_F(Damage, ACopyCanTakeUnreadableMemosAsEmpty) {
    for (const char* pointer : {"999999", "12x"}) {
        SCOPED_TRACE(pointer);
        memoField(2, pointer);
        auto t = openShared(path);
        ASSERT_TRUE(t);
        {
            ErrorRecorder errors;
            EXPECT_FALSE(t->copyTo(dir.file("COPY.DBF")));
            EXPECT_EQ(errors.errors.size(), 1u);
        }
        ErrorRecorder errors;
        std::vector<uint32_t> unreadable;
        ASSERT_TRUE(t->copyTo(dir.file("COPY.DBF"), &unreadable));
        EXPECT_EQ(unreadable, std::vector<uint32_t>{2});
        EXPECT_TRUE(errors.errors.empty());
        auto copy = openShared(dir.file("COPY.DBF"));
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->recCount(), 3u);
        for (uint32_t r : {1u, 2u, 3u}) {
            copy->goTo(r);
            EXPECT_EQ(copy->fieldGet("NAME").asString(), "row" + std::to_string(r) + "    ");
            EXPECT_EQ(copy->fieldGet("NOTE").asString(),
                      r == 2 ? std::string() : "memo of row " + std::to_string(r));
        }
    }
}

// Without its index a table opens in natural order and nothing of a damaged index is read.
TEST_F(Damage, ATableOpensWithoutItsIndexWhenAsked) {
    {
        auto t = openExclusive(path);
        ASSERT_TRUE(t->createOrder(OrderSpec{"NAME", "NAME", "", false, false, {}, 500}));
    }
    const std::string index = DbfTable::indexPathFor(path);
    EXPECT_EQ(DbfTable::indexFault(path), "");
    std::string bytes = slurp(index);
    bytes.replace(0, 4, "\xF0\xFF\xFF\x7F");
    spit(index, bytes);
    EXPECT_NE(DbfTable::indexFault(path), "");
    OpenMode without{true, false};
    without.withIndex = false;
    ErrorRecorder errors;
    auto t = DbfTable::open(path, without);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->orderCount(), 0);
    EXPECT_EQ(t->indexFileName(), "");
    EXPECT_TRUE(errors.errors.empty());
    t.reset();
    EXPECT_TRUE(DbfTable::open(path, {true, false}));
    EXPECT_EQ(errors.errors.size(), 1u);  // the damaged index, when it is opened
}

TEST_F(Damage, BadMemoPointersAndBlocksAreReportedNotFollowed) {
    struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"pointer beyond the file", [&] { memoField(2, "999999"); }},
        {"pointer into the header", [&] { memoField(2, "1"); }},
        {"pointer not a number", [&] { memoField(2, "12x"); }},
        {"length past the end",
         [&] {
             std::string m = slurp(memoPath);
             std::string ptr = original.substr(recordOffset(2) + 15, 10);
             size_t block = std::stoul(ptr);
             unsigned char len[4];
             putBe32(len, 0x7FFFFFF0);
             m.replace(block * 64 + 4, 4, reinterpret_cast<char*>(len), 4);
             spit(memoPath, m);
         }},
        // A sparse memo file costs no disk space, whatever length it lets a block claim.
        {"length beyond the bound in a sparse file",
         [&] {
             std::string m = slurp(memoPath);
             size_t block = std::stoul(original.substr(recordOffset(2) + 15, 10));
             unsigned char len[4];
             putBe32(len, 0xAD000000u);
             m.replace(block * 64 + 4, 4, reinterpret_cast<char*>(len), 4);
             spit(memoPath, m);
             ASSERT_EQ(::truncate(memoPath.c_str(), 0xB0000000LL), 0);
         }},
    };
    std::string memoOriginal = slurp(memoPath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spit(path, original);
        spit(memoPath, memoOriginal);
        c.damage();
        ErrorRecorder errors;
        auto t = openShared(path);
        ASSERT_TRUE(t);
        t->goTo(2);
        EXPECT_EQ(t->fieldGet("NOTE").asString(), "");
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(errors.errors[0].genCode, core::kGenCorruption);
        EXPECT_EQ(errors.errors[0].fileName.empty(), false);
        t->goTo(3);
        EXPECT_EQ(t->fieldGet("NOTE").asString(), "memo of row 3");  // the rest stays readable
    }
}

TEST_F(Damage, BrokenMemoFileHeadersFailTheOpen) {
    std::string memoOriginal = slurp(memoPath);
    spit(memoPath, memoOriginal.substr(0, 100));
    expectOpenFails(core::kGenCorruption, "memo file truncated", RddMessage::kMemoDamaged);
    std::string m = memoOriginal;
    m[6] = m[7] = 0;
    spit(memoPath, m);
    expectOpenFails(core::kGenCorruption, "block size 0", RddMessage::kMemoDamaged);
    ::unlink(memoPath.c_str());
    expectOpenFails(core::kGenOpen, "memo file missing", RddMessage::kMemoCannotOpen);
}

TEST_F(Damage, RandomDamageNeverCrashes) {
    std::mt19937 rng(12345);
    std::string memoOriginal = slurp(memoPath);
    for (int round = 0; round < 300; ++round) {
        std::string b = original;
        std::string m = memoOriginal;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            if (rng() % 3 == 0)
                m[rng() % m.size()] = static_cast<char>(rng());
            else
                b[rng() % std::min<size_t>(b.size(), static_cast<size_t>(headerLength) + 16)] =
                    static_cast<char>(rng());
        }
        if (rng() % 5 == 0) b.resize(rng() % b.size());
        spit(path, b);
        spit(memoPath, m);
        ErrorRecorder errors;
        auto t = DbfTable::open(path, {rng() % 2 == 0, false});
        if (!t) continue;
        for (t->goTop(); !t->eof(); t->skip(1))
            for (int f = 1; f <= t->fCount(); ++f) t->fieldGet(f);
    }
}

TEST_F(Damage, ACommittedRecordSurvivesAKillAtAnyInstant) {
    for (int round = 0; round < 4; ++round) {
        Pipe report;
        Child child([&] {
            report.closeReading();
            auto t = openShared(path);
            for (int i = 0;; ++i) {
                EXPECT_TRUE(t->append());
                EXPECT_TRUE(t->fieldPut("NAME", Value("k" + std::to_string(i))));
                EXPECT_TRUE(
                    t->fieldPut("NOTE", Value(std::string(static_cast<size_t>(i % 300), 'm'))));
                EXPECT_TRUE(t->commit());
                t->unlock();
                if (!report.send(t->recNo())) return 1;
            }
        });
        report.closeWriting();  // the end of the reports once the child is gone
        uint32_t lastCommitted = 0;
        int reads = 0;
        int stopAfter = 20 + round * 37;
        for (std::optional<uint32_t> rec; reads < stopAfter && (rec = report.receive<uint32_t>());
             ++reads)
            lastCommitted = *rec;
        child.kill(SIGKILL);
        while (auto rec = report.receive<uint32_t>()) lastCommitted = *rec;
        child.wait();
        ErrorRecorder errors;
        auto t = openExclusive(path);
        ASSERT_TRUE(t);
        ASSERT_GE(t->recCount(), lastCommitted);
        int blanks = 0;  // appended by a killed round but never committed
        for (uint32_t r = 4; r <= lastCommitted; ++r) {
            t->goTo(r);
            std::string name = t->fieldGet("NAME").asString();
            if (name == std::string(8, ' ')) {
                EXPECT_LE(++blanks, round);
                continue;
            }
            int i = std::stoi(name.substr(1));
            EXPECT_EQ(t->fieldGet("NOTE").asString(),
                      std::string(static_cast<size_t>(i % 300), 'm'));
        }
        EXPECT_TRUE(errors.errors.empty());
    }
}
// A FIFO (or any other file that is not a regular one) in place of the table, its memo or its
// index fails the open at once with the driver's error naming that file: an open never waits
// for a writer.
TEST_F(Damage, AFifoInPlaceOfAFileFailsTheOpenAtOnce) {
    {
        auto t = openExclusive(path);
        OrderSpec tag;
        tag.tag = tag.keyExpr = "NAME";
        ASSERT_TRUE(t->createOrder(tag));
    }
    const std::string indexPath = dir.file("DAMAGE.CDX");
    ASSERT_TRUE(std::filesystem::exists(indexPath));
    const std::string saved = dir.file("saved");
    ::alarm(60);  // a hanging open ends the test program instead of the suite's run
    for (const std::string& victim : {path, memoPath, indexPath}) {
        SCOPED_TRACE(victim);
        ASSERT_EQ(::rename(victim.c_str(), saved.c_str()), 0);
        ASSERT_EQ(::mkfifo(victim.c_str(), 0666), 0);
        for (bool shared : {true, false}) {
            ErrorRecorder errors;
            auto t = DbfTable::open(path, {shared, false});
            EXPECT_EQ(static_cast<bool>(t), victim == indexPath);
            ASSERT_FALSE(errors.errors.empty());
            EXPECT_EQ(errors.errors[0].genCode, core::kGenOpen);
            EXPECT_EQ(errors.errors[0].fileName, victim);
            EXPECT_NE(errors.errors[0].detail.find("not a regular file"), std::string::npos)
                << errors.errors[0].detail;
        }
        ASSERT_EQ(::unlink(victim.c_str()), 0);
        ASSERT_EQ(::rename(saved.c_str(), victim.c_str()), 0);
    }
    ::alarm(0);
}

}  // namespace

// A table that cannot be opened says why, in the program language.
TEST(DriverTexts, AFailedOpenNamesTheSystemsReason) {
    TempDir dir;
    const std::string plain = dir.put("plain.txt", "x");
    ErrorRecorder errors;
    EXPECT_FALSE(DbfTable::open(plain + "/TABLE.DBF", {true, false}));
    ASSERT_FALSE(errors.errors.empty());
    EXPECT_EQ(errors.errors[0].description,
              "Die Tabelle kann nicht ge\xC3\xB6"
              "ffnet werden: Ein Teil des Pfades ist kein Ordner.");
    EXPECT_EQ(errors.errors[0].detail.rfind("cannot open table: ", 0), 0u);
}

}  // namespace kb::rdd::test
