#pragma once

#include "runtime/values/Value.h"
#include "stdlib/text/JsonValue.h"

namespace vesk {

// A script value as JSON. Native methods and the native state of library objects are left out;
// an array or instance met again inside itself (or nested deeper than the JSON reader accepts)
// is written as null.
stdlib::JsonValue veskValueToJson(const Value& value);

} // namespace vesk
