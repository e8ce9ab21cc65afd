#pragma once

#include <string>

#include "runtime/values/Value.h"
#include "stdlib/text/JsonValue.h"

namespace vesk {

class Interpreter;

// A script value as JSON. Native methods and the native state of library objects are left out;
// an array or instance met again inside itself is written as null. Arrays and instances nested
// deeper than the JSON reader accepts raise std::runtime_error("JSON nesting too deep"), here
// and in writeScriptJson.
stdlib::JsonValue veskValueToJson(const Value& value);

// The JSON text of a script value, written straight from the value: the same text as
// Encoding::jsonStringify(veskValueToJson(value), indent) without the tree in between.
std::string writeScriptJson(const Value& value, int indent);

// The script value of a JSON text, read straight into script values: the same value as
// makeJsonValue of Encoding::jsonParse, without the tree in between; null when malformed.
Value readScriptJson(Interpreter& interpreter, const std::string& text);

} // namespace vesk
