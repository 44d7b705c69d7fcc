#pragma once
// The heap this benchmark program takes: every operator new and delete of the program is
// counted (bytes as the allocator hands them out), so a benchmark can say what a run allocated
// and how far the live heap grew above where it started.

#include <cstddef>
#include <cstdint>

namespace kb::bench {

struct HeapUse {
    uint64_t allocations = 0;  // calls of operator new since the mark
    uint64_t bytes = 0;        // bytes they took
    int64_t peakGrowth = 0;    // highest live heap since the mark, less the live heap at the mark
};

// Starts counting anew from here.
void markHeap();
HeapUse heapSinceMark();

}  // namespace kb::bench
