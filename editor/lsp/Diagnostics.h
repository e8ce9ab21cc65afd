#pragma once

#include <string>

#include "editor/lsp/PositionEncoding.h"
#include "stdlib/text/JsonValue.h"

namespace vesk::lsp {

// The file path of a document URI: "file://" dropped, then percent escapes decoded. Only a
// '%' with two hexadecimal digits is an escape; '+' is a plus sign in a URI path, not a blank.
std::string documentPath(const std::string& uri);

// The "file://" URI of an absolute path: bytes other than letters, digits and "/-._~"
// percent-encoded.
std::string fileUri(const std::string& path);

// The params of "textDocument/publishDiagnostics" for `text` as the document `uri`: lexed
// and parsed, and type-checked when that recorded no error, with the path of the URI as the
// base for `use` of script files. A diagnostic in a used module (directly or through other
// modules) is shown at the document's `use` that brought the module in, its message led by
// the module's file, line and column, and its own place given as related information.
// Characters of ranges count in `encoding`. A document too large to check (DocumentLimits.h)
// gets one warning saying so instead.
stdlib::JsonValue diagnosticsParams(const std::string& uri, const std::string& text, PositionEncoding encoding);

} // namespace vesk::lsp
