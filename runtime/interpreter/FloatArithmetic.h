#pragma once

#include "frontend/ast/ResolvedOp.h"
#include "runtime/values/Value.h"

namespace vesk {

// A number operand of a float operation as a double: an int converted, anything else read as
// the float it holds.
inline double numberOf(const Value& value) {
    return value.tag == ValueType::Int ? double(value.integer) : value.number;
}

inline bool isFloatOperation(ResolvedOp op) { return op >= ResolvedOp::FloatAdd && op <= ResolvedOp::FloatGe; }

// The operations whose result is a number: the operands of a larger arithmetic tree.
inline bool isArithmeticOperation(ResolvedOp op) {
    return (op >= ResolvedOp::IntAdd && op <= ResolvedOp::IntMod) || (op >= ResolvedOp::FloatAdd && op <= ResolvedOp::FloatDiv);
}

// The result of a float code (see isFloatOperation); none of them fails.
inline Value floatOperation(ResolvedOp op, double a, double b) {
    switch (op) {
    case ResolvedOp::FloatAdd: return Value::fromFloat(a + b);
    case ResolvedOp::FloatSub: return Value::fromFloat(a - b);
    case ResolvedOp::FloatMul: return Value::fromFloat(a * b);
    case ResolvedOp::FloatDiv: return Value::fromFloat(a / b);
    case ResolvedOp::FloatLt: return Value::fromBool(a < b);
    case ResolvedOp::FloatLe: return Value::fromBool(a <= b);
    case ResolvedOp::FloatGt: return Value::fromBool(a > b);
    default: return Value::fromBool(a >= b);
    }
}

} // namespace vesk
