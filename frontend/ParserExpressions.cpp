#include "frontend/Parser.h"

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
    if (check(TokenType::Identifier) && peek(1).is(TokenType::Arrow)) return parseArrowLambda();
    return parseLogicalOr();
}

// x -> body: one parameter of type "any", returning the body expression. `x -> a = b` is a
// lambda whose body is the assignment: a lambda can never be the target of one.
ExprPtr Parser::parseArrowLambda() {
    NestingGuard guard(*this);
    if (!guard.ok()) return nullptr;
    const Token& name = advance();
    advance(); // "->"
    SourceLocation location = name.location;
    std::vector<Parameter> parameters;
    parameters.emplace_back(name.lexeme, "any", location);
    ExprPtr body = parseAssignment();
    StmtList statements;
    if (body && matchAssignmentOperator()) {
        TokenType op = previous().type;
        SourceLocation target = body->location;
        ExprPtr value = parseAssignment();
        statements.push_back(std::make_shared<AssignStmt>(op, std::move(body), std::move(value), target));
    } else {
        statements.push_back(std::make_shared<ReturnStmt>(std::move(body), location));
    }
    auto block = std::make_shared<BlockStmt>(std::move(statements), location);
    return std::make_shared<LambdaExpr>(std::move(parameters), "any", std::move(block), location);
}

ExprPtr Parser::parseLogicalOr() { return parseBinary(BinaryLevel::LogicalOr); }
ExprPtr Parser::parseLogicalAnd() { return parseBinary(BinaryLevel::LogicalAnd); }
ExprPtr Parser::parseEquality() { return parseBinary(BinaryLevel::Equality); }
ExprPtr Parser::parseRelational() { return parseBinary(BinaryLevel::Relational); }
ExprPtr Parser::parseAdditive() { return parseBinary(BinaryLevel::Additive); }
ExprPtr Parser::parseMultiplicative() { return parseBinary(BinaryLevel::Multiplicative); }

// Precedence climbing: the same left-folded trees as one function per level, with one
// stack frame per level actually used instead of six per parenthesis. A chain of operators
// is a loop here, and the checker and the evaluator walk its left spine in loops too, so
// its length is no nesting: only the right operands (at most one frame per precedence
// level) recurse.
ExprPtr Parser::parseBinary(BinaryLevel level) {
    const int minimum = static_cast<int>(level) + 1;
    ExprPtr left = parseUnary();
    for (;;) {
        int precedence = precedenceOf(peek().type);
        if (precedence < minimum || nestingLimitReached()) break;
        const Token& op = advance();
        ExprPtr right = precedence == 6 ? parseUnary() : parseBinary(static_cast<BinaryLevel>(precedence));
        SourceLocation location = locationOf(left, op.location);
        left = std::make_shared<BinaryExpr>(op.type, std::move(left), std::move(right), location);
    }
    return left;
}

ExprPtr Parser::parseUnary() {
    NestingGuard guard(*this);
    if (!guard.ok()) return nullptr;
    if (operandInBangComment()) [[unlikely]] {
        // The operand comes from a later line, which is legal; an error on that line, or one
        // that ends the statement there, points back to the "!" with the help on negation.
        diagnostics->bangContinuations[peek().location.file.str()].push_back(peek().location.line);
    }
    switch (peek().type) {
    case TokenType::Await: case TokenType::Not: case TokenType::Minus: case TokenType::Plus:
    case TokenType::PlusPlus: case TokenType::MinusMinus:
        return parsePrefixOperator();
    default:
        return parsePostfix();
    }
}

bool Parser::operandInBangComment() const {
    if (current == 0 || diagnostics->bangComments.empty()) return false;
    const Token& before = previous();
    const Token& next = peek();
    if (next.location.line <= before.location.line) return false;
    switch (before.type) {
    case TokenType::Assign: case TokenType::PlusAssign: case TokenType::MinusAssign: case TokenType::StarAssign:
    case TokenType::SlashAssign: case TokenType::PercentAssign: case TokenType::Not: case TokenType::Await:
        break;
    default:
        if (precedenceOf(before.type) == 0) return false;
    }
    return diagnostics->lastBangCommentBetween(next.location.file.str(), before.location.offset, next.location.offset);
}

