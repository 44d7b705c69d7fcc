/*
 * Checks the INI reader and writer on real files in a temporary folder: the tests lay down raw
 * bytes or write keys, call the profile functions by path, then compare the returned strings or
 * the bytes left on disk. Files hold CP1252 text and come out with CRLF line ends, while arguments
 * and results are UTF-8. Names match without regard to case, and a section met several times reads
 * as one in which the first occurrence of a key wins. Later tests provoke failing writes,
 * oversized files, links and competing processes, and expect the old content to survive.
 */
#include "platform/os/Profile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "OsTestSupport.h"
#include "platform/os/FileOps.h"
#include "support/ChildProcesses.h"
#include "support/RecordingServices.h"

namespace kb::os {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::spit;
using test::TempDir;

// One row of the read table: the raw bytes of the file, the arguments of the call and the UTF-8
// result. The text in what is printed when the row fails.
struct ReadCase {
    const char* what;
    std::optional<std::string> file;  // nullopt: no file at all
    const char* section;
    const char* key;
    const char* defaultValue;
    std::string expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, GivesTheValueWindowsWould) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string ini = dir / "test.ini";
    // With nullopt the path stays absent, so the call meets a missing file rather than an empty
    // one.
    if (c.file) spit(ini, *c.file);
    EXPECT_EQ(getProfileString(ini, c.section, c.key, c.defaultValue), c.expected) << c.what;
}

// File contents are CP1252 bytes, names and expected values are UTF-8: \xD6 in the file has to
// match \xC3\xB6 in the call, upper against lower case. Literals are split after an escape such as
// \xDF because a following e would be read as one more hex digit. The NUL row passes its length of
// 20 bytes, since a string built from the bare literal would stop at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"missing file", std::nullopt, "A", "k", "dflt", "dflt"},
        ReadCase{"missing key", "[A]\r\nother=1\r\n", "A", "k", "dflt", "dflt"},
        ReadCase{"missing section", "[B]\r\nk=1\r\n", "A", "k", "dflt", "dflt"},
        ReadCase{"default loses trailing blanks", std::nullopt, "A", "k", " ", ""},
        ReadCase{"names ignore case", "[General]\r\nDataPath=x\r\n", "GENERAL", "datapath", "",
                 "x"},
        ReadCase{"umlauts in names ignore case",
                 "[Gr\xD6\xDF"
                 "e]\r\n\xC4nderung=1\r\n",
                 "gr\xC3\xB6\xC3\x9F"
                 "e",
                 "\xC3\xA4nderung", "", "1"},
        ReadCase{"blanks around = and at the ends", "[A]\r\n  k  =   value  x  \t\r\n", "A", "k",
                 "", "value  x"},
        ReadCase{"blanks around the section name", "[ A ]\r\nk=1\r\n", "A", "k", "", "1"},
        ReadCase{"double quotes removed", "[A]\r\nk=\"  quoted  \"\r\n", "A", "k", "",
                 "  quoted  "},
        ReadCase{"single quotes removed", "[A]\r\nk='single'\r\n", "A", "k", "", "single"},
        ReadCase{"one pair only", "[A]\r\nk=\"\"x\"\"\r\n", "A", "k", "", "\"x\""},
        ReadCase{"unbalanced quote kept", "[A]\r\nk=\"open\r\n", "A", "k", "", "\"open"},
        ReadCase{"mixed quotes kept", "[A]\r\nk=\"mixed'\r\n", "A", "k", "", "\"mixed'"},
        ReadCase{"empty value is not the default", "[A]\r\nk=\r\n", "A", "k", "dflt", ""},
        ReadCase{"first of duplicate keys", "[A]\r\nk=first\r\nk=second\r\n", "A", "k", "",
                 "first"},
        ReadCase{"first of duplicate sections", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\n", "A",
                 "k", "", "1"},
        ReadCase{"later occurrence of a section", "[A]\r\nk=1\r\n[B]\r\n[a]\r\nm=4\r\n", "A", "m",
                 "", "4"},
        ReadCase{"LF line ends, no final line end", "[A]\nx=1\nk=v", "A", "k", "", "v"},
        ReadCase{"comment is no key", "[A]\r\n;k=comment\r\nk=v\r\n", "A", "k", "", "v"},
        ReadCase{"key before the first section", "k=0\r\n[A]\r\n", "A", "k", "dflt", "dflt"},
        ReadCase{"a key does not leak into the next section", "[A]\r\n[B]\r\nk=1\r\n", "A", "k",
                 "d", "d"},
        ReadCase{"CP1252 value",
                 "[A]\r\nk=Stra\xDF"
                 "e \x80\r\n",
                 "A", "k", "",
                 "Stra\xC3\x9F"
                 "e \xE2\x82\xAC"},
        ReadCase{"value cut to 8191 characters", "[A]\r\nk=" + std::string(9000, 'x') + "\r\n", "A",
                 "k", "", std::string(8191, 'x')},
        ReadCase{"8191 umlauts count as characters",
                 "[A]\r\nk=" + std::string(8200, '\xE4') + "\r\n", "A", "k", "",
                 [] {
                     // The file holds 8200 one-byte characters, the result 8191 two-byte ones, so
                     // 16382 bytes. A limit counted in UTF-8 bytes would already stop after 4095
                     // characters.
                     std::string s;
                     for (int i = 0; i < 8191; ++i) s += "\xC3\xA4";
                     return s;
                 }()},
        ReadCase{"NUL bytes in a damaged file", std::string("[A]\r\nk=a\0b\r\n\0\0\0[B]\r\n", 20),
                 "A", "k", "", std::string("a\0b", 3)}));

