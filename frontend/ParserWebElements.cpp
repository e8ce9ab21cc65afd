/*
 * Parses the content of web blocks: elements with attributes and children, text lines with
 * embedded expressions, and nested declarations. parseWebBlock collects the items of a braced or
 * indented block, and parseWebBlockStatement picks the parser for one indented item.
 * parseWebElement calls parseWebBlock again for children, so elements nest to the depth that
 * NestingGuard allows. Text goes through splitInterpolated, which runs a separate lexer and parser
 * for each expression and passes a reached nesting limit back as a flag.
 */
#include "frontend/Lexer.h"
#include "frontend/Parser.h"

#include <unordered_set>

namespace vesk {

namespace {

// Tells components from HTML tags by an ASCII capital: "Card" is a component, "card" is not. Empty
// text gives false.
bool startsUpperCase(const std::string& text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

// The flag travels with the parts because the engine that received the nested parser's report does
// not outlive the split.
struct InterpolationResult {
    std::vector<WebTextPart> parts;
    bool nestingLimitReached = false;
};

// Splits "Hello {name}!" into literal and expression parts. Each expression gets a lexer,
// a parser and an engine of its own, discarded afterwards; the parser continues the depth
// count of the text's owner so that nesting stays bounded across the two.
InterpolationResult splitInterpolated(const std::string& text, const SourceLocation& location, uint32_t depth) {
    InterpolationResult result;
    std::string literal;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '{') {
            // An escaped brace joins the literal without opening an expression, so "a\{b\}"
            // becomes the single literal "a{b}". A backslash before another character stays as it
            // is.
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
                ++i;
                c = text[i];
            }
            literal += c;
            ++i;
            continue;
        }
        if (!literal.empty()) {
            result.parts.emplace_back(false, std::move(literal), nullptr);
            // A moved-from string has unspecified content, so it is cleared before it collects the
            // next literal.
            literal.clear();
        }
        std::string expressionText;
        // Counts open braces so that inner pairs stay in the expression. In "{f({a: 1})}" the
        // count goes 1, 2, 1, 0, and the text handed on is "f({a: 1})".
        int nesting = 1;
        for (++i; i < text.size(); ++i) {
            char e = text[i];
            if (e == '{') {
                ++nesting;
            } else if (e == '}' && --nesting == 0) {
                // Steps past the closing brace by hand, since break skips the loop's own
                // increment.
                ++i;
                break;
            }
            expressionText += e;
        }

        DiagnosticEngine privateEngine;
        Lexer lexer(expressionText, location.file, privateEngine);
        Parser parser(lexer.tokenize(), privateEngine);
        parser.webMode = true;
        // Web mode and starting depth have to be in place before parseAssignment runs. Starting
        // from zero instead would give each interpolation a fresh nesting allowance.
        parser.startAtDepth(depth);
        ExprPtr expression = parser.parseAssignment();
        if (parser.nestingLimitReached()) result.nestingLimitReached = true;
        // If no expression comes back, the source text returns as a literal with its braces
        // restored, so nothing disappears from the output.
        if (expression) result.parts.emplace_back(true, std::string(), std::move(expression));
        else result.parts.emplace_back(false, "{" + expressionText + "}", nullptr);
    }
    if (!literal.empty()) result.parts.emplace_back(false, std::move(literal), nullptr);
    return result;
}

} // namespace

// Counts nesting from 0 instead of from an enclosing parser's depth, and returns the parts without
// the limit flag.
std::vector<WebTextPart> parseInterpolatedParts(const std::string& text, const SourceLocation& location,
                                                DiagnosticEngine&) {
    return splitInterpolated(text, location, 0).parts;
}

bool Parser::isWebElementStart() const {
    static const std::unordered_set<std::string> htmlTags = {
        "html", "head", "body", "div", "span", "main", "section", "article", "header", "footer", "nav", "aside",
        "h1", "h2", "h3", "h4", "h5", "h6", "p", "a",
        "button", "input", "textarea", "select", "option", "form", "label",
        "img", "video", "audio", "canvas",
        "ul", "ol", "li",
        "table", "thead", "tbody", "tr", "th", "td",
        "strong", "em", "small", "pre", "code", "br", "hr",
        "title", "meta", "link", "style", "script",
        "svg", "path", "circle", "rect", "iframe",
    };
    const Token& token = peek();
    switch (token.type) {
    case TokenType::StringLiteral:
    case TokenType::Component: case TokenType::State: case TokenType::Effect: case TokenType::Style:
    case TokenType::Route: case TokenType::Js:
        return true;
    case TokenType::Identifier:
        // A name that is neither a listed tag nor capitalised still counts as an element when ":"
        // follows directly: "card:" does, "card = 1" does not.
        return htmlTags.count(token.lexeme) > 0 || startsUpperCase(token.lexeme) || peek(1).is(TokenType::Colon);
    default:
        return false;
    }
}

