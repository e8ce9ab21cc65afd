#pragma once

#include "frontend/TokenType.h"
#include "runtime/objects/StringObject.h"
#include "runtime/values/Value.h"

#include <optional>

namespace vesk {

// A comparison of two strings (both holding a string object) under a generic operator, read in
// place: equality by content, order byte by byte, as the generic operators decide them. Any other
// operator (a join) is left to the generic path. Comparing allocates nothing, so nothing is rooted.
inline std::optional<Value> stringComparison(TokenType op, const Value& left, const Value& right) {
    std::string_view a = textOf(left);
    std::string_view b = textOf(right);
    switch (op) {
    case TokenType::EqualEqual: return Value::fromBool(left.object == right.object || a == b);
    case TokenType::NotEqual: return Value::fromBool(!(left.object == right.object || a == b));
    case TokenType::Less: return Value::fromBool(a.compare(b) < 0);
    case TokenType::LessEqual: return Value::fromBool(a.compare(b) <= 0);
    case TokenType::Greater: return Value::fromBool(a.compare(b) > 0);
    case TokenType::GreaterEqual: return Value::fromBool(a.compare(b) >= 0);
    default: return std::nullopt;
    }
}

} // namespace vesk
