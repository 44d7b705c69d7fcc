// The production index under many writes: random appends, updates and deletes compared with
// fresh builds, two processes writing one indexed table, and damaged index files.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <functional>
#include <random>
#include <set>

#include "IndexSupport.h"
#include "RddTestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/core/Symbol.h"
#include "platform/rdd/cdx/CdxFile.h"

namespace kb::rdd::test {
namespace {

using core::Value;

const char* const kNames[] = {"Huber",
                              "Mair",
                              "Gruber",
                              "Pichler",
                              "Ämmer",
                              "Zöggeler",
                              "Egger",
                              "Hofer",
                              "Kofler",
                              "Thaler",
                              "Abendstern-Oberhollenzer"};
const char* const kOrte[] = {"Bozen", "Meran", "Brixen", "Lana", "Algund", "Sterzing"};

TEST(IndexStress, RandomWritesKeepEveryTagEqualToAFreshBuild) {
    TempDir dir;
    std::string path = dir.file("RND.DBF");
    ASSERT_TRUE(DbfTable::create(
        path, structureOf({row("NR", "N", 8), row("NAME", "C", 30), row("ORT", "C", 10),
                           row("DATUM", "D", 8), row("BETRAG", "N", 10, 2)})));
    auto t = openExclusive(path);
    ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    ASSERT_TRUE(t->createOrder(spec("NAME", "UPPER(NAME)")));  // longer names are cut to the key
    ASSERT_TRUE(t->createOrder(spec("KURZ", "LEFT(NAME,3)", "", true)));
    ASSERT_TRUE(t->createOrder(spec("BETRAG", "BETRAG", "BETRAG > 0")));
    ASSERT_TRUE(t->createOrder(spec("ORT", "ORT", "!DELETED()", false, true)));
    ASSERT_TRUE(t->createOrder(spec("ORTDAT", "ORT+DTOS(DATUM)", "", true)));
    ASSERT_TRUE(t->createOrder(spec("DATUM", "DATUM", "", false, true)));

    std::mt19937 rng(20261221);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto fill = [&] {
        if (pick(2)) {
            EXPECT_TRUE(t->fieldPut("NR", Value(pick(3000) - 100)));
        }
        if (pick(2)) {
            EXPECT_TRUE(t->fieldPut("NAME", Value(kNames[pick(11)])));
        }
        if (pick(2)) {
            EXPECT_TRUE(t->fieldPut("ORT", Value(kOrte[pick(6)])));
        }
        if (pick(3) == 0) {
            EXPECT_TRUE(t->fieldPut(
                "DATUM",
                Value(pick(5) ? core::Date::fromJulian(2459000 + pick(400)) : core::Date())));
        }
        if (pick(3) == 0) {
            EXPECT_TRUE(t->fieldPut("BETRAG", Value(pick(2000) / 100.0 - 5)));
        }
    };
    const int kOps = 100000;
    const int kBatch = 10000;
    for (int op = 1; op <= kOps; ++op) {
        int kind = pick(10);
        if (kind < 3 || t->recCount() < 50) {
            ASSERT_TRUE(t->append());
            fill();
        } else {
            ASSERT_TRUE(t->goTo(1 + static_cast<uint32_t>(pick(static_cast<int>(t->recCount())))));
            if (kind < 8) {
                fill();
            } else if (kind == 8) {
                EXPECT_TRUE(t->deleteRecord());
            } else {
                EXPECT_TRUE(t->recall());
            }
        }
        if (op % kBatch == 0) {
            expectTagsEqualFreshBuild(*t, dir.path().string());
            if (HasFailure()) return;
        }
    }
    // The walk in each order agrees with the tag's own count.
    core::runtime().deletedHidden = false;
    for (int n = 1; n <= t->orderCount(); ++n) {
        ASSERT_TRUE(t->setOrder(n));
        int64_t walked = 0;
        for (t->goTop(); !t->eof(); t->skip()) ++walked;
        EXPECT_EQ(walked, t->orderKeyCount()) << t->orderName();
    }
    core::runtime().deletedHidden = true;
}

TEST(IndexSharing, TwoProcessesUpdateOneIndexedTableAndSeeEachOthersKeys) {
    TempDir dir;
    std::string path = dir.file("SHARED.DBF");
    ASSERT_TRUE(DbfTable::create(
        path, structureOf({row("NR", "N", 8), row("NAME", "C", 20), row("WER", "N", 1)})));
    {
        auto t = openExclusive(path);
        ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
        ASSERT_TRUE(t->createOrder(spec("NAME", "UPPER(NAME)", "WER > 0")));
    }
    const int kEach = 300;
    // Each process appends its own numbers and renames every third of its records; the other
    // process's keys must be found once it has unlocked.
    auto work = [&](int who) {
        ErrorRecorder rec;
        rec.retries = 1000;
        auto t = openShared(path);
        if (!t || t->orderCount() != 2) return 2;
        t->setOrder("NR");
        for (int i = 0; i < kEach; ++i) {
            if (!t->append()) return 3;
            EXPECT_TRUE(t->fieldPut("NR", Value(who * 100000 + i)));
            EXPECT_TRUE(
                t->fieldPut("NAME", Value("P" + std::to_string(who) + "-" + std::to_string(i))));
            EXPECT_TRUE(t->fieldPut("WER", Value(who)));
            if (!t->commit()) return 4;
            t->unlock();
            if (i % 3 == 0) {
                if (!t->seek(Value(std::string(10 - std::to_string(who * 100000 + i).size(), ' ') +
                                   std::to_string(who * 100000 + i)))) {
                    std::fprintf(stderr, "process %d: own key %d not found, %zu errors\n", who, i,
                                 rec.errors.size());
                    for (auto& e : rec.errors)
                        std::fprintf(stderr, "  %s %s\n", e.description.c_str(),
                                     e.fileName.c_str());
                    return 5;
                }
                if (!t->rLock()) return 6;
                EXPECT_TRUE(t->fieldPut(
                    "NAME", Value("R" + std::to_string(who) + "-" + std::to_string(i))));
                EXPECT_TRUE(t->commit());
                t->unlock();
            }
        }
        return rec.errors.empty() ? 0 : 7;
    };
    Child child([&] { return work(2); });
    int mine = work(1);
    int theirs = child.wait();
    ASSERT_EQ(mine, 0);
    ASSERT_EQ(theirs, 0);

    // Both sides see every key in both tags.
    auto check = [&] {
        auto t = openShared(path);
        if (!t) return 10;
        if (t->recCount() != 2 * kEach) return 11;
        t->setOrder("NR");
        for (int who = 1; who <= 2; ++who)
            for (int i = 0; i < kEach; ++i) {
                std::string nr = std::to_string(who * 100000 + i);
                if (!t->seek(Value(std::string(10 - nr.size(), ' ') + nr))) return 12;
                if (t->fieldGet("NR").asNumber() != who * 100000 + i) return 13;
            }
        t->setOrder("NAME");
        if (t->orderKeyCount() != 2 * kEach) return 14;
        if (!t->seek(Value("R2-3")) || !t->seek(Value("P1-1")) || t->seek(Value("P2-0"))) return 15;
        return 0;
    };
    EXPECT_EQ(Child(check).wait(), 0);
    EXPECT_EQ(check(), 0);
    auto t = openExclusive(path);
    expectTagsEqualFreshBuild(*t, dir.path().string());
}

// A build large enough to be sorted by worker threads: keys with long shared prefixes, keys
// that differ only in their last bytes, many equal keys, in the order a sort of the records gives.
TEST(IndexStress, LargeBuildOrdersKeysLikeAPlainSort) {
    TempDir dir;
    std::string path = dir.file("LARGE.DBF");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("NAME", "C", 30), row("NR", "N", 8)})));
    const uint32_t kRecords = 240000;
    std::mt19937 rng(11);
    std::vector<std::pair<std::string, uint32_t>> expect;
    {
        auto t = openExclusive(path);
        for (uint32_t r = 1; r <= kRecords; ++r) {
            std::string name;
            switch (rng() % 4) {
                case 0:
                    name = "BAUSTELLE " + std::to_string(rng() % 3000);
                    break;  // shared prefix, duplicates
                case 1:
                    name = "BAUSTELLE NORD UND SUED " + std::to_string(rng() % 100000);
                    break;  // differs after byte 24
                case 2:
                    name = std::string(1, static_cast<char>('A' + rng() % 26));
                    break;  // mostly fill
                default:
                    name = "HOF";
                    break;  // one key, many records
            }
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NAME", Value(name)));
            EXPECT_TRUE(t->fieldPut("NR", Value(static_cast<int>(rng() % 50000))));
            name.resize(30, ' ');
            expect.emplace_back(name, r);
        }
        ASSERT_TRUE(t->createOrder(spec("NAME", "NAME")));
        ASSERT_TRUE(t->createOrder(spec("NR", "NR", "", true)));
        ASSERT_TRUE(t->createOrder(spec("UNAME", "NAME", "", false, true)));
        EXPECT_EQ(verifyTags(*t), "");
    }
    std::sort(expect.begin(), expect.end());
    std::string cdxPath = DbfTable::indexPathFor(path);
    Entries names = tagEntries(cdxPath, "NAME", 'C');
    EXPECT_TRUE(names == expect);
    // The unique tag holds the first record of each key.
    Entries firsts;
    for (const auto& e : expect)
        if (firsts.empty() || firsts.back().first != e.first) firsts.push_back(e);
    EXPECT_TRUE(tagEntries(cdxPath, "UNAME", 'C') == firsts);
    // The descending numeric tag walks backwards, equal keys included.
    Entries nrs = tagEntries(cdxPath, "NR", 'N');
    ASSERT_EQ(nrs.size(), kRecords);
    for (size_t i = 1; i < nrs.size(); ++i) ASSERT_TRUE(nrs[i - 1] > nrs[i]) << i;
}

