#pragma once

#include "runtime/gc/GcObject.h"

#include <string>

namespace vesk {

// Text of an array or tuple: elements separated by ", ", strings in double quotes, nested arrays
// and tuples written the same way. Walks an explicit stack, so deep nesting costs no native
// stack; an array or tuple met again inside itself is written as "[...]" or "(...)".
std::string compositeText(const GcObject* root);

} // namespace vesk
