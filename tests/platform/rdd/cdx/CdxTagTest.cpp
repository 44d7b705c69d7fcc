/*
 * Drives tags of a freshly created index file through inserting, removing, seeking, stepping and
 * bulk building, and compares the results with lists worked out by hand or with a sorted model.
 * Tags are handles obtained from one file object, and cursors are opened on a tag. The middle part
 * closes and reopens the file, rebuilds tags from entries or packed keys, and checks that refused
 * input leaves the bytes on disk unchanged. The last part opens the same path a second time and
 * pins down when a reader sees changes made elsewhere, which depends on the kept cache and on
 * beginRead().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <span>
#include <tuple>

#include "CdxTestSupport.h"

namespace kb::rdd::cdx::test {
namespace {

// Googletest builds a new fixture for each test, so the tests share no file and can run in any
// order.
class CdxTagTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file = CdxFile::create(dir.file("T.CDX"));
        // A fatal failure here keeps the test body from running, so the bodies can use the file
        // without checking it.
        ASSERT_TRUE(file);
    }
    // Has to stay above the file: members are destroyed in reverse order, so the file object goes
    // before the directory.
    TempDir dir;
    std::unique_ptr<CdxFile> file;
};

TEST_F(CdxTagTest, SeekAndSkipOnCharKeysWithDuplicatesAndPrefixes) {
    CdxTag tag = file->addTag(charTag("NAME", 6));
    ASSERT_TRUE(tag.valid());
    // Inserted out of order; duplicates order by record number; long keys are cut.
    const std::vector<std::pair<std::string, uint32_t>> input{
        {"MEIER", 5}, {"ABC", 2},   {"MEIER", 1}, {"ABCDEFGH", 7},
        {"B", 3},     {"MEIER", 3}, {"", 9},      {"ZZ", 4}};
    for (auto& [k, r] : input) EXPECT_TRUE(tag.insert(k, r));
    // The empty key of record 9 becomes six blanks and sorts first; "ABCDEFGH" is cut to "ABCDEF"
    // and follows "ABC   ", because a blank sorts before "D".
    Pairs expect{{"      ", 9}, {"ABC   ", 2}, {"ABCDEF", 7}, {"B     ", 3},
                 {"MEIER ", 1}, {"MEIER ", 3}, {"MEIER ", 5}, {"ZZ    ", 4}};
    EXPECT_EQ(walk(tag), expect);
    Pairs back(expect.rbegin(), expect.rend());
    EXPECT_EQ(walkBack(tag), back);
    EXPECT_EQ(tag.keyCount(), 8);

    CdxCursor c(tag);
    EXPECT_TRUE(c.seek("MEIER"));
    EXPECT_EQ(c.recno(), 1u);
    EXPECT_TRUE(c.seekLast("MEIER"));
    EXPECT_EQ(c.recno(), 5u);
    EXPECT_TRUE(c.seek("AB"));  // shorter search key matches by prefix
    EXPECT_EQ(c.recno(), 2u);
    // Both "ABC   " and "ABCDEF" begin with "AB", so the first match is record 2 and the last one
    // record 7.
    EXPECT_TRUE(c.seekLast("AB"));
    EXPECT_EQ(c.recno(), 7u);
    EXPECT_TRUE(c.seek("ABCDEFXYZ"));  // longer search key is cut to the key length
    EXPECT_EQ(c.recno(), 7u);
    // A failed hard seek leaves the cursor at the end, not near the place where the key would be.
    EXPECT_FALSE(c.seek("C"));
    EXPECT_TRUE(c.eof());
    EXPECT_FALSE(c.seek("C", true));  // soft: stands on the next key
    ASSERT_TRUE(c.positioned());
    EXPECT_EQ(c.key(), "MEIER ");
    // Nothing sorts after "ZZZ", so even a soft seek ends at eof.
    EXPECT_FALSE(c.seek("ZZZ", true));
    EXPECT_TRUE(c.eof());
    EXPECT_TRUE(c.seek("MEIER "));  // blanks are part of the key
    EXPECT_FALSE(c.seek("MEIERX"));

    // Navigation from a seek, logical positions, and a step off either end.
    ASSERT_TRUE(c.seek("B"));
    // Positions count from 1: records 9, 2 and 7 come before "B".
    EXPECT_EQ(c.position(), 4);
    EXPECT_TRUE(c.next());
    EXPECT_EQ(c.recno(), 1u);
    // The first step back returns to "B", the second reaches "ABCDEF".
    EXPECT_TRUE(c.prev());
    EXPECT_TRUE(c.prev());
    EXPECT_EQ(c.recno(), 7u);
    ASSERT_TRUE(c.first());
    EXPECT_FALSE(c.prev());
    EXPECT_TRUE(c.bof());
    ASSERT_TRUE(c.last());
    EXPECT_FALSE(c.next());
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(tag.keyPosition("MEIER", 5), 7);
    // Key and record number both have to match; an entry that does not exist has position 0.
    EXPECT_EQ(tag.keyPosition("MEIER", 4), 0);

    // Scope checks on the cursor: from "B" to "MEIER".
    Pairs scoped;
    // A soft seek starts the range even if its lower bound is missing. The loop takes "B" and the
    // three "MEIER" entries and stops at "ZZ", where the comparison turns positive.
    for (bool ok = c.seek("B", true); ok && c.comparePrefix("MEIER") <= 0; ok = c.next())
        scoped.emplace_back(c.key(), c.recno());
    EXPECT_EQ(scoped.size(), 4u);

    EXPECT_TRUE(tag.remove("MEIER", 3));
    // The key still exists under records 1 and 5, but a remove needs the exact pair.
    EXPECT_FALSE(tag.remove("MEIER", 3));
    EXPECT_FALSE(tag.remove("MEIER", 99));
    EXPECT_EQ(tag.keyCount(), 7);
    EXPECT_EQ(tag.verify(), "");
}

TEST_F(CdxTagTest, NumberDateAndLogicalKeys) {
    TagInfo n = charTag("PRICE", 8, "PRICE");
    n.keyType = kKeyNumber;
    CdxTag num = file->addTag(n);
    std::vector<double> values{3, -2.5, 0, 1e6, -1e6, 3, 0.001, -0.001};
    // Records count from 1, so the two threes of the list are records 1 and 6.
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(num.insert(numberKey(values[i]), static_cast<uint32_t>(i + 1)));
    std::vector<double> got;
    for (auto& [k, r] : walk(num)) got.push_back(numberFromKey(k));
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // Walking in key order has to give numeric order, negatives included, with the duplicate 3
    // kept.
    EXPECT_EQ(got, sorted);
    CdxCursor c(num);
    EXPECT_TRUE(c.seek(numberKey(3)));
    EXPECT_EQ(c.recno(), 1u);
    EXPECT_TRUE(c.seekLast(numberKey(3)));
    EXPECT_EQ(c.recno(), 6u);
    // There is no 2, so the soft seek stands on the next larger value.
    EXPECT_FALSE(c.seek(numberKey(2), true));
    EXPECT_EQ(numberFromKey(c.key()), 3);
    // Zero bytes are the trailing fill of numeric keys: 0 and 0.001 keep their bytes.
    EXPECT_TRUE(c.seek(numberKey(0)));
    EXPECT_EQ(c.key(), numberKey(0));

    TagInfo d = charTag("DATUM", 8, "DATUM");
    d.keyType = kKeyDate;
    CdxTag date = file->addTag(d);
    ASSERT_TRUE(date.insert(dateKey(2459000), 1));
    ASSERT_TRUE(date.insert(dateKey(0), 2));
    ASSERT_TRUE(date.insert(dateKey(2451545), 3));
    Pairs dates = walk(date);
    ASSERT_EQ(dates.size(), 3u);
    // Day number 0 stands for the empty date and comes before all real dates.
    EXPECT_EQ(dates[0].second, 2u);
    EXPECT_EQ(julianFromKey(dates[2].first), 2459000);

    TagInfo l = charTag("SYSTEM", 1, "SYSTEM");
    l.keyType = kKeyLogical;
    CdxTag logical = file->addTag(l);
    // Even records are true: "F" holds 1, 3 and 5, "T" holds 2, 4 and 6. The first "T" is
    // therefore record 2 at position 4.
    for (uint32_t r = 1; r <= 6; ++r) ASSERT_TRUE(logical.insert(logicalKey(r % 2 == 0), r));
    CdxCursor lc(logical);
    ASSERT_TRUE(lc.seek("T"));
    EXPECT_EQ(lc.recno(), 2u);
    EXPECT_EQ(lc.position(), 4);
    EXPECT_EQ(num.verify(), "");
    EXPECT_EQ(date.verify(), "");
}

TEST_F(CdxTagTest, LargeRecordNumbersWidenTheLeafEntries) {
    // 240 is the longest key length a tag accepts; 241 is refused further down.
    for (int len : {1, 4, 240}) {
        CdxTag tag = file->addTag(charTag("W" + std::to_string(len), len));
        Pairs expect;
        // The numbers rise up to the largest 32-bit value, so entries written for small record
        // numbers have to be rewritten with wider fields. With equal keys, insertion order is
        // already the expected order.
        for (uint32_t r : {7u, 70000u, 20000000u, 1500000000u, 4294967295u}) {
            ASSERT_TRUE(tag.insert("K", r));
            expect.emplace_back(charKey("K", len), r);
        }
        EXPECT_EQ(walk(tag), expect) << len;
        EXPECT_EQ(tag.verify(), "");
    }
}

TEST_F(CdxTagTest, DescendingWalksBackwardsAndSeeksInItsOrder) {
    TagInfo info = charTag("DESC", 4);
    info.descending = true;
    CdxTag tag = file->addTag(info);
    for (auto& [k, r] : Pairs{{"A", 1}, {"B", 2}, {"B", 3}, {"D", 4}, {"BX", 5}})
        EXPECT_TRUE(tag.insert(k, r));
    // The exact reverse of the ascending order, so the duplicates of "B" come with record 3 before
    // record 2.
    Pairs expect{{"D   ", 4}, {"BX  ", 5}, {"B   ", 3}, {"B   ", 2}, {"A   ", 1}};
    EXPECT_EQ(walk(tag), expect);
    EXPECT_EQ(walkBack(tag), Pairs(expect.rbegin(), expect.rend()));
    CdxCursor c(tag);
    // Ascending, "BX" follows "B   "; descending, it is met first.
    EXPECT_TRUE(c.seek("B"));  // first in descending order among keys beginning with B
    EXPECT_EQ(c.recno(), 5u);
    EXPECT_TRUE(c.seekLast("B"));
    EXPECT_EQ(c.recno(), 2u);
    // "C" would stand between "D" and "BX", and the walk runs downwards, so "BX" is next.
    EXPECT_FALSE(c.seek("C", true));  // soft: the next key in descending order
    EXPECT_EQ(c.key(), "BX  ");
    // "0" sorts below "A", so in descending order nothing follows it.
    EXPECT_FALSE(c.seek("0", true));
    EXPECT_TRUE(c.eof());
    // Positions count in the tag's own direction: "D" is 1 although it has the highest key.
    EXPECT_EQ(tag.keyPosition("D", 4), 1);
    EXPECT_EQ(tag.keyPosition("A", 1), 5);
    auto infos = file->tags();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_TRUE(infos[0].descending);
}

TEST_F(CdxTagTest, UniqueKeepsTheFirstRecordOfAKey) {
    TagInfo info = charTag("UNI", 4);
    info.unique = true;
    CdxTag tag = file->addTag(info);
    EXPECT_TRUE(tag.insert("K", 5));
    // The entry already present wins, even against a lower record number.
    EXPECT_FALSE(tag.insert("K", 2));
    EXPECT_TRUE(tag.insert("L", 1));
    EXPECT_EQ(walk(tag), (Pairs{{"K   ", 5}, {"L   ", 1}}));
    // A bulk build has no insertion order to go by: of the records 9, 3 and 7 under "K" the lowest
    // stays, not the one listed first.
    CdxTag bulk = file->addTag(
        [&] {
            TagInfo i = info;
            i.name = "UNI2";
            return i;
        }(),
        {{"K", 9}, {"K", 3}, {"M", 4}, {"K", 7}});
    EXPECT_EQ(walk(bulk), (Pairs{{"K   ", 3}, {"M   ", 4}}));
    EXPECT_TRUE(file->tags()[0].unique);
    EXPECT_EQ(bulk.verify(), "");
}

TEST_F(CdxTagTest, BulkBuildEqualsIncrementalInsertsAndReopens) {
    std::mt19937 rng(7);
    std::vector<KeyEntry> keys;
    for (uint32_t r = 1; r <= 20000; ++r) {
        std::string k = std::to_string(rng() % 3000);
        // Up to four digits right-aligned in 10 bytes, four blanks and one digit make 15 bytes, so
        // the tag adds one blank to reach its 16. With 3000 possible numbers for 20000 records
        // there are many duplicates.
        keys.push_back({std::string(10 - k.size(), ' ') + k + "    " + std::to_string(r % 7), r});
    }
    TagInfo a = charTag("INCR", 16, "STR(BAUSTNR,10)+STR(POSNR,4)");
    CdxTag incr = file->addTag(a);
    for (auto& k : keys) ASSERT_TRUE(incr.insert(k.key, k.recno));
    TagInfo b = a;
    // Mixed case on purpose: the name comes back as "BULK" and is found under any spelling.
    b.name = "Bulk";
    CdxTag bulk = file->addTag(b, keys);
    EXPECT_EQ(incr.verify(), "");
    EXPECT_EQ(bulk.verify(), "");
    Pairs wi = walk(incr);
    EXPECT_EQ(wi.size(), keys.size());
    // The two build paths may fill their pages differently, so their entries are compared, not
    // their bytes.
    EXPECT_EQ(wi, walk(bulk));
    EXPECT_EQ(bulk.keyCount(), 20000);

    // Closes the file first, so that the tags below are read back from disk. The handles incr and
    // bulk are not used after this.
    file.reset();
    file = CdxFile::open(dir.file("T.CDX"), true);
    ASSERT_TRUE(file);
    auto infos = file->tags();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].name, "INCR");
    EXPECT_EQ(infos[1].name, "BULK");
    EXPECT_EQ(infos[1].keyExpr, "STR(BAUSTNR,10)+STR(POSNR,4)");
    EXPECT_EQ(infos[1].forExpr, "");
    EXPECT_EQ(infos[1].keyLength, 16);
    EXPECT_EQ(file->tagNumber("bulk"), 2);
    EXPECT_EQ(file->tagNumber("none"), 0);
    CdxTag again = file->tag("bUlK");
    ASSERT_TRUE(again.valid());
    EXPECT_EQ(walk(again), wi);
    CdxCursor c(again);
    // The search key is just the 10-byte number, which several entries can share, so only that
    // part of the found key is compared.
    EXPECT_TRUE(c.seek(wi[12345].first.substr(0, 10)));
    EXPECT_EQ(c.key().substr(0, 10), wi[12345].first.substr(0, 10));
    // Read-only: writes fail with an error.
    ErrorRecorder rec;
    EXPECT_FALSE(again.insert("X", 1));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].genCode, core::kGenReadOnly);
}

// Packed keys build the same tree as entries; keys out of order or of the wrong length fail with
// an error and leave the file as it was.
TEST_F(CdxTagTest, PackedKeysBuildLikeEntriesAndRefuseDisorder) {
    std::mt19937 rng(9);
    std::vector<KeyEntry> keys;
    for (uint32_t r = 1; r <= 5000; ++r)
        keys.push_back({charKey("P" + std::to_string(rng() % 700), 12), r});
    std::vector<KeyEntry> ordered = keys;
    // Plain byte order is good enough here because the keys hold nothing but "P", digits and
    // blanks, which the collation leaves in place.
    std::sort(ordered.begin(), ordered.end(), [](const KeyEntry& a, const KeyEntry& b) {
        return std::tie(a.key, a.recno) < std::tie(b.key, b.recno);
    });
    // Keys lie end to end without separators: key i starts at byte 12 * i and belongs to
    // recnos[i].
    std::string bytes;
    std::vector<uint32_t> recnos;
    for (const auto& k : ordered) {
        bytes += k.key;
        recnos.push_back(k.recno);
    }
    for (bool unique : {false, true}) {
        SCOPED_TRACE(unique ? "unique" : "plain");
        TagInfo a = charTag(unique ? "UENTRIES" : "ENTRIES", 12);
        a.unique = unique;
        TagInfo b = a;
        b.name = unique ? "UPACKED" : "PACKED";
        // This tag gets the entries in random key order, the packed one gets them sorted; both
        // have to give the same walk, also when duplicates are dropped.
        CdxTag fromEntries = file->addTag(a, keys);
        CdxTag packed = file->addTag(b, PackedKeys(bytes, recnos));
        EXPECT_EQ(packed.verify(), "");
        EXPECT_EQ(walk(packed), walk(fromEntries));
    }
    // 120 bytes at 12 per key are ten keys, matched by the first ten record numbers.
    ASSERT_TRUE(file->reindex(
        "PACKED", PackedKeys(std::string_view(bytes).substr(0, 120), std::span(recnos).first(10))));
    EXPECT_EQ(file->tag("PACKED").keyCount(), 10);

    // Taken after the last successful change, so each refused call below can be compared with it
    // byte for byte.
    auto before = slurpBytes(dir.file("T.CDX"));
    std::string swapped = bytes;
    // Exchanges the keys at index 100 and 4000 but not their record numbers.
    std::swap_ranges(swapped.begin() + 12 * 100, swapped.begin() + 12 * 101,
                     swapped.begin() + 12 * 4000);
    // With all keys equal, only the record numbers decide the order, and the reversed list does
    // not rise.
    std::vector<uint32_t> backwards(recnos.rbegin(), recnos.rend());
    std::string equalKeys;
    for (size_t i = 0; i < recnos.size(); ++i) equalKeys += charKey("SAME", 12);
    // The cases hold views, so the strings and vectors above have to outlive the loop.
    struct Bad {
        const char* what;
        std::string_view bytes;
        std::span<const uint32_t> recnos;
    } cases[] = {
        {"two keys swapped", swapped, recnos},
        {"equal keys with falling record numbers", equalKeys, backwards},
        {"keys shorter than the tag's", std::string_view(bytes).substr(0, bytes.size() - 1),
         recnos},
    };
    // Each case goes through the rebuild of an existing tag and through the creation of a new one,
    // and each call has to report exactly one error.
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorRecorder rec;
        EXPECT_FALSE(file->reindex("PACKED", PackedKeys(c.bytes, c.recnos)));
        EXPECT_FALSE(file->addTag(charTag("NEWTAG", 12), PackedKeys(c.bytes, c.recnos)).valid());
        ASSERT_EQ(rec.errors.size(), 2u);
        EXPECT_EQ(rec.errors[0].genCode, core::kGenArg);
        EXPECT_EQ(slurpBytes(dir.file("T.CDX")), before);
    }
    EXPECT_EQ(file->tag("PACKED").keyCount(), 10);
    // A refused tag must not remain in the directory either.
    EXPECT_FALSE(file->tag("NEWTAG").valid());
}

TEST_F(CdxTagTest, TagsWithExpressionsDeleteReindexAndPageReuse) {
    TagInfo info = charTag("FIRMKAT", 8, "FIRMKAT+STR(POSNR,4)");
    info.forExpr = "!DELETED()";
    std::vector<KeyEntry> keys;
    // The keys are not padded to the tag's length; the tag does that itself.
    for (uint32_t r = 1; r <= 5000; ++r) keys.push_back({"K" + std::to_string(r), r});
    CdxTag tag = file->addTag(info, keys);
    file->addTag(charTag("OTHER", 4, "X"), {{"A", 1}});
    auto infos = file->tags();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].forExpr, "!DELETED()");
    EXPECT_EQ(infos[0].keyExpr, "FIRMKAT+STR(POSNR,4)");
    // The size with both tags in place is the baseline for the page reuse below.
    auto size = std::filesystem::file_size(dir.file("T.CDX"));

    // Rebuilding reuses the freed pages, the file does not grow.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(file->reindex("firmkat", keys));
    EXPECT_EQ(std::filesystem::file_size(dir.file("T.CDX")), size);
    // The handle was taken before the rebuilds and still reaches the new tree.
    EXPECT_EQ(tag.keyCount(), 5000);
    ASSERT_TRUE(file->reindex("FIRMKAT", {{"Z", 1}}));
    EXPECT_EQ(walk(tag), (Pairs{{"Z       ", 1}}));

    // Creating a tag of an existing name replaces it.
    CdxTag replaced = file->addTag(charTag("firmkat", 8, "FIRMKAT"), keys);
    EXPECT_EQ(file->tags().size(), 2u);
    EXPECT_EQ(replaced.keyCount(), 5000);
    EXPECT_TRUE(file->deleteTag("FIRMKAT"));
    EXPECT_FALSE(file->deleteTag("FIRMKAT"));
    EXPECT_EQ(file->tags().size(), 1u);
    EXPECT_FALSE(file->tag("FIRMKAT").valid());
    file->addTag(info, keys);  // built again from the free pages
    // Allows four extra pages of 512 bytes, that is 2048 bytes, for a different use of the free
    // pages; a leak of the old tree would be far larger.
    EXPECT_LE(std::filesystem::file_size(dir.file("T.CDX")), size + 4 * 512);
    EXPECT_EQ(walk(file->tag("OTHER")), (Pairs{{"A   ", 1}}));

    ErrorRecorder rec;
    // The name has 12 characters, while the directory's keys hold 10.
    EXPECT_FALSE(file->addTag(charTag("TOOLONGNAME1", 4)).valid());
    EXPECT_FALSE(file->addTag(charTag("OK", 241)).valid());
    EXPECT_FALSE(file->reindex("MISSING", {}));
    // One error for each refused call: the name, the key length and the missing tag.
    EXPECT_EQ(rec.errors.size(), 3u);
}

TEST_F(CdxTagTest, ManyTagsAndLongKeys) {
    // Enough tags for a directory of several pages, and 240-byte keys with two keys per node.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(file->addTag(charTag("T" + std::to_string(i), 4 + i)).valid());
    CdxTag big = file->addTag(charTag("BIG", 240));
    std::mt19937 rng(3);
    std::multiset<std::pair<std::string, uint32_t>> model;
    for (uint32_t r = 1; r <= 400; ++r) {
        // Long runs of one of three letters share long prefixes. The text can reach 241 bytes (239
        // letters and two digits), so some keys may be cut; the model goes through charKey to
        // match.
        std::string k(static_cast<size_t>(rng() % 240), static_cast<char>('A' + rng() % 3));
        k += std::to_string(rng() % 50);
        ASSERT_TRUE(big.insert(k, r));
        model.emplace(charKey(k, 240), r);
    }
    EXPECT_EQ(big.verify(), "");
    EXPECT_EQ(walk(big), Pairs(model.begin(), model.end()));
    file.reset();
    file = CdxFile::open(dir.file("T.CDX"), false);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->tags().size(), 61u);
    // Tags are numbered in the order of creation: T0 is 1 and T59 is 60. By name, BIG would come
    // first.
    EXPECT_EQ(file->tagNumber("T59"), 60);
    EXPECT_EQ(file->tags()[59].keyLength, 63);
    EXPECT_EQ(walk(file->tag("BIG")).size(), 400u);
}

TEST_F(CdxTagTest, ChangesOfAnotherWriterAreSeen) {
    file->addTag(charTag("NAME", 4));
    // A second file object on the same path plays the part of another process.
    auto other = CdxFile::open(dir.file("T.CDX"), false);
    ASSERT_TRUE(other);
    CdxTag mine = file->tag("NAME");
    CdxCursor c(mine);
    EXPECT_TRUE(mine.insert("B", 1));
    EXPECT_TRUE(c.seek("B"));
    EXPECT_TRUE(other->tag("NAME").insert("A", 2));
    EXPECT_TRUE(other->tag("NAME").insert("C", 3));
    EXPECT_TRUE(c.prev());  // the cursor finds its entry again and sees the new neighbour
    EXPECT_EQ(c.recno(), 2u);
    // With a kept cache the pages stay until beginRead().
    file->setKeepCache(true);
    EXPECT_EQ(mine.keyCount(), 3);
    EXPECT_TRUE(other->tag("NAME").insert("D", 4));
    // The new entry "D" is already written, but the kept pages still answer with three.
    EXPECT_EQ(mine.keyCount(), 3);
    file->beginRead();
    EXPECT_EQ(mine.keyCount(), 4);
    EXPECT_TRUE(file->flush());
}

// A cursor that steps inside its kept leaf must still see every change made since its last call:
// writes through any handle of the file, a dropped cache, another writer after beginRead().
TEST_F(CdxTagTest, KeptCursorSeesChangesSinceItsLastStep) {
    file->setKeepCache(true);
    TagInfo info = charTag("NAME", 4);
    CdxTag tag = file->addTag(info);
    // Odd records only, "K101" to "K119", which leaves gaps where later inserts land right beside
    // the cursor.
    for (uint32_t r = 1; r <= 20; r += 2) ASSERT_TRUE(tag.insert("K" + std::to_string(100 + r), r));
    CdxCursor c(tag);
    ASSERT_TRUE(c.seek("K103"));
    EXPECT_TRUE(c.tryNext());  // the step inside the leaf needs no file call
    EXPECT_EQ(c.recno(), 5u);
    CdxTag same = file->tag("NAME");
    ASSERT_TRUE(same.insert("K106", 6));  // right after the cursor, through another handle
    // The refused quick step leaves the cursor on record 5, so the full step below goes to the new
    // neighbour 6.
    EXPECT_FALSE(c.tryNext());            // a write since the last call: the full step is due
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.recno(), 6u);
    // Removes the entry directly ahead of the cursor; the next step has to pass over it to "K109".
    ASSERT_TRUE(same.remove("K107", 7));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.recno(), 9u);
    ASSERT_TRUE(c.prev());
    EXPECT_EQ(c.recno(), 6u);

    auto other = CdxFile::open(dir.file("T.CDX"), false);
    ASSERT_TRUE(other);
    // "K108" lies between the cursor's entry, "K106", and "K109", so the next step shows whether
    // it was noticed.
    ASSERT_TRUE(other->tag("NAME").insert("K108", 8));
    ASSERT_TRUE(c.next());  // the kept pages still answer until beginRead()
    EXPECT_EQ(c.recno(), 9u);
    file->beginRead();
    // beginRead() makes the cursor's kept leaf stale, so the quick step refuses and the full one
    // finds "K108".
    EXPECT_FALSE(c.tryPrev());
    ASSERT_TRUE(c.prev());
    EXPECT_EQ(c.recno(), 8u);

    // Without a kept cache every step reads the file.
    file->setKeepCache(false);
    // The quick step depends on the kept cache and refuses as soon as that is off.
    EXPECT_FALSE(c.tryNext());
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.recno(), 9u);

    // A descending tag steps backwards through the leaf in both kinds of step.
    file->setKeepCache(true);
    info.name = "DESC";
    info.descending = true;
    CdxTag desc = file->addTag(info);
    for (uint32_t r = 1; r <= 5; ++r) ASSERT_TRUE(desc.insert("D" + std::to_string(r), r));
    CdxCursor d(desc);
    ASSERT_TRUE(d.first());
    // First in descending order is the highest key, "D5".
    EXPECT_EQ(d.recno(), 5u);
    EXPECT_TRUE(d.tryNext());
    EXPECT_EQ(d.recno(), 4u);
    EXPECT_TRUE(d.tryPrev());
    EXPECT_EQ(d.recno(), 5u);
    EXPECT_FALSE(d.tryPrev());  // before the first entry: the full call sets bof
    EXPECT_FALSE(d.prev());
    EXPECT_TRUE(d.bof());
}

}  // namespace
}  // namespace kb::rdd::cdx::test