// A shared table's cursor keeps its leaf only within one index operation: the next skip sees a
// key that another work area put right after the current record in the same leaf.
TEST(IndexSharing, SkipSeesAKeyAddedBesideTheCurrentRecord) {
    TempDir dir;
    std::string path = dir.file("BESIDE.DBF");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("NR", "N", 8)})));
    {
        auto t = openExclusive(path);
        for (int i = 1; i <= 50; ++i) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NR", Value(i * 10)));
        }
        ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    }
    auto a = openShared(path);
    auto b = openShared(path);
    a->setOrder(1);
    b->setOrder(1);
    ASSERT_TRUE(a->goTop());
    ASSERT_TRUE(a->skip(1));  // on 20, inside the only leaf
    ASSERT_EQ(a->fieldGet("NR").asNumber(), 20);
    for (int nr : {25, 15}) {  // one after the current record, one before it
        ASSERT_TRUE(b->append());
        EXPECT_TRUE(b->fieldPut("NR", Value(nr)));
        ASSERT_TRUE(b->unlock());
    }
    ASSERT_TRUE(a->skip(1));
    EXPECT_EQ(a->fieldGet("NR").asNumber(), 25);
    ASSERT_TRUE(a->skip(-1));
    ASSERT_TRUE(a->skip(-1));
    EXPECT_EQ(a->fieldGet("NR").asNumber(), 15);
}

