// Reading a whole INI section of 30,000 keys, as a start reads the print texts of the shared
// program folder when someone has filled them with junk (target under 50 ms). The file's time is
// set to now before each read, so that every read parses the file as the first read of a start
// does. Beside it, the 238 missing print texts written into that section in one rewrite, as the
// start then writes them.
#include <fcntl.h>
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "files/IniFileSpec.h"
#include "support/TempDir.h"

namespace {

constexpr int kKeys = 30000;

kb::test::TempDir& folder() {
    static kb::test::TempDir f;
    return f;
}

const std::string& iniFile() {
    static const std::string path = [] {
        std::string p = folder().file("KerbatoT.ini");
        std::ofstream out(p, std::ios::binary);
        out << "[Common]\r\nCaption=Auswahl\r\n[POSt]\r\n";
        for (int i = 0; i < kKeys; ++i) out << "K" << i << "=1\r\n";
        out << "T1D=Sicherheits- und Koordinierungsplan \xDC"
               "bersicht\r\n[Other]\r\nK1=2\r\n";
        return p;
    }();
    return path;
}

void BM_SectionOf30000Keys(benchmark::State& state) {
    kb::files::IniFileSpec ini(iniFile());
    for (auto _ : state) {
        state.PauseTiming();
        ::utimensat(AT_FDCWD, iniFile().c_str(), nullptr, 0);  // a fresh file is read anew
        state.ResumeTiming();
        auto section = ini.getSection("POSt");
        if (section.size() != kKeys + 1) state.SkipWithError("keys missing");
        benchmark::DoNotOptimize(section);
    }
}
BENCHMARK(BM_SectionOf30000Keys)->Unit(benchmark::kMillisecond);

void BM_238KeysInto30000(benchmark::State& state) {
    const std::string copy = folder().file("Copy.ini");
    std::ifstream in(iniFile(), std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 1; i <= 119; ++i)
        for (const char* language : {"D", "I"})
            texts.emplace_back("T" + std::to_string(i) + language, "Gefährdung durch Lärm");
    kb::files::IniFileSpec ini(copy);
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << original;
        state.ResumeTiming();
        ini.writeStrings("POSt", texts);
    }
}
BENCHMARK(BM_238KeysInto30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
