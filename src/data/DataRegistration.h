#pragma once

namespace kb::data {

// Registers GENERALDBSERVER, BUFFERSERVER, DICTDBSERVER and VIRTFIELDDBSERVER (arguments: file,
// shared, read-only, driver) and the 27 table classes under their tables' names (arguments:
// file, shared, read-only, driver, each may be NIL) for creation by name.
void registerDataClasses();

}  // namespace kb::data
