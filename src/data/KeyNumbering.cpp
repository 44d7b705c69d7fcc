#include "data/KeyNumbering.h"

#include "data/BufferServer.h"

// Placeholder until the counter protocol lands.
namespace kb::data {

namespace {
std::chrono::milliseconds lockTimeout{10000};
}

bool assignNumber(BufferServer&, const CounterSpec&) { return true; }
int64_t getFirmenNr(bool) { return 0; }
int64_t getBaustNr(bool) { return 0; }
bool setPersonenNr(BufferServer&) { return true; }
void setCounterLockTimeout(std::chrono::milliseconds timeout) { lockTimeout = timeout; }
std::chrono::milliseconds counterLockTimeout() { return lockTimeout; }

}  // namespace kb::data
