/*
 * Splits a string literal's text into literal runs and parsed expressions, and maps ranges of that
 * text back to the source. The splitter scans left to right, finds the brace that closes a
 * candidate part and runs a separate lexer and parser on the inside; a part that fails stays as
 * text. The locator walks the written literal again while counting value bytes, so both must agree
 * on which escapes keep their backslash.
 */
#include "frontend/StringInterpolation.h"

#include "frontend/Lexer.h"
#include "frontend/Parser.h"

namespace vesk {

namespace {

// Index of the brace that closes the one at `open`, counting nesting; npos when none.
size_t matchingBrace(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        else if (text[i] == '}' && --depth == 0) return i;
    }
    return std::string::npos;
}

// The expression of the part text[from, to), or null when the part is blank, does not lex and
// parse cleanly, or holds more than one expression (then `leftover` tells where the rest is).
ExprPtr parsePart(const std::string& text, size_t from, size_t to, InterpolationLeftover& leftover) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks, from);
    if (first == std::string::npos || first >= to) return nullptr;
    size_t last = text.find_last_not_of(blanks, to - 1);
    std::string source = text.substr(first, last - first + 1);
    try {
        // Errors go to a throwaway engine, because a part that does not parse is kept as string
        // text and must not be reported from here.
        DiagnosticEngine scratch;
        std::vector<Token> tokens = Lexer(source, FilePath("<interpolation>"), scratch).tokenize();
        if (scratch.hasErrors) return nullptr;
        Parser parser(std::move(tokens), scratch);
        ExprPtr expression = parser.parseExpression();
        if (scratch.hasErrors || !expression) return nullptr;
        parser.skipNewlines();
        if (!parser.isAtEnd()) {
            leftover.expression = expression;
            // Token offsets count from the start of the trimmed source, so adding first turns them
            // into positions in text: for "{1, 2}" first is 1 and the comma is at offset 1, which
            // gives the range [2, 5).
            leftover.from = first + parser.peek().location.offset;
            leftover.to = last + 1;
            return nullptr;
        }
        return expression;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

std::vector<InterpolationPiece> splitInterpolation(const std::string& text, size_t start,
                                                   std::vector<InterpolationLeftover>* leftovers) {
    std::vector<InterpolationPiece> pieces;
    std::string run;
    size_t i = start;
    while (i < text.size()) {
        char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\\' && (next == '{' || next == '}')) {
            run += next;
            i += 2;
            continue;
        }
        // Tested before a part is looked for, so "{{x}}" becomes the text "{x}" and nothing is
        // parsed.
        if ((c == '{' && next == '{') || (c == '}' && next == '}')) {
            run += c;
            i += 2;
            continue;
        }
        if (c == '{' && i + 1 < text.size()) {
            size_t close = matchingBrace(text, i);
            if (close != std::string::npos) {
                InterpolationLeftover leftover;
                if (ExprPtr expression = parsePart(text, i + 1, close, leftover)) {
                    pieces.push_back(InterpolationPiece{std::move(run), nullptr, 0});
                    run.clear();
                    pieces.push_back(InterpolationPiece{std::string(), std::move(expression), i});
                    i = close + 1;
                    continue;
                }
                if (leftover.expression && leftovers) leftovers->push_back(std::move(leftover));
            }
        }
        // A part that was not expanded adds only its opening brace here and the scan resumes right
        // after it, so a smaller part nested inside can still expand.
        run += c;
        ++i;
    }
    // Added even when empty, so runs and expressions alternate and the result begins and ends with
    // a run: "a{x}" gives "a", x and "".
    pieces.push_back(InterpolationPiece{std::move(run), nullptr, 0});
    return pieces;
}

SourceLocation locateInStringLiteral(const DiagnosticEngine& engine, const SourceLocation& literal, size_t from,
                                     size_t to) {
    auto found = engine.sources.find(literal.file.str());
    if (found == engine.sources.end()) return literal;
    const std::string& source = found->second;
    const uint64_t end = std::min<uint64_t>(literal.offset + literal.length, source.size());
    if (literal.offset >= end || source[literal.offset] != '"') return literal;

    SourceLocation at(literal.file, literal.line, literal.column + 1, literal.offset + 1, 0);
    size_t decoded = 0;
    // Steps over one written character (an escape is two) and the value bytes it stands for.
    auto step = [&]() {
        // For a literal written as "a\n{x}", value byte 2 is the brace: one step takes the a, the
        // next both bytes of the escape, so it stands 4 bytes after the opening quote.
        size_t written = 1, value = 1;
        if (source[at.offset] == '\\' && at.offset + 1 < end) {
            written = 2;
            char escaped = source[at.offset + 1];
            if (escaped == '{' || escaped == '}') value = 2; // kept with its backslash
        }
        for (size_t k = 0; k < written; ++k) {
            if (source[at.offset] == '\n') {
                ++at.line;
                at.column = 1;
            } else {
                ++at.column;
            }
            ++at.offset;
        }
        decoded += value;
    };
    while (decoded < from && at.offset < end) step();
    uint64_t start = at.offset;
    SourceLocation result = at;
    while (decoded < to && at.offset < end) step();
    result.length = at.offset - start;
    return result;
}

} // namespace vesk