// The default comes back when the key or the file is missing. A key that exists without leading
// digits gives 0 instead, which is why b and d differ from the missing key.
TEST(ProfileInt, ReadsTheLeadingNumber) {
    TempDir dir;
    const std::string ini = dir / "int.ini";
    // The value of e has blanks on both sides and f is quoted, so both layers must be stripped
    // before the digits are taken.
    spit(ini,
         "[N]\r\na=12abc\r\nb=abc\r\nc=-5\r\nd=\r\ne= 7 "
         "\r\nf=\"42\"\r\ng=99999999999999999999999\r\n");
    EXPECT_EQ(getProfileInt(ini, "N", "a", 9), 12);
    EXPECT_EQ(getProfileInt(ini, "N", "b", 9), 0);
    EXPECT_EQ(getProfileInt(ini, "N", "c", 9), -5);
    EXPECT_EQ(getProfileInt(ini, "N", "d", 9), 0) << "an empty value is 0, not the default";
    EXPECT_EQ(getProfileInt(ini, "N", "e", 9), 7);
    EXPECT_EQ(getProfileInt(ini, "N", "f", 9), 42);
    // Just the sign is checked: the value has far more digits than an int can hold, and a wrapped
    // sum could turn negative.
    EXPECT_GT(getProfileInt(ini, "N", "g", 9), 0) << "too many digits stop, never overflow";
    EXPECT_EQ(getProfileInt(ini, "N", "missing", 9), 9);
    EXPECT_EQ(getProfileInt(dir / "none.ini", "N", "a", -3), -3);
}

