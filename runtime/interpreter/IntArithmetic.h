#pragma once

#include "frontend/ast/ResolvedOp.h"
#include "frontend/TokenType.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <optional>

namespace vesk {

// Script integers wrap around on overflow instead of trapping.
inline int64_t wrapAdd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
inline int64_t wrapSub(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
inline int64_t wrapMul(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
// Truncating division that wraps instead of trapping for the most negative value by -1.
inline int64_t wrapDiv(int64_t a, int64_t b) { return b == -1 ? wrapSub(0, a) : a / b; }
inline int64_t wrapMod(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

// The integer codes that cannot fail: everything from IntAdd to IntNe but division and modulo.
inline bool isTotalIntOperation(ResolvedOp op) {
    return op >= ResolvedOp::IntAdd && op <= ResolvedOp::IntNe && op != ResolvedOp::IntDiv && op != ResolvedOp::IntMod;
}

// The result of a total integer code (see isTotalIntOperation).
inline Value totalIntOperation(ResolvedOp op, int64_t a, int64_t b) {
    switch (op) {
    case ResolvedOp::IntAdd: return Value::fromInt(wrapAdd(a, b));
    case ResolvedOp::IntSub: return Value::fromInt(wrapSub(a, b));
    case ResolvedOp::IntMul: return Value::fromInt(wrapMul(a, b));
    case ResolvedOp::IntLt: return Value::fromBool(a < b);
    case ResolvedOp::IntLe: return Value::fromBool(a <= b);
    case ResolvedOp::IntGt: return Value::fromBool(a > b);
    case ResolvedOp::IntGe: return Value::fromBool(a >= b);
    case ResolvedOp::IntEq: return Value::fromBool(a == b);
    default: return Value::fromBool(a != b);
    }
}

// The comparisons of two numbers of one kind by their operator; nothing for another operator.
template <typename Number> std::optional<Value> numberComparison(TokenType op, Number a, Number b) {
    switch (op) {
    case TokenType::Less: return Value::fromBool(a < b);
    case TokenType::LessEqual: return Value::fromBool(a <= b);
    case TokenType::Greater: return Value::fromBool(a > b);
    case TokenType::GreaterEqual: return Value::fromBool(a >= b);
    case TokenType::EqualEqual: return Value::fromBool(a == b);
    case TokenType::NotEqual: return Value::fromBool(a != b);
    default: return std::nullopt;
    }
}

// The generic path's result for two ints where it cannot fail: its arithmetic and comparisons,
// division and modulo by anything but zero; nothing for any other case.
inline std::optional<Value> totalIntGeneric(TokenType op, int64_t a, int64_t b) {
    switch (op) {
    case TokenType::Plus: return Value::fromInt(wrapAdd(a, b));
    case TokenType::Minus: return Value::fromInt(wrapSub(a, b));
    case TokenType::Star: return Value::fromInt(wrapMul(a, b));
    case TokenType::Slash: return b == 0 ? std::nullopt : std::optional<Value>(Value::fromInt(wrapDiv(a, b)));
    case TokenType::Percent: return b == 0 ? std::nullopt : std::optional<Value>(Value::fromInt(wrapMod(a, b)));
    default: return numberComparison(op, a, b);
    }
}

// A value arithmetic and ordering refuse (a type mismatch): a string or object, or a Boolean,
// whose payload is no number.
[[gnu::always_inline]] inline bool refusesArithmetic(const Value& value) {
    return value.isHeap() || value.tag == ValueType::Bool;
}

} // namespace vesk
