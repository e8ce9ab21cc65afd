#pragma once

#include "frontend/SourceLocation.h"
#include "frontend/TokenType.h"

#include <string>
#include <utility>

namespace vesk {

// One token: its kind, its text (decoded for strings, "\\n" for every Newline) and where it is.
struct Token {
    TokenType type = TokenType::EndOfFile;
    std::string lexeme;
    SourceLocation location;

    Token() = default;
    Token(TokenType type, std::string lexeme, SourceLocation location)
        : type(type), lexeme(std::move(lexeme)), location(location) {}

    bool is(TokenType t) const { return type == t; }
};

} // namespace vesk
