// The index paths of IndexBench with a fixed amount of work, for comparing instruction counts of
// two builds (wall-clock figures vary too much for small changes):
//
//   kb_profile_rdd_index DIR RECORDS [build|seek|sharedseek|skip|append|bigappend ...]
//   valgrind --tool=callgrind --toggle-collect='kbprof::measure*' kb_profile_rdd_index DIR 100000
//   skip
//
// DIR receives the table (made once, kept for later runs); RECORDS/10 random seeks are made on
// the 40-byte text tag (exclusive or shared), the skip walks the whole table in order twice on a
// freshly opened table (pages read, then pages kept), the appends are RECORDS/50 shared appends to
// a new table (append) or to a copy of the table with its three tags (bigappend).

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Value.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"

using kb::core::Value;
using kb::rdd::DbfTable;
using kb::rdd::OrderSpec;

namespace kbprof {

// Field order matters here: fill and measureSharedAppends write by position, 1 NR, 2 NAME, 3 ORT
// and 4 DATUM, while the key expressions in threeTags go by name.
Value structure() {
    auto row = [](const char* n, const char* t, int l, int d) {
        return Value::array({Value(n), Value(t), Value(l), Value(d)});
    };
    return Value::array({row("NR", "N", 10, 0), row("NAME", "C", 40, 0), row("ORT", "C", 20, 0),
                         row("DATUM", "D", 8, 0)});
}

// Derives the name from the record number alone, so the seek step can rebuild the name of a record
// without reading the table. The product wraps in 32 bits before the remainder is taken; this
// scatters neighbouring records over the name order. Record 1 gives "Mair Bau 427799".
std::string nameOf(uint32_t i) {
    static const char* const first[] = {"Huber", "Mair",  "Gruber", "Pichler",
                                        "Egger", "Hofer", "Kofler", "Thaler"};
    return std::string(first[i % 8]) + " Bau " + std::to_string(i * 2654435761u % 1000003u);
}

// The setup, the build step and the append step take their tags from here, so they work on the
// same three. A changed key expression for NAME must be matched by the way main prepares its seek
// keys.
std::vector<OrderSpec> threeTags() {
    auto tag = [](const char* name, const char* key) {
        OrderSpec s;
        s.tag = name;
        s.keyExpr = key;
        return s;
    };
    return {tag("NR", "STR(NR,10)"), tag("NAME", "UPPER(NAME)"), tag("ORTDAT", "ORT+DTOS(DATUM)")};
}

// Appends records from to to, both ends included, with one commit at the end and no unlock, so it
// belongs on a table opened exclusively.
void fill(DbfTable& t, uint32_t from, uint32_t to) {
    static const char* const orte[] = {"Bozen",  "Meran",    "Brixen", "Lana",
                                       "Algund", "Sterzing", "Bruneck"};
    for (uint32_t i = from; i <= to; ++i) {
        KB_REQUIRE(t.append());
        KB_REQUIRE(t.fieldPut(1, Value(static_cast<int>(i))));
        KB_REQUIRE(t.fieldPut(2, Value(nameOf(i))));
        KB_REQUIRE(t.fieldPut(3, Value(orte[i % 7])));
        // The dates repeat after 9000 records and the towns after 7, so ORT+DTOS(DATUM) repeats
        // after 63000: records 1 and 63001 share a key in the ORTDAT tag.
        KB_REQUIRE(t.fieldPut(
            4, Value(kb::core::Date::fromJulian(2450000 + static_cast<int32_t>(i % 9000)))));
    }
    KB_REQUIRE(t.commit());
}

// The measure functions are kept out of line so that each stays a function of its own for
// callgrind's toggle pattern to match. createOrder stands before && so that a failed tag does not
// keep the later ones from being built.
__attribute__((noinline)) bool measureBuild(DbfTable& t) {
    bool ok = true;
    for (const auto& s : threeTags()) ok = t.createOrder(s) && ok;
    return ok;
}

// The keys come ready made, so building them stays outside the measured instructions.
__attribute__((noinline)) int measureSeeks(DbfTable& t, const std::vector<Value>& keys) {
    int found = 0;
    for (const auto& k : keys) found += t.seek(k) ? 1 : 0;
    return found;
}

__attribute__((noinline)) long measureSkip(DbfTable& t) {
    long n = 0;
    for (t.goTop(); !t.eof(); t.skip(1)) ++n;
    return n;
}

// Each record is committed and unlocked before the next append, as separate users would do it.
// DATUM is not written and the town is the same throughout, so the new records do not differ in
// their ORTDAT key. The cost of nameOf counts in the measurement.
__attribute__((noinline)) bool measureSharedAppends(DbfTable& t, int n) {
    bool ok = true;
    for (int i = 1; i <= n; ++i) {
        ok = t.append() && ok;
        KB_REQUIRE(t.fieldPut(1, Value(i)));
        KB_REQUIRE(t.fieldPut(2, Value(nameOf(static_cast<uint32_t>(i)))));
        KB_REQUIRE(t.fieldPut(3, Value("Bozen")));
        ok = t.commit() && ok;
        t.unlock();
    }
    return ok;
}

}  // namespace kbprof

