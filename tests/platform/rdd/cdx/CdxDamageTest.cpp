/*
 * Damages an index file in chosen and in random places and runs the index operations on it,
 * expecting errors instead of crashes or endless walks. The fixture builds one sound file, keeps
 * its bytes in memory and notes where the tag header, the root and the first leaf lie. Each test
 * alters a copy of these bytes and hands it to exercise(), which writes it to disk, reads, changes
 * and deletes the tag, and counts the corruption errors. A last test covers files that are
 * missing, foreign or impossible to create.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "CdxTestSupport.h"

namespace kb::rdd::cdx::test {
namespace {

// A file with one tag of two levels; damaged copies of it must fail cleanly.
class CdxDamageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("D.CDX");
        std::vector<KeyEntry> keys;
        // 1511 is prime, so the 1500 remainders all differ: the keys are unique but arrive out of
        // order, beginning with K364.
        for (uint32_t r = 1; r <= 1500; ++r)
            keys.push_back({charKey("K" + std::to_string(r * 7919 % 1511), 10), r});
        auto file = CdxFile::create(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->addTag(charTag("NAME", 10), keys).valid());
        file.reset();
        good = slurpBytes(path);
        header = 1536;
        root = getLe32(&good[header]);
        // Type 1 is a root that is not a leaf as well. The offsets below hold only for such an
        // interior page, so a tree of one page must stop the test here.
        ASSERT_EQ(getLe16(&good[root]), 1);
        // An interior entry follows the 12-byte page head and takes 18 bytes: 10 of key, 4 of
        // record number and 4 of child page. The child thus starts at 14, and it is big-endian,
        // unlike the root offset in the tag header.
        firstLeaf = getBe32(&good[root + 12 + 14]);
    }

    // Runs every operation on the damaged file; returns the number of corruption errors.
    int exercise(const std::vector<uint8_t>& bytes, bool keepCache = false) {
        spit(path, bytes);
        ErrorRecorder rec;
        auto file = CdxFile::open(path, false);
        if (file) {
            file->setKeepCache(keepCache);
            CdxTag tag = file->tag("NAME");
            if (tag.valid()) {
                walk(tag);
                walkBack(tag);
                CdxCursor c(tag);
                c.seek("K1");
                c.seek("K1499", true);
                c.seekLast("K5");
                tag.keyCount();
                tag.keyPosition(charKey("K1", 10), 1);
                tag.verify();
                // A damaged file may refuse any of these; what counts is what it reports.
                (void)tag.insert("K1", 9999);
                (void)tag.remove(charKey("K1", 10), 1);
                (void)file->reindex("NAME", {{"A", 1}});
            }
            file->tags();
            (void)file->deleteTag("NAME");
        }
        int corrupt = 0;
        for (auto& e : rec.errors) {
            if (e.genCode == core::kGenCorruption) ++corrupt;
            // Whatever the kind of error, it must name the damaged file.
            EXPECT_EQ(e.fileName, path);
        }
        return corrupt;
    }

    TempDir dir;
    std::string path;
    std::vector<uint8_t> good;
    uint32_t header = 0, root = 0, firstLeaf = 0;
};

TEST_F(CdxDamageTest, EachDamageIsReportedAsCorruption) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The lambdas take the offsets from the fixture, which SetUp() has filled by the time a test
    // body runs.
    std::vector<Case> cases{
        {"root past the end",
         [&](auto& b) { putLe32(&b[header], static_cast<uint32_t>(b.size() + 5120)); }},
        {"root not on a page", [&](auto& b) { putLe32(&b[header], 2600); }},
        {"child pointing at its parent", [&](auto& b) { putBe32(&b[root + 12 + 14], root); }},
        {"child pointing into the header", [&](auto& b) { putBe32(&b[root + 12 + 14], header); }},
        {"bad node type", [&](auto& b) { b[firstLeaf] = 9; }},
        {"key longer than the tag",
         [&](auto& b) { b[firstLeaf + 24 + b[firstLeaf + 23] - 1] = 0xFF; }},
        {"inconsistent key count",
         [&](auto& b) { b[firstLeaf + 2] = static_cast<uint8_t>(b[firstLeaf + 2] + 3); }},
        {"sibling loop", [&](auto& b) { putLe32(&b[firstLeaf + 8], firstLeaf); }},
        {"sibling cycle with matching back links",
         [&](auto& b) {
             // Finds the child in the last root entry: with 5 keys it lies at 12 + 4 * 18 + 14 =
             // 98 from the page start. The two leaves are then linked to each other in both
             // directions, so comparing back links alone cannot reveal the cycle.
             uint32_t lastLeaf = getBe32(&b[root + 12 + (getLe16(&b[root + 2]) - 1u) * 18u + 14]);
             putLe32(&b[lastLeaf + 8], firstLeaf);
             putLe32(&b[firstLeaf + 4], lastLeaf);
         }},
        {"sibling past the end", [&](auto& b) { putLe32(&b[firstLeaf + 8], 0x7FFFFE00); }},
        {"bad key length",
         [&](auto& b) {
             // Little-endian 0x01F4, a key length of 500 where the tag was built with 10.
             b[header + 12] = 0xF4;
             b[header + 13] = 1;
         }},
        {"directory root past the end", [&](auto& b) { putLe32(&b[0], 0x10000000); }},
        {"truncated file", [&](auto& b) { b.resize(b.size() / 2); }},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        // Several operations may run into the same damage, so the number of reports is left open.
        EXPECT_GT(exercise(bytes), 0) << c.what;
    }
}

TEST_F(CdxDamageTest, RandomDamageNeverCrashes) {
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> bytes = good;
        int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            // Every third round aims at the 512 bytes of the root page, which a hit anywhere in
            // the file would seldom reach.
            size_t at = round % 3 == 0 ? root + rng() % 512 : rng() % bytes.size();
            bytes[at] = static_cast<uint8_t>(rng());
        }
        // The count is ignored, as a random byte may equal the old one or fall where it does no
        // harm. Odd rounds run with the cache kept.
        exercise(bytes, round % 2 == 1);
    }
}

TEST(CdxOpen, MissingOrForeignFilesFailWithAnError) {
    TempDir dir;
    ErrorRecorder rec;
    EXPECT_FALSE(CdxFile::open(dir.file("NONE.CDX"), true));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].genCode, core::kGenOpen);
    // This file can be opened but holds no index, so the error is corruption and not a failed open
    // as above.
    spit(dir.file("TEXT.CDX"), std::vector<uint8_t>(4096, 'x'));
    EXPECT_FALSE(CdxFile::open(dir.file("TEXT.CDX"), true));
    ASSERT_EQ(rec.errors.size(), 2u);
    EXPECT_EQ(rec.errors[1].genCode, core::kGenCorruption);
    EXPECT_FALSE(CdxFile::create(dir.file("no/such/folder/X.CDX")));
    EXPECT_EQ(rec.errors.size(), 3u);
}

}  // namespace
}  // namespace kb::rdd::cdx::test
