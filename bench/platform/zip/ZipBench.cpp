// Backup and restore speed: a data folder of table and memo files packed into a
// password-protected archive (AES-256) and unpacked again, at a realistic size (20 MB) and at
// a large one (200 MB). The data are made here: records of texts padded with blanks,
// right-aligned numbers and dates, memo blocks of sentences, as the tables hold them.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/zip/ZipClass.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const char* kWords[] = {"Absturzsicherung",
                        "Gerüst",
                        "Baustelle",
                        "Schutzhelm",
                        "Lärm",
                        "Arbeitsabschnitt",
                        "Kran",
                        "Gefahrstoff",
                        "Bozen",
                        "Meran",
                        "Unterweisung",
                        "Graben",
                        "Verschalung",
                        "Leiter",
                        "Strom",
                        "Staub",
                        "Brand",
                        "Erste Hilfe",
                        "Absperrung",
                        "Beton"};

// A simple generator, so that every run packs the same bytes.
struct Random {
    unsigned long long x = 88172645463325252ull;
    unsigned next() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<unsigned>(x >> 16);
    }
    const char* word() { return kWords[next() % 20]; }
};

std::string padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string rightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text.substr(0, width)
                                : std::string(width - text.size(), ' ') + text;
}

// A DBF-shaped file of about size bytes: header, then records of 256 bytes.
std::string tableBytes(size_t size, Random& r) {
    std::string out(32 * 8, '\0');
    out[0] = 0x30;
    for (long n = 1; out.size() < size; ++n) {
        std::string rec = " ";
        rec += rightAligned(std::to_string(n), 10);
        rec += padded(std::string(r.word()) + " " + r.word(), 40);
        rec += padded(std::string(r.word()) + " " + std::to_string(r.next() % 1000), 30);
        std::string text;
        while (text.size() < 90) text += std::string(r.word()) + " ";
        rec += padded(text, 120);
        rec += rightAligned(
            std::to_string(r.next() % 100000) + "," + std::to_string(r.next() % 100), 12);
        rec += "2024" + rightAligned(std::to_string(1 + r.next() % 12), 2) +
               rightAligned(std::to_string(1 + r.next() % 28), 2);
        rec += (r.next() & 1) ? "T" : "F";
        rec += rightAligned(std::to_string(r.next() % 5000), 10);
        rec.resize(256, ' ');
        out += rec;
    }
    return out;
}

// An FPT-shaped memo file: 64-byte blocks, each memo a header and its text.
std::string memoBytes(size_t size, Random& r) {
    std::string out(512, '\0');
    while (out.size() < size) {
        std::string text;
        const size_t length = 80 + r.next() % 900;
        while (text.size() < length) text += std::string(r.word()) + (r.next() % 7 ? " " : ".\r\n");
        std::string block = std::string("\0\0\0\1", 4) + std::string(4, '\0') + text;
        block.resize((block.size() + 63) / 64 * 64, '\0');
        out += block;
    }
    return out;
}

struct DataSet {
    kb::test::TempDir dir;
    std::string data = dir.folder() + "DBF/";
    std::string archive = dir.folder() + "QZDBSave.ZIP";
    size_t bytes = 0;
};

// The data folder of that many megabytes: 16 tables, each with its memo file.
DataSet& dataSet(int megabytes) {
    static std::map<int, std::unique_ptr<DataSet>> sets;
    auto& set = sets[megabytes];
    if (set) return *set;
    set = std::make_unique<DataSet>();
    fs::create_directories(set->data);
    Random r;
    const size_t perTable = static_cast<size_t>(megabytes) * 1024 * 1024 / 16;
    for (int t = 0; t < 16; ++t) {
        const std::string name = "TABLE" + std::to_string(t);
        const std::string dbf = tableBytes(perTable * 7 / 10, r);
        const std::string fpt = memoBytes(perTable * 3 / 10, r);
        kb::test::spit(set->data + name + ".DBF", dbf);
        kb::test::spit(set->data + name + ".FPT", fpt);
        set->bytes += dbf.size() + fpt.size();
    }
    return *set;
}

bool pack(DataSet& s) {
    kb::zip::ZipClass z(nullptr, s.archive);
    z.include(s.data + "*.DBF " + s.data + "*.FPT");
    z.options(z.options() + " -s\"Sicherung 2024\"");
    return z.zip();
}

void BM_PackWithPassword(benchmark::State& state) {
    DataSet& s = dataSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!pack(s)) state.SkipWithError("ZIP failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes));
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(s.archive)) / 1048576.0;
}
BENCHMARK(BM_PackWithPassword)
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_UnpackWithPassword(benchmark::State& state) {
    DataSet& s = dataSet(static_cast<int>(state.range(0)));
    if (!fs::exists(s.archive) && !pack(s)) state.SkipWithError("ZIP failed");
    const std::string dest = s.dir.folder() + "Restore/";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dest);
        state.ResumeTiming();
        kb::zip::ZipClass z(nullptr, s.archive);
        z.destPath(dest);
        z.overwrite(true);
        z.include("*.DBF *.FPT *.DBT");
        z.options(z.options() + " -s\"Sicherung 2024\"");
        if (!z.unzip()) state.SkipWithError("UNZIP failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes));
}
BENCHMARK(BM_UnpackWithPassword)
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// An archive of many small entries (each a few bytes) unpacked into an empty folder: the time
// grows with the entry count, not faster.
void BM_UnpackManyEntries(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    kb::test::TempDir dir;
    const std::string data = dir.folder() + "files/", archive = dir.folder() + "many.zip";
    fs::create_directories(data);
    for (int i = 0; i < entries; ++i)
        kb::test::spit(data + "F" + std::to_string(i) + ".TXT", std::to_string(i));
    {
        kb::zip::ZipClass z(nullptr, archive);
        z.include(data + "*.*");
        if (!z.zip()) state.SkipWithError("ZIP failed");
    }
    const std::string dest = dir.folder() + "Restore/";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dest);
        state.ResumeTiming();
        kb::zip::ZipClass z(nullptr, archive);
        z.destPath(dest);
        z.overwrite(true);
        if (!z.unzip()) state.SkipWithError("UNZIP failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * entries);
}
BENCHMARK(BM_UnpackManyEntries)
    ->Arg(2500)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
