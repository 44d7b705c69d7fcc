#pragma once
// The table of injected failures for an operation: run it once to count its calls of each kind,
// then every call number of every kind fails with EIO, and the first and last call of each kind
// also with ENOSPC and EACCES.

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/FaultInjection.h"
#include "support/ErrorRecorder.h"

namespace kb::test {

struct FaultCase {
    os::fault::Call kind;
    long n;
    int err;
    os::fault::Mode mode = os::fault::Mode::Once;
    std::string describe() const {
        return std::string(os::fault::callName(kind)) + " call " + std::to_string(n) +
               (mode == os::fault::Mode::Once ? "" : " and every later one") + " fails with " +
               std::strerror(err);
    }
};

// Runs the operation once (it must leave its fixture as it found it, or the caller restores it)
// and answers the failures to inject.
inline std::vector<FaultCase> faultCasesOf(const std::function<void()>& operation) {
    using os::fault::Call;
    long counts[os::fault::kCallKinds] = {};
    {
        os::fault::CallCounter counter;
        operation();
        for (int k = 0; k < os::fault::kCallKinds; ++k) counts[k] = counter.count(Call(k));
    }
    std::vector<FaultCase> cases;
    for (int k = 0; k < os::fault::kCallKinds; ++k) {
        for (long n = 1; n <= counts[k]; ++n) {
            cases.push_back({Call(k), n, EIO});
            if (n == 1 || n == counts[k]) {
                cases.push_back({Call(k), n, ENOSPC});
                cases.push_back({Call(k), n, EACCES});
            }
        }
    }
    return cases;
}

// The same cases for a disk that stays full: from every write on, every write fails (ENOSPC).
inline std::vector<FaultCase> diskFullCasesOf(const std::function<void()>& operation) {
    std::vector<FaultCase> cases;
    for (const auto& c : faultCasesOf(operation))
        if (c.kind == os::fault::Call::Write && c.err == EIO)
            cases.push_back({c.kind, c.n, ENOSPC, os::fault::Mode::FromThenOn});
    return cases;
}

// How many calls of the kind the cases cover (the count of the first run).
inline long callsOf(const std::vector<FaultCase>& cases, os::fault::Call kind) {
    long n = 0;
    for (const auto& c : cases)
        if (c.kind == kind && c.n > n) n = c.n;
    return n;
}

// What an operation answered with one failure injected, and whether an error was raised.
template <class R>
struct Injected {
    R result;
    bool reported;
    // A success is the right answer only to a lock failure: EACCES means held by someone else
    // (waited for where the code waits), and a lock failure that was raised may leave a part
    // aside (an index) while the operation itself completes.
    bool successAllowed(const FaultCase& c) const {
        return c.kind == os::fault::Call::Lock && (c.err == EACCES || reported);
    }
};

// Runs the operation with the case's failure armed (and checks that the failure was reached).
template <class F>
auto withFailure(const FaultCase& c, F&& operation) -> Injected<decltype(operation())> {
    ErrorRecorder errors;
    os::fault::FailNth fail(c.kind, c.n, c.err, c.mode);
    auto result = operation();
    EXPECT_TRUE(fail.fired());
    return {result, !errors.errors.empty()};
}

}  // namespace kb::test