int main(int argc, char** argv) {
    using namespace kbprof;
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s DIR RECORDS build|seek|sharedseek|skip|append|bigappend ...\n",
                     argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const uint32_t records = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    std::filesystem::create_directories(dir);
    // The record count is part of the name, for instance P100000.DBF, so tables of several sizes
    // can share DIR.
    const std::string path = (dir / ("P" + std::to_string(records) + ".DBF")).string();
    // Only the file's existence is checked. After a change to structure, fill, nameOf or
    // threeTags, delete the kept table and its index, or the steps go on with the old data.
    if (!std::filesystem::exists(path)) {
        KB_REQUIRE(DbfTable::create(path, structure()));
        auto t = DbfTable::open(path, {false, false});
        fill(*t, 1, records);
        for (const auto& s : threeTags()) KB_REQUIRE(t->createOrder(s));
    }
    int failures = 0;
    for (int a = 3; a < argc; ++a) {
        std::string what = argv[a];
        if (what == "build") {
            // Without the old index file, measureBuild starts from no tags; it leaves all three
            // behind for the steps that follow.
            std::filesystem::remove(DbfTable::indexPathFor(path));
            auto t = DbfTable::open(path, {false, false});
            failures += measureBuild(*t) ? 0 : 1;
        } else if (what == "seek" || what == "sharedseek") {
            auto t = DbfTable::open(path, {what == "sharedseek", false});
            t->setOrder("NAME");
            // The fixed seed gives the same keys in each run, which a comparison of instruction
            // counts depends on.
            std::mt19937 rng(7);
            std::vector<Value> keys;
            // Below ten records this makes no keys, so the remainder by records is not reached
            // when RECORDS is 0.
            for (uint32_t i = 0; i < records / 10; ++i) {
                std::string k = nameOf(1 + rng() % records);
                // The NAME tag is keyed on UPPER(NAME), so the key must be upper case too: "MAIR
                // BAU 427799".
                for (char& c : k)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                keys.emplace_back(k);
            }
            failures += measureSeeks(*t, keys) == static_cast<int>(keys.size()) ? 0 : 1;
        } else if (what == "skip") {
            auto t = DbfTable::open(path, {false, false});
            t->setOrder("NR");
            failures += measureSkip(*t) == records ? 0 : 1;
            failures += measureSkip(*t) == records ? 0 : 1;
        } else if (what == "bigappend") {
            // The appends go to a fresh copy, so the kept table does not grow and each run starts
            // from the same state. The table and its index must be copied together to match.
            std::string copy = (dir / "PBIG.DBF").string();
            const auto over = std::filesystem::copy_options::overwrite_existing;
            std::filesystem::copy_file(path, copy, over);
            std::filesystem::copy_file(DbfTable::indexPathFor(path), DbfTable::indexPathFor(copy),
                                       over);
            auto t = DbfTable::open(copy, {true, false});
            failures += measureSharedAppends(*t, static_cast<int>(records / 50)) ? 0 : 1;
        } else if (what == "append") {
            std::string shared = (dir / "PSHARED.DBF").string();
            // Drops the index of an earlier run before the table is made anew; remove does not
            // mind a missing file.
            std::filesystem::remove(DbfTable::indexPathFor(shared));
            KB_REQUIRE(DbfTable::create(shared, structure()));
            {
                // The tags are made under an exclusive open, which ends with this block before the
                // shared one begins.
                auto t = DbfTable::open(shared, {false, false});
                for (const auto& s : threeTags()) KB_REQUIRE(t->createOrder(s));
            }
            auto t = DbfTable::open(shared, {true, false});
            failures += measureSharedAppends(*t, static_cast<int>(records / 50)) ? 0 : 1;
        } else {
            std::fprintf(stderr, "unknown step %s\n", what.c_str());
            return 2;
        }
    }
    if (failures) std::fprintf(stderr, "%d steps failed\n", failures);
    // Exit code 1 means a step failed, 2 a wrong call or an unknown step.
    return failures ? 1 : 0;
}
