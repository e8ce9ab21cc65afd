#pragma once

#include "stdlib/text/JsonValue.h"

namespace vesk::lsp {

// How the character of a position counts within its line: UTF-8 bytes (what the front end's
// columns count) or UTF-16 code units (what editors count unless told otherwise).
enum class PositionEncoding { Utf8, Utf16 };

// UTF-8 when the "initialize" params offer "utf-8" among
// "capabilities"."general"."positionEncodings", else UTF-16, every client's mandatory one.
PositionEncoding negotiatePositionEncoding(const stdlib::JsonValue& initializeParams);

// The protocol's name of an encoding: "utf-8" or "utf-16".
const char* positionEncodingName(PositionEncoding encoding);

} // namespace vesk::lsp
