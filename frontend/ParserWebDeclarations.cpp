/*
 * Turns web declarations (component, state, effect, route, style and js) into syntax-tree
 * statements. atWebDeclaration looks ahead without consuming; parseWebDeclaration then passes
 * control to the matching parse method, which consumes the keyword itself. Bodies of components,
 * effects and braced routes go through parseWebBlock, while style and js content is read here
 * token by token. The column of the opening keyword is the shared measure of layout: indented
 * content sits to its right, and the first token at or left of it ends the block. Parsing a
 * component also switches the parser's webMode on.
 */
#include "frontend/Parser.h"

namespace vesk {

namespace {

// Matches are exact and case-sensitive: "hover" counts, "Hover" and ":hover" do not.
bool isPseudoSelector(const std::string& selector) {
    return selector == "hover" || selector == "focus" || selector == "active";
}

bool isMediaSelector(const std::string& selector) {
    return selector == "mobile" || selector == "tablet" || selector == "desktop";
}

// Serves outer and nested rules alike. Both flags are computed before the selector is moved into
// the rule; afterwards the parameter's content could no longer be relied on.
WebStyleRule makeRule(std::string selector) {
    WebStyleRule rule;
    rule.isPseudo = isPseudoSelector(selector);
    rule.isMedia = isMediaSelector(selector);
    rule.selector = std::move(selector);
    return rule;
}

// A string value as a JavaScript string literal. The Vesk lexer keeps "\{" and "\}" as
// backslash and brace (for interpolation); both stand for the brace alone.
std::string javaScriptString(const std::string& value) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    for (size_t i = 0; i < value.size(); ++i) {
        // Working on an unsigned value keeps bytes from 0x80 up, such as UTF-8 sequences, out of
        // the "below 0x20" test, so they are copied through unchanged.
        unsigned char c = static_cast<unsigned char>(value[i]);
        // Skips just the backslash; the next turn appends the brace. This has to come before the
        // switch, which would otherwise double the backslash.
        if (c == '\\' && i + 1 < value.size() && (value[i + 1] == '{' || value[i + 1] == '}')) continue;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The remaining control characters become four-digit escapes. For 0x1b the high half
            // is 1 and the low half 11, which gives 001b after the backslash and u.
            if (c < 0x20 || c == 0x7f) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

} // namespace

bool Parser::atWebDeclaration() const {
    switch (peek().type) {
    case TokenType::Component: case TokenType::State: case TokenType::Effect: case TokenType::Style:
    case TokenType::Route: case TokenType::Js:
        return true;
    // "global" alone is not enough: without "style" right behind it the token is left to the other
    // parsing paths.
    case TokenType::Global: return peek(1).is(TokenType::Style);
    default: return false;
    }
}

// Expects atWebDeclaration() to have returned true, since every token type without a case of its
// own ends up in parseStyleDecl.
StmtPtr Parser::parseWebDeclaration() {
    switch (peek().type) {
    case TokenType::Component: return parseComponentDecl();
    case TokenType::State: return parseWebState();
    case TokenType::Effect: return parseWebEffect();
    case TokenType::Route: return parseRouteDecl();
    case TokenType::Js: return parseJsBlock();
    default: return parseStyleDecl(); // "style" or "global style"
    }
}

StmtPtr Parser::parseComponentDecl() {
    const Token& keyword = advance();
    // Set before the parameters and body are read, so default values are parsed in web mode too.
    // Nothing in this method resets it.
    webMode = true;
    std::string name = consume(TokenType::Identifier, "expected component name after 'component'", "E1001").lexeme;

    std::vector<Parameter> parameters;
    std::vector<std::pair<std::string, ExprPtr>> defaults;
    if (match(TokenType::LeftParen)) {
        if (!check(TokenType::RightParen)) {
            for (;;) {
                skipNewlines();
                // Reached again after each comma, so a trailing comma, even one followed by
                // newlines, is accepted before the ")".
                if (check(TokenType::RightParen)) break;
                const Token& parameter = consume(TokenType::Identifier, "expected parameter name in component", "E1001");
                std::string type = "string";
                if (match(TokenType::Colon)) type = parseTypeAnnotation();
                ExprPtr value;
                if (match(TokenType::Assign)) value = parseAssignment();
                parameters.emplace_back(parameter.lexeme, std::move(type), parameter.location);
                // Added for every parameter, with a null expression when there is no default, so
                // defaults and parameters keep the same length and order.
                defaults.emplace_back(parameter.lexeme, std::move(value));
                skipNewlines();
                if (!match(TokenType::Comma)) break;
            }
        }
        consume(TokenType::RightParen, "expected ')' closing component parameters", "E1001");
    }
    // Items of an indented body are measured against the column of "component", not that of the
    // name or the ")".
    StmtList body = parseWebBlock(keyword.location.column);
    return std::make_shared<ComponentDeclStmt>(std::move(name), std::move(parameters), std::move(defaults),
                                               std::move(body), keyword.location);
}

// The type is optional and falls back to "any", but the initial value is required: "state count =
// 0" yields name count, type any and the parsed 0.
StmtPtr Parser::parseWebState() {
    SourceLocation location = advance().location;
    std::string name = consume(TokenType::Identifier, "expected variable name after 'state'", "E1001").lexeme;
    std::string type = "any";
    if (match(TokenType::Colon)) type = parseTypeAnnotation();
    consume(TokenType::Assign, "expected '=' in state declaration", "E1001");
    ExprPtr initializer = parseAssignment();
    consumeStatementEnd();
    return std::make_shared<WebStateDeclStmt>(std::move(name), std::move(type), std::move(initializer), location);
}

// Dependencies come from a bracket list, a "when" clause or both, all collected into one vector.
// "effect [a, b]:" and "effect when a, b changes:" both give a and b with isWhen true; a plain
// "effect:" gives an empty list and isWhen false.
StmtPtr Parser::parseWebEffect() {
    const Token& keyword = advance();
    std::vector<std::string> dependencies;
    // The bracket itself sets the flag, so "effect []:" differs from "effect:" although both have
    // no dependencies.
    bool isWhen = match(TokenType::LeftBracket);
    if (isWhen) {
        skipNewlines();
        if (check(TokenType::Identifier)) {
            dependencies.push_back(advance().lexeme);
            while (match(TokenType::Comma)) {
                skipNewlines();
                if (check(TokenType::Identifier)) dependencies.push_back(advance().lexeme);
            }
        }
        consume(TokenType::RightBracket, "expected ']' after effect dependency array", "E1001");
    }
    if (match(TokenType::When)) {
        isWhen = true;
        match(TokenType::Colon);
        if (check(TokenType::Identifier)) {
            dependencies.push_back(advance().lexeme);
            while (match(TokenType::Comma)) {
                if (check(TokenType::Identifier)) dependencies.push_back(advance().lexeme);
            }
            // "changes" is an ordinary identifier to the lexer, so it is recognised by its text
            // and skipped if present. It has to go before parseWebBlock, which expects "{" or ":"
            // next.
            if (check(TokenType::Identifier) && peek().lexeme == "changes") advance();
        }
    }
    StmtList body = parseWebBlock(keyword.location.column);
    return std::make_shared<WebEffectStmt>(std::move(dependencies), isWhen, std::move(body), StmtList(),
                                           keyword.location);
}

// An identifier after the colon names the target directly, as "Home" or "Home()", and leaves the
// body empty. Otherwise a block is parsed and the target is derived from its first item.
StmtPtr Parser::parseRouteDecl() {
    const Token& keyword = advance();
    std::string path =
        withoutQuotes(consume(TokenType::StringLiteral, "expected path string in route declaration", "E1001").lexeme);
    consume(TokenType::Colon, "expected ':' after route path", "E1001");
    skipNewlines();

    ExprPtr target;
    StmtList body;
    if (check(TokenType::Identifier)) {
        const Token& name = advance();
        target = std::make_shared<IdentifierExpr>(name.lexeme, name.location);
        // Just an empty argument list is accepted here; the call node is built with no arguments.
        if (match(TokenType::LeftParen)) {
            consume(TokenType::RightParen, "expected ')' closing component call in route", "E1001");
            target = std::make_shared<CallExpr>(std::move(target), ExprList(), name.location);
        }
        consumeStatementEnd();
    } else {
        body = parseWebBlock(keyword.location.column);
        // parseWebBlock stores no null items, so front() can be dereferenced once the list is
        // known not to be empty. An expression becomes the target as it is, an element contributes
        // its tag name, and another kind of statement leaves the target null. The body is kept in
        // each case.
        if (!body.empty()) {
            if (auto* statement = dynamic_cast<ExprStmt*>(body.front().get()))
                target = statement->expression;
            else if (auto* element = dynamic_cast<WebElementStmt*>(body.front().get()))
                target = std::make_shared<IdentifierExpr>(element->tag, element->location);
        }
    }
    return std::make_shared<WebRouteStmt>(std::move(path), std::move(target), std::move(body), keyword.location);
}

// Reads up to three levels, each marked by a larger column than the one before: rules right of
// "style", items right of their rule, nested properties right of their item. A global style takes
// no name, and a declaration without ":" has no rules.
StmtPtr Parser::parseStyleDecl() {
    SourceLocation location = peek().location;
    const uint64_t styleColumn = location.column;
    std::string name;
    bool isGlobal = match(TokenType::Global);
    if (isGlobal) {
        consume(TokenType::Style, "expected 'style' after 'global'", "E1001");
    } else {
        consume(TokenType::Style, "expected 'style'", "E1001");
        if (check(TokenType::Identifier)) name = advance().lexeme;
    }

    std::vector<WebStyleRule> rules;
    if (match(TokenType::Colon)) {
        skipNewlines();
        for (;;) {
            if (isAtEnd()) break;
            skipNewlines();
            if (isAtEnd() || peek().location.column <= styleColumn) break;
            const uint64_t ruleColumn = peek().location.column;

            // Lexemes are joined without separators, so spaces between the tokens of a selector
            // are not kept.
            std::string selector;
            while (!isAtEnd() && !check(TokenType::Newline) && !check(TokenType::Colon)) selector += advance().lexeme;
            if (!match(TokenType::Colon)) continue; // a line without ":" is dropped

            WebStyleRule rule = makeRule(std::move(selector));
            skipNewlines();
            for (;;) {
                if (isAtEnd()) break;
                skipNewlines();
                if (isAtEnd() || peek().location.column <= ruleColumn) break;
                const uint64_t itemColumn = peek().location.column;
                std::string property = advance().lexeme;
                // A token not followed by ":" is dropped, and the loop tries the next one as a
                // property name.
                if (!match(TokenType::Colon)) continue;
                // Taken before skipNewlines moves on, because it compares the token directly
                // behind the colon with the colon's own line.
                bool endsLine = peek().location.line > previous().location.line;
                skipNewlines();

                // Both conditions are needed for a nested rule such as "hover:" with deeper
                // properties beneath it. In the other case a single token becomes the property's
                // value, so a value of several words has to be one quoted string.
                if (endsLine && !isAtEnd() && peek().location.column > itemColumn) {
                    WebStyleRule nested = makeRule(std::move(property));
                    for (;;) {
                        if (isAtEnd() || peek().location.column <= itemColumn) break;
                        skipNewlines();
                        if (isAtEnd() || peek().location.column <= itemColumn) break;
                        std::string nestedProperty = advance().lexeme;
                        consume(TokenType::Colon, "expected ':' after property name", "E1001");
                        std::string value = withoutQuotes(advance().lexeme);
                        nested.properties.emplace_back(std::move(nestedProperty), std::move(value));
                        consumeStatementEnd();
                    }
                    rule.nested.push_back(std::move(nested));
                } else {
                    std::string value = withoutQuotes(advance().lexeme);
                    rule.properties.emplace_back(std::move(property), std::move(value));
                    consumeStatementEnd();
                }
            }
            rules.push_back(std::move(rule));
        }
    }
    return std::make_shared<WebStyleDeclStmt>(std::move(name), isGlobal, std::move(rules), std::string(), location);
}

// Rebuilds the script from tokens, so the original spacing is lost: "a = b" and "a=b" both come
// out with one space after each token.
StmtPtr Parser::parseJsBlock() {
    const Token& keyword = advance();
    consume(TokenType::Colon, "expected ':' after 'js'", "E1001");
    skipNewlines();
    std::string code;
    // Columns alone decide where the script ends; braces inside it are not counted. A script line
    // has to start right of the "js" keyword to belong to it.
    while (!isAtEnd() && peek().location.column > keyword.location.column) {
        const Token& token = advance();
        if (token.is(TokenType::Newline)) {
            code += '\n';
            continue;
        }
        // Strings keep their quotes so the script stays valid JavaScript.
        if (token.is(TokenType::StringLiteral)) code += javaScriptString(token.lexeme);
        else code += token.lexeme;
        code += ' ';
    }
    return std::make_shared<WebJsBlockStmt>(std::move(code), keyword.location);
}

} // namespace vesk
