#pragma once

#include <cstdint>
#include <stdexcept>

namespace vesk::stdlib {

// The most doubles one contiguous list can hold (2^60 - 1).
constexpr uint64_t MAX_ELEMENTS = 1152921504606846975ULL;

// The element count a * b, or the list's own length error when it overflows or passes the limit.
inline uint64_t checkedElementCount(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product) || product > MAX_ELEMENTS)
        throw std::length_error("cannot create std::vector larger than max_size()");
    return product;
}

} // namespace vesk::stdlib
