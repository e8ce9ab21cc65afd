#pragma once

#include <cstdint>
#include <string>

namespace vsm {

// A JSON string literal: quotes, backslashes and control bytes escaped, other bytes as they are.
std::string jsonQuote(const std::string& text);

// Appends the UTF-8 form of a Unicode code point (at most U+10FFFF).
void appendUtf8(std::string& out, uint32_t code);

}  // namespace vsm
