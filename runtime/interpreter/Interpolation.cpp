// String interpolation: "{expression}" parts of string literals, evaluated in the current scope.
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

} // namespace

std::string Interpreter::interpolateString(const std::string& text) {
    if (text.find_first_of("{\\") == std::string::npos) return text;
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\\' && (next == '{' || next == '}')) {
            result += next;
            i += 2;
            continue;
        }
        if (c == '{' && next == '{') {
            result += '{';
            i += 2;
            continue;
        }
        if (c == '}' && next == '}') {
            result += '}';
            i += 2;
            continue;
        }
        if (c == '{' && i + 1 < text.size()) {
            size_t close = matchingBrace(text, i);
            if (close != std::string::npos) {
                std::string value;
                if (expandPart(text.substr(i + 1, close - i - 1), value)) {
                    result += value;
                    i = close + 1;
                    continue;
                }
            }
        }
        result += c;
        ++i;
    }
    return result;
}

bool Interpreter::expandPart(const std::string& part, std::string& out) {
    const char* blanks = " \t\r\n";
    size_t first = part.find_first_not_of(blanks);
    if (part.empty()) return false;
    std::string source = first == std::string::npos ? part : part.substr(first, part.find_last_not_of(blanks) - first + 1);
    size_t rootMark = tempRoots.size();
    Environment* scope = currentEnv;
    try {
        DiagnosticEngine scratch;
        Lexer lexer(source, FilePath("<interpolation>"), scratch);
        std::vector<Token> tokens = lexer.tokenize();
        if (scratch.hasErrors) return false;
        Parser parser(std::move(tokens), scratch);
        ExprPtr expression = parser.parseExpression();
        if (!expression || scratch.hasErrors) return false;
        if (auto* identifier = dynamic_cast<IdentifierExpr*>(expression.get()))
            if (!currentEnv->contains(Name(identifier->name))) return false;
        Value value = evaluate(expression);
        out = value.toString();
        return true;
    } catch (...) {
        currentEnv = scope;
        truncateRoots(rootMark);
        return false;
    }
}

} // namespace vesk
