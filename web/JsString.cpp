/*
 * Builds the literal in one pass over the bytes, escaping what JavaScript would misread and
 * copying other UTF-8 bytes unchanged.
 */
#include "web/JsString.h"

namespace vesk {

std::string jsString(std::string_view text) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a negative char from a UTF-8 byte would pass the `c < 0x20` test
        // below.
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Drops only the backslash; the brace is copied on the next round, so `\{a\}` gives
        // `"{a}"`.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) continue;
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
            continue;
        }
        // U+2028 and U+2029 (E2 80 A8/A9) end a line inside older JavaScript string literals.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Together with the loop's own step this skips all three bytes.
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
    out += '"';
    return out;
}

} // namespace vesk
