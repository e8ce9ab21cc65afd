#pragma once

#include "runtime/values/Value.h"

#include <cstddef>
#include <vector>

namespace vesk {

class Interpreter;

// A string, object or Boolean among the first `count` arguments, where numbers belong: its
// payload is no number (a string's is its address). Null counts as 0. Null when all pass.
const Value* nonNumber(const std::vector<Value>& args, size_t count);

// Whether the first `count` arguments of the numeric builtin `name` are all numbers; when one
// is not, the call is refused with a runtime error at the call and the caller yields null.
bool numbersGiven(Interpreter& interp, const char* name, const std::vector<Value>& args, size_t count);

} // namespace vesk
