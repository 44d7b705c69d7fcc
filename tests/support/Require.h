#pragma once
// A step of a benchmark's set-up that must work: a write, lock or commit that fails stops the
// program with the step named, rather than timing work on a table that is not there.

#include <cstdio>
#include <cstdlib>

#define KB_REQUIRE(expr) ::kb::test::require((expr), #expr, __FILE__, __LINE__)

namespace kb::test {

inline void require(bool ok, const char* what, const char* file, int line) {
    if (ok) return;
    std::fprintf(stderr, "%s:%d: %s failed\n", file, line, what);
    std::abort();
}

}  // namespace kb::test