// Two work areas of one table: pages kept while one holds the file lock are dropped when it
// unlocks, so the other's later keys are found.
TEST(IndexSharing, PagesKeptUnderTheFileLockAreDroppedAfterIt) {
    TempDir dir;
    std::string path = dir.file("FLOCK.DBF");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("NR", "N", 8)})));
    {
        auto t = openExclusive(path);
        ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    }
    auto a = openShared(path);
    auto b = openShared(path);
    a->setOrder(1);
    b->setOrder(1);
    auto key = [](int n) {
        std::string s = std::to_string(n);
        return Value(std::string(10 - s.size(), ' ') + s);
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(a->fLock());
        for (int i = 0; i < 400; ++i) {  // enough keys to split pages
            ASSERT_TRUE(a->append(false));
            EXPECT_TRUE(a->fieldPut("NR", Value(round * 10000 + i * 2)));
        }
        ASSERT_TRUE(a->commit());
        EXPECT_TRUE(a->seek(key(round * 10000 + 2)));
        a->unlock();
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(b->append());
            EXPECT_TRUE(b->fieldPut("NR", Value(round * 10000 + i * 2 + 1)));
            ASSERT_TRUE(b->unlock());  // writes the record and its keys
        }
        for (int i = 1; i < 800; i += 37) {  // the first is the other area's key
            EXPECT_TRUE(a->seek(key(round * 10000 + i))) << i;
            EXPECT_TRUE(b->seek(key(round * 10000 + i))) << i;
        }
        EXPECT_EQ(a->orderKeyCount(), (round + 1) * 800);
    }
    EXPECT_TRUE(a->close());
    EXPECT_TRUE(b->close());
    auto t = openExclusive(path);
    expectTagsEqualFreshBuild(*t, dir.path().string());
}

