#pragma once

#include "frontend/TokenType.h"
#include "runtime/objects/StringObject.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <cstring>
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

// Whether the `n` bytes at `p` and `q` are equal, for sizeof(Word) <= n <= 2 * sizeof(Word):
// a word from each end covers them.
template <typename Word> [[gnu::always_inline]] inline bool coveredEqual(const char* p, const char* q, size_t n) {
    Word p0, q0, p1, q1;
    std::memcpy(&p0, p, sizeof(Word));
    std::memcpy(&q0, q, sizeof(Word));
    std::memcpy(&p1, p + n - sizeof(Word), sizeof(Word));
    std::memcpy(&q1, q + n - sizeof(Word), sizeof(Word));
    return ((p0 ^ q0) | (p1 ^ q1)) == 0;
}

// Whether two texts are equal. Most compared texts are short (a word, a symbol, a kind's
// name): up to 16 bytes they are compared by a few loads that cover them, with no call.
[[gnu::always_inline]] inline bool sameText(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) return n > 16 ? std::memcmp(p, q, n) == 0 : coveredEqual<uint64_t>(p, q, n);
    if (n >= 4) return coveredEqual<uint32_t>(p, q, n);
    // One to three bytes: the first, the middle and the last cover them all.
    return n == 0 || (p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1]);
}

// Two texts under a comparison: equality by content, order byte by byte (bytes unsigned), as
// the generic operators decide them for two strings. Every path comparing strings asks this.
template <TokenType OP> [[gnu::always_inline]] inline bool textsCompare(std::string_view a, std::string_view b) {
    static_assert(isTextComparison(OP));
    if constexpr (OP == TokenType::EqualEqual) return sameText(a, b);
    else if constexpr (OP == TokenType::NotEqual) return !sameText(a, b);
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
