/*
 * Turns the tokens of one statement into an AST node by recursive descent. parseStatement looks at
 * the current token and hands over to the function for that keyword, or else reads an expression
 * that may be the target of an assignment. Bodies come from parseBlock, parseWebBlock or a
 * column-based reader for the colon form of "try", and the statements inside them go back through
 * parseDeclaration. All functions share the cursor `current`. After most syntax errors parsing
 * goes on, so a node can hold null children and a statement result can itself be null.
 */
#include "frontend/Parser.h"

namespace vesk {

// Consumes the operator when there is one. Callers then read which one it was from
// previous().type, so they must do that before anything else moves the cursor.
bool Parser::matchAssignmentOperator() {
    for (TokenType op : {TokenType::Assign, TokenType::PlusAssign, TokenType::MinusAssign, TokenType::StarAssign,
                         TokenType::SlashAssign, TokenType::PercentAssign}) {
        if (match(op)) return true;
    }
    return false;
}

// Null does not always mean an error: the end of input and a lone ";" give null too. Callers that
// collect statements therefore drop null results and go on.
StmtPtr Parser::parseStatement() {
    skipNewlines();
    if (isAtEnd()) return nullptr;
    if (match(TokenType::Semicolon)) return nullptr;

    // The switch only peeks, so each function called here finds its keyword, or the "{" of a
    // block, still current and has to consume it itself. A "{" at the start of a statement is thus
    // a block, while inside an expression parsePrimary reads it as a braced expression.
    switch (peek().type) {
    case TokenType::If: return parseIfStatement();
    case TokenType::While: return parseWhileStatement();
    case TokenType::Do: return parseDoWhileStatement();
    case TokenType::For: return parseForStatement();
    case TokenType::Foreach: return parseForeachStatement();
    case TokenType::Switch: return parseSwitchStatement();
    case TokenType::Match: return parseMatchStatement();
    case TokenType::Break: return parseBreakStatement();
    case TokenType::Continue: return parseContinueStatement();
    case TokenType::Return: return parseReturnStatement();
    case TokenType::Try: return parseTryStatement();
    case TokenType::Throw: return parseThrowStatement();
    case TokenType::LeftBrace: return parseBlock();
    default: break;
    }

    // Despite its name parseAssignment stops in front of "=", except within an arrow lambda, so
    // the assignment is put together here. In `f = x -> a = b` the target is f, and the value is a
    // lambda whose body assigns b to a.
    ExprPtr target = parseAssignment();
    if (!target) {
        consumeStatementEnd();
        return nullptr;
    }
    // Copied now because target is moved into the node below and is null after that.
    SourceLocation location = target->location;
    if (matchAssignmentOperator()) {
        TokenType op = previous().type;
        ExprPtr value = parseAssignment();
        consumeStatementEnd();
        return std::make_shared<AssignStmt>(op, std::move(target), std::move(value), location);
    }
    consumeStatementEnd();
    return std::make_shared<ExprStmt>(std::move(target), location);
}

// An expression with an optional assignment, without a statement end: the clauses of "for".
StmtPtr Parser::parseClause() {
    // The caller consumes the ";" or ")" behind the clause. A failed expression gives null, the
    // same value parseForStatement uses for a clause left out.
    ExprPtr target = parseAssignment();
    if (!target) return nullptr;
    SourceLocation location = target->location;
    if (matchAssignmentOperator()) {
        TokenType op = previous().type;
        ExprPtr value = parseAssignment();
        return std::make_shared<AssignStmt>(op, std::move(target), std::move(value), location);
    }
    return std::make_shared<ExprStmt>(std::move(target), location);
}

// An "else if" chain is read in a loop, its links kept aside and joined from the last one
// back, so a long chain takes no stack per link: it is not nesting.
StmtPtr Parser::parseIfStatement() {
    // One "if" or "else if" with its branch. The keyword is held by pointer, so the token that
    // advance() returned must stay in place until the nodes are built.
    struct Link {
        const Token* keyword;
        ExprPtr condition;
        StmtPtr thenBranch;
    };
    std::vector<Link> links;
    StmtPtr elseBranch;
    for (;;) {
        const Token& keyword = advance();
        // The colon straight after "if" is optional and has no bearing on the body. The body's
        // form is chosen after the condition, where another ":" selects parseWebBlock, given the
        // column of this "if".
        match(TokenType::Colon);
        ExprPtr condition = parseAssignment();
        skipNewlines();
        StmtPtr thenBranch;
        if (check(TokenType::Colon))
            thenBranch = std::make_shared<BlockStmt>(parseWebBlock(keyword.location.column), keyword.location);
        else
            thenBranch = parseBlock();
        links.push_back({&keyword, std::move(condition), std::move(thenBranch)});

        skipNewlines();
        if (!match(TokenType::Else)) break;
        skipNewlines();
        // The "if" is left unconsumed for the advance() at the top of the loop. Once the nesting
        // limit is reached the chain stops growing and the token goes to parseBlock instead.
        if (check(TokenType::If) && !nestingLimitReached()) continue;
        if (check(TokenType::Colon)) {
            unsigned long column = previous().location.column;
            elseBranch = std::make_shared<BlockStmt>(parseWebBlock(column), keyword.location);
        } else {
            elseBranch = parseBlock();
        }
        break;
    }
    // Built from the last link back, since each node needs its else branch finished. For `if a A
    // else if b B else C`, elseBranch starts as C, becomes If(b, B, C) and ends as If(a, A, If(b,
    // B, C)). Without a final "else" the innermost node gets a null else branch.
    for (size_t i = links.size(); i-- > 0;) {
        Link& link = links[i];
        elseBranch = std::make_shared<IfStmt>(std::move(link.condition), std::move(link.thenBranch),
                                              std::move(elseBranch), link.keyword->location);
    }
    return elseBranch;
}

namespace {

// "(" condition ")" or [":"] condition, shared by while and do-while.
ExprPtr parseLoopCondition(Parser& parser) {
    // A leading "(" has to enclose the whole condition: reading ends at its matching ")" and the
    // caller expects the body or the statement end next.
    if (parser.match(TokenType::LeftParen)) {
        ExprPtr condition = parser.parseAssignment();
        parser.consume(TokenType::RightParen, "expected ')' after while condition", "E1001");
        return condition;
    }
    parser.match(TokenType::Colon);
    return parser.parseAssignment();
}

} // namespace

StmtPtr Parser::parseWhileStatement() {
    SourceLocation location = advance().location;
    ExprPtr condition = parseLoopCondition(*this);
    skipNewlines();
    std::shared_ptr<BlockStmt> body = parseBlock();
    return std::make_shared<WhileStmt>(std::move(condition), std::move(body), location);
}

StmtPtr Parser::parseDoWhileStatement() {
    SourceLocation location = advance().location;
    skipNewlines();
    std::shared_ptr<BlockStmt> body = parseBlock();
    skipNewlines();
    // The newlines skipped before this let "while" stand on the line after the body. The condition
    // is the last part of this loop, so a statement end follows it, not a block.
    consume(TokenType::While, "expected 'while' after 'do' body", "E1001");
    ExprPtr condition = parseLoopCondition(*this);
    consumeStatementEnd();
    return std::make_shared<DoWhileStmt>(std::move(body), std::move(condition), location);
}

// The token after "for" picks the form. "for:" walks a collection and yields the same ForeachStmt
// as "foreach", while "for (" yields a ForStmt with three optional clauses.
StmtPtr Parser::parseForStatement() {
    const Token& keyword = advance();
    SourceLocation location = keyword.location;

    if (match(TokenType::Colon)) { // for: item in items [key = ...] body
        std::string variable = consume(TokenType::Identifier, "expected loop variable after 'for:'", "E1001").lexeme;
        // "in" and, further down, "key" are plain identifiers compared by spelling, not keywords
        // of their own, so programs can still use them as names.
        if (check(TokenType::Identifier) && peek().lexeme == "in") advance();
        else error("E1001", "expected 'in' after loop variable", peek().location);
        ExprPtr iterable = parseAssignment();
        // An identifier cannot continue an expression, so the iterable in `for: item in items key
        // = item.id` ends before "key". The clause has to be read in full to bring the cursor to
        // the body.
        if (check(TokenType::Identifier) && peek().lexeme == "key") {
            advance();
            consume(TokenType::Assign, "expected '=' after 'key'", "E1001");
            parseAssignment(); // checked for errors, not kept
        }
        skipNewlines();
        StmtPtr body;
        if (check(TokenType::Colon))
            body = std::make_shared<BlockStmt>(parseWebBlock(keyword.location.column), location);
        else
            body = parseBlock();
        return std::make_shared<ForeachStmt>(std::move(variable), std::move(iterable), std::move(body), location);
    }

    consume(TokenType::LeftParen, "expected '(' after 'for'", "E1001");
    StmtPtr initializer;
    // An empty initializer has its ";" consumed by this match, any other by the consume below, so
    // parseVarDecl and parseClause must leave it alone. In `for (;;)` the first ";" goes here, the
    // second to the condition's consume, and all three clauses stay null.
    if (!match(TokenType::Semicolon)) {
        if (check(TokenType::Let)) initializer = parseVarDecl();
        else initializer = parseClause();
        consume(TokenType::Semicolon, "expected ';' after for-loop initializer", "E1001");
    }
    ExprPtr condition;
    if (!check(TokenType::Semicolon)) condition = parseAssignment();
    consume(TokenType::Semicolon, "expected ';' after for-loop condition", "E1001");
    StmtPtr increment;
    if (!check(TokenType::RightParen)) increment = parseClause();
    consume(TokenType::RightParen, "expected ')' after for-loop clauses", "E1001");
    skipNewlines();
    std::shared_ptr<BlockStmt> body = parseBlock();
    return std::make_shared<ForStmt>(std::move(initializer), std::move(condition), std::move(increment),
                                     std::move(body), location);
}

StmtPtr Parser::parseForeachStatement() {
    SourceLocation location = advance().location;
    if (!check(TokenType::Identifier)) {
        // The keyword is already consumed at this point, so even this null result has moved the
        // cursor forward.
        error("E0040", "expected loop variable name in 'foreach'", peek().location);
        return nullptr;
    }
    std::string variable = advance().lexeme;
    consume(TokenType::Colon, "expected ':' after variable in 'foreach'", "E1001");
    ExprPtr iterable = parseAssignment();
    skipNewlines();
    std::shared_ptr<BlockStmt> body = parseBlock();
    return std::make_shared<ForeachStmt>(std::move(variable), std::move(iterable), std::move(body), location);
}

StmtPtr Parser::parseSwitchStatement() {
    SourceLocation location = advance().location;
    consume(TokenType::LeftParen, "expected '(' after 'switch'", "E1001");
    ExprPtr discriminant = parseAssignment();
    consume(TokenType::RightParen, "expected ')' after switch value", "E1001");
    skipNewlines();
    std::optional<SourceLocation> open = openBrace("expected '{' after switch header");
    skipNewlines();

    // The statements of one case, up to the next label.
    auto readCaseBody = [this]() {
        StmtList body;
        for (;;) {
            skipNewlines();
            if (isAtEnd() || check(TokenType::Case) || check(TokenType::Default) || check(TokenType::RightBrace)) break;
            uint64_t before = current;
            if (StmtPtr statement = parseDeclaration()) body.push_back(std::move(statement));
            // Forces progress: if parseDeclaration took no token, the same one would come up again
            // and the loop would never end. The match arms and the column blocks keep the same
            // rule.
            if (current == before) advance();
        }
        return body;
    };

    std::vector<SwitchCase> cases;
    while (!isAtEnd() && !check(TokenType::RightBrace)) {
        // Skipping newlines can uncover the "}" or the end of input, which is why the last branch
        // below tests for both again before it reports E0041.
        skipNewlines();
        if (match(TokenType::Case)) {
            SourceLocation caseLocation = previous().location;
            ExprPtr value = parseAssignment();
            consume(TokenType::Colon, "expected ':' after case value", "E1001");
            skipNewlines();
            StmtList body = readCaseBody();
            cases.emplace_back(std::move(value), std::move(body), caseLocation);
        } else if (match(TokenType::Default)) {
            SourceLocation caseLocation = previous().location;
            consume(TokenType::Colon, "expected ':' after 'default'", "E1001");
            StmtList body = readCaseBody();
            // A null value marks the default label. It is stored among the cases in source order,
            // wherever it stands in the switch.
            cases.emplace_back(nullptr, std::move(body), caseLocation);
        } else if (!isAtEnd() && !check(TokenType::RightBrace)) {
            error("E0041", "expected 'case' or 'default' in switch statement", peek().location);
            // Drops just the offending token and tries again at the next, so a "case" after stray
            // tokens is still found.
            advance();
        }
        skipNewlines();
    }
    closeBrace("expected '}' closing switch block", open);
    return std::make_shared<SwitchStmt>(std::move(discriminant), std::move(cases), location);
}

StmtPtr Parser::parseMatchStatement() {
    SourceLocation location = advance().location;
    skipNewlines();
    // The "(" is taken here and not by parseParenthesized, so the parentheses hold a single
    // expression and cannot form a tuple.
    bool parenthesised = match(TokenType::LeftParen);
    ExprPtr subject = parseAssignment();
    if (parenthesised) consume(TokenType::RightParen, "expected ')' after match subject", "E1001");
    skipNewlines();
    std::optional<SourceLocation> open = openBrace("expected '{' after match subject");
    skipNewlines();

    std::vector<MatchCase> cases;
    while (!isAtEnd() && !check(TokenType::RightBrace)) {
        skipNewlines();
        if (isAtEnd() || check(TokenType::RightBrace)) break;
        // "case" is the one label known here; "default" is not, and the arm for anything else is
        // written with "_". One arm may list several patterns split by commas, with newlines
        // around each.
        if (match(TokenType::Case)) {
            MatchCase arm;
            arm.location = previous().location;
            do {
                skipNewlines();
                if (check(TokenType::Identifier) && peek().lexeme == "_") {
                    advance();
                    // The wildcard adds no pattern of its own. `case 1, _:` gives patterns holding
                    // just 1, with isWildcard set.
                    arm.isWildcard = true;
                } else {
                    // Bounds are read at the additive level, so `a + 1 .. b * 2` works without
                    // parentheses while comparisons and logical operators stay outside a pattern.
                    // `case 1 .. 5, 8:` yields two patterns, a RangeExpr from 1 to 5 and the
                    // literal 8.
                    ExprPtr low = parseAdditive();
                    ExprPtr pattern = low;
                    if (match(TokenType::DotDot)) {
                        SourceLocation range = previous().location;
                        ExprPtr high = parseAdditive();
                        pattern = std::make_shared<RangeExpr>(std::move(low), std::move(high), range);
                    }
                    // A pattern that failed to parse is null and is left out, so the list holds no
                    // null entries.
                    if (pattern) arm.patterns.push_back(std::move(pattern));
                }
                skipNewlines();
            } while (match(TokenType::Comma));
            consume(TokenType::Colon, "expected ':' after case pattern", "E1001");
            skipNewlines();
            for (;;) {
                if (isAtEnd() || check(TokenType::Case) || check(TokenType::RightBrace)) break;
                skipNewlines();
                if (check(TokenType::Case) || check(TokenType::RightBrace)) break;
                uint64_t before = current;
                if (StmtPtr statement = parseDeclaration()) arm.body.push_back(std::move(statement));
                if (current == before) advance();
                skipNewlines();
            }
            cases.push_back(std::move(arm));
        } else {
            error("E0070", "expected 'case' inside match block", peek().location);
            advance();
        }
        skipNewlines();
    }
    closeBrace("expected '}' closing match block", open);
    return std::make_shared<MatchStmt>(std::move(subject), std::move(cases), location);
}

// The items after "try:", "catch:" or "finally:" whose first token stands right of the keyword.
StmtPtr Parser::parseColumnBlock(const SourceLocation& keyword, uint64_t keywordColumn,
                                 std::initializer_list<TokenType> stops) {
    // Copying an initializer_list does not copy its elements. They live until the end of the
    // caller's full expression, so this lambda must not outlive the call.
    auto atStop = [this, stops]() {
        if (isAtEnd()) return true;
        for (TokenType stop : stops)
            if (check(stop)) return true;
        return false;
    };
    StmtList statements;
    skipNewlines();
    for (;;) {
        if (atStop()) break;
        skipNewlines();
        if (atStop() || peek().location.column <= keywordColumn) break;
        uint64_t before = current;
        if (StmtPtr statement = parseDeclaration()) statements.push_back(std::move(statement));
        if (current == before) advance();
        skipNewlines();
    }
    return std::make_shared<BlockStmt>(std::move(statements), keyword);
}

StmtPtr Parser::parseTryStatement() {
    const Token& keyword = advance();
    skipNewlines();

    StmtPtr tryBlock;
    if (check(TokenType::LeftBrace)) {
        tryBlock = parseBlock();
    } else if (match(TokenType::Colon)) {
        // The stop tokens are the clauses that may still follow, plus the "}" of an enclosing
        // block. The list shrinks from clause to clause: "catch" stops at "finally" or "}", and
        // "finally" at "}" alone.
        tryBlock = parseColumnBlock(keyword.location, keyword.location.column,
                                    {TokenType::Catch, TokenType::Finally, TokenType::RightBrace});
    } else {
        error("E0080", "expected ':' or '{' after 'try'", peek().location);
        return nullptr;
    }

    // The name a catch block gets when the source gives none, and also what the node holds when
    // there is no catch at all. An empty catchType means no type was written.
    std::string catchVariable = "error";
    std::string catchType;
    StmtPtr catchBlock;
    skipNewlines();
    if (match(TokenType::Catch)) {
        const Token& catchKeyword = previous();
        skipNewlines();
        // Writes straight into catchVariable and catchType, and leaves their defaults when no
        // identifier is there. `catch (e: T)` sets both.
        auto readVariable = [&]() {
            if (check(TokenType::Identifier)) {
                catchVariable = advance().lexeme;
                if (match(TokenType::Colon)) catchType = parseTypeAnnotation();
            }
        };
        // A "{" directly after "catch" encloses the variable, it does not open the body. In `catch
        // {e} { ... }` the second brace is the body, and `catch {} { ... }` keeps the name
        // "error".
        if (match(TokenType::LeftBrace)) {
            skipNewlines();
            readVariable();
            skipNewlines();
            consume(TokenType::RightBrace, "expected '}' after catch variable in '{error}'", "E1001");
        } else if (match(TokenType::LeftParen)) {
            skipNewlines();
            readVariable();
            skipNewlines();
            consume(TokenType::RightParen, "expected ')' after catch variable", "E1001");
        } else {
            readVariable();
        }
        skipNewlines();
        if (check(TokenType::LeftBrace)) {
            catchBlock = parseBlock();
        } else if (match(TokenType::Colon)) {
            catchBlock = parseColumnBlock(catchKeyword.location, catchKeyword.location.column,
                                          {TokenType::Finally, TokenType::RightBrace});
        } else {
            // Parsing carries on after this with catchBlock null, so a "finally" that follows is
            // still read.
            error("E0081", "expected ':' or '{' after catch clause", peek().location);
        }
        skipNewlines();
    }

    StmtPtr finallyBlock;
    if (match(TokenType::Finally)) {
        const Token& finallyKeyword = previous();
        skipNewlines();
        if (check(TokenType::LeftBrace)) {
            finallyBlock = parseBlock();
        } else if (match(TokenType::Colon)) {
            finallyBlock = parseColumnBlock(finallyKeyword.location, finallyKeyword.location.column,
                                            {TokenType::RightBrace});
        } else {
            error("E0082", "expected ':' or '{' after 'finally'", peek().location);
        }
    }

    // A clause whose keyword was present but whose body was missing counts as absent, because its
    // block pointer is still null. The node is built even then, with both pointers null.
    if (!catchBlock && !finallyBlock)
        error("E0083", "'try' statement requires at least a 'catch' or 'finally' block", keyword.location);
    return std::make_shared<TryCatchStmt>(std::move(tryBlock), std::move(catchVariable), std::move(catchType),
                                          std::move(catchBlock), std::move(finallyBlock), keyword.location);
}

StmtPtr Parser::parseBreakStatement() {
    SourceLocation location = advance().location;
    consumeStatementEnd();
    return std::make_shared<BreakStmt>(location);
}

StmtPtr Parser::parseContinueStatement() {
    SourceLocation location = advance().location;
    consumeStatementEnd();
    return std::make_shared<ContinueStmt>(location);
}

namespace {

// Tells a bare "return" or "throw" from one with a value, without consuming anything. A newline
// ends the statement, so in "return" followed by `x` on the next line, x is a statement of its
// own.
bool valueFollows(const Parser& parser) {
    TokenType type = parser.peek().type;
    return type != TokenType::RightBrace && type != TokenType::Semicolon && type != TokenType::Newline &&
           type != TokenType::EndOfFile;
}

} // namespace

// A bare "return" leaves value null, which keeps it distinct from `return null`, where value is a
// literal node.
StmtPtr Parser::parseReturnStatement() {
    SourceLocation location = advance().location;
    ExprPtr value;
    if (valueFollows(*this)) value = parseAssignment();
    consumeStatementEnd();
    return std::make_shared<ReturnStmt>(std::move(value), location);
}

// Follows the same pattern as "return": a "throw" with nothing after it is accepted here and gives
// a ThrowStmt with a null value.
StmtPtr Parser::parseThrowStatement() {
    SourceLocation location = advance().location;
    ExprPtr value;
    if (valueFollows(*this)) value = parseAssignment();
    consumeStatementEnd();
    return std::make_shared<ThrowStmt>(std::move(value), location);
}

} // namespace vesk
