#pragma once

#include <string>

#include "stdlib/text/JsonValue.h"

namespace vesk::lsp {

// The file path of a document URI: "file://" dropped, then percent escapes decoded. Only a
// '%' with two hexadecimal digits is an escape; '+' is a plus sign in a URI path, not a blank.
std::string documentPath(const std::string& uri);

// The params of "textDocument/publishDiagnostics" for `text` as the document `uri`: lexed
// and parsed, and type-checked when that recorded no error, with the path of the URI as the
// base for `use` of script files. Diagnostics located in another file (a used module) are
// left out: their lines and columns belong to that file, not to this document.
stdlib::JsonValue diagnosticsParams(const std::string& uri, const std::string& text);

} // namespace vesk::lsp
