#pragma once

#include <ostream>
#include <string_view>

#include "stdlib/text/JsonValue.h"

namespace vesk::editor {

// Writes one framed message: "Content-Length: " and the body's size in bytes, a blank line
// ("\r\n\r\n"), then the body, and flushes so that the editor gets it at once. Write errors
// are ignored: a peer that has gone away is noticed by the reader.
void writeFrame(std::ostream& out, std::string_view body);

// The compact JSON text of `message`, framed; bytes that are no UTF-8 go out as U+FFFD.
void writeMessage(std::ostream& out, const stdlib::JsonValue& message);

// A JSON-RPC answer {"jsonrpc":"2.0","id":…,`member`:`value`} whose id is `idText` written
// as it stands: the id exactly as the request carried it, so that the client can match the
// answer even where a parsed and re-written id would differ (an escape of a lone surrogate).
void writeAnswer(std::ostream& out, std::string_view idText, std::string_view member, const stdlib::JsonValue& value);

} // namespace vesk::editor
