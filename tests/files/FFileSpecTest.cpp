/*
 * Tests file objects against real files in a temporary folder: raw bytes are laid down or read
 * back directly, while the object under test does the other half. Text is UTF-8 in memory and one
 * byte per character on disk here, so the counts that writes answer are disk bytes. Failing writes
 * come from fault injection, and message boxes are caught by a recorder. Later tests cover path
 * and number helpers, temporary files, CSV records and a string with a modifiable copy.
 */
#include "files/FFileSpec.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include "platform/os/FaultInjection.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kb::files {
namespace {

namespace fs = std::filesystem;
using core::Value;
using test::slurp;

class FFileTest : public ::testing::Test {
  protected:
    std::string put(const char* name, const std::string& bytes) { return tmp_.put(name, bytes); }
    test::TempDir tmp_;
    // Initialised from tmp_, so it must stay declared after it: members are constructed in
    // declaration order.
    fs::path dir_ = tmp_.path();
};

TEST_F(FFileTest, ReadLineLf) {
    FFileSpec f(put("a.txt", "ab\r\ncd"));
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.readLineLf(), "ab");
    EXPECT_EQ(f.readLineLf(), "cd");
    // The last line has no line end, yet reading it does not set the flag; only the next read,
    // which finds nothing, does. A loop on eof() therefore sees one extra empty line.
    EXPECT_FALSE(f.eof());
    EXPECT_EQ(f.readLineLf(), "");
    EXPECT_TRUE(f.eof());

    FFileSpec g(put("b.txt", "a\rb\nc"));
    ASSERT_TRUE(g.open());
    EXPECT_EQ(g.readLineLf(), "ab");  // every CR of the line is removed
    EXPECT_EQ(g.readLineLf(), "c");

    FFileSpec h(put("c.txt", "abcdefgh\nx"));
    ASSERT_TRUE(h.open());
    EXPECT_EQ(h.readLineLf(3), "abc");  // a long line comes in pieces
    EXPECT_EQ(h.readLineLf(3), "def");
    // The line feed ends this piece early and is consumed with it, so no empty piece comes before
    // "x".
    EXPECT_EQ(h.readLineLf(3), "gh");
    EXPECT_EQ(h.readLineLf(3), "x");
}

TEST_F(FFileTest, ReadLineBufferAndContent) {
    FFileSpec f(put("d.txt", "eins\r\n\r\ndrei\r\nvier \xFC\r\n"));
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.readLine(), "eins");
    EXPECT_EQ(f.readLine(), "");
    EXPECT_FALSE(f.eof());  // an empty line inside the file does not set the flag
    EXPECT_EQ(f.readLine(), "drei");
    EXPECT_EQ(f.getContent(), "eins\r\n\r\ndrei\r\nvier ü\r\n");
    EXPECT_EQ(f.readLine(), "vier ü");  // the position was kept
    EXPECT_EQ(f.readLine(), "");
    EXPECT_TRUE(f.eof());
    f.goTop();
    EXPECT_FALSE(f.eof());

    FFileSpec g(put("e.bin", std::string(30, 'x')));
    ASSERT_TRUE(g.open());
    EXPECT_EQ(g.readBuffer(100).size(), 30u);
    EXPECT_TRUE(g.eof());

    // Raw bytes survive a read and a write (binary print data).
    std::string all;
    // The counter is an int because a char cannot reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    FFileSpec raw(put("raw.bin", all));
    ASSERT_TRUE(raw.open());
    std::string content = raw.getContent();
    FFileSpec copy((dir_ / "copy.bin").string());
    ASSERT_TRUE(copy.create());
    EXPECT_EQ(copy.write(content), 256u);
    copy.close();
    EXPECT_EQ(slurp((dir_ / "copy.bin").string()), all);
}

