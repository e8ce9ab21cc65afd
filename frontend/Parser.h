#pragma once

#include "frontend/DiagnosticEngine.h"
#include "frontend/Token.h"
#include "frontend/ast/AST.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk {

// Recursive-descent parser over the tokens of one source text; one parser serves one parse.
// Syntax errors are recorded in the engine and parsing goes on: no function throws for bad
// input, a construct that fails is a null child, and every loop makes progress.
class Parser {
public:
    std::vector<Token> tokens; // ends with EndOfFile
    DiagnosticEngine* diagnostics;
    uint64_t current = 0;
    bool webMode = false; // markup lines allowed where declarations stand

    // Deeper nesting than this (brackets, blocks, prefix operators, operator and postfix
    // chains) is reported once and ends the parse: the checker and the interpreter walk the
    // tree recursively, and so does this parser.
    static constexpr uint32_t MAX_NESTING_DEPTH = 1000;

    Parser(std::vector<Token> tokens, DiagnosticEngine& diagnostics);

    std::shared_ptr<Program> parseProgram();

    // Cursor.
    const Token& peek(uint64_t offset = 0) const;
    const Token& previous() const;
    bool isAtEnd() const;
    const Token& advance();
    bool check(TokenType type) const;
    bool match(TokenType type);
    void skipNewlines();
    const Token& consume(TokenType type, std::string_view message, std::string_view code);
    // "{" opening a body: its place, or nothing (after the error) when it is missing.
    std::optional<SourceLocation> openBrace(std::string_view message);
    // "}" closing the body that `open` began.
    void closeBrace(std::string_view message, const std::optional<SourceLocation>& open);
    void consumeStatementEnd();
    void synchronize();

    // Expressions.
    ExprPtr parseExpression();
    ExprPtr parseAssignment();
    ExprPtr parseLogicalOr();
    ExprPtr parseLogicalAnd();
    ExprPtr parseEquality();
    ExprPtr parseRelational();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    // Whether the operand due after an operator or '=' went into a "!" comment that reads like a
    // negation ("let ok: bool = !done"), so that the next line would be taken for it.
    bool operandInBangComment() const;
    ExprPtr parsePostfix();
    ExprPtr parsePrimary();

    // Annotations, parameters, variables.
    std::string parseTypeAnnotation();
    std::vector<Parameter> parseParameters();
    StmtPtr parseVarDecl();

    // Declarations and blocks.
    StmtPtr parseDeclaration();
    StmtPtr parseUseStatement();
    std::shared_ptr<FunctionDeclStmt> parseFunctionDecl();
    std::shared_ptr<ClassDeclStmt> parseClassDecl();
    std::shared_ptr<BlockStmt> parseBlock();

    // Statements.
    StmtPtr parseStatement();
    StmtPtr parseIfStatement();
    StmtPtr parseWhileStatement();
    StmtPtr parseDoWhileStatement();
    StmtPtr parseForStatement();
    StmtPtr parseForeachStatement();
    StmtPtr parseSwitchStatement();
    StmtPtr parseMatchStatement();
    StmtPtr parseTryStatement();
    StmtPtr parseBreakStatement();
    StmtPtr parseContinueStatement();
    StmtPtr parseReturnStatement();
    StmtPtr parseThrowStatement();

    // Web-component declarations. atWebDeclaration: the current token starts one of them
    // (component, state, effect, style, global style, route, js); parseWebDeclaration reads it.
    bool atWebDeclaration() const;
    StmtPtr parseWebDeclaration();
    StmtPtr parseComponentDecl();
    StmtPtr parseWebState();
    StmtPtr parseWebEffect();
    StmtPtr parseRouteDecl();
    StmtPtr parseStyleDecl();
    StmtPtr parseJsBlock();

    // Web elements.
    bool isWebElementStart() const;
    StmtList parseWebBlock(unsigned long parentColumn);
    StmtPtr parseWebElement(unsigned long parentColumn);
    std::vector<WebAttribute> parseInlineAttributes();

