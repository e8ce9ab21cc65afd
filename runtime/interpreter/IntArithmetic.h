#pragma once

#include "frontend/ast/ResolvedOp.h"
#include "runtime/values/Value.h"

#include <cstdint>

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

} // namespace vesk
