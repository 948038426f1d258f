#pragma once
// libsodium must be initialised once before its first use; every entry point of this library that
// uses it calls ensureSodium() first. Thread-safe.

namespace lumen::firmware {

// Throws FirmwareError when libsodium cannot be initialised (no usable random source).
void ensureSodium();

} // namespace lumen::firmware
