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

} // namespace vesk::editor
