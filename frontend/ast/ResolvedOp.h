#pragma once

#include <cstdint>

namespace vesk {

// The operation code the checker writes into a BinaryExpr when both operand types are
// known; the interpreter takes the matching fast path. 0 (and anything above 20) means
// the generic path.
enum class ResolvedOp : uint8_t {
    Generic = 0,
    IntAdd = 1,
    IntSub = 2,
    IntMul = 3,
    IntDiv = 4,
    IntMod = 5,
    IntLt = 6,
    IntLe = 7,
    IntGt = 8,
    IntGe = 9,
    IntEq = 10,
    IntNe = 11,
    FloatAdd = 12,
    FloatSub = 13,
    FloatMul = 14,
    FloatDiv = 15,
    FloatLt = 16,
    FloatLe = 17,
    FloatGt = 18,
    FloatGe = 19,
    StringConcat = 20,
};

inline constexpr uint8_t resolvedOpValue(ResolvedOp op) { return static_cast<uint8_t>(op); }

} // namespace vesk
