#pragma once

#include <cstddef>
#include <string>

#include "stdlib/text/JsonValue.h"

namespace vesk::stdlib {

// Recursive-descent reader of one JSON value. Malformed input raises std::runtime_error
// (numbers raise what std::stod raises); Encoding::jsonParse turns that into an error text.
class JsonParser {
public:
    // Arrays and objects nested deeper than this fail like any malformed input, so hostile
    // input cannot exhaust the stack.
    static constexpr int MAX_DEPTH = 1000;

    explicit JsonParser(const std::string& text) : text(text) {}

    JsonValue parseValue();
    JsonValue parseObject();
    JsonValue parseString();

    void skipWhitespace();
    bool atEnd() const { return position >= text.size(); }

private:
    const std::string& text;
    size_t position = 0;
    int depth = 0;

    char peek() const { return atEnd() ? '\0' : text[position]; }
    JsonValue parseArray();
    JsonValue parseBoolean();
    JsonValue parseNull();
    JsonValue parseNumber();
    void parseUnicodeEscape(std::string& out);
    void enterContainer();
};

} // namespace vesk::stdlib