TEST(ProfileWrite, CreatesFileSectionAndKeyWithCrLf) {
    TempDir dir;
    const std::string ini = dir / "new.ini";
    // One call has to make the file, the section header and the key; no blank line goes before the
    // first section.
    ASSERT_TRUE(writeProfileString(ini, "Sec", "Key", "Value"));
    EXPECT_EQ(slurp(ini), "[Sec]\r\nKey=Value\r\n");
    ASSERT_TRUE(writeProfileString(ini, "Sec", "Second", "  blanks kept  "));
    ASSERT_TRUE(writeProfileString(ini, "Other", "k", ""));
    // A new key joins the end of its section, a new section is set off by one blank line, and an
    // empty value still writes the key with its equals sign.
    EXPECT_EQ(slurp(ini), "[Sec]\r\nKey=Value\r\nSecond=  blanks kept  \r\n\r\n[Other]\r\nk=\r\n");
    // The blanks are on disk either way; the normal read trims them and the raw read hands them
    // over.
    EXPECT_EQ(getProfileString(ini, "sec", "second"), "blanks kept");
    EXPECT_EQ(getProfileStringRaw(ini, "sec", "second"), "  blanks kept  ");
}

TEST(ProfileWrite, KeepsCommentsOtherSectionsAndOrder) {
    TempDir dir;
    const std::string ini = dir / "keep.ini";
    // The input has bare LF line ends, a comment, a line without an equals sign and a blank line,
    // all of which a rewrite must carry over.
    spit(ini, "; head comment\n[A]\nx=1\n; inner comment\nstray line\n\n[B]\ny=2\n");
    // The new key goes right after x=1, the last key line of the section, and so before the inner
    // comment rather than after the stray line.
    ASSERT_TRUE(writeProfileString(ini, "a", "z", "3"));
    // Replacing a value keeps the key as the file spells it: the call says X, the line stays x=9.
    ASSERT_TRUE(writeProfileString(ini, "A", "X", "9"));
    ASSERT_TRUE(writeProfileString(ini, "b", "Y", "\xC3\xA4"));
    // A rewrite turns the LF ends of untouched lines into CRLF too, and the two UTF-8 bytes of the
    // umlaut become the single byte \xE4.
    EXPECT_EQ(slurp(ini),
              "; head comment\r\n[A]\r\nx=9\r\nz=3\r\n; inner comment\r\nstray "
              "line\r\n\r\n[B]\r\ny=\xE4\r\n");
    EXPECT_EQ(getProfileString(ini, "B", "y"), "\xC3\xA4");
}

