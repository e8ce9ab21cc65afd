/*
 * Scans string literals, numbers and names into tokens, working on the cursor (pos, line and
 * column) that the Lexer's methods share. scanString expects the opening quote to be consumed
 * already, while the number and name scanners start on the first character. A scan leaves the
 * cursor just past what it read, and the token's location ends there. A bad literal is recorded in
 * the engine and still yields a token, so scanning can go on.
 */
#include "frontend/Keywords.h"
#include "frontend/Lexer.h"

#include <charconv>
#include <cmath>

namespace vesk {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_'; }

} // namespace

Token Lexer::scanString() {
    uint64_t startOffset = pos - 1, startLine = line, startColumn = column - 1;
    std::string value;
    for (;;) {
        // Copy plain runs in one go; only quotes and backslashes need a decision.
        uint64_t run = pos;
        // This loop bypasses advance(), so its line and column updates must stay the same as
        // there.
        while (run < source.size() && source[run] != '"' && source[run] != '\\') {
            if (source[run] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
            ++run;
        }
        value.append(source, pos, run - pos);
        pos = run;

        if (isAtEnd())
            break;
        // The run stopped on a quote or a backslash, so a byte that is not a quote starts an
        // escape.
        if (advance() == '"')
            return Token(TokenType::StringLiteral, std::move(value), makeLocation(startOffset, startLine, startColumn));
        if (isAtEnd())
            break; // a backslash as the last byte
        char escaped = advance();
        switch (escaped) {
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case '0': value += '\0'; break;
        // Braces keep their backslash so interpolation can tell a literal brace from a hole.
        case '{': value += "\\{"; break;
        case '}': value += "\\}"; break;
        default: value += escaped; break;
        }
    }
    SourceLocation location = makeLocation(startOffset, startLine, startColumn);
    diagnostics->error("E0003", "unterminated string literal", location);
    return Token(TokenType::Error, std::move(value), location);
}

Token Lexer::scanNumber() {
    uint64_t startOffset = pos, startLine = line, startColumn = column;
    while (isDigit(peek()))
        advance();
    TokenType type = TokenType::IntegerLiteral;
    // The point joins the number only before a digit: "3.14" is one float, while "3.x" stops after
    // the 3.
    if (peek() == '.' && isDigit(peek(1))) {
        type = TokenType::FloatLiteral;
        advance();
        while (isDigit(peek()))
            advance();
    }
    Token number(type, source.substr(startOffset, pos - startOffset), makeLocation(startOffset, startLine, startColumn));
    checkNumberRange(number);
    return number;
}

// A literal whose value the syntax tree cannot hold is an error, not a silent 0.
void Lexer::checkNumberRange(const Token& number) {
    std::string_view text = number.lexeme;
    std::string_view whole = text.substr(0, text.find('.'));
    // Leading zeros do not count: "007" has one digit, "000" none.
    size_t firstSignificant = whole.find_first_not_of('0');
    size_t digits = firstSignificant == std::string_view::npos ? 0 : whole.size() - firstSignificant;

    if (number.type == TokenType::IntegerLiteral) {
        static constexpr std::string_view MAX_INT64_TEXT = "9223372036854775807";
        // Of two texts with 19 digits each, the larger number sorts later, so 9223372036854775808
        // is rejected by its last digit.
        if (digits > MAX_INT64_TEXT.size() || (digits == MAX_INT64_TEXT.size() && whole.substr(firstSignificant) > MAX_INT64_TEXT))
            diagnostics->error("E0004", "integer literal '" + number.lexeme + "' is too large", number.location);
        return;
    }
    // Below 309 digits before the point a double cannot overflow; only then is the conversion needed.
    if (digits < 309)
        return;
    double value = 0;
    // With 309 digits the value decides: 1 followed by 308 zeros fits, 2 followed by 308 zeros
    // does not.
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range || std::isinf(value))
        diagnostics->error("E0004", "float literal '" + number.lexeme + "' is too large", number.location);
}

Token Lexer::scanIdentifierOrKeyword() {
    uint64_t startOffset = pos, startLine = line, startColumn = column;
    // No name character is a line break, so line can stay as it is.
    while (pos < source.size() && isNameChar(source[pos])) {
        ++pos;
        ++column;
    }
    std::string_view text(source.data() + startOffset, pos - startOffset);
    return Token(keywordOrIdentifier(text), std::string(text), makeLocation(startOffset, startLine, startColumn));
}

} // namespace vesk