// The whole file is read up to the bound and never sized from what the file claims: at the
// bound it is read whole, one byte past it is refused with a message naming the file.
TEST_F(FFileTest, TheWholeFileIsReadUpToItsBoundAndRefusedPastIt) {
    // One recorder spans both passes, so the accepted size has to come first: a box from the
    // refused size would break the check for none.
    test::ScopedRecordingServices rec;
    for (const size_t size : {FFileSpec::kContentMax, FFileSpec::kContentMax + 1}) {
        SCOPED_TRACE(size);
        const std::string path = put("gross.txt", "");
        // Truncating upwards fills the file with zero bytes; the five bytes of "Ende\n" then bring
        // it to exactly size.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size - 5)), 0);
        std::ofstream(path, std::ios::app | std::ios::binary) << "Ende\n";
        FFileSpec f(path);
        ASSERT_TRUE(f.open());
        const std::string content = f.getContent();
        if (size == FFileSpec::kContentMax) {
            EXPECT_FALSE(f.contentRefused());
            EXPECT_EQ(content.size(), size);
            EXPECT_EQ(content.substr(size - 5), "Ende\n");
            EXPECT_TRUE(rec->boxes.empty());
        } else {
            // A refused file gives the same empty text as an empty one; this flag tells them
            // apart.
            EXPECT_TRUE(f.contentRefused());
            EXPECT_EQ(content, "");
            ASSERT_EQ(rec->texts().size(), 1u);
            EXPECT_EQ(rec->texts()[0],
                      "Die Datei " + path + " ist größer als 16 MB und wird nicht geladen.");
        }
    }
}

TEST_F(FFileTest, WritesAndStates) {
    std::string p = (dir_ / "w.txt").string();
    FFileSpec f(p);
    EXPECT_EQ(f.writeLine("x"), 0u);  // no file open
    EXPECT_EQ(f.readLine(), "");
    ASSERT_TRUE(f.create());
    // Five characters plus CR and LF make 7, although ö and ß take two bytes each in memory.
    EXPECT_EQ(f.writeLine("Größe"), 7u);
    EXPECT_EQ(f.writeLineOem("Größe"), 7u);
    EXPECT_EQ(f.closePage(), 1u);
    EXPECT_EQ(f.write("end"), 3u);
    ASSERT_TRUE(f.create());  // closes and empties
    EXPECT_EQ(f.write("neu"), 3u);
    f.close();
    EXPECT_EQ(slurp(p), "neu");
    ASSERT_TRUE(f.open(2));
    EXPECT_EQ(f.goBottom(), 3);
    EXPECT_EQ(f.setCurrentPos(Value("x")), 0);
    EXPECT_EQ(f.seek(1, 0), 1);
    EXPECT_EQ(f.readBuffer(2), "eu");
    f.close();

    FFileSpec oem((dir_ / "o.txt").string());
    ASSERT_TRUE(oem.create());
    oem.writeLineOem("Größe");
    oem.close();
    // The literal is split after \xE1 because a hex escape takes in all hex digits that follow,
    // and the "e" is one.
    EXPECT_EQ(slurp((dir_ / "o.txt").string()),
              "Gr\x94\xE1"
              "e\r\n");  // CP850 on disk
    ASSERT_TRUE(oem.open());
    EXPECT_EQ(oem.readLineOem(), "Größe");

    FFileSpec missing((dir_ / "none" / "x.txt").string());
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.create());
}

// A full disk or a failing device while writing: the write answers what reached the file, so
// the caller sees the loss.
TEST_F(FFileTest, AFailedWriteAnswersWhatReachedTheFile) {
    using os::fault::Call;
    std::string p = (dir_ / "voll.txt").string();
    FFileSpec f(p);
    ASSERT_TRUE(f.create());
    EXPECT_EQ(f.writeLine("Straßenbau Südtirol"), 21u);
    {
        // Each write fails from the first one on until this block ends; the write after it must
        // then succeed on the same open file, with nothing of the failed texts turning up in
        // between.
        os::fault::FailNth full(Call::Write, 1, ENOSPC, os::fault::Mode::FromThenOn);
        EXPECT_EQ(f.writeLine("Größe"), 0u);
        EXPECT_EQ(f.write("Lärmschutz"), 0u);
        EXPECT_TRUE(full.fired());
    }
    EXPECT_EQ(f.write("ok"), 2u);
    f.close();
    EXPECT_EQ(slurp(p),
              "Stra\xDF"
              "enbau S\xFC"
              "dtirol\r\nok");
}

