#pragma once

#include <string>
#include <string_view>

namespace vesk::lsp {

// Positions here are 0-based lines and byte offsets within the line; PositionConverter
// translates the client's characters to and from them.

// The line with index `line` of `text` (split at '\n', a '\r' before it kept); false when the
// text has no such line. A text ending in '\n' has no empty last line.
bool lineAt(std::string_view text, int line, std::string_view& result);

// The run of ASCII letters, digits and '_' that touches `character` on `line`, or "".
std::string getWordAtPosition(const std::string& text, int line, int character);

// The identifier just before a '.' that ends (blanks aside) right before the cursor, or "".
std::string getIdentifierBeforeDot(const std::string& text, int line, int character);

} // namespace vesk::lsp
