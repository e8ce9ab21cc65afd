#pragma once

#include <string>

#include "stdlib/text/JsonValue.h"

namespace vesk::stdlib {

// Writes a JsonValue as compact (indent <= 0) or indented JSON text. The tree is walked with
// an explicit stack so that deep values cannot exhaust the call stack.
class JsonWriter {
public:
    static std::string write(const JsonValue& value, int indent);
    static void writeString(std::string& out, const std::string& text);
    static void writeNumber(std::string& out, double number);
};

} // namespace vesk::stdlib
