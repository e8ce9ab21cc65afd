#pragma once

#include "stdlib/net/ParsedURL.h"

#include <string>

namespace vesk::stdlib {

// Splitting and joining URL text and percent-encoding. A splitter, not a validator: every text
// parses, and nothing here fails.
class Url {
public:
    static ParsedURL parse(const std::string& text);
    static std::string format(const ParsedURL& url);
    // Letters, digits and "-._~" kept; every other byte as %XX (upper-case hex).
    static std::string encode(const std::string& text);
    // As encode, also keeping "#$&+,/:;=?@".
    static std::string encodeURI(const std::string& text);
    // A path and query as a request line can carry them: control bytes, space, bytes past
    // ASCII and "\"<>\\^`{|}" become %XX; everything else, '%' included, stays.
    static std::string encodeRequestTarget(const std::string& text);
    // %XX to its byte and '+' to a space; a malformed escape is copied as it stands.
    static std::string decode(const std::string& text);
    static std::string decodeURI(const std::string& text) { return decode(text); }
};

} // namespace vesk::stdlib
