#include "frontend/Lexer.h"

#include <cstdint>
#include <cstdio>
#include <sys/mman.h>

#include "frontend/Utf8.h"

namespace vesk {

namespace {

// Tokens that can end a statement: a line break after them ends it, after anything else
// (an operator, a comma, an opening bracket, a keyword like `let`) the statement goes on.
bool endsStatement(TokenType type) {
    switch (type) {
    case TokenType::IntegerLiteral: case TokenType::FloatLiteral: case TokenType::StringLiteral:
    case TokenType::True: case TokenType::False: case TokenType::Null: case TokenType::Identifier:
    case TokenType::Int: case TokenType::Float: case TokenType::String: case TokenType::Bool: case TokenType::Void:
    case TokenType::Break: case TokenType::Continue: case TokenType::Return: case TokenType::Throw:
    case TokenType::PlusPlus: case TokenType::MinusMinus: case TokenType::Greater:
    case TokenType::RightParen: case TokenType::RightBrace: case TokenType::RightBracket:
        return true;
    default:
        return false;
    }
}

const char* const NEWLINE_LEXEME = "\\n";

// The token vector of a big file is tens of megabytes written once from start to end; in
// 2 MiB pages it takes a few dozen page faults instead of thousands. Only whole large pages
// inside the buffer are advised, and a kernel without them simply declines.
void adviseLargePages(void* data, size_t bytes) {
    constexpr uintptr_t LARGE_PAGE = uintptr_t(2) << 20;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(LARGE_PAGE - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

Lexer::Lexer(std::string source, FilePath fileName, DiagnosticEngine& engine)
    : source(std::move(source)), fileName(fileName), diagnostics(&engine) {
    engine.sources[fileName.str()] = this->source;
    engine.bangComments.erase(fileName.str());
    engine.bangContinuations.erase(fileName.str());
}

// A "!" right before a name or "(" after code on its line ("if (ready && !done)") was
// likely meant as negation; a "!" that opens its line is a deliberate comment.
bool Lexer::looksLikeNegation(const std::vector<Token>& tokens) const {
    char next = peek(1);
    bool operand = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_' || next == '(';
    return operand && !tokens.empty() && tokens.back().location.line == line;
}

std::vector<Token> Lexer::tokenize() {
    std::vector<Token> tokens;
    // Real code has about one token per three or four bytes; capacity that stays unused
    // is never touched, so it costs address space only.
    tokens.reserve(source.size() / 2 + 2);
    adviseLargePages(tokens.data(), tokens.capacity() * sizeof(Token));
    // A UTF-8 byte-order mark that editors on some systems put first is no text: it is
    // skipped, and the first line's columns count from after it (as an editor shows them).
    if (pos == 0 && std::string_view(source).substr(0, UTF8_BOM.size()) == UTF8_BOM) pos = UTF8_BOM.size();
    while (!isAtEnd()) {
        char c = source[pos];
        switch (c) {
        case '!':
            if (peek(1) != '=') {
                if (looksLikeNegation(tokens))
                    diagnostics->bangComments[fileName.str()].push_back(SourceLocation(fileName, line, column, pos, 1));
                skipSingleLineComment();
                continue;
            }
            break;
        case '/':
            if (peek(1) == '*') {
                advance();
                advance();
                skipMultiLineComment();
                continue;
            }
            break;
        case ' ':
        case '\t':
        case '\r':
            advance();
            continue;
        case '\n': {
            SourceLocation at(fileName, line, column, pos, 1);
            advance();
            if (!tokens.empty() && endsStatement(tokens.back().type))
                tokens.emplace_back(TokenType::Newline, NEWLINE_LEXEME, at);
            continue;
        }
        default:
            break;
        }
        tokens.push_back(scanToken());
    }

    SourceLocation end(fileName, line, column, pos, 0);
    if (!tokens.empty() && endsStatement(tokens.back().type))
        tokens.emplace_back(TokenType::Newline, NEWLINE_LEXEME, end);
    tokens.emplace_back(TokenType::EndOfFile, std::string(), end);
    return tokens;
}

Token Lexer::scanToken() {
    uint64_t startOffset = pos, startLine = line, startColumn = column;
    char c = advance();
    auto make = [&](TokenType type) {
        return Token(type, std::string(tokenTypeSpelling(type)), makeLocation(startOffset, startLine, startColumn));
    };

    switch (c) {
    case '+': return make(match('+') ? TokenType::PlusPlus : match('=') ? TokenType::PlusAssign : TokenType::Plus);
    case '-':
        return make(match('-') ? TokenType::MinusMinus
                    : match('=') ? TokenType::MinusAssign
                    : match('>') ? TokenType::Arrow
                                 : TokenType::Minus);
    case '*': return make(match('=') ? TokenType::StarAssign : TokenType::Star);
    case '/':
        if (peek() == '/') {
            skipSingleLineComment();
            return Token(TokenType::Newline, NEWLINE_LEXEME, makeLocation(startOffset, startLine, startColumn));
        }
        return make(match('=') ? TokenType::SlashAssign : TokenType::Slash);
    case '%': return make(match('=') ? TokenType::PercentAssign : TokenType::Percent);
    case '=': return make(match('=') ? TokenType::EqualEqual : TokenType::Assign);
    case '!':
        if (match('='))
            return make(TokenType::NotEqual);
        break; // tokenize treats any other "!" as a comment; kept as an error for safety
    case '<': return make(match('=') ? TokenType::LessEqual : TokenType::Less);
    case '>': return make(match('=') ? TokenType::GreaterEqual : TokenType::Greater);
    case '&':
        if (match('&'))
            return make(TokenType::AndAnd);
        break;
    case '|':
        if (match('|'))
            return make(TokenType::OrOr);
        break;
    case '.': return make(match('.') ? TokenType::DotDot : TokenType::Dot);
    case '(': return make(TokenType::LeftParen);
    case ')': return make(TokenType::RightParen);
    case '{': return make(TokenType::LeftBrace);
    case '}': return make(TokenType::RightBrace);
    case '[': return make(TokenType::LeftBracket);
    case ']': return make(TokenType::RightBracket);
    case ':': return make(TokenType::Colon);
    case ',': return make(TokenType::Comma);
    case ';': return make(TokenType::Semicolon);
    case '@': return make(TokenType::At);
    case '"': return scanString();
    default:
        if (c >= '0' && c <= '9') {
            pos = startOffset;
            column = startColumn;
            return scanNumber();
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            pos = startOffset;
            column = startColumn;
            return scanIdentifierOrKeyword();
        }
        break;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
        // A whole UTF-8 character is one error that quotes it; a byte that starts no
        // character is named by its value, so no message ever holds broken UTF-8.
        size_t length = utf8CharLength(source, startOffset);
        if (length == 0)
            return unexpectedByte(c, makeLocation(startOffset, startLine, startColumn));
        for (size_t i = 1; i < length; ++i)
            advance();
        return unexpectedCharacter(std::string_view(source).substr(startOffset, length),
                                   makeLocation(startOffset, startLine, startColumn));
    }
    return unexpectedCharacter(std::string_view(&c, 1), makeLocation(startOffset, startLine, startColumn));
}

Token Lexer::unexpectedCharacter(std::string_view character, const SourceLocation& location) {
    // Binary data yields one of these per byte; the engine keeps only the first errors of a file.
    diagnostics->error("E0002", "unexpected character '" + std::string(character) + "'", location);
    return Token(TokenType::Error, std::string(character), location);
}

Token Lexer::unexpectedByte(char byte, const SourceLocation& location) {
    char name[5];
    std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned char>(byte));
    diagnostics->error("E0002", std::string("unexpected byte ") + name + " (not UTF-8 text)", location);
    return Token(TokenType::Error, std::string(1, byte), location);
}

void Lexer::skipSingleLineComment() {
    while (!isAtEnd() && source[pos] != '\n') {
        ++pos;
        ++column;
    }
}

void Lexer::skipMultiLineComment() {
    // Entered after "/*": the comment starts two bytes back, on this line.
    uint64_t startOffset = pos - 2, startLine = line, startColumn = column - 2;
    while (!isAtEnd()) {
        if (source[pos] == '*' && peek(1) == '/') {
            advance();
            advance();
            return;
        }
        advance();
    }
    diagnostics->error("E0001", "unterminated multi-line comment", makeLocation(startOffset, startLine, startColumn));
}

} // namespace vesk
