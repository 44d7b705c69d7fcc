// The one entry point of the data layer's benchmark program.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
