#pragma once

#include <cstdint>

namespace vesk {

// What the evaluator checks of a value that reaches a typed variable, field, parameter or
// return when the checker could not prove its kind (a value typed `any`, an argument, an
// element received from a channel). Written into the tree by the checker; None costs nothing.
// A Float place takes an Int converted; any other kind but null is a runtime error there. The
// array checks ask for an array (or null) whose every element passes the element's check; an
// Int element of a float array is converted where it stands. The nested ones ask the same of
// an array of such arrays.
enum class ValueCheck : uint8_t {
    None = 0,
    Int,
    Float,
    String,
    Boolean,
    IntArray,
    FloatArray,
    StringArray,
    BooleanArray,
    IntArrayArray,
    FloatArrayArray,
    StringArrayArray,
    BooleanArrayArray,
};

} // namespace vesk
