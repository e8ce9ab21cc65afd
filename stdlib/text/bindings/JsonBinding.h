#pragma once

#include "runtime/values/Value.h"
#include "stdlib/text/JsonValue.h"

namespace vesk {

// A script value as JSON. Native methods and the native state of library objects are left out;
// an array or instance met again inside itself is written as null. Arrays and instances nested
// deeper than the JSON reader accepts raise std::runtime_error("JSON nesting too deep").
stdlib::JsonValue veskValueToJson(const Value& value);

} // namespace vesk