// A reader keeps its index pages from one lock to the next while nobody else writes; every
// change of another process is seen as soon as that process has unlocked, however warm the
// reader's pages are: renames, appends and deletions of keys, splits of pages included, and a
// change that no key sees is read anew although the reader keeps its read-ahead window. Each
// write advances the change counter of the file header and leaves the marks of this program as
// they were.
TEST(IndexSharing, AChangeOfAnotherProcessIsSeenAfterItsUnlockWhilePagesAreKept) {
    TempDir dir;
    std::string path = dir.file("KEPT.DBF");
    ASSERT_TRUE(DbfTable::create(
        path, structureOf({row("NR", "N", 8), row("NAME", "C", 30), row("NOTE", "C", 10)})));
    auto nameOf = [](const std::string& what, int i) { return what + std::to_string(1000 + i); };
    {
        auto t = openExclusive(path);
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NR", Value(i)));
            EXPECT_TRUE(t->fieldPut("NAME", Value(nameOf("Alt", i))));
        }
        ASSERT_TRUE(t->createOrder(spec("NAME", "UPPER(NAME)")));
        ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    }
    const std::string cdx = DbfTable::indexPathFor(path);
    auto counter = [&] { return slurp(cdx).substr(8, 4); };
    const std::string counterBefore = counter();
    constexpr int kRounds = 60;
    Pipe go, done;
    Child writer([&] {
        ErrorRecorder rec;
        rec.retries = 1000;
        auto t = openShared(path);
        if (!t) return 10;
        for (int i = 0; i < kRounds; ++i) {
            if (!go.receive()) return 11;
            // A rename, then an append, then a key that leaves the order.
            if (!t->goTo(static_cast<uint32_t>(i + 1)) || !t->rLock()) return 12;
            EXPECT_TRUE(t->fieldPut("NAME", Value(nameOf("Neu", i))));
            if (!t->commit() || !t->unlock()) return 13;
            if (!t->append()) return 14;
            EXPECT_TRUE(t->fieldPut("NR", Value(10000 + i)));
            EXPECT_TRUE(t->fieldPut("NAME", Value(nameOf("Dazu", i))));
            if (!t->commit() || !t->unlock()) return 15;
            if (!t->goTo(static_cast<uint32_t>(200 + i)) || !t->rLock()) return 16;
            EXPECT_TRUE(t->fieldPut("NAME", Value(nameOf("Weg", i))));
            if (!t->commit() || !t->unlock()) return 17;
            if (!done.send('d') || !go.receive()) return 18;
            // Alone, a change that no key sees.
            if (!t->goTo(static_cast<uint32_t>(300 + i)) || !t->rLock()) return 20;
            EXPECT_TRUE(t->fieldPut("NOTE", Value("R" + std::to_string(i))));
            if (!t->commit() || !t->unlock()) return 21;
            if (!done.send('d')) return 18;
        }
        return rec.errors.empty() ? 0 : 19;
    });
    ErrorRecorder errors;
    auto t = openShared(path);
    ASSERT_TRUE(t);
    t->setOrder("NAME");
    for (int i = 0; i < kRounds; ++i) {
        // Warm pages: the keys the writer will touch, as they stand before its round.
        ASSERT_TRUE(t->seek(Value(core::asciiUpper(nameOf("Alt", i))))) << i;
        EXPECT_FALSE(t->seek(Value(core::asciiUpper(nameOf("Dazu", i))))) << i;
        ASSERT_TRUE(t->seek(Value(core::asciiUpper(nameOf("Alt", 199 + i))))) << i;
        ASSERT_TRUE(go.send('g'));
        ASSERT_TRUE(done.receive()) << i;
        EXPECT_FALSE(t->seek(Value(core::asciiUpper(nameOf("Alt", i))))) << i;
        ASSERT_TRUE(t->seek(Value(core::asciiUpper(nameOf("Neu", i))))) << i;
        EXPECT_EQ(t->recNo(), static_cast<uint32_t>(i + 1));
        ASSERT_TRUE(t->seek(Value(core::asciiUpper(nameOf("Dazu", i))))) << i;
        EXPECT_EQ(t->fieldGet("NR").asNumber(), 10000 + i);
        EXPECT_EQ(t->recCount(), static_cast<uint32_t>(401 + i));
        EXPECT_FALSE(t->seek(Value(core::asciiUpper(nameOf("Alt", 199 + i))))) << i;
        EXPECT_TRUE(t->seek(Value(core::asciiUpper(nameOf("Weg", i))))) << i;
        EXPECT_EQ(t->orderKeyCount(), 401 + i);
        ASSERT_TRUE(t->seek(Value(core::asciiUpper(nameOf("Alt", 299 + i))))) << i;
        EXPECT_EQ(t->fieldGet("NOTE").asString(), std::string(10, ' ')) << i;
        ASSERT_TRUE(go.send('g'));
        ASSERT_TRUE(done.receive()) << i;
        ASSERT_TRUE(t->seek(Value(core::asciiUpper(nameOf("Alt", 299 + i))))) << i;
        const std::string note = "R" + std::to_string(i);
        EXPECT_EQ(t->fieldGet("NOTE").asString(), note + std::string(10 - note.size(), ' ')) << i;
    }
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_NE(counter(), counterBefore);
    EXPECT_FALSE(DbfTable::indexNeedsRebuild(path));  // no out-of-step mark, the order mark kept
    EXPECT_TRUE(t->close());
    auto x = openExclusive(path);
    expectTagsEqualFreshBuild(*x, dir.path().string());
}

