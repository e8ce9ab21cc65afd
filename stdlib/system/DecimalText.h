#pragma once

#include <cstdint>
#include <string>

namespace vesk::stdlib {

// Appends `value` in decimal, zero-filled on the left to `width` digits and never cut; a
// negative value gets its minus sign before the filled digits.
inline void appendPadded(std::string& out, int64_t value, int width) {
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    if (value < 0) out += '-';
    std::string digits = std::to_string(magnitude);
    if (int(digits.size()) < width) out.append(size_t(width) - digits.size(), '0');
    out += digits;
}

} // namespace vesk::stdlib
