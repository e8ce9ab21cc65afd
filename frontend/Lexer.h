#pragma once

#include "frontend/DiagnosticEngine.h"
#include "frontend/Token.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// Turns the text of one source file into tokens in one pass. Lexical errors are recorded in
// the engine and never stop the scan: the result always ends with an EndOfFile token.
class Lexer {
public:
    // Registers the text with the engine under `fileName`, replacing an earlier text of that path.
    Lexer(std::string source, FilePath fileName, DiagnosticEngine& engine);

    std::vector<Token> tokenize();

private:
    char peek(uint64_t offset = 0) const { return pos + offset < source.size() ? source[pos + offset] : '\0'; }
    bool isAtEnd() const { return pos >= source.size(); }
    char advance() {
        if (isAtEnd())
            return '\0';
        char c = source[pos++];
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        return c;
    }
    bool match(char expected) {
        if (isAtEnd() || source[pos] != expected)
            return false;
        advance();
        return true;
    }
    SourceLocation makeLocation(uint64_t startOffset, uint64_t startLine, uint64_t startColumn) const {
        return SourceLocation(fileName, startLine, startColumn, startOffset, pos - startOffset);
    }

    Token scanToken();
    Token scanString();
    Token scanNumber();
    Token scanIdentifierOrKeyword();
    bool looksLikeNegation(const std::vector<Token>& tokens) const;
    void skipSingleLineComment();
    void skipMultiLineComment();

    Token unexpectedCharacter(std::string_view character, const SourceLocation& location);
    Token unexpectedByte(char byte, const SourceLocation& location);
    void checkNumberRange(const Token& number);

    std::string source;
    FilePath fileName;
    DiagnosticEngine* diagnostics;
    uint64_t pos = 0;
    uint64_t line = 1;
    uint64_t column = 1;
};

} // namespace vesk
