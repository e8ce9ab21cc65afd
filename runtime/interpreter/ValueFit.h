#pragma once

#include "frontend/ast/ValueCheck.h"
#include "runtime/values/Value.h"

#include <cstdint>

namespace vesk {

// The tag a primitive check asks for; Null for the array checks, whose values are looked into
// on the slow path.
inline constexpr ValueType CHECKED_TAG[] = {ValueType::Null,   ValueType::Int,  ValueType::Float, ValueType::String,
                                            ValueType::Bool,   ValueType::Null, ValueType::Null,  ValueType::Null,
                                            ValueType::Null,   ValueType::Null, ValueType::Null,  ValueType::Null,
                                            ValueType::Null};
static_assert(sizeof(CHECKED_TAG) / sizeof(CHECKED_TAG[0]) == size_t(ValueCheck::BooleanArrayArray) + 1);

// Whether a value passes a check as it is: no check, null, or the checked primitive kind.
// Conversions and arrays are for the slow path.
[[gnu::always_inline]] inline bool fitsAsIs(const Value& value, ValueCheck check) {
    if (check == ValueCheck::None) [[likely]] return true;
    return value.tag == ValueType::Null || value.tag == CHECKED_TAG[uint8_t(check)];
}

} // namespace vesk
