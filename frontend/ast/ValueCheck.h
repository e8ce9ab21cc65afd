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
//
// The low four bits name the check. Described checks (a class, a tuple, an array of those)
// keep their shape in a table (CheckedShape.h) indexed by the upper bits, which only the slow
// path reads: the hot test of a primitive check stays one table lookup by the low bits.
enum class ValueCheck : uint16_t {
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
    Described = 15, // the kind bits of every described check
};

inline constexpr uint16_t VALUE_CHECK_KIND_BITS = 4;
inline constexpr uint16_t VALUE_CHECK_KIND_MASK = (1u << VALUE_CHECK_KIND_BITS) - 1;

inline bool isDescribed(ValueCheck check) { return (uint16_t(check) & VALUE_CHECK_KIND_MASK) == uint16_t(ValueCheck::Described); }

} // namespace vesk
