#pragma once

#include "frontend/ast/ValueCheck.h"
#include "runtime/values/Value.h"

namespace vesk {

// Whether a value passes a primitive check as it is: null, or of the checked kind. Arrays and
// conversions are for the slow path.
[[gnu::always_inline]] inline bool fitsAsIs(const Value& value, ValueCheck check) {
    switch (check) {
    case ValueCheck::None: return true;
    case ValueCheck::Int: return value.tag == ValueType::Int || value.tag == ValueType::Null;
    case ValueCheck::Float: return value.tag == ValueType::Float || value.tag == ValueType::Null;
    case ValueCheck::String: return value.tag == ValueType::String || value.tag == ValueType::Null;
    case ValueCheck::Boolean: return value.tag == ValueType::Bool || value.tag == ValueType::Null;
    default: return value.tag == ValueType::Null;
    }
}

} // namespace vesk