// Several keys in one rewrite end as the same single writes would leave the file; a bad name
// writes nothing.
TEST(ProfileWrite, SeveralKeysInOneWriting) {
    TempDir dir;
    const std::string one = dir / "one.ini", batch = dir / "batch.ini";
    const std::string start = "; head\n[A]\nx=1\n\n[B]\ny=2\n";
    spit(one, start);
    spit(batch, start);
    // X replaces the existing x, the value of z contains a line end, and w has blanks around its
    // name, so the batch must treat names and values just as the single write does.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"X", "9"}, {"z", "3\r\n4"}, {" w ", "5"}};
    // The single writes produce the reference file, so the test compares the two paths with each
    // other and fixes no byte layout of its own.
    for (const auto& [k, v] : entries) ASSERT_TRUE(writeProfileString(one, "a", k, v));
    ASSERT_TRUE(writeProfileStrings(batch, "a", entries));
    EXPECT_EQ(slurp(batch), slurp(one));
    // The same over sections met twice, keys given twice, a section still missing, umlauts.
    struct Case {
        const char* start;
        const char* section;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // In the first row y stands only in the second [a] section, and n and N are one key, so the
    // second entry must find the line the first one has just added. The third file lacks a final
    // line end, and the last one is empty.
    const Case cases[] = {
        {"[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n", "A", {{"y", "3"}, {"n", "1"}, {"N", "2"}}},
        {"[A]\r\n;only a note\r\n", "A", {{"k", "1"}, {"l", "2"}}},
        {"[B]\r\nk=1", "Neu", {{"\xC3\x84nderung", "1"}, {"\xC3\xA4NDERUNG", "2"}, {"k", ""}}},
        {"", "A", {{"k", "1"}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        spit(one, c.start);
        spit(batch, c.start);
        for (const auto& [k, v] : c.entries) ASSERT_TRUE(writeProfileString(one, c.section, k, v));
        ASSERT_TRUE(writeProfileStrings(batch, c.section, c.entries));
        EXPECT_EQ(slurp(batch), slurp(one));
    }
    ASSERT_TRUE(writeProfileStrings(batch, "New", {{"k", "v"}}));
    EXPECT_EQ(getProfileString(batch, "new", "K"), "v");
    const std::string before = slurp(batch);
    // The valid entry comes first on purpose: a batch that checked names while writing would have
    // stored ok=1 before it met the empty name.
    EXPECT_FALSE(writeProfileStrings(batch, "A", {{"ok", "1"}, {"", "2"}}));
    EXPECT_EQ(slurp(batch), before);
}

TEST(ProfileWrite, UmlautsRoundTripAsCp1252) {
    TempDir dir;
    const std::string ini = dir / "cp.ini";
    const std::string text =
        "Gr\xC3\xB6\xC3\x9F"
        "e \xE2\x82\xAC \xC3\x84";  // "Größe € Ä"
    ASSERT_TRUE(writeProfileString(ini,
                                   "S\xC3\xBC"
                                   "d",
                                   "K", text));
    // Each non-ASCII character takes one byte here: \xFC, \xF6, \xDF, \x80 for the euro sign and
    // \xC4.
    EXPECT_EQ(slurp(ini),
              "[S\xFC"
              "d]\r\nK=Gr\xF6\xDF"
              "e \x80 \xC4\r\n");
    // The section is asked for with a capital umlaut, so case folding has to work beyond ASCII.
    EXPECT_EQ(getProfileString(ini,
                               "S\xC3\x9C"
                               "D",
                               "k"),
              text);
    // A character without a CP1252 byte becomes "?" and breaks nothing.
    ASSERT_TRUE(writeProfileString(ini,
                                   "S\xC3\xBC"
                                   "d",
                                   "K", "\xE2\x98\x83"));
    EXPECT_EQ(getProfileString(ini,
                               "S\xC3\xBC"
                               "d",
                               "K"),
              "?");
}

TEST(ProfileWrite, ValueLineEndsCannotAddLines) {
    TempDir dir;
    const std::string ini = dir / "inj.ini";
    // Written out unchanged, this value would start a section [Evil] and put a second k below it.
    ASSERT_TRUE(writeProfileString(ini, "A", "k", "x\r\n[Evil]\r\nk=1"));
    EXPECT_EQ(listSections(ini), std::vector<std::string>{"A"});
    EXPECT_FALSE(writeProfileString(ini, "A", "k=x", "1")) << "a key holding = cannot be read back";
    // A closing bracket in the name would end the header early, so the section could not be found
    // again under the name given.
    EXPECT_FALSE(writeProfileString(ini, "A]", "k", "1"));
    EXPECT_FALSE(writeProfileString(ini, "", "k", "1"));
    EXPECT_FALSE(writeProfileString(ini, "A", "", "1"));
}

TEST(ProfileWrite, DeleteKeyAndSection) {
    TempDir dir;
    const std::string ini = dir / "del.ini";
    spit(ini, "[A]\r\nk=1\r\nm=2\r\n; note\r\n[B]\r\nk=3\r\n[a]\r\nk=4\r\n");
    // The key stands in both [A] and [a]. Removing just the first would let k=4 show through on
    // the next read, so the deletion has to cover each occurrence.
    ASSERT_TRUE(deleteKey(ini, "a", "K"));
    EXPECT_EQ(getProfileString(ini, "A", "k", "gone"), "gone") << "no duplicate comes back";
    EXPECT_EQ(getProfileString(ini, "B", "k"), "3");
    // Both parts of the section go, along with the comment inside the first one; [B] between them
    // stays.
    ASSERT_TRUE(deleteSection(ini, "A"));
    EXPECT_EQ(slurp(ini), "[B]\r\nk=3\r\n");
    // Deleting what is not there counts as success, since the wanted state already holds, and the
    // file keeps its bytes.
    EXPECT_TRUE(deleteKey(ini, "B", "none"));
    EXPECT_TRUE(deleteSection(ini, "none"));
    EXPECT_EQ(slurp(ini), "[B]\r\nk=3\r\n");
    EXPECT_TRUE(deleteKey(dir / "missing.ini", "B", "k"));
    EXPECT_FALSE(fs::exists(dir / "missing.ini")) << "deleting creates nothing";
}

TEST(ProfileList, KeysAndSectionsInFileOrder) {
    TempDir dir;
    const std::string ini = dir / "list.ini";
    // The comment and the line without an equals sign are no keys, B repeats b, and [ZETA]
    // continues [Zeta], which leaves b, a and d. The first spelling of a name is the one listed.
    spit(ini, "[Zeta]\r\nb=1\r\na=2\r\n;c=3\r\nnoequals\r\nB=dup\r\n[alpha]\r\n[ZETA]\r\nd=\r\n");
    EXPECT_EQ(listSections(ini), (std::vector<std::string>{"Zeta", "alpha"}));
    EXPECT_EQ(listKeys(ini, "zeta"), (std::vector<std::string>{"b", "a", "d"}));
    EXPECT_TRUE(listKeys(ini, "alpha").empty());
    EXPECT_TRUE(listKeys(ini, "missing").empty());
    EXPECT_TRUE(listSections(dir / "missing.ini").empty());
}

TEST(ProfileList, ASectionReadsAsItsKeysOneByOneInOneParse) {
    TempDir dir;
    const std::string ini = dir / "section.ini";
    // Forty characters above the bound, so the section read has to cut this value as the single
    // read does.
    const std::string longValue(kProfileValueMax + 40, 'x');
    // Without its duplicates the section yields five keys in the order k, q, long, raw and the
    // umlaut key; the fixed indexes 2 and 3 below rely on that order.
    spit(ini, "[A]\r\n k = one \r\nq=\"quoted \"\r\nK=later\r\n[B]\r\nk=b\r\n[a]\r\nlong=" +
                  longValue + "\r\nraw=  blanks  \r\n\xC4nderung=\xE4\r\n\xE4NDERUNG=dup\r\n");
    // The counter is read before and after just the two section reads, as the single reads further
    // down may add to it.
    const auto before = profileParseCount();
    // The blanks around the section name are meant: a caller's name is trimmed like a header in
    // the file.
    const auto pairs = getProfileSection(ini, " a ");
    const auto rawPairs = getProfileSectionRaw(ini, "A");
    EXPECT_EQ(profileParseCount() - before, 2u) << "one parse per section read";
    const auto keys = listKeys(ini, "A");
    // Both sizes must match before the loop, which indexes the two lists by the position in keys.
    ASSERT_EQ(pairs.size(), keys.size());
    ASSERT_EQ(rawPairs.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(pairs[i].first, keys[i]);
        EXPECT_EQ(pairs[i].second, getProfileString(ini, "A", keys[i])) << keys[i];
        EXPECT_EQ(rawPairs[i].second, getProfileStringRaw(ini, "A", keys[i])) << keys[i];
    }
    EXPECT_EQ(pairs.front(), (std::pair<std::string, std::string>{"k", "one"}))
        << "the first occurrence wins";
    EXPECT_EQ(pairs[2].second.size(), kProfileValueMax) << "the value bound holds";
    EXPECT_EQ(rawPairs[3].second, "  blanks  ");
    // The first spelling, with the capital umlaut, wins over the later duplicate, and name and
    // value both arrive as UTF-8.
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"\xC3\x84nderung", "\xC3\xA4"}));
    EXPECT_TRUE(getProfileSection(ini, "missing").empty());
    EXPECT_TRUE(getProfileSection(dir / "missing.ini", "A").empty());
}

