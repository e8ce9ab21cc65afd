/*
 * Gives the name and the fixed spelling of a token type from one constant table. Both lookups use
 * the enumerator's number as the index and check its range first, so a value outside the
 * enumeration yields a fallback instead of a read past the table. The returned views point at
 * string literals and stay valid for the whole run.
 */
#include "frontend/TokenType.h"

namespace vesk {

namespace {

struct TokenTypeInfo {
    std::string_view name;
    std::string_view spelling;
};

// Rows must stand in the order of the enumerators' values: PlusAssign is 58, so its row is the one
// at index 58. A row out of place would silently give wrong names and spellings.
constexpr TokenTypeInfo INFOS[TOKEN_TYPE_COUNT] = {
    {"EndOfFile", ""}, {"Error", ""}, {"Newline", ""}, {"IntegerLiteral", ""}, {"FloatLiteral", ""},
    {"StringLiteral", ""}, {"True", ""}, {"False", ""}, {"Null", ""}, {"Identifier", ""},
    {"Int", ""}, {"Float", ""}, {"String", ""}, {"Bool", ""}, {"Void", ""},
    {"Let", ""}, {"Function", ""}, {"Class", ""}, {"New", ""}, {"If", ""}, {"Else", ""},
    {"While", ""}, {"Do", ""}, {"For", ""}, {"Foreach", ""}, {"Switch", ""}, {"Match", ""},
    {"Case", ""}, {"Default", ""}, {"Break", ""}, {"Continue", ""}, {"Return", ""}, {"Use", ""},
    {"Not", ""}, {"Try", ""}, {"Catch", ""}, {"Finally", ""}, {"Throw", ""}, {"Async", ""},
    {"Await", ""}, {"Component", ""}, {"State", ""}, {"Effect", ""}, {"Style", ""}, {"Route", ""},
    {"Global", ""}, {"Js", ""}, {"When", ""}, {"Cleanup", ""},
    {"Arrow", "->"}, {"Plus", "+"}, {"Minus", "-"}, {"Star", "*"}, {"Slash", "/"}, {"Percent", "%"},
    {"PlusPlus", "++"}, {"MinusMinus", "--"}, {"Assign", "="}, {"PlusAssign", "+="},
    {"MinusAssign", "-="}, {"StarAssign", "*="}, {"SlashAssign", "/="}, {"PercentAssign", "%="},
    {"EqualEqual", "=="}, {"NotEqual", "!="}, {"Less", "<"}, {"Greater", ">"}, {"LessEqual", "<="},
    {"GreaterEqual", ">="}, {"AndAnd", "&&"}, {"OrOr", "||"}, {"DotDot", ".."}, {"LeftParen", "("},
    {"RightParen", ")"}, {"LeftBrace", "{"}, {"RightBrace", "}"}, {"LeftBracket", "["},
    {"RightBracket", "]"}, {"Colon", ":"}, {"Comma", ","}, {"Dot", "."}, {"Semicolon", ";"}, {"At", "@"},
};

} // namespace

std::string_view tokenTypeName(TokenType type) {
    int32_t value = tokenTypeValue(type);
    return value >= 0 && value < TOKEN_TYPE_COUNT ? INFOS[value].name : std::string_view("?");
}

std::string_view tokenTypeSpelling(TokenType type) {
    int32_t value = tokenTypeValue(type);
    // Keywords and literals have an empty spelling too, so an empty result does not tell them from
    // a value out of range.
    return value >= 0 && value < TOKEN_TYPE_COUNT ? INFOS[value].spelling : std::string_view();
}

} // namespace vesk
