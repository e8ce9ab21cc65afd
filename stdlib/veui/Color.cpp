/*
 * Parses six hexadecimal digits into an opaque colour.
 */
#include "stdlib/veui/Color.h"

#include <string>

namespace vesk::veui {

Color Color::fromHex(const std::string& text) {
    std::string digits = text;
    if (!digits.empty() && digits[0] == '#') digits.erase(0, 1);
    if (digits.size() != 6) return Color{255, 255, 255, 255};
    unsigned long value = std::stoul(digits, nullptr, 16);
    // For "#ff8000" the shifts and masks give red 255, green 128 and blue 0.
    return Color{uint8_t((value >> 16) & 0xff), uint8_t((value >> 8) & 0xff), uint8_t(value & 0xff), 255};
}

} // namespace vesk::veui
