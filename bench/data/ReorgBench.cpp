// The reorganisation of a large table: 100,000 records (a memo on every tenth, every
// twentieth deleted) with four tags from the dictionary. The table is built once per run in
// a temporary folder; each iteration reorganises it again (copy, swap, four tags).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/DictDbServer.h"
#include "data/ServerInfo.h"
#include "platform/core/Runtime.h"
#include "platform/rdd/DbfTable.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "tools/mkdict/DictWriter.h"

namespace {

using kb::core::Value;
namespace fs = std::filesystem;
namespace mk = kb::tools::mkdict;

// Measures how long ServerInfo::reorg takes on one generated table. Folder supplies a dictionary
// directory and a data directory, buildTable turns kSource into a dictionary, makes it the current
// one and fills BIG.DBF from it, and the benchmark then runs its iterations against that same
// table. The order matters: the dictionary has to be written and its path set before ServerInfo is
// constructed, and the folder has to outlive both.
constexpr int kRecords = 100000;

const char* kSource =
    "table BIG\ncaption 1 Gross\n"
    "field NAME C 30\nfield NUM N 10 0\nfield DAT D 8\nfield CITY C 20\nfield NOTE M 10\n"
    "tag NAME\n key NAME\n"
    "tag NUM\n key STR(NUM,10)\n"
    "tag DAT\n key DTOS(DAT)\n descending yes\n"
    "tag CITY\n key UPPER(CITY)+NAME\n for NUM > 100\n";

// tmp is declared before root because root is initialised from it. The destructor body runs before
// the members are destroyed, so the dictionary is forgotten while its directory still exists.
struct Folder {
    kb::test::TempDir tmp;
    fs::path root = tmp.path();
    Folder() {
        if (root.empty()) std::abort();
        fs::create_directories(root / "dict");
        fs::create_directories(root / "data");
    }
    ~Folder() { kb::data::dictForget(); }
    std::string data() const { return (root / "data").string() + "/"; }
};

void buildTable(const Folder& f) {
    mk::Dictionary d;
    std::vector<mk::Diagnostic> diags;
    mk::parseSourceText(kSource, "BIG.txt", d, diags);
    // A single diagnostic from the parser is enough to stop the run, so d.tables[0] below is read
    // only after a clean parse.
    if (!diags.empty() || !mk::writeDictionary(d, (f.root / "dict").string()).ok) std::abort();
    kb::data::dictForget();
    kb::data::setDictionaryPath(Value((f.root / "dict").string()));
    const std::string path = f.data() + "BIG.DBF";
    if (!kb::rdd::DbfTable::create(path, d.tables[0].structure())) std::abort();
    auto t = kb::rdd::DbfTable::open(path, kb::rdd::OpenMode{false, false});
    const char* cities[] = {"Bozen",    "Meran",      "Brixen", "Bruneck",
                            "Sterzing", "Schlanders", "Klausen"};
    for (int i = 0; i < kRecords; ++i) {
        KB_REQUIRE(t->append());
        // 7919 shares no factor with 100,000, so every name occurs once but out of order: record 1
        // gets "Name 7919", record 13 gets 102,947 % 100,000, "Name 2947".
        KB_REQUIRE(t->fieldPut("NAME", Value("Name " + std::to_string((i * 7919) % kRecords))));
        KB_REQUIRE(t->fieldPut("NUM", Value(i)));
        KB_REQUIRE(t->fieldPut(
            "DAT", Value(kb::core::Date::fromYmd(2000 + i % 25, 1 + i % 12, 1 + i % 28))));
        KB_REQUIRE(t->fieldPut("CITY", Value(cities[i % 7])));
        if (i % 10 == 0)
            KB_REQUIRE(t->fieldPut(
                "NOTE", Value("Bemerkung zur Zeile " + std::to_string(i) + "\r\nzweite Zeile")));
        if (i % 20 == 0) KB_REQUIRE(t->deleteRecord());
    }
    KB_REQUIRE(t->commit());
    KB_REQUIRE(t->close());
}

void BM_ReorgTable(benchmark::State& state) {
    kb::core::runtime().deletedHidden = true;
    Folder folder;
    buildTable(folder);
    kb::data::ServerInfo info("BIG", "Gross", {}, Value(folder.data()));
    bool ok = true;
    // reorg stands left of && so that it still runs after an earlier failure, while one false
    // result keeps ok false to the end.
    for (auto _ : state) ok = info.reorg(Value()) && ok;
    if (!ok) state.SkipWithError("the reorganisation failed");
    auto t = kb::rdd::DbfTable::open(folder.data() + "BIG.DBF", kb::rdd::OpenMode{true, true});
    state.counters["records"] = t ? static_cast<double>(t->recCount()) : 0;
    state.counters["tags"] = t ? t->orderCount() : 0;
    // The rate multiplies the record count by the iterations before dividing by the time: 100,000
    // records in 3 iterations count as 300,000.
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(t ? t->recCount() : 0),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReorgTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
