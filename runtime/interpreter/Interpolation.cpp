// String interpolation: "{expression}" parts of string literals, evaluated in the current scope.
// A literal's parts are lexed and parsed once and kept with the literal; evaluation happens on
// every use, so the text follows the current values of the names it reads.
#include "frontend/ast/NodeCast.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "runtime/interpreter/Interpreter.h"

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

// The expression of one part, or null when the part is blank or does not lex and parse cleanly.
ExprPtr parsePart(const std::string& part) {
    const char* blanks = " \t\r\n";
    size_t first = part.find_first_not_of(blanks);
    if (part.empty()) return nullptr;
    std::string source = first == std::string::npos ? part : part.substr(first, part.find_last_not_of(blanks) - first + 1);
    try {
        DiagnosticEngine scratch;
        std::vector<Token> tokens = Lexer(source, FilePath("<interpolation>"), scratch).tokenize();
        if (scratch.hasErrors) return nullptr;
        ExprPtr expression = Parser(std::move(tokens), scratch).parseExpression();
        return scratch.hasErrors ? nullptr : expression;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// Scans `text` from `start` into literal runs and parsed parts, by the escape rules.
void InterpolationPlan::build(const std::string& text, size_t start) {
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
        if ((c == '{' && next == '{') || (c == '}' && next == '}')) {
            run += c;
            i += 2;
            continue;
        }
        if (c == '{' && i + 1 < text.size()) {
            size_t close = matchingBrace(text, i);
            if (close != std::string::npos) {
                if (ExprPtr expression = parsePart(text.substr(i + 1, close - i - 1))) {
                    pieces.push_back(Piece{std::move(run), nullptr, 0});
                    run.clear();
                    pieces.push_back(Piece{std::string(), std::move(expression), i});
                    i = close + 1;
                    continue;
                }
            }
        }
        run += c;
        ++i;
    }
    pieces.push_back(Piece{std::move(run), nullptr, 0});
}

std::string Interpreter::interpolateString(const std::string& text) {
    if (text.find_first_of("{\\") == std::string::npos) return text;
    InterpolationPlan plan;
    plan.build(text, 0);
    return runInterpolation(text, plan);
}

std::string Interpreter::runInterpolation(const std::string& text, const InterpolationPlan& plan) {
    std::string result;
    for (const InterpolationPlan::Piece& piece : plan.pieces) {
        if (!piece.expression) {
            result += piece.text;
            continue;
        }
        std::string value;
        if (expandPart(piece.expression, value)) {
            result += value;
            continue;
        }
        // A part that fails at run time stays as written: its brace, then the rest scanned anew.
        InterpolationPlan rest;
        rest.build(text, piece.open + 1);
        result += '{';
        result += runInterpolation(text, rest);
        break;
    }
    return result;
}

bool Interpreter::expandPart(const ExprPtr& expression, std::string& out) {
    size_t rootMark = tempRoots.size();
    Environment* scope = currentEnv;
    try {
        // An unbound bare name is left as written rather than printed as null.
        if (auto* identifier = nodeAs<IdentifierExpr>(expression.get()))
            if (!currentEnv->contains(Name(identifier->name))) return false;
        out = evaluate(expression).toString();
        return true;
    } catch (...) {
        currentEnv = scope;
        truncateRoots(rootMark);
        return false;
    }
}

} // namespace vesk