TEST_F(FFileTest, PathsAndNumbers) {
    // The last dot splits name from extension, so "Plan.v2" keeps its own. The dot stays with the
    // extension, the closing slash with the path, and the outer blanks go.
    PathParts p = qSplitPath("  /home/bau/Plan.v2.TXT ");
    EXPECT_EQ(p.path, "/home/bau/");
    EXPECT_EQ(p.fileName, "Plan.v2");
    EXPECT_EQ(p.extension, ".TXT");
    PathParts bare = qSplitPath("X.TXT");
    EXPECT_EQ(bare.path, "");
    EXPECT_EQ(bare.fileName, "X");
    EXPECT_EQ(number2CharString(35), "10");
    EXPECT_EQ(number2CharString(34), "Y");
    EXPECT_EQ(number2CharString(0), "");
    // Base 35 with the digits 0-9 and A-Y: 23*42875 + 11*1225 + 11*35 + 15 gives N, B, B, F. Zero
    // yields no digit at all.
    EXPECT_EQ(number2CharString(1000000), "NBBF");
    EXPECT_EQ(number2CharString(4294967295u), "2BR45QA");
}

TEST_F(FFileTest, TempFilesAreUniqueAndErased) {
    std::string first, second;
    {
        TempFileSpec a, b;
        first = a.fullPath();
        second = b.fullPath();
        EXPECT_NE(first, second);  // two in the same millisecond do not collide
        EXPECT_EQ(first.substr(first.size() - 4), ".TMP");
        ASSERT_TRUE(a.create());
        a.writeLine("druck");
        a.close();
        EXPECT_TRUE(fs::exists(first));  // kept after close
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(FFileTest, TempFileThatCannotBeCreatedIsLoggedPerUser) {
    // Sends the per-user log into the test's folder, where it is read back below.
    test::ScopedEnv config("XDG_CONFIG_HOME", dir_.string());
    {
        TempFileSpec t;
        // Someone replaced the reserved file by a link: it is not followed.
        fs::remove(t.fullPath());
        // The link dangles: had create() followed it, the target would exist afterwards, which the
        // check below would catch.
        fs::create_symlink(dir_ / "target", t.fullPath());
        EXPECT_FALSE(t.create());
        EXPECT_FALSE(fs::exists(dir_ / "target"));
        std::string log = slurp((dir_ / "Kerbato2" / "TFError.LOG").string());
        EXPECT_EQ(log.rfind(t.fullPath() + ", ", 0), 0u);
        EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    }
}

TEST_F(FFileTest, CsvRecords) {
    std::string p = (dir_ / "c.csv").string();
    CsvFileSpec csv(p);
    ASSERT_TRUE(csv.create());
    // Texts are quoted, numbers and dates are not, and an empty value leaves nothing between its
    // commas. Inner quotes are doubled, and a record without fields still writes its line end.
    EXPECT_TRUE(csv.writeRecord(
        {Value("a;b"), Value(), Value(3), Value(core::Date::fromYmd(2012, 3, 15))}));
    EXPECT_TRUE(csv.writeRecord({Value(2.5), Value("er sagt \"ja\"")}));
    EXPECT_TRUE(csv.writeRecord({}));
    csv.close();
    EXPECT_EQ(slurp(p), "\"a;b\",,3,15/03/2012\r\n2.5,\"er sagt \"\"ja\"\"\"\r\n\r\n");
}

}  // namespace
}  // namespace kb::files

namespace kb::files {
namespace {
TEST(ApiString, CopyOnFirstUse) {
    ApiString s("abcdef");
    EXPECT_EQ(s.asString(), "abcdef");
    // The first call makes the buffer and the second returns the same one. After that asString()
    // reads the buffer up to its NUL, so a zero at index 3 leaves "abc".
    char* p = s.asPsz();
    EXPECT_EQ(p, s.asPsz());
    p[3] = '\0';  // a function shortened the copy
    EXPECT_EQ(s.asString(), "abc");
}
}  // namespace
}  // namespace kb::files
