#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::stdlib {

// The SHA-256 compression function (FIPS 180-4 section 6.2.2) over whole 64-byte blocks.
// Uses the CPU's SHA extensions where present, else AVX2 for the message schedule where present,
// else portable code; all give the same state.
class Sha256Blocks {
public:
    static void compress(uint32_t state[8], const uint8_t* blocks, size_t count);
    static void compressPortable(uint32_t state[8], const uint8_t* blocks, size_t count);
    // Callable only where vectorScheduleAvailable() holds.
    static void compressVectorSchedule(uint32_t state[8], const uint8_t* blocks, size_t count);
    static bool hardwareAvailable();
    static bool vectorScheduleAvailable();
};

} // namespace vesk::stdlib
