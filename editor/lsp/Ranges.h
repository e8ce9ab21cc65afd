#pragma once

#include <cstdint>

#include "stdlib/text/JsonValue.h"

namespace vesk::lsp {

// {"line", "character"} and {"start", "end"}, the protocol's position and range objects.
stdlib::JsonValue makePosition(int64_t line, int64_t character);
stdlib::JsonValue makeRange(int64_t startLine, int64_t startCharacter, int64_t endLine, int64_t endCharacter);

// A 1-based source line or column as a 0-based protocol one (0 stays 0).
int64_t toZeroBased(uint64_t oneBased);

} // namespace vesk::lsp