TEST(ProfileWrite, MissingFolderFailsCleanly) {
    TempDir dir;
    // A plain write does not create parent folders, not even the first one of the path.
    const std::string ini = dir / "no/such/folder/x.ini";
    EXPECT_FALSE(writeProfileString(ini, "A", "k", "1"));
    EXPECT_FALSE(fs::exists(dir / "no"));
    EXPECT_FALSE(writeProfileString("", "A", "k", "1"));
}

TEST(ProfileWrite, ReadOnlyFolderLeavesFileUnchanged) {
    // Permission bits do not hold root back, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempDir dir;
    const std::string sub = dir / "ro";
    fs::create_directory(sub);
    spit(sub + "/x.ini", "[A]\r\nk=1\r\n");
    // The file's own mode is left alone; the folder merely refuses new entries. A write that fell
    // back to changing the file in place would therefore be noticed.
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(writeProfileString(sub + "/x.ini", "A", "k", "2"));
    // The right to write comes back before the test ends, because the entries of a folder cannot
    // be removed without it.
    fs::permissions(sub, fs::perms::owner_all);
    EXPECT_EQ(slurp(sub + "/x.ini"), "[A]\r\nk=1\r\n");
}

// A write that runs out of space (here: the file size limit) fails and keeps the old file.
TEST(ProfileWrite, FullDiskLeavesFileUnchanged) {
    TempDir dir;
    const std::string ini = dir / "full.ini";
    spit(ini, "[A]\r\nk=1\r\n");
    // The limit is set in a child because it holds for the whole process, and a lowered hard limit
    // cannot be raised again without privilege. Ignoring SIGXFSZ turns the oversized write into an
    // error return; by default the signal would kill the process.
    kb::test::Child child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The value of 8000 characters alone exceeds these 4096 bytes, so the new content cannot
        // be written in full.
        const struct rlimit limit { 4096, 4096 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool wrote = writeProfileString(ini, "A", "big", std::string(8000, 'x'));
        // The result is inverted: 0 means that the write reported its failure, as it should.
        return wrote ? 1 : 0;
    });
    const int status = child.wait();
    ASSERT_LT(status, kb::test::kChildSignaled) << "the child was killed";
    EXPECT_EQ(status, 0) << "the write reported success";
    EXPECT_EQ(slurp(ini), "[A]\r\nk=1\r\n");
    // Counting the folder's entries shows whether the broken-off write left a partial file behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.str())) ++entries;
    EXPECT_EQ(entries, 2) << "only the INI and its lock file";
}