// With deleted records shown and no filter, a walk in order reads a record only when a field or
// its flag is asked for: what another work area wrote after the walk settled on the record is
// seen, and fields, flags, seeks and writes on records settled on without reading stay right.
TEST(IndexSharing, AnOrderedWalkWithDeletedShownReadsARecordWhenItIsAskedFor) {
    TempDir dir;
    std::string path = dir.file("LAZY.DBF");
    ASSERT_TRUE(DbfTable::create(path, structureOf({row("NR", "N", 8), row("NAME", "C", 20)})));
    {
        auto t = openExclusive(path);
        for (int i = 1; i <= 40; ++i) {
            ASSERT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NR", Value(41 - i)));  // the order runs against the records
            EXPECT_TRUE(t->fieldPut("NAME", Value("N" + std::to_string(41 - i))));
        }
        ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    }
    struct ShowDeleted {
        ShowDeleted() { core::runtime().deletedHidden = false; }
        ~ShowDeleted() { core::runtime().deletedHidden = true; }
    } show;
    ErrorRecorder errors;
    auto a = openShared(path);
    auto b = openShared(path);
    a->setOrder("NR");
    ASSERT_TRUE(a->goTop());
    EXPECT_EQ(a->recNo(), 40u);
    ASSERT_TRUE(b->goTo(40));
    ASSERT_TRUE(b->rLock());
    EXPECT_TRUE(b->fieldPut("NAME", Value("neu")));
    EXPECT_TRUE(b->deleteRecord());
    ASSERT_TRUE(b->commit());
    ASSERT_TRUE(b->unlock());
    EXPECT_TRUE(a->deleted());
    EXPECT_EQ(a->fieldGet("NAME").asString(), std::string("neu") + std::string(17, ' '));
    int expected = 1;
    for (a->goTop(); !a->eof(); a->skip(1), ++expected) {
        EXPECT_EQ(a->recNo(), static_cast<uint32_t>(41 - expected));
        EXPECT_EQ(a->fieldGet("NR").asNumber(), expected);
        EXPECT_EQ(a->deleted(), expected == 1);
    }
    EXPECT_EQ(expected, 41);
    ASSERT_TRUE(a->goTop());
    ASSERT_TRUE(a->skip(9));
    EXPECT_EQ(a->record().substr(1, 8), "      10");
    ASSERT_TRUE(a->seek(Value("        25")));
    ASSERT_TRUE(a->rLock());
    EXPECT_TRUE(a->fieldPut("NR", Value(125)));
    ASSERT_TRUE(a->commit());
    ASSERT_TRUE(a->unlock());
    EXPECT_TRUE(a->seek(Value("       125")));
    EXPECT_EQ(a->fieldGet("NAME").asString().substr(0, 3), "N25");
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_TRUE(a->close());
    EXPECT_TRUE(b->close());
    auto x = openExclusive(path);
    expectTagsEqualFreshBuild(*x, dir.path().string());
}

