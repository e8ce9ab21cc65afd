#pragma once

#include <cstdint>

namespace vesk::veui {

// A rectangle in pixels, relative to its window's top-left corner.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Both edges count as inside.
    bool contains(int32_t px, int32_t py) const {
        return int64_t(x) <= px && px <= int64_t(x) + width && int64_t(y) <= py && py <= int64_t(y) + height;
    }
};

} // namespace vesk::veui