TEST(ProfileWrite, KeepsModeAndLeavesNoTemporaryFiles) {
    TempDir dir;
    const std::string ini = dir / "mode.ini";
    spit(ini, "[A]\r\n");
    ::chmod(ini.c_str(), 0640);
    ASSERT_TRUE(writeProfileString(ini, "A", "k", "1"));
    ASSERT_TRUE(writeProfileString(ini, "A", "k", "1"));  // unchanged: no rewrite needed
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The lock file takes over the mode of the INI, 0640 here, instead of one that depends on the
    // umask.
    ASSERT_EQ(::stat((ini + ".lck").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "who may write the INI may lock it";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.str()))
        names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"mode.ini", "mode.ini.lck"}));
}

TEST(ProfileRead, DamagedBinaryFileNeitherCrashesNorBlocksWrites) {
    TempDir dir;
    const std::string ini = dir / "bin.ini";
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 rng(42);
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(rng() & 0xFF);
    bytes += std::string(300000, '[');  // a very long line without end
    spit(ini, bytes);
    EXPECT_EQ(getProfileString(ini, "A", "k", "d"), "d");
    (void)listSections(ini);
    (void)listKeys(ini, "A");
    EXPECT_EQ(getProfileInt(ini, "A", "k", 5), 5);
    // The damaged content must not stop a new section from being added and found again.
    ASSERT_TRUE(writeProfileString(ini, "A", "k", "ok"));
    EXPECT_EQ(getProfileString(ini, "A", "k"), "ok");
    EXPECT_EQ(getProfileString(ini, "A", "k"), "ok");
}

