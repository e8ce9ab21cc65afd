#pragma once

#include <string>

#include "stdlib/text/JsonValue.h"

namespace vesk::lsp {

// The answer to "textDocument/hover" for the word at (line, character) of `text`: the kind
// and static type of a global name that a fresh check of the document knows, else the text
// of a fixed table of keywords, builtins, web words and HTML elements, else null.
stdlib::JsonValue hoverResult(const std::string& text, const std::string& uri, int line, int character);

// The fixed table's text for `word`, or "" when the table does not hold it.
std::string tableHoverText(const std::string& word);

} // namespace vesk::lsp
