#pragma once

#include <cstdint>
#include <string>

namespace vesk::veui {

struct Color {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255; // 255 = opaque

    // "#rrggbb" or "rrggbb"; any other length gives opaque white. Six characters without a
    // leading hexadecimal digit throw std::invalid_argument("stoul").
    static Color fromHex(const std::string& text);
};

} // namespace vesk::veui
