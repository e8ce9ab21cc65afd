#pragma once

#include <string>

namespace vsm {

// A JSON string literal: quotes, backslashes and control bytes escaped, other bytes as they are.
std::string jsonQuote(const std::string& text);

}  // namespace vsm
