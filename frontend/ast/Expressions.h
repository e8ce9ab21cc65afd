#pragma once

#include "frontend/TokenType.h"
#include "frontend/ast/ASTNode.h"
#include "frontend/ast/ASTVisitor.h"
#include "frontend/ast/Parameter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

class BlockStmt;

using ExprPtr = std::shared_ptr<Expression>;
using ExprList = std::vector<ExprPtr>;

class LiteralExpr : public Expression {
public:
    enum LiteralKind : int32_t { Int = 0, Float = 1, String = 2, Boolean = 3, Null = 4 };

    LiteralKind kind;
    std::string text;      // the lexeme; the decoded value for strings; "true"/"false"/"null"
    int64_t intValue = 0;  // Int only; 0 when the digits do not fit in 64 bits
    double floatValue = 0; // Float only; 0 when out of range

    LiteralExpr(LiteralKind kind, std::string text, SourceLocation location);
    ~LiteralExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class IdentifierExpr : public Expression {
public:
    std::string name;

    IdentifierExpr(std::string name, SourceLocation location);
    ~IdentifierExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class BinaryExpr : public Expression {
public:
    TokenType op;
    ExprPtr left;
    ExprPtr right;
    uint8_t resolvedOp = 0; // written by the checker; 0 is the generic path

    BinaryExpr(TokenType op, ExprPtr left, ExprPtr right, SourceLocation location);
    ~BinaryExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class UnaryExpr : public Expression {
public:
    TokenType op;
    ExprPtr operand;
    bool isPrefix;

    UnaryExpr(TokenType op, ExprPtr operand, bool isPrefix, SourceLocation location);
    ~UnaryExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class CallExpr : public Expression {
public:
    ExprPtr callee;
    ExprList arguments;
    ValueCheck resultCheck = ValueCheck::None; // written by the checker: a channel's element
    // Written by the checker: the body of the script function whose parameter checks every
    // argument here is proven to pass; a call of that function skips them.
    const BlockStmt* argumentsProvenFor = nullptr;
    // Written by the evaluator: the code around this call stops on a pending script exception,
    // so one may leave the call as a signal (otherwise it leaves as a native exception).
    bool passesThrow = false;

    CallExpr(ExprPtr callee, ExprList arguments, SourceLocation location);
    ~CallExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class MemberExpr : public Expression {
public:
    ExprPtr object;
    std::string member; // a name, or the digits of a tuple index
    SourceLocation memberLocation; // of the member name itself

    MemberExpr(ExprPtr object, std::string member, SourceLocation location);
    ~MemberExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class IndexExpr : public Expression {
public:
    ExprPtr object;
    ExprPtr index;

    IndexExpr(ExprPtr object, ExprPtr index, SourceLocation location);
    ~IndexExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class NewExpr : public Expression {
public:
    std::string className;
    ExprList arguments;

    NewExpr(std::string className, ExprList arguments, SourceLocation location);
    ~NewExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class ArrayLiteralExpr : public Expression {
public:
    ExprList elements;

    ArrayLiteralExpr(ExprList elements, SourceLocation location);
    ~ArrayLiteralExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class LambdaExpr : public Expression {
public:
    std::vector<Parameter> parameters;
    std::string returnType;
    std::shared_ptr<BlockStmt> body;
    bool isAsync;
    std::shared_ptr<Type> functionType; // written by the checker

    LambdaExpr(std::vector<Parameter> parameters, std::string returnType, std::shared_ptr<BlockStmt> body,
               SourceLocation location, bool isAsync = false);
    ~LambdaExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class AwaitExpr : public Expression {
public:
    ExprPtr operand;

    AwaitExpr(ExprPtr operand, SourceLocation location);
    ~AwaitExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class TupleExpr : public Expression {
public:
    ExprList elements;

    TupleExpr(ExprList elements, SourceLocation location);
    ~TupleExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

// Only in match patterns: lo..hi.
class RangeExpr : public Expression {
public:
    ExprPtr start;
    ExprPtr end;

    RangeExpr(ExprPtr start, ExprPtr end, SourceLocation location);
    ~RangeExpr() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

} // namespace vesk
