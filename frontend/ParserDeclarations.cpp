/*
 * Parses declarations and the bodies that hold them: imports, functions, classes and blocks.
 * parseDeclaration picks a method by the current token, with parseStatement as the last resort;
 * function bodies go through parseBlock, which calls parseDeclaration for its items, so
 * declarations can nest up to the nesting limit. The methods share the token cursor, the webMode
 * flag, which importing the web module turns on, and classDeclarations_, which parseProgram hands
 * to the finished tree. A null result adds nothing to the tree, and the body loops step over a
 * token when an item consumed none.
 */
#include "frontend/Parser.h"

namespace vesk {

namespace {

// Marks where the statement being parsed starts, for as long as it is parsed.
class StatementStart {
public:
    // saved_ takes the old value before the slot is overwritten, so leaving a nested statement
    // gives the outer one its start back. error() looks for "!" comments from that offset on.
    StatementStart(uint64_t& slot, uint64_t offset) : slot_(slot), saved_(slot) { slot = offset; }
    ~StatementStart() { slot_ = saved_; }
    StatementStart(const StatementStart&) = delete;
    StatementStart& operator=(const StatementStart&) = delete;

private:
    uint64_t& slot_;
    uint64_t saved_;
};

} // namespace

StmtPtr Parser::parseDeclaration() {
    NestingGuard guard(*this);
    if (!guard.ok()) return nullptr;

    skipNewlines();
    if (isAtEnd()) return nullptr;
    if (match(TokenType::Semicolon)) return nullptr;
    // This comes after the line breaks are skipped, so the offset is that of the statement's first
    // real token, an "@" included.
    StatementStart start(statementStart_, peek().location.offset);

    if (match(TokenType::At)) {
        Token name = consume(TokenType::Identifier, "expected annotation name after '@'", "E1001");
        if (name.lexeme == "test") {
            skipNewlines();
            if (std::shared_ptr<FunctionDeclStmt> function = parseFunctionDecl()) {
                function->isTest = true;
                return function;
            }
        } else {
            // If consume() failed above, the cursor has not moved and this error is dropped as an
            // echo.
            error("E0080", "unknown annotation '@" + name.lexeme + "'", name.location);
        }
    }

    switch (peek().type) {
    case TokenType::Let: {
        StmtPtr declaration = parseVarDecl();
        consumeStatementEnd();
        return declaration;
    }
    case TokenType::Function:
    case TokenType::Async: return parseFunctionDecl();
    case TokenType::Class: return parseClassDecl();
    case TokenType::Use: return parseUseStatement();
    default: break;
    }
    // Web declarations are tried whether or not webMode is set, markup only when it is. Both must
    // come before parseStatement, which takes whatever is left.
    if (atWebDeclaration()) return parseWebDeclaration();
    if (webMode && isWebElementStart()) return parseWebElement(0);
    return parseStatement();
}

StmtPtr Parser::parseUseStatement() {
    SourceLocation location = advance().location;

    // "math", "my-lib/utils.core" or a string literal; empty when no name stands here.
    auto readModuleName = [this]() -> std::string {
        if (check(TokenType::StringLiteral)) return withoutQuotes(advance().lexeme);
        if (!check(TokenType::Identifier)) {
            error("E0050", "expected module name after 'use'", peek().location);
            return std::string();
        }
        std::string name = advance().lexeme;
        // Separators are tokens of their own, so "my-lib" is joined again from Identifier, Minus
        // and Identifier. A token that is no separator, such as a comma, ends the name.
        for (;;) {
            if (match(TokenType::Minus)) name += '-';
            else if (match(TokenType::Slash)) name += '/';
            else if (match(TokenType::Dot)) name += '.';
            else break;
            if (check(TokenType::Identifier)) name += advance().lexeme;
            else if (check(TokenType::StringLiteral)) name += withoutQuotes(advance().lexeme);
        }
        return name;
    };

    std::vector<std::string> modules;
    auto add = [this, &modules](std::string name) {
        // The flag changes while the parse is running, so markup is accepted only after this
        // "use", not before it.
        if (name == "web" || name == "Web") webMode = true;
        modules.push_back(std::move(name));
    };

    std::string first = readModuleName();
    if (first.empty()) return nullptr;
    add(std::move(first));
    while (match(TokenType::Comma)) {
        if (isAtEnd() || check(TokenType::Newline) || check(TokenType::Semicolon)) break; // trailing comma
        std::string name = readModuleName();
        if (name.empty()) return nullptr;
        add(std::move(name));
    }
    consumeStatementEnd();
    // The first name is copied before the list is moved from: "use a, b" gives "a" as the name and
    // both in the list.
    std::string moduleName = modules.front();
    return std::make_shared<UseStmt>(std::move(moduleName), std::move(modules), location);
}

std::shared_ptr<FunctionDeclStmt> Parser::parseFunctionDecl() {
    bool isAsync = match(TokenType::Async);
    SourceLocation location = advance().location; // "function" or "fn", whatever stands here
    if (!check(TokenType::Identifier)) {
        error("E0022", "expected function name after 'function'", peek().location);
        return nullptr;
    }
    std::string name = advance().lexeme;
    std::vector<Parameter> parameters = parseParameters();
    std::string returnType = "void";
    // "void" also stays in place when the return type is missing: the error is recorded, and the
    // body is still parsed into a complete node.
    if (match(TokenType::Colon)) {
        returnType = parseTypeAnnotation();
    } else {
        error("E0020", "function '" + name + "' must specify an explicit return type (e.g. ': void' or ': int')",
              peek().location);
    }
    skipNewlines();
    std::shared_ptr<BlockStmt> body = parseBlock();
    return std::make_shared<FunctionDeclStmt>(std::move(name), std::move(parameters), std::move(returnType),
                                              std::move(body), location, isAsync, false);
}

std::shared_ptr<ClassDeclStmt> Parser::parseClassDecl() {
    SourceLocation location = advance().location;
    if (!check(TokenType::Identifier)) {
        error("E0030", "expected class name", peek().location);
        return nullptr;
    }
    std::string name = advance().lexeme;
    skipNewlines();
    // Without a "{" this is empty, yet the members are still read. closeBrace() uses the place to
    // point at the brace that was never closed.
    std::optional<SourceLocation> open = openBrace("expected '{' after class name");
    skipNewlines();

    std::vector<std::shared_ptr<VarDeclStmt>> fields;
    std::vector<std::shared_ptr<FunctionDeclStmt>> methods;
    while (!isAtEnd() && !check(TokenType::RightBrace)) {
        skipNewlines();
        if (isAtEnd() || check(TokenType::RightBrace)) break;
        uint64_t before = current;
        if (check(TokenType::Let)) {
            // A declaration that is no VarDeclStmt, or a null one, is left out of the fields, but
            // its terminator is still consumed.
            if (auto field = std::dynamic_pointer_cast<VarDeclStmt>(parseVarDecl())) fields.push_back(std::move(field));
            consumeStatementEnd();
        } else if (check(TokenType::Function) || check(TokenType::Async)) {
            if (auto method = parseFunctionDecl()) methods.push_back(std::move(method));
        } else {
            // Stray tokens are skipped one by one; further errors on the same line are echoes, so
            // a bad line gives one report.
            error("E0031", "unexpected token in class declaration; expected field or method", peek().location);
            advance();
        }
        if (current == before) advance();
        skipNewlines();
    }
    closeBrace("expected '}' closing class body", open);
    // The name is copied here because the next line moves it away. Recording after the body puts
    // inner classes first: if a method of A declares B, the list holds B, then A.
    classDeclarations_.push_back({name, location});
    return std::make_shared<ClassDeclStmt>(std::move(name), std::move(fields), std::move(methods), location);
}

std::shared_ptr<BlockStmt> Parser::parseBlock() {
    SourceLocation location = peek().location;
    std::optional<SourceLocation> open = openBrace("expected '{' starting block");
    skipNewlines();
    StmtList statements;
    // Passing the nesting limit moves the cursor to EndOfFile, so this check also ends the
    // enclosing blocks one after another.
    while (!isAtEnd() && !check(TokenType::RightBrace)) {
        skipNewlines();
        if (isAtEnd() || check(TokenType::RightBrace)) break;
        uint64_t before = current;
        // Null is not always a failure: a lone ";" is consumed and yields no statement.
        if (StmtPtr statement = parseDeclaration()) statements.push_back(std::move(statement));
        if (current == before) advance(); // never spin, whatever an item did
        skipNewlines();
    }
    closeBrace("expected '}' ending block", open);
    return std::make_shared<BlockStmt>(std::move(statements), location);
}

} // namespace vesk
