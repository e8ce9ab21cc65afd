#pragma once

#include "frontend/ast/ValueCheck.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/values/Value.h"

#include <cstdint>

namespace vesk {

// The tag a primitive check asks for, by the check's kind bits; Null for the array and
// described checks, whose values are looked into on the slow path.
inline constexpr ValueType CHECKED_TAG[VALUE_CHECK_KIND_MASK + 1] = {
    ValueType::Null, ValueType::Int,  ValueType::Float, ValueType::String, ValueType::Bool, ValueType::Null,
    ValueType::Null, ValueType::Null, ValueType::Null,  ValueType::Null,   ValueType::Null, ValueType::Null,
    ValueType::Null, ValueType::Null, ValueType::Null,  ValueType::Null};
static_assert(uint16_t(ValueCheck::BooleanArrayArray) < uint16_t(ValueCheck::Described));

// Whether a value passes a check as it is: no check, null, or the checked primitive kind.
// Conversions, arrays, classes and tuples are for the slow path.
[[gnu::always_inline]] inline bool fitsAsIs(const Value& value, ValueCheck check) {
    if (check == ValueCheck::None) [[likely]] return true;
    return value.tag == ValueType::Null || value.tag == CHECKED_TAG[uint16_t(check) & VALUE_CHECK_KIND_MASK];
}

// Whether a value passes an array check of a primitive element kind (or of arrays of those) as
// it is: an array already held as that element kind, so no element needs looking at.
[[gnu::always_inline]] inline bool settledArray(const Value& value, ValueCheck check) {
    static_assert(uint16_t(ValueCheck::IntArray) - uint16_t(ValueCheck::Int) == 4 &&
                      uint16_t(ValueCheck::BooleanArray) - uint16_t(ValueCheck::Boolean) == 4 &&
                      uint16_t(ValueCheck::IntArrayArray) - uint16_t(ValueCheck::IntArray) == 4 &&
                      uint16_t(ValueCheck::BooleanArrayArray) - uint16_t(ValueCheck::BooleanArray) == 4,
                  "an array check is its element's check plus four");
    uint16_t code = uint16_t(check);
    if (code < uint16_t(ValueCheck::IntArray) || code > uint16_t(ValueCheck::BooleanArrayArray)) return false;
    auto* array = value.as<ArrayObject>();
    return array && uint16_t(array->elementCheck) == code - 4;
}

} // namespace vesk
