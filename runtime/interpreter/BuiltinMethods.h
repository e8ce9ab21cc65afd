#pragma once

#include "runtime/values/Name.h"

#include <cstdint>

namespace vesk {

// The methods every string and every array has, told apart once per name: a call site keeps
// its member's kind and dispatches on it, with no comparison of names per call.
enum class StringMethod : uint8_t {
    None,
    Length,
    Contains,
    StartsWith,
    EndsWith,
    Substring,
    Replace,
    Split,
    Trim,
    Upper,
    Lower
};
enum class ArrayMethod : uint8_t { None, Push, Size, Pop, Clear };

StringMethod stringMethodOf(Name member);
ArrayMethod arrayMethodOf(Name member);

} // namespace vesk
