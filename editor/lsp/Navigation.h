#pragma once

#include <string>

#include "stdlib/text/JsonValue.h"

namespace vesk::lsp {

class PositionConverter;

// "textDocument/definition": the location where the global name under the cursor (a byte
// offset) was declared in this document, its characters counted by `positions`; null for no
// word, an unknown name, or a name declared in no file of its own (a builtin) or in another file.
stdlib::JsonValue definitionResult(const std::string& text, const std::string& uri, int line, int character,
                                   PositionConverter& positions);

// "textDocument/formatting": no edit when the formatter leaves `text` as it is, else one edit
// replacing the whole document with the formatted text.
stdlib::JsonValue formattingEdits(const std::string& text);

// "textDocument/documentSymbol": the outline of top-level functions, classes with their
// methods, variables, components with their state, and style declarations, in source order.
stdlib::JsonValue documentSymbols(const std::string& text, const std::string& uri);

} // namespace vesk::lsp
