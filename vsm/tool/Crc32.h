#pragma once

#include <cstddef>
#include <cstdint>

namespace vsm {

// The CRC-32 of ZIP (reflected polynomial 0xEDB88320, preset and final inversion).
// `previous` is the CRC of the bytes before `data`, so that a long stream can
// be checked piece by piece; 0 starts a new one.
uint32_t crc32(const uint8_t* data, size_t length, uint32_t previous = 0);

}  // namespace vsm
