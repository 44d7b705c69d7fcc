/*
 * Replaces the plain global operators new and delete so that their blocks pass through take and
 * give, which keep running totals in shared atomic counters. Sizes are the usable ones reported by
 * malloc, so what is added on allocation equals what is subtracted on release. A caller sets the
 * starting point with markHeap, runs its work and then reads heapSinceMark; live bytes are never
 * reset, only remembered, so blocks from before the mark can still be freed correctly.
 */
#include "HeapUse.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gBytes{0};
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};
std::atomic<int64_t> gLiveAtMark{0};

void* take(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const auto usable = static_cast<int64_t>(malloc_usable_size(p));
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(static_cast<uint64_t>(usable), std::memory_order_relaxed);
    const int64_t live = gLive.fetch_add(usable, std::memory_order_relaxed) + usable;
    int64_t peak = gPeak.load(std::memory_order_relaxed);
    // A failed exchange loads the current peak into peak, so the loop ends as soon as another
    // thread has recorded a higher one.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void give(void* p) noexcept {
    if (!p) return;
    // The size has to be read before free, while the block is still valid.
    gLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    return take(size);
}
void* operator new[](std::size_t size) {
    return take(size);
}
void operator delete(void* p) noexcept {
    give(p);
}
void operator delete[](void* p) noexcept {
    give(p);
}
void operator delete(void* p, std::size_t) noexcept {
    give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    give(p);
}

namespace kb::bench {

void markHeap() {
    gAllocations = 0;
    gBytes = 0;
    gLiveAtMark = gLive.load();
    gPeak = gLive.load();
}

HeapUse heapSinceMark() {
    return {gAllocations.load(), gBytes.load(), gPeak.load() - gLiveAtMark.load()};
}

}  // namespace kb::bench
