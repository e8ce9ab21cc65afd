#include "frontend/Parser.h"

#include <limits>

namespace vesk {

namespace {

// Binding strength of the binary operators; 0 for anything else.
int precedenceOf(TokenType type) {
    switch (type) {
    case TokenType::OrOr: return 1;
    case TokenType::AndAnd: return 2;
    case TokenType::EqualEqual: case TokenType::NotEqual: return 3;
    case TokenType::Less: case TokenType::LessEqual: case TokenType::Greater: case TokenType::GreaterEqual: return 4;
    case TokenType::Plus: case TokenType::Minus: return 5;
    case TokenType::Star: case TokenType::Slash: case TokenType::Percent: return 6;
    default: return 0;
    }
}

constexpr uint64_t NoClose = std::numeric_limits<uint64_t>::max();

// A node built over an operand that failed to parse takes the operator's location.
const SourceLocation& locationOf(const ExprPtr& expression, const SourceLocation& fallback) {
    return expression ? expression->location : fallback;
}

bool isBraceCallee(const ExprPtr& expression) {
    auto* identifier = dynamic_cast<IdentifierExpr*>(expression.get());
    return identifier && (identifier->name == "print" || identifier->name == "println");
}

} // namespace

ExprPtr Parser::parseExpression() { return parseAssignment(); }

ExprPtr Parser::parseAssignment() {
    if (check(TokenType::Identifier) && peek(1).is(TokenType::Arrow)) {
        NestingGuard guard(*this);
        if (!guard.ok()) return nullptr;
        const Token& name = advance();
        advance(); // "->"
        SourceLocation location = name.location;
        std::vector<Parameter> parameters;
        parameters.emplace_back(name.lexeme, "any", location);
        ExprPtr body = parseAssignment();
        StmtList statements;
        statements.push_back(std::make_shared<ReturnStmt>(std::move(body), location));
        auto block = std::make_shared<BlockStmt>(std::move(statements), location);
        return std::make_shared<LambdaExpr>(std::move(parameters), "any", std::move(block), location);
    }
    return parseLogicalOr();
}

ExprPtr Parser::parseLogicalOr() { return parseBinary(BinaryLevel::LogicalOr); }
ExprPtr Parser::parseLogicalAnd() { return parseBinary(BinaryLevel::LogicalAnd); }
ExprPtr Parser::parseEquality() { return parseBinary(BinaryLevel::Equality); }
ExprPtr Parser::parseRelational() { return parseBinary(BinaryLevel::Relational); }
ExprPtr Parser::parseAdditive() { return parseBinary(BinaryLevel::Additive); }
ExprPtr Parser::parseMultiplicative() { return parseBinary(BinaryLevel::Multiplicative); }

// Precedence climbing: the same left-folded trees as one function per level, with one
// stack frame per level actually used instead of six per parenthesis.
ExprPtr Parser::parseBinary(BinaryLevel level) {
    const int minimum = static_cast<int>(level) + 1;
    ExprPtr left = parseUnary();
    uint32_t chain = 0; // each operator of a chain adds a level to the tree's depth
    for (;;) {
        int precedence = precedenceOf(peek().type);
        if (precedence < minimum) break;
        if (!enterNesting()) break;
        ++chain;
        const Token& op = advance();
        ExprPtr right = precedence == 6 ? parseUnary() : parseBinary(static_cast<BinaryLevel>(precedence));
        SourceLocation location = locationOf(left, op.location);
        left = std::make_shared<BinaryExpr>(op.type, std::move(left), std::move(right), location);
    }
    leaveNesting(chain);
    return left;
}

ExprPtr Parser::parseUnary() {
    NestingGuard guard(*this);
    if (!guard.ok()) return nullptr;
    if (match(TokenType::Await)) {
        SourceLocation location = previous().location;
        return std::make_shared<AwaitExpr>(parseUnary(), location);
    }
    for (TokenType op : {TokenType::Not, TokenType::Minus, TokenType::Plus, TokenType::PlusPlus, TokenType::MinusMinus}) {
        if (match(op)) {
            SourceLocation location = previous().location;
            return std::make_shared<UnaryExpr>(op, parseUnary(), true, location);
        }
    }
    return parsePostfix();
}

ExprPtr Parser::parsePostfix() {
    ExprPtr expression = parsePrimary();
    uint32_t chain = 0;
    for (;;) {
        TokenType type = peek().type;
        bool postfix = type == TokenType::LeftParen || type == TokenType::Dot || type == TokenType::LeftBracket ||
                       type == TokenType::PlusPlus || type == TokenType::MinusMinus ||
                       (type == TokenType::LeftBrace && isBraceCallee(expression));
        if (!postfix || !enterNesting()) break;
        ++chain;
        const Token& op = advance();
        SourceLocation location = locationOf(expression, op.location);
        if (type == TokenType::LeftParen) {
            ExprList arguments;
            if (!check(TokenType::RightParen)) {
                do {
                    skipNewlines();
                    arguments.push_back(parseAssignment());
                    skipNewlines();
                } while (match(TokenType::Comma));
            }
            consume(TokenType::RightParen, "expected ')' after arguments", "E1001");
            expression = std::make_shared<CallExpr>(std::move(expression), std::move(arguments), location);
        } else if (type == TokenType::Dot) {
            // Keywords are member names too (a future's finally, regex match, a server's route),
            // when they follow the "." on its line.
            const Token& member = peek();
            bool keywordMember = isKeyword(member.type) && member.location.line == op.location.line;
            if (!member.is(TokenType::Identifier) && !member.is(TokenType::IntegerLiteral) && !keywordMember) {
                error("E0060", "expected member name or index after '.'", member.location);
                break;
            }
            advance();
            expression = std::make_shared<MemberExpr>(std::move(expression), member.lexeme, location);
        } else if (type == TokenType::LeftBracket) {
            ExprPtr index = parseAssignment();
            consume(TokenType::RightBracket, "expected ']' after index", "E1001");
            expression = std::make_shared<IndexExpr>(std::move(expression), std::move(index), location);
        } else if (type == TokenType::PlusPlus || type == TokenType::MinusMinus) {
            expression = std::make_shared<UnaryExpr>(type, std::move(expression), false, location);
        } else { // print { x }
            skipNewlines();
            ExprList arguments;
            if (!match(TokenType::RightBrace)) {
                ExprPtr argument = parseAssignment();
                skipNewlines();
                consume(TokenType::RightBrace, "expected '}' after braced expression", "E1001");
                if (argument) arguments.push_back(std::move(argument));
            }
            expression = std::make_shared<CallExpr>(std::move(expression), std::move(arguments), location);
        }
    }
    leaveNesting(chain);
    return expression;
}

namespace {

// Elements of "[...]", "(a, b)" and argument lists after the first: newlines allowed around each.
void readListRest(Parser& parser, ExprList& elements) {
    do {
        parser.skipNewlines();
        elements.push_back(parser.parseAssignment());
        parser.skipNewlines();
    } while (parser.match(TokenType::Comma));
}

} // namespace

ExprPtr Parser::parsePrimary() {
    const Token& token = peek();
    switch (token.type) {
    case TokenType::IntegerLiteral:
        advance();
        return std::make_shared<LiteralExpr>(LiteralExpr::Int, token.lexeme, token.location);
    case TokenType::FloatLiteral:
        advance();
        return std::make_shared<LiteralExpr>(LiteralExpr::Float, token.lexeme, token.location);
    case TokenType::StringLiteral:
        advance();
        return std::make_shared<LiteralExpr>(LiteralExpr::String, token.lexeme, token.location);
    case TokenType::True:
        advance();
        return std::make_shared<LiteralExpr>(LiteralExpr::Boolean, "true", token.location);
    case TokenType::False:
        advance();
        return std::make_shared<LiteralExpr>(LiteralExpr::Boolean, "false", token.location);
    case TokenType::Null:
        advance();
        return std::make_shared<LiteralExpr>(LiteralExpr::Null, "null", token.location);

    case TokenType::New: {
        advance();
        if (!check(TokenType::Identifier)) {
            error("E0061", "expected class name after 'new'", peek().location);
            return nullptr;
        }
        const Token& name = advance();
        if (match(TokenType::Less)) {
            while (!check(TokenType::Greater) && !isAtEnd()) advance();
            consume(TokenType::Greater, "expected '>' after generic type in 'new'", "E1001");
        }
        consume(TokenType::LeftParen, "expected '(' after class name in 'new'", "E1001");
        ExprList arguments;
        if (!check(TokenType::RightParen)) readListRest(*this, arguments);
        consume(TokenType::RightParen, "expected ')' after constructor arguments", "E1001");
        return std::make_shared<NewExpr>(name.lexeme, std::move(arguments), token.location);
    }

    case TokenType::Async:
    case TokenType::Function: {
        advance();
        bool isAsync = token.is(TokenType::Async);
        if (isAsync) consume(TokenType::Function, "expected 'function' after 'async'", "E1001");
        std::vector<Parameter> parameters = parseParameters();
        std::string returnType = "void";
        if (match(TokenType::Colon)) returnType = parseTypeAnnotation();
        skipNewlines();
        std::shared_ptr<BlockStmt> body = parseBlock();
        return std::make_shared<LambdaExpr>(std::move(parameters), std::move(returnType), std::move(body),
                                            token.location, isAsync);
    }

    case TokenType::LeftBracket: {
        advance();
        ExprList elements;
        if (!check(TokenType::RightBracket)) readListRest(*this, elements);
        consume(TokenType::RightBracket, "expected ']' closing array literal", "E1001");
        return std::make_shared<ArrayLiteralExpr>(std::move(elements), token.location);
    }

    case TokenType::Identifier: {
        advance();
        if (check(TokenType::Less)) genericCallFollows(current); // else "<" stays a comparison
        return std::make_shared<IdentifierExpr>(token.lexeme, token.location);
    }

    case TokenType::LeftParen: {
        advance();
        skipNewlines();
        if (match(TokenType::RightParen)) return std::make_shared<TupleExpr>(ExprList(), token.location);
        ExprPtr first = parseAssignment();
        skipNewlines();
        if (match(TokenType::Comma)) {
            ExprList elements;
            elements.push_back(std::move(first));
            if (!check(TokenType::RightParen)) readListRest(*this, elements);
            consume(TokenType::RightParen, "expected ')' after tuple elements", "E1001");
            return std::make_shared<TupleExpr>(std::move(elements), token.location);
        }
        consume(TokenType::RightParen, "expected ')' after expression", "E1001");
        return first;
    }

    case TokenType::LeftBrace: {
        advance();
        skipNewlines();
        if (match(TokenType::RightBrace))
            return std::make_shared<LiteralExpr>(LiteralExpr::Null, "null", previous().location);
        ExprPtr inner = parseAssignment();
        skipNewlines();
        consume(TokenType::RightBrace, "expected '}' after braced expression", "E1001");
        return inner;
    }

    default:
        error("E0005", "unexpected token in expression: '" + token.lexeme + "'", token.location);
        advance();
        return nullptr;
    }
}

// After a name, "<" opens either generic arguments of a call (make<int>(3)) or a comparison.
// It is a call when the matching ">" on the same line is directly followed by "(". On a
// match the cursor moves to that "(" and the arguments between are dropped.
bool Parser::genericCallFollows(uint64_t lessIndex) {
    const uint64_t last = tokens.size() - 1;
    auto known = angleClose_.find(lessIndex);
    if (known == angleClose_.end()) {
        // One scan settles every "<" it passes, so nested and later lookaheads cost nothing.
        std::vector<uint64_t> open{lessIndex};
        for (uint64_t k = lessIndex + 1;; ++k) {
            const Token& token = tokens[std::min(k, last)];
            if (token.is(TokenType::EndOfFile) || token.is(TokenType::Newline) || token.is(TokenType::Semicolon)) {
                for (uint64_t index : open) angleClose_[index] = NoClose;
                break;
            }
            if (token.is(TokenType::Less)) {
                open.push_back(k);
            } else if (token.is(TokenType::Greater)) {
                angleClose_[open.back()] = k;
                open.pop_back();
                if (open.empty()) break;
            }
        }
        known = angleClose_.find(lessIndex);
    }
    if (known->second == NoClose) return false;
    uint64_t after = known->second + 1;
    if (after > last || !tokens[after].is(TokenType::LeftParen)) return false;
    current = after;
    return true;
}

} // namespace vesk
