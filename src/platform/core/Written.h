#pragma once
// The answer of a callback that writes (a file renamed or erased, a row taken, a document
// printed): whether the write worked. A std::function of bool lets its caller drop that answer
// unseen, since the attribute of the function it wraps does not travel with it; this type
// carries [[nodiscard]] through every wrapper that returns it.

namespace kb::core {

struct [[nodiscard]] Written {
    // A callable that answers bool converts, so plain lambdas still fit the wrapper.
    constexpr Written(bool done) : ok(done) {}      // NOLINT(google-explicit-constructor)
    constexpr operator bool() const { return ok; }  // NOLINT(google-explicit-constructor)
    bool ok;
};

}  // namespace kb::core
