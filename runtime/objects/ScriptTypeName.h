#pragma once

#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <string>

namespace vesk {

// The name of a value's type as scripts see it (`typeof`, type errors at run time).
std::string scriptTypeName(const Value& value);
// The same name, interned: a caller can keep one string per name.
Name scriptTypeNameOf(const Value& value);

} // namespace vesk
