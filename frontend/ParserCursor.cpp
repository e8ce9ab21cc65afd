#include "frontend/Parser.h"

namespace vesk {

namespace {

// A keyword used as a member name (future.finally, regex.match) is a name there, so a line
// break after it ends the statement as after any name; the lexer, which does not look
// back at the ".", emitted no Newline for it.
void addNewlinesAfterKeywordMembers(std::vector<Token>& tokens) {
    auto needsNewline = [&tokens](size_t i) {
        return i > 0 && i + 1 < tokens.size() && isKeyword(tokens[i].type) && tokens[i - 1].is(TokenType::Dot) &&
               tokens[i - 1].location.line == tokens[i].location.line && !tokens[i + 1].is(TokenType::Newline) &&
               (tokens[i + 1].is(TokenType::EndOfFile) || tokens[i + 1].location.line > tokens[i].location.line);
    };
    std::vector<size_t> after;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (needsNewline(i)) after.push_back(i);
    if (after.empty()) return;
    std::vector<Token> result;
    result.reserve(tokens.size() + after.size());
    size_t next = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        result.push_back(std::move(tokens[i]));
        if (next == after.size() || after[next] != i) continue;
        ++next;
        SourceLocation end = result.back().location;
        end.column += end.length;
        end.offset += end.length;
        end.length = 0;
        result.emplace_back(TokenType::Newline, "\\n", end);
    }
    tokens = std::move(result);
}

} // namespace

Parser::Parser(std::vector<Token> tokens, DiagnosticEngine& diagnostics)
    : tokens(std::move(tokens)), diagnostics(&diagnostics) {
    // Every operation relies on a final EndOfFile; a caller that built its own vector may lack it.
    if (this->tokens.empty() || !this->tokens.back().is(TokenType::EndOfFile)) {
        SourceLocation end = this->tokens.empty() ? SourceLocation() : this->tokens.back().location;
        end.offset += end.length;
        end.length = 0;
        this->tokens.emplace_back(TokenType::EndOfFile, std::string(), end);
    }
    addNewlinesAfterKeywordMembers(this->tokens);
}

const Token& Parser::peek(uint64_t offset) const {
    uint64_t last = tokens.size() - 1;
    uint64_t index = current + offset;
    if (index < current || index > last) return tokens[last]; // also guards the sum's overflow
    return tokens[index];
}

const Token& Parser::previous() const {
    if (current == 0) return tokens[0];
    return tokens[std::min<uint64_t>(current, tokens.size()) - 1];
}

bool Parser::isAtEnd() const { return peek().is(TokenType::EndOfFile); }

const Token& Parser::advance() {
    if (!isAtEnd()) ++current;
    return previous();
}

bool Parser::check(TokenType type) const { return type != TokenType::EndOfFile && peek().type == type; }

bool Parser::match(TokenType type) {
    if (!check(type)) return false;
    advance();
    return true;
}

void Parser::skipNewlines() {
    while (peek().is(TokenType::Newline)) advance();
}

namespace {

bool isClosingToken(TokenType type) {
    return type == TokenType::RightParen || type == TokenType::RightBracket || type == TokenType::RightBrace ||
           type == TokenType::Greater;
}

} // namespace

// Messages and codes arrive as views of literals: no string is built unless one is reported.
// A missing closing bracket belongs at the end of what it should follow, which may be the end
// of an earlier line: the token after the gap says little about the gap.
const Token& Parser::consume(TokenType type, std::string_view message, std::string_view code) {
    if (check(type)) return advance();
    error(code, message, isClosingToken(type) ? endOfPreviousToken() : peek().location);
    return peek();
}

std::optional<SourceLocation> Parser::openBrace(std::string_view message) {
    if (match(TokenType::LeftBrace)) return previous().location;
    consume(TokenType::LeftBrace, message, "E1001");
    return std::nullopt;
}

// A body that reaches the end of the input is unclosed whatever was reported before in it, so
// that error is always shown, with a note at the "{" it belongs to.
void Parser::closeBrace(std::string_view message, const std::optional<SourceLocation>& open) {
    if (match(TokenType::RightBrace)) return;
    if (!isAtEnd()) {
        consume(TokenType::RightBrace, message, "E1001");
        return;
    }
    if (abandoned_) return;
    reportedError_ = false;
    error("E1001", message, endOfPreviousToken());
    if (open) diagnostics->report(Diagnostic{Severity::Note, "", "this '{' is never closed", *open, {}});
}

