#pragma once

#include <cstdint>
#include <string_view>

namespace vesk {

// The kinds of token, a scoped enumeration so that names like `String` or `Error` stay
// out of the namespace. The values are shared by the lexer, the parser and the syntax tree
// (operators of unary, binary and assignment nodes) and are never renumbered.
enum class TokenType : int32_t {
    // Special and literal tokens, and the keywords that name values and built-in types.
    EndOfFile = 0,
    Error = 1,
    Newline = 2,
    IntegerLiteral = 3,
    FloatLiteral = 4,
    StringLiteral = 5,
    True = 6,
    False = 7,
    Null = 8,
    Identifier = 9,
    Int = 10,
    Float = 11,
    String = 12,
    Bool = 13,
    Void = 14,

    // Keywords.
    Let = 15,
    Function = 16,
    Class = 17,
    New = 18,
    If = 19,
    Else = 20,
    While = 21,
    Do = 22,
    For = 23,
    Foreach = 24,
    Switch = 25,
    Match = 26,
    Case = 27,
    Default = 28,
    Break = 29,
    Continue = 30,
    Return = 31,
    Use = 32,
    Not = 33,
    Try = 34,
    Catch = 35,
    Finally = 36,
    Throw = 37,
    Async = 38,
    Await = 39,
    Component = 40,
    State = 41,
    Effect = 42,
    Style = 43,
    Route = 44,
    Global = 45,
    Js = 46,
    When = 47,
    Cleanup = 48,

    // Operators and punctuation.
    Arrow = 49,
    Plus = 50,
    Minus = 51,
    Star = 52,
    Slash = 53,
    Percent = 54,
    PlusPlus = 55,
    MinusMinus = 56,
    Assign = 57,
    PlusAssign = 58,
    MinusAssign = 59,
    StarAssign = 60,
    SlashAssign = 61,
    PercentAssign = 62,
    EqualEqual = 63,
    NotEqual = 64,
    Less = 65,
    Greater = 66,
    LessEqual = 67,
    GreaterEqual = 68,
    AndAnd = 69,
    OrOr = 70,
    DotDot = 71,
    LeftParen = 72,
    RightParen = 73,
    LeftBrace = 74,
    RightBrace = 75,
    LeftBracket = 76,
    RightBracket = 77,
    Colon = 78,
    Comma = 79,
    Dot = 80,
    Semicolon = 81,
    At = 82,
};

inline constexpr int32_t TOKEN_TYPE_COUNT = 83;

// The enumerator's name, e.g. "PlusAssign" (for test output and debugging).
std::string_view tokenTypeName(TokenType type);

inline constexpr int32_t tokenTypeValue(TokenType type) { return static_cast<int32_t>(type); }

// The fixed spelling of an operator or punctuation token ("+=", "("), else empty.
std::string_view tokenTypeSpelling(TokenType type);

// Keywords, the literal keywords true/false/null and the built-in type names.
inline constexpr bool isKeyword(TokenType type) {
    return (type >= TokenType::True && type <= TokenType::Null) || (type >= TokenType::Int && type <= TokenType::Cleanup);
}

} // namespace vesk
