#include <gtest/gtest.h>

#include "CdxTestSupport.h"

namespace kb::rdd::cdx::test {
namespace {

// The bytes of a small file, worked out by hand from the published page layout.
TEST(CdxFormat, SmallFileHasTheDocumentedLayout) {
    TempDir dir;
    std::string path = dir.file("F.CDX");
    {
        auto file = CdxFile::create(path);
        ASSERT_TRUE(file);
        CdxTag tag = file->addTag(charTag("NAME", 6, "UPPER(NAME)"));
        for (auto& [k, r] : Pairs{{"B", 4}, {"ABD", 3}, {"ABC", 1}, {"ABD", 2}})
            ASSERT_TRUE(tag.insert(k, r));
    }
    auto b = slurpBytes(path);
    ASSERT_EQ(b.size(), 3072u);
    // File header: directory root, no free pages, key length 10, compact+compound+structure.
    EXPECT_EQ(getLe32(&b[0]), 1024u);
    EXPECT_EQ(getLe32(&b[4]), 0xFFFFFFFFu);
    EXPECT_EQ(getLe16(&b[12]), 10);
    EXPECT_EQ(b[14], 0xE0);
    EXPECT_EQ(b[15], 1);
    // Directory: one leaf (root + leaf), the tag name pointing at the tag header at 1536.
    const size_t dirLeaf = 1024;
    EXPECT_EQ(getLe16(&b[dirLeaf]), 3);
    EXPECT_EQ(getLe16(&b[dirLeaf + 2]), 1);
    EXPECT_EQ(getLe32(&b[dirLeaf + 4]), 0xFFFFFFFFu);
    EXPECT_EQ(getLe32(&b[dirLeaf + 8]), 0xFFFFFFFFu);
    EXPECT_EQ(b[dirLeaf + 20], 16);  // record bits
    EXPECT_EQ(b[dirLeaf + 21], 4);   // duplicate bits (enough for 10)
    EXPECT_EQ(b[dirLeaf + 22], 4);   // trailing bits
    EXPECT_EQ(b[dirLeaf + 23], 3);   // bytes per entry
    uint32_t info = b[dirLeaf + 24] | (b[dirLeaf + 25] << 8) | (b[dirLeaf + 26] << 16);
    EXPECT_EQ(info & 0xFFFF, 1536u);
    EXPECT_EQ(info >> 20, 6u);  // "NAME" + 6 trailing blanks
    EXPECT_EQ(std::string(b.begin() + dirLeaf + 508, b.begin() + dirLeaf + 512), "NAME");
    EXPECT_EQ(getLe16(&b[dirLeaf + 12]), 512 - 24 - 3 - 4);
    // Tag header: root, key length, options, expression pool.
    const size_t hdr = 1536;
    EXPECT_EQ(getLe32(&b[hdr]), 2560u);
    EXPECT_EQ(getLe16(&b[hdr + 12]), 6);
    EXPECT_EQ(b[hdr + 14], 0x60);
    EXPECT_EQ(getLe16(&b[hdr + 502]), 0);
    EXPECT_EQ(getLe16(&b[hdr + 510]), 12);  // "UPPER(NAME)" and its NUL
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[hdr + 512])), "UPPER(NAME)");
    // The tag's leaf: masks and widths, entries of record/duplicate/trailing counts, keys packed
    // from the end of the page without their duplicate prefix and trailing blanks.
    const size_t leaf = 2560;
    EXPECT_EQ(getLe16(&b[leaf]), 3);
    EXPECT_EQ(getLe16(&b[leaf + 2]), 4);
    EXPECT_EQ(getLe32(&b[leaf + 14]), 0x3FFu);
    EXPECT_EQ(b[leaf + 18], 7);
    EXPECT_EQ(b[leaf + 19], 7);
    EXPECT_EQ(b[leaf + 20], 10);
    EXPECT_EQ(b[leaf + 21], 3);
    EXPECT_EQ(b[leaf + 22], 3);
    EXPECT_EQ(b[leaf + 23], 2);
    auto entry = [&](int i) {
        return static_cast<uint32_t>(getLe16(&b[leaf + 24 + 2 * static_cast<size_t>(i)]));
    };
    auto make = [](uint32_t rec, uint32_t dup, uint32_t trail) {
        return rec | (dup << 10) | (trail << 13);
    };
    EXPECT_EQ(entry(0), make(1, 0, 3));  // "ABC"
    EXPECT_EQ(entry(1), make(2, 2, 3));  // "D" after "AB"
    EXPECT_EQ(entry(2), make(3, 3, 3));  // nothing: equal to the previous key
    EXPECT_EQ(entry(3), make(4, 0, 5));  // "B"
    EXPECT_EQ(std::string(b.begin() + leaf + 507, b.begin() + leaf + 512), "BDABC");
    EXPECT_EQ(getLe16(&b[leaf + 12]), 512 - 24 - 8 - 5);
}

TEST(CdxFormat, InteriorNodesHoldBigEndianNumbersAndTheLastKeyOfEachChild) {
    TempDir dir;
    std::string path = dir.file("I.CDX");
    std::vector<KeyEntry> keys;
    for (uint32_t r = 1; r <= 300; ++r) keys.push_back({charKey(std::to_string(100000 + r), 8), r});
    {
        auto file = CdxFile::create(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->addTag(charTag("NR", 8), keys).valid());
    }
    auto b = slurpBytes(path);
    uint32_t root = getLe32(&b[1536]);
    ASSERT_EQ(getLe16(&b[root]), 1);  // interior root
    int n = getLe16(&b[root + 2]);
    ASSERT_GE(n, 2);
    uint32_t prevChild = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        size_t e = root + 12 + static_cast<size_t>(i) * 16;
        uint32_t rec = getBe32(&b[e + 8]), child = getBe32(&b[e + 12]);
        EXPECT_EQ(std::string(b.begin() + e, b.begin() + e + 8), keys[rec - 1].key);
        EXPECT_EQ(getLe16(&b[child]), 2);              // a leaf
        EXPECT_EQ(getLe32(&b[child + 4]), prevChild);  // left sibling
        uint32_t count = getLe16(&b[child + 2]);
        uint32_t infoBytes = b[child + 23];
        uint32_t last = 0;
        for (uint32_t k = 0; k < infoBytes; ++k)
            last |= static_cast<uint32_t>(b[child + 24 + (count - 1) * infoBytes + k]) << (8 * k);
        EXPECT_EQ(last & getLe32(&b[child + 14]), rec);  // the child's last record
        prevChild = child;
    }
}

}  // namespace
}  // namespace kb::rdd::cdx::test
