#pragma once

#include "frontend/TokenType.h"
#include "runtime/interpreter/FloatArithmetic.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/values/Value.h"

#include <cmath>

namespace vesk {

// `current op= operand` for two numbers where the generic operation cannot fail, giving what it
// gives: two ints wrap, an int beside a float is taken as a double, `%=` on a float is fmod.
// False, `result` untouched, for anything else (a string, null, a Boolean, an object, an int
// divided by zero): the generic path decides those, reporting what it reports.
template <TokenType OP>
[[gnu::always_inline]] inline bool compoundNumbers(const Value& current, const Value& operand, Value& result) {
    if (current.tag == ValueType::Int && operand.tag == ValueType::Int) [[likely]] {
        const int64_t a = current.integer, b = operand.integer;
        if constexpr (OP == TokenType::PlusAssign) result = Value::fromInt(wrapAdd(a, b));
        else if constexpr (OP == TokenType::MinusAssign) result = Value::fromInt(wrapSub(a, b));
        else if constexpr (OP == TokenType::StarAssign) result = Value::fromInt(wrapMul(a, b));
        else {
            if (b == 0) [[unlikely]] return false;
            result = Value::fromInt(OP == TokenType::SlashAssign ? wrapDiv(a, b) : wrapMod(a, b));
        }
        return true;
    }
    auto isNumber = [](const Value& value) { return value.tag == ValueType::Int || value.tag == ValueType::Float; };
    if (!isNumber(current) || !isNumber(operand)) return false;
    const double a = numberOf(current), b = numberOf(operand);
    if constexpr (OP == TokenType::PlusAssign) result = Value::fromFloat(a + b);
    else if constexpr (OP == TokenType::MinusAssign) result = Value::fromFloat(a - b);
    else if constexpr (OP == TokenType::StarAssign) result = Value::fromFloat(a * b);
    else if constexpr (OP == TokenType::SlashAssign) result = Value::fromFloat(a / b);
    else result = Value::fromFloat(std::fmod(a, b));
    return true;
}

// The same with the operator known only at run time (false for any other token).
inline bool compoundNumbers(TokenType op, const Value& current, const Value& operand, Value& result) {
    switch (op) {
    case TokenType::PlusAssign: return compoundNumbers<TokenType::PlusAssign>(current, operand, result);
    case TokenType::MinusAssign: return compoundNumbers<TokenType::MinusAssign>(current, operand, result);
    case TokenType::StarAssign: return compoundNumbers<TokenType::StarAssign>(current, operand, result);
    case TokenType::SlashAssign: return compoundNumbers<TokenType::SlashAssign>(current, operand, result);
    case TokenType::PercentAssign: return compoundNumbers<TokenType::PercentAssign>(current, operand, result);
    default: return false;
    }
}

} // namespace vesk