// A table whose index is damaged opens, reports the index file and works in natural order.
class IndexDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("DMG.DBF");
        cdxPath = DbfTable::indexPathFor(path);
        ASSERT_TRUE(DbfTable::create(path, structureOf({row("NR", "N", 8), row("NAME", "C", 20)})));
        auto t = openExclusive(path);
        for (int i = 0; i < 2000; ++i) {
            EXPECT_TRUE(t->append());
            EXPECT_TRUE(t->fieldPut("NR", Value(i * 7919 % 2003)));
            EXPECT_TRUE(t->fieldPut("NAME", Value("N" + std::to_string(i))));
        }
        ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
        EXPECT_TRUE(t->close());
        good = slurp(cdxPath);
        // The only tag's header follows the two pages of the file header; its root is interior.
        root = le32(good, 1536);
        ASSERT_EQ(good[root] & 3, 1);
        firstChild = be32(good, root + 12 + 14);
    }
    static uint32_t le32(const std::string& b, size_t at) {
        return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
               (static_cast<uint8_t>(b[at + 2]) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
    }
    static uint32_t be32(const std::string& b, size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
               (static_cast<uint8_t>(b[at + 1]) << 16) | (static_cast<uint8_t>(b[at + 2]) << 8) |
               static_cast<uint8_t>(b[at + 3]);
    }
    static void putLe32(std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    static void putBe32(std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    }

    // Opens the table over the damaged index, uses it in every way and checks the outcome.
    void exercise(const std::string& what, bool shared) {
        SCOPED_TRACE(what);
        ErrorRecorder rec;
        auto t = DbfTable::open(path, {shared, false});
        ASSERT_TRUE(t);
        if (t->orderCount() > 0) {
            t->setOrder("NR");
            t->goTop();
            for (int i = 0; i < 3000 && !t->eof(); ++i) t->skip();
            t->goBottom();
            t->skip(-5);
            t->seek(Value("      1000"));
            t->orderKeyCount();
            t->orderKeyPosition();
            // A damaged index may refuse any of these; what counts is the outcome below.
            if (shared) (void)t->rLock();
            (void)t->fieldPut("NR", Value(5));
            (void)t->commit();
        }
        ASSERT_FALSE(rec.errors.empty());
        bool named = false;
        for (const auto& e : rec.errors) named = named || e.fileName == cdxPath;
        EXPECT_TRUE(named);
        // The index is set aside: natural order, every record reachable.
        EXPECT_EQ(t->order(), 0);
        EXPECT_EQ(t->indexFileName(), "");
        uint32_t n = 0;
        for (t->goTop(); !t->eof(); t->skip()) ++n;
        EXPECT_EQ(n, 2000u);
        if (shared) {
            EXPECT_TRUE(t->rLock());
        }
        t->goTo(10);
        if (shared) {
            EXPECT_TRUE(t->rLock());
        }
        EXPECT_TRUE(t->fieldPut("NAME", Value("still writable")));
        EXPECT_TRUE(t->commit());
    }

    TempDir dir;
    std::string path, cdxPath, good;
    uint32_t root = 0, firstChild = 0;
};

TEST_F(IndexDamage, DamagedPagesAreReportedAndLeaveNaturalOrder) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    std::vector<Case> cases{
        {"truncated file", [](std::string& b) { b.resize(700); }},
        {"not an index", [](std::string& b) { b.assign(b.size(), 'x'); }},
        {"root past the end",
         [](std::string& b) { putLe32(b, 1536, static_cast<uint32_t>(b.size() + 8192)); }},
        {"child pointing at its parent", [&](std::string& b) { putBe32(b, root + 12 + 14, root); }},
        {"child pointing into the header",
         [&](std::string& b) { putBe32(b, root + 12 + 14, 1536); }},
        {"key longer than the tag",
         [&](std::string& b) {
             b[firstChild + 24 + static_cast<uint8_t>(b[firstChild + 23]) - 1] = '\xFF';
         }},
        {"bad node type", [&](std::string& b) { b[firstChild] = 9; }},
        {"loop between siblings", [&](std::string& b) { putLe32(b, firstChild + 8, firstChild); }},
    };
    for (bool shared : {false, true})
        for (const auto& c : cases) {
            std::string bytes = good;
            c.damage(bytes);
            spit(cdxPath, bytes);
            exercise(c.what, shared);
        }
}

