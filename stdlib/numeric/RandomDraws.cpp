/*
 * Turns 64-bit engine output into uniform integers from lo to hi inclusive and doubles below 1.
 */
#include "stdlib/numeric/RandomDraws.h"

namespace vesk::stdlib {

int64_t RandomDraws::integer(std::mt19937_64& engine, int64_t lo, int64_t hi) {
    uint64_t span = uint64_t(hi) - uint64_t(lo);
    // For the full 64-bit range, span + 1 would wrap to 0.
    if (span == UINT64_MAX) return int64_t(uint64_t(lo) + engine());
    uint64_t n = span + 1;
    unsigned __int128 product = (unsigned __int128)engine() * n;
    uint64_t low = uint64_t(product);
    if (low < n) {
        // Redrawing low words under 2^64 mod n leaves every result equally many engine values.
        uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            product = (unsigned __int128)engine() * n;
            low = uint64_t(product);
        }
    }
    return int64_t(uint64_t(lo) + uint64_t(product >> 64));
}

double RandomDraws::canonical(std::mt19937_64& engine) {
    double u = double(engine()) * 5.421010862427522e-20;
    // Large draws can round up to 1.0.
    return u >= 1.0 ? 0.99999999999999989 : u;
}

} // namespace vesk::stdlib
