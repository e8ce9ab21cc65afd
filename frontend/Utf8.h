#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// The byte-order mark some editors write at the start of a UTF-8 file.
inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// The byte length of the well-formed UTF-8 character that starts at `at` (1 for ASCII), or 0
// when the bytes there begin none: a stray continuation byte, a lead byte without its
// continuations, an overlong form, a surrogate, or a code point above U+10FFFF.
size_t utf8CharLength(std::string_view text, size_t at);

// True when every byte of `text` belongs to a well-formed UTF-8 character.
bool isValidUtf8(std::string_view text);

// `text` with every byte that belongs to no well-formed character replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

} // namespace vesk
