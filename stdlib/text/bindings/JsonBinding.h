#pragma once

#include "runtime/values/Value.h"
#include "stdlib/text/JsonValue.h"

namespace vesk {

// A script value as JSON. Library objects' native methods are left out; an array or
// instance met again inside itself (or nested deeper than JSON text may be) is written as null.
stdlib::JsonValue veskValueToJson(const Value& value);

} // namespace vesk
