#pragma once

#include "frontend/TokenType.h"
#include "runtime/objects/StringObject.h"
#include "runtime/values/Value.h"

#include <optional>
#include <string_view>

namespace vesk {

// Whether `op` is one of the six comparisons two strings answer by their text.
constexpr bool isTextComparison(TokenType op) {
    switch (op) {
    case TokenType::EqualEqual:
    case TokenType::NotEqual:
    case TokenType::Less:
    case TokenType::LessEqual:
    case TokenType::Greater:
    case TokenType::GreaterEqual: return true;
    default: return false;
    }
}

// Two texts under a comparison: equality by content, order byte by byte (bytes unsigned), as
// the generic operators decide them for two strings. Every path comparing strings asks this.
template <TokenType OP> [[gnu::always_inline]] inline bool textsCompare(std::string_view a, std::string_view b) {
    static_assert(isTextComparison(OP));
    if constexpr (OP == TokenType::EqualEqual) return a == b;
    else if constexpr (OP == TokenType::NotEqual) return a != b;
    else if constexpr (OP == TokenType::Less) return a.compare(b) < 0;
    else if constexpr (OP == TokenType::LessEqual) return a.compare(b) <= 0;
    else if constexpr (OP == TokenType::Greater) return a.compare(b) > 0;
    else return a.compare(b) >= 0;
}

// A comparison of two strings (both holding a string object) under a generic operator, read in
// place. Any other operator (a join) is left to the generic path. Comparing allocates nothing,
// so nothing is rooted.
inline std::optional<Value> stringComparison(TokenType op, const Value& left, const Value& right) {
    if (op == TokenType::EqualEqual && left.object == right.object) return Value::fromBool(true);
    if (op == TokenType::NotEqual && left.object == right.object) return Value::fromBool(false);
    std::string_view a = textOf(left);
    std::string_view b = textOf(right);
    switch (op) {
    case TokenType::EqualEqual: return Value::fromBool(textsCompare<TokenType::EqualEqual>(a, b));
    case TokenType::NotEqual: return Value::fromBool(textsCompare<TokenType::NotEqual>(a, b));
    case TokenType::Less: return Value::fromBool(textsCompare<TokenType::Less>(a, b));
    case TokenType::LessEqual: return Value::fromBool(textsCompare<TokenType::LessEqual>(a, b));
    case TokenType::Greater: return Value::fromBool(textsCompare<TokenType::Greater>(a, b));
    case TokenType::GreaterEqual: return Value::fromBool(textsCompare<TokenType::GreaterEqual>(a, b));
    default: return std::nullopt;
    }
}

} // namespace vesk
