#pragma once

#include "frontend/TokenType.h"

#include <string_view>

namespace vesk {

// The keyword spelled exactly `text` (case-sensitive, whole word), else Identifier.
TokenType keywordOrIdentifier(std::string_view text);

} // namespace vesk