// Random bytes anywhere in the index: whatever the engine makes of them, the table neither
// crashes nor hangs, and every record stays reachable once the index is set aside.
TEST_F(IndexDamage, RandomDamageNeverCrashes) {
    std::mt19937 rng(4711);
    for (int round = 0; round < 60; ++round) {
        std::string bytes = good;
        int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xFF);
        spit(cdxPath, bytes);
        ErrorRecorder rec;
        auto t = DbfTable::open(path, {round % 2 == 0, false});
        ASSERT_TRUE(t);
        if (t->orderCount() > 0 && t->setOrder(1)) {
            int n = 0;
            for (t->goTop(); !t->eof() && n < 5000; t->skip()) ++n;
            for (t->goBottom(); !t->bof() && n < 10000; t->skip(-1)) ++n;
            t->seek(Value("      1000"), true);
            t->orderKeyCount();
            // A damaged index may refuse any of these; only the records must stay reachable.
            if (t->shared()) (void)t->rLock();
            (void)t->fieldPut("NR", Value(static_cast<int>(rng() % 3000)));
            (void)t->commit();
            t->unlock();
        }
        t->setOrder(0);
        uint32_t n = 0;
        for (t->goTop(); !t->eof(); t->skip()) ++n;
        EXPECT_EQ(n, 2000u) << "round " << round;
    }
}

TEST_F(IndexDamage, TagExpressionThatDoesNotCompileIsReported) {
    for (const char* expr : {"STR(NR,10", "NOSUCHFIELD", "UNKNOWNFUNC(NR)"}) {
        {
            auto file = cdx::CdxFile::create(cdxPath);
            cdx::TagInfo info;
            info.name = "BAD";
            info.keyExpr = expr;
            info.keyLength = 10;
            ASSERT_TRUE(file->addTag(info, {}).valid());
        }
        exercise(expr, false);
    }
    // A new tag takes the place of the unusable index.
    std::unique_ptr<DbfTable> t;
    {
        ErrorRecorder rec;
        t = openExclusive(path);
        EXPECT_FALSE(rec.errors.empty());
    }
    ASSERT_TRUE(t->createOrder(spec("NR", "STR(NR,10)")));
    EXPECT_EQ(t->orderCount(), 1);
    t->setOrder(1);
    EXPECT_TRUE(t->seek(Value("         0")));
}

}  // namespace
}  // namespace kb::rdd::test