    // Whether the parse was cut short by the nesting limit.
    bool nestingLimitReached() const { return abandoned_; }
    // Lets a nested parser (interpolated web text) continue the depth count of its owner.
    void startAtDepth(uint32_t depth) { depth_ = depth; }
    uint32_t depth() const { return depth_; }

private:
    friend class NestingGuard;

    // Every diagnostic goes through here; after the nesting limit the rest are dropped,
    // since they would only echo the unwinding of the abandoned construct.
    void error(std::string_view code, std::string_view message, const SourceLocation& location,
               const std::vector<DiagnosticNote>& notes = {});
    // Enters one level of nesting; false (after reporting) when the limit is passed.
    bool enterNesting();
    void leaveNesting(uint32_t levels = 1) { depth_ -= levels; }

    enum class BinaryLevel { LogicalOr, LogicalAnd, Equality, Relational, Additive, Multiplicative };
    ExprPtr parseBinary(BinaryLevel level);
    ExprPtr parseArrowLambda();
    ExprPtr parsePrefixOperator();
    bool finishMember(ExprPtr& expression, const Token& dot);
    ExprPtr finishPostfix(ExprPtr expression, const Token& open);
    ExprPtr parseLiteral();
    ExprPtr parseNewExpression();
    ExprPtr parseFunctionExpression();
    ExprPtr parseArrayLiteral();
    ExprPtr parseParenthesized();
    ExprPtr parseBracedExpression();
    bool genericCallFollows(uint64_t lessIndex);
    uint64_t skipGenericArguments(uint64_t less, uint32_t depth);
    uint64_t skipType(uint64_t at, uint32_t depth);
    const Token& tokenAt(uint64_t index) const; // clamped to the final EndOfFile
    StmtPtr parseClause();
    StmtPtr parseColumnBlock(const SourceLocation& keyword, uint64_t keywordColumn, std::initializer_list<TokenType> stops);
    StmtPtr parseWebBlockStatement(unsigned long column);
    bool matchAssignmentOperator();
    void abandon(const SourceLocation& location);
    StmtPtr parseTextLine();
    WebAttribute parseBracedAttribute(std::string name, const SourceLocation& location);
    // A string literal's value without a pair of double quotes that its content still carries.
    static std::string withoutQuotes(const std::string& text);

    SourceLocation endOfPreviousToken() const;

    uint32_t depth_ = 0;
    bool abandoned_ = false;
    // The last error reported, to keep its echoes out (see error()).
    bool reportedError_ = false;
    SourceLocation lastError_;
    uint64_t lastErrorToken_ = 0;
    // Offset of the first token of the statement being parsed.
    uint64_t statementStart_ = 0;
    // Every class declaration met, at any depth, for `Program::classDeclarations`.
    std::vector<Program::ClassDeclaration> classDeclarations_;
    // For each "<" already scanned by the generic-call lookahead: the index of the ">" that
    // closes it, or NO_CLOSE. Keeps the lookahead linear on long lines full of "<".
    std::unordered_map<uint64_t, uint64_t> angleClose_;
    // For each "<" whose contents were read as generic arguments: the index after its ">",
    // or NO_TYPE when they are no types.
    static constexpr uint64_t NO_TYPE = UINT64_MAX;
    std::unordered_map<uint64_t, uint64_t> genericEnd_;
};

// One level of nesting for the lifetime of the guard. `ok()` is false when the limit was
// passed; the parse is then abandoned and the caller returns at once.
class NestingGuard {
public:
    explicit NestingGuard(Parser& parser) : parser_(parser), ok_(parser.enterNesting()) {}
    ~NestingGuard() {
        if (ok_) parser_.leaveNesting();
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool ok() const { return ok_; }

private:
    Parser& parser_;
    bool ok_;
};

// Splits the text of a web text line into literal parts and parsed {expression} parts.
// Each expression is lexed and parsed with an engine of its own, so nothing it meets is
// reported to the caller; one that does not parse stays literal text, braces included.
std::vector<WebTextPart> parseInterpolatedParts(const std::string& text, const SourceLocation& location,
                                                DiagnosticEngine& diagnostics);

} // namespace vesk
