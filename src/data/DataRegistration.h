#pragma once

namespace kb::data {

// Registers GENERALDBSERVER, BUFFERSERVER, DICTDBSERVER and VIRTFIELDDBSERVER for creation by
// name; the arguments are file, shared, read-only and driver.
void registerDataClasses();

}  // namespace kb::data
