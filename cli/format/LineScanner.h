#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk::fmt {

// What a byte of source belongs to, told apart the way the lexer does: double-quoted
// strings (with backslash escapes, spanning lines), "!" and "//" comments to the end of
// the line, and "/*" comments up to "*/".
enum class CharClass : uint8_t { Code, String, Comment };

// The open construct that carries from the end of one line into the next.
enum class Carry : uint8_t { Code, String, BlockComment };

// Classifies every byte of one line (without its line feed) into classes, which is resized
// to the line's length; returns what is still open at the end of the line.
Carry scanLine(std::string_view line, Carry start, std::vector<CharClass>& classes);

} // namespace vesk::fmt