TEST(ProfileRead, NothingIsCached) {
    TempDir dir;
    const std::string ini = dir / "fresh.ini";
    ASSERT_TRUE(writeProfileString(ini, "A", "k", "1"));
    EXPECT_EQ(getProfileString(ini, "A", "k"), "1");
    spit(ini, "[A]\r\nk=2\r\n");  // another program writes
    EXPECT_EQ(getProfileString(ini, "A", "k"), "2");
}

TEST(WinIni, LivesInTheConfigurationFolderAndReadsUntrimmed) {
    TempDir dir;
    // Points the configuration folder at the temporary one, so the test does not touch the
    // settings of the user who runs it.
    test::ScopedEnv cfg("XDG_CONFIG_HOME", dir.str());
    EXPECT_EQ(winIniFileName(), dir.str() + "/Kerbato2/win.ini");
    // The test does not create the subfolder itself, although a plain writeProfileString fails
    // when the folder is missing.
    ASSERT_TRUE(writeWinProfileString("windows", "device", "PDF,cups,  "));
    EXPECT_EQ(getWinProfileString("Windows", "Device"), "PDF,cups,  ");
    EXPECT_EQ(getProfileString(winIniFileName(), "windows", "device"), "PDF,cups,");
    // The default is returned untrimmed as well, whereas getProfileString turns a default of one
    // blank into an empty string.
    EXPECT_EQ(getWinProfileString("windows", "missing", " "), " ");
    ASSERT_TRUE(writeWinProfileString("windows", "n", "12x"));
    EXPECT_EQ(getWinProfileInt("windows", "n", 0), 12);
    EXPECT_EQ(listWinKeys("WINDOWS"), (std::vector<std::string>{"device", "n"}));
}

// Several processes write their own keys into one file at once; the lock around each
// read-modify-write must keep every key.
TEST(ProfileConcurrency, WritersInSeveralProcessesLoseNothing) {
    TempDir dir;
    const std::string ini = dir / "shared.ini";
    // Three processes with 200 keys each make 600 read-modify-write rounds on one file.
    constexpr int kWriters = 3, kKeys = 200;
    kb::test::Children children;
    for (int w = 0; w < kWriters; ++w) {
        // The writer's number is copied into the lambda, because the loop variable does not
        // outlive its turn.
        children.start([&, w] {
            int failures = 0;
            for (int k = 0; k < kKeys; ++k) {
                // Writers 0 and 1 compete inside one section while writer 2 adds to another, so
                // lost updates would show within a section and across sections.
                const std::string section = w == 2 ? "Other" : "Shared";
                if (!writeProfileString(ini, section,
                                        "W" + std::to_string(w) + "K" + std::to_string(k),
                                        std::to_string(k * 7)))
                    ++failures;
            }
            // The count is capped because results from kChildSignaled upwards are taken below as a
            // killed child.
            return failures > 99 ? 99 : failures;
        });
    }
    for (int status : children.run()) {
        ASSERT_LT(status, kb::test::kChildSignaled) << "a child was killed";
        EXPECT_EQ(status, 0) << "failed writes in a child";
    }
    // The writer's number is part of the key, so W0K5 and W1K5 are two entries and the shared
    // section must end with 400.
    EXPECT_EQ(listKeys(ini, "Shared").size(), 2u * kKeys);
    EXPECT_EQ(listKeys(ini, "Other").size(), 1u * kKeys);
    // The default of -1 cannot equal any k * 7, so a lost key fails the comparison just as a wrong
    // value does.
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(getProfileInt(ini, w == 2 ? "Other" : "Shared",
                                    "W" + std::to_string(w) + "K" + std::to_string(k), -1),
                      k * 7)
                << "writer " << w << " key " << k;
}

}  // namespace
}  // namespace kb::os

