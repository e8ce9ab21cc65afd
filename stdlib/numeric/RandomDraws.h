#pragma once

#include <cstdint>
#include <random>

namespace vesk::stdlib {

// Draws from a 64-bit Mersenne Twister, written out so that the sequences do not depend on
// the standard library's distributions.
struct RandomDraws {
    // Uniform in [lo, hi] by Lemire's multiply-and-reject method; lo <= hi.
    static int64_t integer(std::mt19937_64& engine, int64_t lo, int64_t hi);
    // Uniform in [0, 1): one output times 2^-64, kept below 1.
    static double canonical(std::mt19937_64& engine);
};

} // namespace vesk::stdlib