// Accepts "{ ... }" or ":" with indented items; with neither, the result is empty and nothing but
// newlines is consumed. The list never holds null, which parseRouteDecl relies on. When the
// nesting limit is reached it returns empty before reading anything.
StmtList Parser::parseWebBlock(unsigned long parentColumn) {
    StmtList items;
    NestingGuard guard(*this);
    if (!guard.ok()) return items;

    skipNewlines();
    if (match(TokenType::LeftBrace)) {
        std::optional<SourceLocation> open = previous().location;
        skipNewlines();
        for (;;) {
            if (isAtEnd() || check(TokenType::RightBrace)) break;
            skipNewlines();
            if (isAtEnd() || check(TokenType::RightBrace)) break;
            uint64_t before = current;
            if (StmtPtr item = parseDeclaration()) items.push_back(std::move(item));
            // An item that fails without consuming a token would be tried forever; skipping one
            // token guarantees progress. The indented form below does the same.
            if (current == before) advance();
            skipNewlines();
        }
        closeBrace("expected '}' closing block", open);
    } else if (match(TokenType::Colon)) {
        skipNewlines();
        for (;;) {
            if (isAtEnd()) break;
            skipNewlines();
            if (isAtEnd()) break;
            unsigned long column = peek().location.column;
            // An item belongs to the block while it starts right of the parent: with the parent at
            // column 5, column 7 is inside and column 5 ends the block. A parentColumn of 0 turns
            // the test off. Items on the parent's own line pass as well, as in p: "x".
            if (parentColumn != 0 && column <= parentColumn) break;
            // A "}" closes an enclosing braced block ({ p: "x" } on one line); it never
            // starts an item.
            if (check(TokenType::RightBrace)) break;
            uint64_t before = current;
            if (StmtPtr item = parseWebBlockStatement(column)) items.push_back(std::move(item));
            if (current == before) advance();
            skipNewlines();
        }
    }
    return items;
}

// One item of a column-delimited web block.
StmtPtr Parser::parseWebBlockStatement(unsigned long column) {
    switch (peek().type) {
    case TokenType::StringLiteral: return parseTextLine();
    case TokenType::If: return parseIfStatement();
    case TokenType::For: return parseForStatement();
    case TokenType::Foreach: return parseForeachStatement();
    default: break;
    }
    // Has to come before isWebElementStart, which is also true for declaration keywords;
    // parseWebElement would pass those on to parseStatement.
    if (atWebDeclaration()) return parseWebDeclaration();
    if (isWebElementStart()) return parseWebElement(column);
    return parseDeclaration();
}

// Passes on depth_ so that expressions inside the text count towards the same nesting limit as the
// elements around it. The null returned when that limit is reached is not stored by parseWebBlock.
StmtPtr Parser::parseTextLine() {
    const Token& token = advance();
    InterpolationResult split = splitInterpolated(withoutQuotes(token.lexeme), token.location, depth_);
    if (split.nestingLimitReached) {
        abandon(token.location); // the nested parser's report went to its discarded engine
        return nullptr;
    }
    auto text = std::make_shared<WebTextStmt>(std::move(split.parts), token.location);
    consumeStatementEnd();
    return text;
}

// The column argument is unused, because children are measured from the tag's own column. A
// capitalised name without "(" still becomes an element, marked as a component.
StmtPtr Parser::parseWebElement(unsigned long) {
    SourceLocation location = peek().location;
    if (check(TokenType::StringLiteral)) return parseTextLine();
    if (!check(TokenType::Identifier)) return parseStatement();

    const Token& tag = advance();
    bool isComponent = startsUpperCase(tag.lexeme);
    if (isComponent && check(TokenType::LeftParen)) { // Counter(5): a call of the component
        // Steps back onto the name so that parseAssignment reads the whole call from its start.
        --current;
        ExprPtr call = parseAssignment();
        consumeStatementEnd();
        return std::make_shared<ExprStmt>(std::move(call), location);
    }
    std::vector<WebAttribute> attributes = parseInlineAttributes();
    StmtList children;
    if (check(TokenType::LeftBrace) || check(TokenType::Colon)) children = parseWebBlock(tag.location.column);
    else consumeStatementEnd();
    return std::make_shared<WebElementStmt>(tag.lexeme, std::move(attributes), std::move(children), isComponent,
                                            location);
}

