/*
 * Counts wrapped system calls per kind and decides which of them is to fail. The wrappers call
 * hit() only while the active flag is up, so whatever changes armed or counting must call
 * updateActive() afterwards. Arming and counting share one set of counters, and starting either
 * sets them back to zero.
 */
#include "platform/os/FaultInjection.h"

namespace kb::os::fault {

namespace detail {
std::atomic<bool> active{false};
}  // namespace detail

namespace {

std::atomic<long> counts[kCallKinds];
std::atomic<bool> counting{false};
std::atomic<bool> armed{false};
std::atomic<bool> reached{false};
Call armedKind = Call::Write;
long armedAt = 0;
int armedErrno = 0;
Mode armedMode = Mode::Once;

void resetCounts() {
    for (auto& c : counts) c.store(0, std::memory_order_relaxed);
}

void updateActive() {
    detail::active.store(armed.load() || counting.load(), std::memory_order_relaxed);
}

}  // namespace

bool detail::hit(Call kind) {
    // The call is counted before the armed check, so the first call gets n = 1. Armed at 3 with
    // Once, calls 1 and 2 pass, 3 fails and 4 passes; with FromThenOn 4 fails too.
    const long n = counts[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed) + 1;
    if (!armed.load(std::memory_order_relaxed) || kind != armedKind) return false;
    if (n == armedAt || (armedMode == Mode::FromThenOn && n > armedAt)) {
        reached.store(true, std::memory_order_relaxed);
        errno = armedErrno;
        return true;
    }
    return false;
}

void arm(Call kind, long n, int err, Mode mode) {
    // Disarmed first, so that hit() does not act on half-changed settings.
    armed.store(false);
    resetCounts();
    armedKind = kind;
    armedAt = n;
    armedErrno = err;
    armedMode = mode;
    reached.store(false);
    armed.store(true);
    updateActive();
}

void disarm() {
    // The reached flag and the counts stay, so fired() and count() still answer afterwards.
    armed.store(false);
    updateActive();
}

bool fired() {
    return reached.load();
}

void startCounting() {
    resetCounts();
    counting.store(true);
    updateActive();
}

void stopCounting() {
    counting.store(false);
    updateActive();
}

long count(Call kind) {
    return counts[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

const char* callName(Call kind) {
    switch (kind) {
        case Call::Write:
            return "write";
        case Call::Sync:
            return "sync";
        case Call::Rename:
            return "rename";
        case Call::Truncate:
            return "truncate";
        case Call::Lock:
            return "lock";
    }
    return "?";
}

}  // namespace kb::os::fault
