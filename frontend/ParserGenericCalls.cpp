// The lookahead that tells generic arguments of a call (make<int>(3)) from comparisons
// (a < b && c > (d)) after a name and "<".
#include "frontend/Parser.h"

#include <limits>

namespace vesk {

namespace {

constexpr uint64_t NO_CLOSE = std::numeric_limits<uint64_t>::max();

bool isTypeName(TokenType type) {
    switch (type) {
    case TokenType::Int: case TokenType::Float: case TokenType::String: case TokenType::Bool:
    case TokenType::Void: case TokenType::Identifier:
        return true;
    default:
        return false;
    }
}

} // namespace

// It is a call when the matching ">" on the same line is directly followed by "(" and
// everything between the brackets reads as type annotations. On a match the cursor moves
// to that "(" and the arguments between are dropped.
bool Parser::genericCallFollows(uint64_t lessIndex) {
    const uint64_t last = tokens.size() - 1;
    auto known = angleClose_.find(lessIndex);
    if (known == angleClose_.end()) {
        // One scan settles every "<" it passes, so nested and later lookaheads cost nothing.
        std::vector<uint64_t> open{lessIndex};
        for (uint64_t k = lessIndex + 1;; ++k) {
            const Token& token = tokens[std::min(k, last)];
            if (token.is(TokenType::EndOfFile) || token.is(TokenType::Newline) || token.is(TokenType::Semicolon)) {
                for (uint64_t index : open) angleClose_[index] = NO_CLOSE;
                break;
            }
            if (token.is(TokenType::Less)) {
                open.push_back(k);
            } else if (token.is(TokenType::Greater)) {
                angleClose_[open.back()] = k;
                open.pop_back();
                if (open.empty()) break;
            }
        }
        known = angleClose_.find(lessIndex);
    }
    if (known->second == NO_CLOSE) return false;
    uint64_t after = known->second + 1;
    if (after > last || !tokens[after].is(TokenType::LeftParen)) return false;
    // "<>" holds nothing that could be an operand: it stays a call as it always was.
    if (after != lessIndex + 2 && skipGenericArguments(lessIndex, 0) != after) return false;
    current = after;
    return true;
}

// The index after "<" type ("," type)* ">" starting at `less`, or NO_TYPE. Remembered per
// "<": nested lookaheads over one line ask about the same inner brackets again.
uint64_t Parser::skipGenericArguments(uint64_t less, uint32_t depth) {
    auto known = genericEnd_.find(less);
    if (known != genericEnd_.end()) return known->second;
    uint64_t k = skipType(less + 1, depth);
    while (k != NO_TYPE && tokenAt(k).is(TokenType::Comma)) k = skipType(k + 1, depth);
    uint64_t end = k != NO_TYPE && tokenAt(k).is(TokenType::Greater) ? k + 1 : NO_TYPE;
    genericEnd_.emplace(less, end);
    return end;
}

// The index after one type annotation starting at `at` (the forms parseTypeAnnotation
// reads), or NO_TYPE when the tokens there are no type.
uint64_t Parser::skipType(uint64_t at, uint32_t depth) {
    if (depth >= MAX_NESTING_DEPTH) return NO_TYPE;
    uint64_t k = at;
    const Token& first = tokenAt(k);
    if (first.is(TokenType::LeftParen)) {
        k = skipType(k + 1, depth + 1);
        while (k != NO_TYPE && tokenAt(k).is(TokenType::Comma)) k = skipType(k + 1, depth + 1);
        if (k == NO_TYPE || !tokenAt(k).is(TokenType::RightParen)) return NO_TYPE;
        ++k;
    } else if (first.is(TokenType::LeftBracket)) {
        k = skipType(k + 1, depth + 1);
        if (k == NO_TYPE || !tokenAt(k).is(TokenType::RightBracket)) return NO_TYPE;
        ++k;
    } else if (isTypeName(first.type)) {
        ++k;
        if (tokenAt(k).is(TokenType::Less)) {
            k = skipGenericArguments(k, depth + 1);
            if (k == NO_TYPE) return NO_TYPE;
        }
    } else {
        return NO_TYPE;
    }
    while (tokenAt(k).is(TokenType::LeftBracket) && tokenAt(k + 1).is(TokenType::RightBracket)) k += 2;
    return k;
}

const Token& Parser::tokenAt(uint64_t index) const { return tokens[std::min<uint64_t>(index, tokens.size() - 1)]; }

} // namespace vesk
