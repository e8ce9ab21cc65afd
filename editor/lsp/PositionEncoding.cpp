/*
 * Picks the unit in which a client and server count characters within a line, walking the nested
 * initialize params one optional level at a time and falling back to UTF-16.
 */
#include "editor/lsp/PositionEncoding.h"

#include "editor/protocol/JsonFields.h"

namespace vesk::lsp {

using editor::getField;
using stdlib::JsonType;
using stdlib::JsonValue;

PositionEncoding negotiatePositionEncoding(const JsonValue& initializeParams) {
    const JsonValue* capabilities = getField(initializeParams, "capabilities");
    // Each lookup runs only if the one before found something, so a missing level falls through to
    // the UTF-16 return.
    const JsonValue* general = capabilities ? getField(*capabilities, "general") : nullptr;
    const JsonValue* offered = general ? getField(*general, "positionEncodings") : nullptr;
    if (offered && offered->type == JsonType::Array)
        for (const JsonValue& name : offered->arrayValue)
            if (name.type == JsonType::String && name.stringValue == "utf-8")
                return PositionEncoding::Utf8;
    return PositionEncoding::Utf16;
}

const char* positionEncodingName(PositionEncoding encoding) {
    return encoding == PositionEncoding::Utf8 ? "utf-8" : "utf-16";
}

} // namespace vesk::lsp