// "await" or a prefix operator, over another unary expression.
ExprPtr Parser::parsePrefixOperator() {
    const Token& op = advance();
    ExprPtr operand = parseUnary();
    if (op.is(TokenType::Await)) return std::make_shared<AwaitExpr>(std::move(operand), op.location);
    return std::make_shared<UnaryExpr>(op.type, std::move(operand), true, op.location);
}

// The recursive path through the expression grammar keeps small frames: each form with
// locals of its own (argument lists, nodes under construction) has a function of its own,
// so nesting a thousand levels deep fits the stack even in sanitizer builds.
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
        if (type == TokenType::Dot) {
            if (!finishMember(expression, op)) break;
        } else if (type == TokenType::PlusPlus || type == TokenType::MinusMinus) {
            SourceLocation location = locationOf(expression, op.location);
            expression = std::make_shared<UnaryExpr>(type, std::move(expression), false, location);
        } else {
            expression = finishPostfix(std::move(expression), op);
        }
    }
    leaveNesting(chain);
    return expression;
}

// Keywords are member names too (a future's finally, regex match, a server's route), when
// they follow the "." on its line. False after E0060, with the expression left as it was.
bool Parser::finishMember(ExprPtr& expression, const Token& dot) {
    const Token& member = peek();
    bool keywordMember = isKeyword(member.type) && member.location.line == dot.location.line;
    if (!member.is(TokenType::Identifier) && !member.is(TokenType::IntegerLiteral) && !keywordMember) {
        error("E0060", "expected member name or index after '.'", member.location);
        return false;
    }
    advance();
    SourceLocation location = locationOf(expression, dot.location);
    auto made = std::make_shared<MemberExpr>(std::move(expression), member.lexeme, location);
    made->memberLocation = member.location;
    expression = std::move(made);
    return true;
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

// A call "(...)", an index "[...]" or the brace call "print { x }", after its opening token.
ExprPtr Parser::finishPostfix(ExprPtr expression, const Token& open) {
    SourceLocation location = locationOf(expression, open.location);
    if (open.is(TokenType::LeftBracket)) {
        ExprPtr index = parseAssignment();
        consume(TokenType::RightBracket, "expected ']' after index", "E1001");
        return std::make_shared<IndexExpr>(std::move(expression), std::move(index), location);
    }
    ExprList arguments;
    if (open.is(TokenType::LeftParen)) {
        if (!check(TokenType::RightParen)) readListRest(*this, arguments);
        consume(TokenType::RightParen, "expected ')' after arguments", "E1001");
    } else {
        skipNewlines();
        if (!match(TokenType::RightBrace)) {
            ExprPtr argument = parseAssignment();
            skipNewlines();
            consume(TokenType::RightBrace, "expected '}' after braced expression", "E1001");
            if (argument) arguments.push_back(std::move(argument));
        }
    }
    return std::make_shared<CallExpr>(std::move(expression), std::move(arguments), location);
}

ExprPtr Parser::parsePrimary() {
    const Token& token = peek();
    switch (token.type) {
    case TokenType::IntegerLiteral:
    case TokenType::FloatLiteral:
    case TokenType::StringLiteral:
    case TokenType::True:
    case TokenType::False:
    case TokenType::Null: return parseLiteral();
    case TokenType::New: return parseNewExpression();
    case TokenType::Async:
    case TokenType::Function: return parseFunctionExpression();
    case TokenType::LeftBracket: return parseArrayLiteral();
    case TokenType::Identifier:
        advance();
        if (check(TokenType::Less)) genericCallFollows(current); // else "<" stays a comparison
        return std::make_shared<IdentifierExpr>(token.lexeme, token.location);
    case TokenType::LeftParen: return parseParenthesized();
    case TokenType::LeftBrace: return parseBracedExpression();
    default:
        error("E0005", "unexpected token in expression: '" + token.lexeme + "'", token.location);
        advance();
        return nullptr;
    }
}

ExprPtr Parser::parseLiteral() {
    const Token& token = advance();
    switch (token.type) {
    case TokenType::IntegerLiteral: return std::make_shared<LiteralExpr>(LiteralExpr::Int, token.lexeme, token.location);
    case TokenType::FloatLiteral: return std::make_shared<LiteralExpr>(LiteralExpr::Float, token.lexeme, token.location);
    case TokenType::StringLiteral:
        return std::make_shared<LiteralExpr>(LiteralExpr::String, token.lexeme, token.location);
    case TokenType::True: return std::make_shared<LiteralExpr>(LiteralExpr::Boolean, "true", token.location);
    case TokenType::False: return std::make_shared<LiteralExpr>(LiteralExpr::Boolean, "false", token.location);
    default: return std::make_shared<LiteralExpr>(LiteralExpr::Null, "null", token.location);
    }
}

ExprPtr Parser::parseNewExpression() {
    SourceLocation location = advance().location;
    if (!check(TokenType::Identifier)) {
        error("E0061", "expected class name after 'new'", peek().location);
        return nullptr;
    }
    const Token& name = advance();
    if (match(TokenType::Less)) { // generic arguments are skipped up to the first ">"
        while (!check(TokenType::Greater) && !isAtEnd()) advance();
        consume(TokenType::Greater, "expected '>' after generic type in 'new'", "E1001");
    }
    consume(TokenType::LeftParen, "expected '(' after class name in 'new'", "E1001");
    ExprList arguments;
    if (!check(TokenType::RightParen)) readListRest(*this, arguments);
    consume(TokenType::RightParen, "expected ')' after constructor arguments", "E1001");
    return std::make_shared<NewExpr>(name.lexeme, std::move(arguments), location);
}

ExprPtr Parser::parseFunctionExpression() {
    const Token& keyword = advance();
    bool isAsync = keyword.is(TokenType::Async);
    if (isAsync) consume(TokenType::Function, "expected 'function' after 'async'", "E1001");
    std::vector<Parameter> parameters = parseParameters();
    std::string returnType = "void";
    if (match(TokenType::Colon)) returnType = parseTypeAnnotation();
    skipNewlines();
    std::shared_ptr<BlockStmt> body = parseBlock();
    return std::make_shared<LambdaExpr>(std::move(parameters), std::move(returnType), std::move(body),
                                        keyword.location, isAsync);
}

ExprPtr Parser::parseArrayLiteral() {
    SourceLocation location = advance().location;
    ExprList elements;
    if (!check(TokenType::RightBracket)) readListRest(*this, elements);
    consume(TokenType::RightBracket, "expected ']' closing array literal", "E1001");
    return std::make_shared<ArrayLiteralExpr>(std::move(elements), location);
}

// "()" is the empty tuple, "(e)" is e itself, "(e,)" and "(a, b)" are tuples.
ExprPtr Parser::parseParenthesized() {
    SourceLocation location = advance().location;
    skipNewlines();
    if (match(TokenType::RightParen)) return std::make_shared<TupleExpr>(ExprList(), location);
    ExprPtr first = parseAssignment();
    skipNewlines();
    if (!match(TokenType::Comma)) {
        consume(TokenType::RightParen, "expected ')' after expression", "E1001");
        return first;
    }
    ExprList elements;
    elements.push_back(std::move(first));
    if (!check(TokenType::RightParen)) readListRest(*this, elements);
    consume(TokenType::RightParen, "expected ')' after tuple elements", "E1001");
    return std::make_shared<TupleExpr>(std::move(elements), location);
}

// "{}" is null, "{ e }" is e itself.
ExprPtr Parser::parseBracedExpression() {
    advance();
    skipNewlines();
    if (match(TokenType::RightBrace))
        return std::make_shared<LiteralExpr>(LiteralExpr::Null, "null", previous().location);
    ExprPtr inner = parseAssignment();
    skipNewlines();
    consume(TokenType::RightBrace, "expected '}' after braced expression", "E1001");
    return inner;
}

} // namespace vesk
