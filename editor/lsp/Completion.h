#pragma once

#include <string>

#include "stdlib/text/JsonValue.h"

namespace vesk::lsp {

// The items of "textDocument/completion" at (line, character) of the stored `text`: after
// "identifier." the members of the identifier's class type (from a fresh analysis of the
// document) or a fixed member table chosen by the identifier's name; anywhere else the
// general list of keywords, types, modules, web elements, web attributes and CSS properties.
stdlib::JsonValue completionItems(const std::string& text, const std::string& uri, int line, int character);

} // namespace vesk::lsp
