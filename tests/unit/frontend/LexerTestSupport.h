/*
 * Helpers that lex a string in one call and turn the tokens, positions and diagnostics into
 * compact text, so that a test can compare a whole result with one string. lex() returns the
 * engine together with the tokens, and the formatting functions read from those two.
 */
#pragma once

#include "frontend/Lexer.h"

#include <string>
#include <vector>

namespace vesk::test {

struct Lexed {
    DiagnosticEngine engine;
    std::vector<Token> tokens;
};

inline Lexed lex(const std::string& text, const char* file = "t.vesk") {
    Lexed result;
    // The lexer reports into the engine of this very result, so each call starts without errors
    // and its diagnostics travel with its tokens.
    Lexer lexer(text, FilePath(file), result.engine);
    result.tokens = lexer.tokenize();
    return result;
}

// "Kind" or "Kind(lexeme)" per token, blank-separated, EndOfFile left out; identifiers,
// literals and errors show their lexeme, everything else only its kind.
inline std::string kinds(const std::vector<Token>& tokens) {
    std::string out;
    for (const Token& t : tokens) {
        if (t.type == TokenType::EndOfFile)
            continue;
        if (!out.empty())
            out += ' ';
        out += tokenTypeName(t.type);
        // The range test relies on the order of the enumerators: everything from IntegerLiteral to
        // StringLiteral must be a literal, as FloatLiteral is. A kind placed between them would
        // print its lexeme too.
        if (t.type == TokenType::Identifier || t.type == TokenType::Error ||
            (t.type >= TokenType::IntegerLiteral && t.type <= TokenType::StringLiteral))
            out += "(" + t.lexeme + ")";
    }
    return out;
}

// Discards the engine, so a test that also cares about errors has to call lex() itself.
inline std::string kinds(const std::string& text) { return kinds(lex(text).tokens); }

// "line:column@offset+length"
inline std::string where(const Token& t) {
    return std::to_string(t.location.line) + ":" + std::to_string(t.location.column) + "@" +
           std::to_string(t.location.offset) + "+" + std::to_string(t.location.length);
}

// "CODE line:column+length message" per diagnostic, joined by " | ".
inline std::string errors(const DiagnosticEngine& engine) {
    std::string out;
    for (const Diagnostic& d : engine.diagnostics) {
        if (!out.empty())
            out += " | ";
        out += d.code + " " + std::to_string(d.location.line) + ":" + std::to_string(d.location.column) + "+" +
               std::to_string(d.location.length) + " " + d.message;
    }
    return out;
}

} // namespace vesk::test
