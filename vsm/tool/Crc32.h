#pragma once

#include <cstddef>
#include <cstdint>

namespace vsm {

// The CRC-32 of ZIP (reflected polynomial 0xEDB88320, preset and final inversion).
uint32_t crc32(const uint8_t* data, size_t length);

}  // namespace vsm
