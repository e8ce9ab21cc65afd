#pragma once

#include "frontend/TokenType.h"
#include "frontend/ast/ResolvedOp.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <optional>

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

// The generic path's result for two numbers of which one at least is a float: its arithmetic
// (none fails: a float divided by zero is an infinity or nan) and comparisons, the int taken as
// a double; nothing for any other operator.
inline std::optional<Value> mixedNumberGeneric(TokenType op, double a, double b) {
    switch (op) {
    case TokenType::Plus: return Value::fromFloat(a + b);
    case TokenType::Minus: return Value::fromFloat(a - b);
    case TokenType::Star: return Value::fromFloat(a * b);
    case TokenType::Slash: return Value::fromFloat(a / b);
    case TokenType::Percent: return Value::fromFloat(std::fmod(a, b));
    default: return numberComparison(op, a, b);
    }
}

} // namespace vesk
