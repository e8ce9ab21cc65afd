/*
 * Parses type annotations, parameter lists and "let" declarations from the parser's token cursor.
 * Types do not become tree nodes: parseTypeAnnotation calls itself for inner types and returns one
 * normalized string, which the other two methods store with the name it belongs to. On bad input
 * an error is recorded, "unknown" stands in for a type that could not be read, and error() drops
 * follow-up errors at the same token.
 */
#include "frontend/Parser.h"

namespace vesk {

namespace {

// A missing "]" is reported but "[]" is still added, so the text stays well formed.
void appendArraySuffixes(Parser& parser, std::string& text) {
    while (parser.match(TokenType::LeftBracket)) {
        parser.consume(TokenType::RightBracket, "expected ']' in array type", "E1001");
        text += "[]";
    }
}

} // namespace

// The canonical text of one annotation: "int", "Boolean", "Map<string, List<int>>",
// "(int, string)[]" ... ; the only spaces are those after commas.
std::string Parser::parseTypeAnnotation() {
    // Inner types each take a nesting level, so deeply nested brackets hit the parser's limit
    // instead of exhausting the stack.
    NestingGuard guard(*this);
    if (!guard.ok()) return "unknown";

    if (match(TokenType::LeftParen)) {
        std::string text = "(" + parseTypeAnnotation();
        while (match(TokenType::Comma)) text += ", " + parseTypeAnnotation();
        consume(TokenType::RightParen, "expected ')' ending tuple type", "E1001");
        text += ")";
        appendArraySuffixes(*this, text);
        return text;
    }
    if (match(TokenType::LeftBracket)) {
        // The prefix form ends up as the same text as the postfix one: "[int]" gives "int[]", and
        // "[int][]" gives "int[][]".
        std::string text = parseTypeAnnotation();
        consume(TokenType::RightBracket, "expected ']' ending array type", "E1001");
        appendArraySuffixes(*this, text);
        return text + "[]";
    }

    std::string text;
    if (match(TokenType::Int)) text = "int";
    else if (match(TokenType::Float)) text = "float";
    else if (match(TokenType::String)) text = "string";
    else if (match(TokenType::Bool)) text = "Boolean";
    else if (match(TokenType::Void)) text = "void";
    else if (check(TokenType::Identifier)) text = advance().lexeme;
    else {
        // The token is not consumed: it may be the "," or "=" with which the caller can go on.
        error("E0013", "expected type name (e.g. 'int', 'string', 'float', 'Boolean', or class name)", peek().location);
        return "unknown";
    }

    if (match(TokenType::Less)) {
        text += "<" + parseTypeAnnotation();
        while (match(TokenType::Comma)) text += ", " + parseTypeAnnotation();
        consume(TokenType::Greater, "expected '>' ending generic type", "E1001");
        text += ">";
    }
    appendArraySuffixes(*this, text);
    return text;
}

std::vector<Parameter> Parser::parseParameters() {
    std::vector<Parameter> parameters;
    consume(TokenType::LeftParen, "expected '(' for parameter list", "E1001");
    if (!check(TokenType::RightParen)) {
        for (;;) {
            skipNewlines();
            if (!check(TokenType::Identifier)) {
                error("E0021", "expected parameter name", peek().location);
                break;
            }
            const Token& name = advance();
            // In "(a, b: int)" the error falls on the comma, a gets the type "unknown" without a
            // second report, and b is read as usual.
            consume(TokenType::Colon, "expected ':' and type for parameter '" + name.lexeme + "'", "E1001");
            std::string type = parseTypeAnnotation();
            parameters.emplace_back(name.lexeme, std::move(type), name.location);
            skipNewlines();
            if (!match(TokenType::Comma)) break;
        }
    }
    consume(TokenType::RightParen, "expected ')' after parameter list", "E1001");
    return parameters;
}

// The end of the statement is left to the caller, which runs consumeStatementEnd() afterwards. The
// result is null when neither a name nor "(" follows "let".
StmtPtr Parser::parseVarDecl() {
    SourceLocation location = advance().location; // "let"

    if (match(TokenType::LeftParen)) {
        std::vector<DestructuringBinding> bindings;
        for (;;) {
            skipNewlines();
            if (!check(TokenType::Identifier)) {
                error("E0011", "expected variable name in destructuring assignment", peek().location);
                break;
            }
            const Token& name = advance();
            std::string type;
            if (match(TokenType::Colon)) type = parseTypeAnnotation();
            // A binding without an annotation keeps an empty type, and its location is that of
            // "let", not of the name.
            bindings.emplace_back(name.lexeme, std::move(type), location);
            skipNewlines();
            if (!match(TokenType::Comma)) break;
        }
        consume(TokenType::RightParen, "expected ')' ending destructuring pattern", "E1001");
        consume(TokenType::Assign, "expected '=' in destructuring assignment", "E1001");
        ExprPtr initializer = parseAssignment();
        return std::make_shared<DestructuringVarDeclStmt>(std::move(bindings), std::move(initializer), location);
    }

    if (check(TokenType::Identifier)) {
        const Token& name = advance();
        if (!match(TokenType::Colon)) {
            // Parsing goes on after this: in "let x = 5" parseTypeAnnotation fails at the same
            // "=", its error is dropped as an echo, and 5 still becomes the initializer of an x
            // typed "unknown".
            error("E0010", "variable declaration missing explicit type annotation", peek().location,
                  {{"help", "Vesk requires explicit typing: 'let " + name.lexeme + ": <type> = <value>'"}});
        }
        std::string type = parseTypeAnnotation();
        ExprPtr initializer;
        if (match(TokenType::Assign)) initializer = parseAssignment();
        return std::make_shared<VarDeclStmt>(name.lexeme, std::move(type), std::move(initializer), location);
    }

    error("E0011", "expected variable name after 'let'", peek().location);
    return nullptr;
}

} // namespace vesk