// Attributes need no separator; the list ends at the first token that cannot be a name. In 'input
// disabled name="q" size=3', disabled gets true, name the unquoted string and size a parsed
// expression.
std::vector<WebAttribute> Parser::parseInlineAttributes() {
    std::vector<WebAttribute> attributes;
    for (;;) {
        std::string name;
        if (check(TokenType::Identifier)) name = peek().lexeme;
        else if (check(TokenType::Class)) name = "class";
        else if (check(TokenType::For)) name = "for";
        else if (check(TokenType::Default)) name = "default";
        else break;
        SourceLocation location = advance().location;

        if (!match(TokenType::Assign)) {
            attributes.emplace_back(std::move(name), true, location);
        } else if (match(TokenType::LeftBrace)) {
            attributes.push_back(parseBracedAttribute(std::move(name), location));
        } else if (check(TokenType::StringLiteral)) {
            attributes.emplace_back(std::move(name), withoutQuotes(advance().lexeme), location);
        } else {
            attributes.emplace_back(std::move(name), parseAssignment(), location);
        }
    }
    return attributes;
}

// {count += 1}, {save()}, {a(); b()}: one assignment becomes a BinaryExpr of the assignment
// operator, one expression stays itself, several statements become a lambda.
WebAttribute Parser::parseBracedAttribute(std::string name, const SourceLocation& location) {
    skipNewlines();
    StmtList statements;
    bool separated = false;
    for (;;) {
        if (isAtEnd() || check(TokenType::RightBrace)) break;
        skipNewlines();
        if (isAtEnd() || check(TokenType::RightBrace)) break;
        ExprPtr target = parseAssignment();
        // Without an expression the loop stops, and the check for "}" below decides whether that
        // is an error.
        if (!target) break;
        SourceLocation at = target->location;
        if (matchAssignmentOperator()) {
            // Saved first, because parsing the value moves previous() away from the operator.
            TokenType op = previous().type;
            ExprPtr value = parseAssignment();
            statements.push_back(std::make_shared<AssignStmt>(op, std::move(target), std::move(value), at));
        } else {
            statements.push_back(std::make_shared<ExprStmt>(std::move(target), at));
        }
        // A separator after even one statement makes the attribute a lambda: {save()} stays an
        // expression, while {save();} is wrapped. A newline after the statement counts too; one
        // directly behind "{" does not.
        bool semicolon = match(TokenType::Semicolon);
        if (check(TokenType::Newline)) {
            skipNewlines();
            separated = true;
        } else {
            separated = separated || semicolon;
        }
    }
    consume(TokenType::RightBrace, "expected '}' after attribute expression", "E1001");

    // separated is set only after a statement has been stored, so the lambda's body is never
    // empty.
    if (statements.size() > 1 || separated) {
        auto body = std::make_shared<BlockStmt>(std::move(statements), location);
        auto lambda = std::make_shared<LambdaExpr>(std::vector<Parameter>(), "void", std::move(body), location);
        return WebAttribute(std::move(name), ExprPtr(std::move(lambda)), location);
    }
    // An empty {} gives the attribute a null expression.
    if (statements.empty()) return WebAttribute(std::move(name), ExprPtr(), location);
    if (auto* assignment = dynamic_cast<AssignStmt*>(statements.front().get())) {
        auto binary = std::make_shared<BinaryExpr>(assignment->op, assignment->target, assignment->value,
                                                   assignment->location);
        return WebAttribute(std::move(name), ExprPtr(std::move(binary)), location);
    }
    // Exactly one statement is left here, and the loop stores just two kinds; with AssignStmt
    // ruled out above, the static_cast holds. A further kind added to the loop would need its own
    // branch.
    auto* statement = static_cast<ExprStmt*>(statements.front().get());
    return WebAttribute(std::move(name), statement->expression, location);
}

} // namespace vesk
