/*
 * Plays one random sequence of inserts and removes on a tag and, in step, on a sorted multiset
 * that serves as the model. At batch boundaries the tag has to pass its own check and walk out
 * exactly the model's entries, with the same count. At the end the remaining entries are removed
 * and the tag has to be empty. The cases at the bottom run this one routine with different key
 * lengths, cache modes and tag options, each with a fixed seed so that a failing run can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "CdxTestSupport.h"
#include "platform/rdd/cdx/CdxKey.h"

namespace kb::rdd::cdx::test {
namespace {

// The model's order: character keys in the collation, then the record number.
struct CollationLess {
    bool operator()(const std::pair<std::string, uint32_t>& a,
                    const std::pair<std::string, uint32_t>& b) const {
        // Equal keys fall back to the record number, so entries that share a key stay distinct and
        // ordered, as they are in the tag.
        int c = compareKeyBytes(a.first, b.first, keyWeights(kKeyChar));
        return c != 0 ? c < 0 : a.second < b.second;
    }
};

// Random inserts and removes with many duplicates against a std::multiset; after each batch the
// tag's iteration must equal the model and the tree's invariants must hold. With umlauts half
// the keys are words of the letters the collation moves and their neighbours.
void randomRun(bool keepCache, int operations, int batch, int keyLength, unsigned seed,
               bool unique = false, bool descending = false, bool umlauts = false) {
    // Declared before the file, so the file object is destroyed first and the directory last.
    TempDir dir;
    auto file = CdxFile::create(dir.file("R.CDX"));
    ASSERT_TRUE(file);
    file->setKeepCache(keepCache);
    TagInfo info = charTag("RND", keyLength);
    info.unique = unique;
    info.descending = descending;
    CdxTag tag = file->addTag(info);
    std::mt19937 rng(seed);
    std::multiset<std::pair<std::string, uint32_t>, CollationLess> model;
    std::vector<std::pair<std::string, uint32_t>> present;  // for picking a random entry to remove
    std::set<std::pair<std::string, uint32_t>> used;
    auto randomKey = [&] {
        // Few distinct keys of varying length: long runs of duplicates, shared prefixes, blanks.
        int kind = static_cast<int>(rng() % (umlauts ? 8 : 4));
        std::string k;
        if (kind >= 4) {
            // The literal is split after \xDC because a hex escape takes in all hex digits that
            // follow: "\xDCab" would be read as one escape. The final blank puts blanks inside and
            // at the end of words.
            static const std::string letters =
                "AB\xC4OP\xD6UV\xDC"
                "ab\xE4op\xF6st\xDFuv\xFCZz\xE9 ";
            size_t n = 1 + rng() % static_cast<unsigned>(keyLength);
            for (size_t i = 0; i < n; ++i) k += letters[rng() % letters.size()];
        } else if (kind == 0)
            k = "DUP";
        else if (kind == 1)
            k = "P" + std::to_string(rng() % 40);
        else if (kind == 2)
            k = std::string(rng() % static_cast<unsigned>(keyLength), 'x') +
                static_cast<char>('a' + rng() % 26);
        else
            k = std::to_string(rng() % 100000);
        // Padded or cut here, so that the model holds the key in the form in which the tag returns
        // it.
        return charKey(k, keyLength);
    };
    for (int op = 1; op <= operations; ++op) {
        // Below 3000 entries 65 of 100 steps insert, above that 45, so the tag grows first and
        // then hovers around 3000 with a steady mix of both operations.
        bool doInsert = present.empty() || rng() % 100 < (model.size() < 3000 ? 65u : 45u);
        if (doInsert) {
            // A braced list is evaluated from left to right, so the key is drawn before the record
            // number and a seed gives the same sequence with any compiler.
            std::pair<std::string, uint32_t> e{randomKey(), 1 + rng() % 5000000};
            if (!used.insert(e).second) continue;
            // Record numbers start at 1, so a search with record 0 lands on the first entry of
            // this key, if there is one.
            auto same = model.lower_bound({e.first, 0u});
            if (unique && same != model.end() && same->first == e.first) {
                ASSERT_FALSE(tag.insert(e.first, e.second));
                // The refused pair never entered the tag, so it has to be free to be drawn again.
                used.erase(e);
                continue;
            }
            ASSERT_TRUE(tag.insert(e.first, e.second));
            model.insert(e);
            present.push_back(e);
        } else {
            size_t i = rng() % present.size();
            auto e = present[i];
            // The last entry fills the gap, which removes in constant time; the order of this list
            // does not matter.
            present[i] = present.back();
            present.pop_back();
            ASSERT_TRUE(tag.remove(e.first, e.second));
            // Erasing by iterator takes out this one entry.
            model.erase(model.find(e));
            used.erase(e);
            if (rng() % 4 == 0) {
                // A second remove of the same entry has to report that nothing was there.
                ASSERT_FALSE(tag.remove(e.first, e.second));
            }
        }
        if (op % batch == 0) {
            ASSERT_EQ(tag.verify(), "") << "after " << op << " operations";
            Pairs expect(model.begin(), model.end());
            // Descending reverses the record numbers within equal keys too, not just the keys.
            if (descending) std::reverse(expect.begin(), expect.end());
            ASSERT_EQ(walk(tag), expect) << "after " << op << " operations";
            ASSERT_EQ(tag.keyCount(), static_cast<int64_t>(model.size()));
        }
    }
    // Removing everything leaves an empty, sound tag.
    for (auto& e : present) ASSERT_TRUE(tag.remove(e.first, e.second));
    EXPECT_EQ(tag.verify(), "");
    EXPECT_EQ(tag.keyCount(), 0);
    CdxCursor c(tag);
    EXPECT_FALSE(c.first());
}

TEST(CdxRandom, HundredThousandOperationsWithKeptCache) {
    randomRun(true, 100000, 5000, 12, 1);
}

TEST(CdxRandom, UncachedOperationsOnLongKeys) {
    randomRun(false, 20000, 2500, 60, 2);
}

// With length 4 the five-digit numbers are cut, which produces still more duplicates.
TEST(CdxRandom, ShortKeysDeepTree) {
    randomRun(true, 20000, 2000, 4, 3);
}

TEST(CdxRandom, UniqueTag) {
    randomRun(true, 20000, 2000, 10, 4, true);
}

TEST(CdxRandom, DescendingTag) {
    randomRun(true, 20000, 2000, 10, 5, false, true);
}

TEST(CdxRandom, UmlautKeysInTheCollation) {
    randomRun(true, 40000, 4000, 12, 6, false, false, true);
    // The last three arguments are unique, descending and umlauts.
    randomRun(false, 10000, 2000, 5, 7, true, false, true);
    randomRun(true, 10000, 2000, 20, 8, false, true, true);
}

}  // namespace
}  // namespace kb::rdd::cdx::test