namespace kb::os {
namespace {

// A settings file longer than a few MB (here a sparse 6 GiB one that takes no disk) reads as
// empty at once, with a debug line naming it, and a write refuses it and leaves it as it is;
// a link or a FIFO at the name reads as a missing file.
TEST(ProfileBounds, AGiantALinkOrAFifoIsNoSettingsFile) {
    TempDir dir;
    kb::test::ScopedRecordingServices rec;
    const std::string giant = dir.folder() + "Kerbato2.INI";
    const std::string text = "[General]\r\nPfad=K\r\n";
    const int fd = ::open(giant.c_str(), O_WRONLY | O_CREAT, 0600);
    // The shift is done in off_t, since 6 << 30 is 6442450944 and does not fit a 32-bit int.
    ASSERT_EQ(::ftruncate(fd, off_t(6) << 30), 0);
    // The valid section fills the last 19 bytes of the file. A reader that worked through the
    // whole file would reach it, so the expected default shows that the content was not used.
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), (off_t(6) << 30) - off_t(text.size())),
              ssize_t(text.size()));
    ::close(fd);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(getProfileString(giant, "General", "Pfad", "-"), "-");
    ASSERT_FALSE(rec->debugLines.empty());
    EXPECT_NE(rec->debugLines.front().find(giant), std::string::npos);
    EXPECT_FALSE(writeProfileString(giant, "General", "Pfad", "X"));
    EXPECT_EQ(fileSize(giant), std::int64_t(6) << 30);

    const std::string real = dir.folder() + "real.ini";
    spit(real, text);
    // The link leads to a readable file with the wanted key, so getting the default means the link
    // was not followed.
    fs::create_symlink(real, dir.folder() + "link.ini");
    EXPECT_EQ(getProfileString(dir.folder() + "link.ini", "General", "Pfad", "-"), "-");
    ASSERT_EQ(::mkfifo((dir.folder() + "fifo.ini").c_str(), 0600), 0);
    ::alarm(60);
    // Opening a FIFO for reading normally blocks until a writer appears. The alarm ends the test
    // program after 60 seconds in that case and is cancelled once the read has returned.
    EXPECT_EQ(getProfileString(dir.folder() + "fifo.ini", "General", "Pfad", "-"), "-");
    ::alarm(0);
}

// Kept lines never hide a change: a write of ours (a new file), and a rewrite in place of the
// same size with the old modification time (another program) are both seen.
TEST(ProfileBounds, AKeptFileStateNeverHidesAChange) {
    TempDir dir;
    const std::string ini = dir.folder() + "Kerbato2.INI";
    // Sets access and modification time to the same fixed moment after each change, so the
    // modification time never tells one state of the file from the next.
    auto age = [&] {
        const timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, ini.c_str(), old, 0), 0);
    };
    spit(ini, "[A]\r\nK=1\r\n");
    age();
    EXPECT_EQ(getProfileString(ini, "A", "K"), "1");
    // The second read of the unchanged file gives kept lines their chance to be used before the
    // content changes.
    EXPECT_EQ(getProfileString(ini, "A", "K"), "1");
    ASSERT_TRUE(writeProfileString(ini, "A", "K", "2"));
    age();
    EXPECT_EQ(getProfileString(ini, "A", "K"), "2");
    {
        const int fd = ::open(ini.c_str(), O_WRONLY);
        // Offset 7 is the value: the header with its line end takes bytes 0 to 4, K is 5 and the
        // equals sign 6. File, size and modification time stay the same, so a check on these alone
        // would still answer 2.
        ASSERT_EQ(::pwrite(fd, "3", 1, 7), 1);
        ::close(fd);
    }
    age();
    EXPECT_EQ(getProfileString(ini, "A", "K"), "3");
}

}  // namespace
}  // namespace kb::os
