#pragma once

#include "runtime/values/Value.h"

#include <string>

namespace vesk {

// The name of a value's type as scripts see it (`typeof`, type errors at run time).
std::string scriptTypeName(const Value& value);

} // namespace vesk