// Just after the last token before the cursor that is no line break; the current token's
// place when there is none.
SourceLocation Parser::endOfPreviousToken() const {
    uint64_t index = std::min<uint64_t>(current, tokens.size() - 1);
    while (index > 0 && tokens[index - 1].is(TokenType::Newline)) --index;
    if (index == 0) return peek().location;
    SourceLocation end = tokens[index - 1].location;
    uint64_t lineBreaks = 0, lastBreak = 0;
    auto text = diagnostics->sources.find(end.file.str());
    if (text != diagnostics->sources.end() && end.offset + end.length <= text->second.size()) {
        // A string may run over several lines: its end is on its last one.
        for (uint64_t i = end.offset; i < end.offset + end.length; ++i)
            if (text->second[i] == '\n') {
                ++lineBreaks;
                lastBreak = i;
            }
    }
    if (lineBreaks > 0) {
        end.line += lineBreaks;
        end.column = end.offset + end.length - lastBreak;
    } else {
        end.column += end.length;
    }
    end.offset += end.length;
    end.length = 0;
    return end;
}

void Parser::consumeStatementEnd() {
    const Token& token = peek();
    if (token.is(TokenType::Newline) || token.is(TokenType::Semicolon)) {
        advance();
        skipNewlines();
        return;
    }
    if (token.is(TokenType::RightBrace)) return;
    error("E1002", "expected newline or semicolon at end of statement", token.location);
}

void Parser::synchronize() {
    advance();
    while (!isAtEnd()) {
        TokenType before = previous().type;
        if (before == TokenType::Newline || before == TokenType::Semicolon) return;
        switch (peek().type) {
        case TokenType::Let: case TokenType::Function: case TokenType::Class: case TokenType::If:
        case TokenType::While: case TokenType::For: case TokenType::Foreach: case TokenType::Return:
        case TokenType::Use:
            return;
        default:
            advance();
        }
    }
}

std::shared_ptr<Program> Parser::parseProgram() {
    SourceLocation location = peek().location;
    skipNewlines();
    StmtList statements;
    while (!isAtEnd()) {
        uint64_t before = current;
        try {
            if (StmtPtr statement = parseDeclaration()) statements.push_back(std::move(statement));
        } catch (...) {
            // Only the library fails this way (memory); skip to a likely statement start.
            synchronize();
        }
        if (current == before) advance();
        skipNewlines();
    }
    auto program = std::make_shared<Program>(std::move(statements), location);
    program->classDeclarations = std::move(classDeclarations_);
    return program;
}

// One mistake often derails the parse for the rest of its line (a "foreach (x: xs)" gives an
// error at nearly every token after it): after an error, those on the same line and those
// found standing at the same token are echoes and are not reported.
void Parser::error(std::string_view code, std::string_view message, const SourceLocation& location,
                   const std::vector<DiagnosticNote>& notes) {
    if (abandoned_) return;
    if (reportedError_ &&
        (current == lastErrorToken_ || (location.file == lastError_.file && location.line == lastError_.line)))
        return;
    reportedError_ = true;
    lastError_ = location;
    lastErrorToken_ = current;
    // A "!" meant as negation began a comment somewhere in this statement: the code the
    // parser met is not the code the writer sees. An error that surfaces on a later line
    // ("if (!done) {" runs on to the next line) is reported at the "!", where the slip is.
    const std::string& file = peek().location.file.str();
    if (const SourceLocation* bang = diagnostics->lastBangCommentBetween(file, statementStart_, peek().location.offset)) {
        std::vector<DiagnosticNote> helped = notes;
        helped.push_back({"help", DiagnosticEngine::BANG_COMMENT_HELP});
        const SourceLocation& at = bang->line < location.line ? *bang : location;
        diagnostics->error(std::string(code), std::string(message), at, helped);
        return;
    }
    diagnostics->error(std::string(code), std::string(message), location, notes);
}

std::string Parser::withoutQuotes(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

void Parser::abandon(const SourceLocation& location) {
    if (abandoned_) return;
    reportedError_ = false; // this one ends the parse: it is never an echo
    error("E0006", "code nests too deeply (more than " + std::to_string(MAX_NESTING_DEPTH) +
                       " levels of brackets, blocks or operators)",
          location);
    abandoned_ = true;
    current = tokens.size() - 1; // the rest of the input is not parsed
}

bool Parser::enterNesting() {
    if (abandoned_) return false;
    if (depth_ >= MAX_NESTING_DEPTH) {
        abandon(peek().location);
        return false;
    }
    ++depth_;
    return true;
}

} // namespace vesk
