#pragma once

#include "frontend/TokenType.h"
#include "frontend/ast/ASTNode.h"
#include "frontend/ast/ASTVisitor.h"
#include "frontend/ast/Expressions.h"
#include "frontend/ast/Parameter.h"

#include <memory>
#include <string>
#include <vector>

namespace vesk {

using StmtPtr = std::shared_ptr<Statement>;
using StmtList = std::vector<StmtPtr>;

class BlockStmt : public Statement {
public:
    StmtList statements;

    BlockStmt(StmtList statements, SourceLocation location);
    ~BlockStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class VarDeclStmt : public Statement {
public:
    std::string name;
    std::string typeName;
    ExprPtr initializer;                // optional
    std::shared_ptr<Type> declaredType; // written by the checker
    ValueCheck valueCheck = ValueCheck::None; // written by the checker, for the initializer's value
    // Written by the checker: what the declared type asks of any value at all. A field's
    // declaration is consulted when the field is written through a receiver typed `any`.
    ValueCheck declaredCheck = ValueCheck::None;

    VarDeclStmt(std::string name, std::string typeName, ExprPtr initializer, SourceLocation location);
    ~VarDeclStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

struct DestructuringBinding {
    std::string name;
    std::string typeName; // empty when not annotated
    SourceLocation location;
    ValueCheck valueCheck = ValueCheck::None; // written by the checker, for the element bound

    DestructuringBinding() = default;
    DestructuringBinding(std::string name, std::string typeName, SourceLocation location)
        : name(std::move(name)), typeName(std::move(typeName)), location(location) {}
};

class DestructuringVarDeclStmt : public Statement {
public:
    std::vector<DestructuringBinding> bindings;
    ExprPtr initializer;

    DestructuringVarDeclStmt(std::vector<DestructuringBinding> bindings, ExprPtr initializer, SourceLocation location);
    ~DestructuringVarDeclStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class AssignStmt : public Statement {
public:
    TokenType op;
    ExprPtr target;
    ExprPtr value;
    ValueCheck valueCheck = ValueCheck::None; // written by the checker, for the value stored
    // Written by the checker: the target is a field of a receiver whose class is not known
    // statically, so the field's own declaration is checked when the value is stored.
    bool checksFieldAtRunTime = false;

    AssignStmt(TokenType op, ExprPtr target, ExprPtr value, SourceLocation location);
    ~AssignStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class ExprStmt : public Statement {
public:
    ExprPtr expression;

    ExprStmt(ExprPtr expression, SourceLocation location);
    ~ExprStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class IfStmt : public Statement {
public:
    ExprPtr condition;
    StmtPtr thenBranch;
    StmtPtr elseBranch; // optional: a block, or the IfStmt of "else if"

    IfStmt(ExprPtr condition, StmtPtr thenBranch, StmtPtr elseBranch, SourceLocation location);
    ~IfStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class WhileStmt : public Statement {
public:
    ExprPtr condition;
    StmtPtr body;

    WhileStmt(ExprPtr condition, StmtPtr body, SourceLocation location);
    ~WhileStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class DoWhileStmt : public Statement {
public:
    StmtPtr body;
    ExprPtr condition;

    DoWhileStmt(StmtPtr body, ExprPtr condition, SourceLocation location);
    ~DoWhileStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class ForStmt : public Statement {
public:
    StmtPtr initializer; // optional
    ExprPtr condition;   // optional
    StmtPtr increment;   // optional
    StmtPtr body;

    ForStmt(StmtPtr initializer, ExprPtr condition, StmtPtr increment, StmtPtr body, SourceLocation location);
    ~ForStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class ForeachStmt : public Statement {
public:
    std::string variable;
    ExprPtr iterable;
    StmtPtr body;

    ForeachStmt(std::string variable, ExprPtr iterable, StmtPtr body, SourceLocation location);
    ~ForeachStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

struct SwitchCase {
    ExprPtr value; // null for "default"
    StmtList body;
    SourceLocation location;

    SwitchCase() = default;
    SwitchCase(ExprPtr value, StmtList body, SourceLocation location)
        : value(std::move(value)), body(std::move(body)), location(location) {}
};

class SwitchStmt : public Statement {
public:
    ExprPtr discriminant;
    std::vector<SwitchCase> cases;

    SwitchStmt(ExprPtr discriminant, std::vector<SwitchCase> cases, SourceLocation location);
    ~SwitchStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

struct MatchCase {
    ExprList patterns;       // additive expressions and RangeExprs; "_" adds none
    bool isWildcard = false; // "_" was among the patterns
    StmtList body;
    SourceLocation location;

    MatchCase() = default;
    MatchCase(ExprList patterns, bool isWildcard, StmtList body, SourceLocation location)
        : patterns(std::move(patterns)), isWildcard(isWildcard), body(std::move(body)), location(location) {}
};

class MatchStmt : public Statement {
public:
    ExprPtr subject;
    std::vector<MatchCase> cases;

    MatchStmt(ExprPtr subject, std::vector<MatchCase> cases, SourceLocation location);
    ~MatchStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class ReturnStmt : public Statement {
public:
    ExprPtr value; // optional
    ValueCheck valueCheck = ValueCheck::None; // written by the checker, against the return type

    ReturnStmt(ExprPtr value, SourceLocation location);
    ~ReturnStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class BreakStmt : public Statement {
public:
    explicit BreakStmt(SourceLocation location);
    ~BreakStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class ContinueStmt : public Statement {
public:
    explicit ContinueStmt(SourceLocation location);
    ~ContinueStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class UseStmt : public Statement {
public:
    std::string moduleName;           // the first module named
    std::vector<std::string> modules; // all of them, the first included

    UseStmt(std::string moduleName, std::vector<std::string> modules, SourceLocation location);
    ~UseStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class ThrowStmt : public Statement {
public:
    ExprPtr value; // optional

    ThrowStmt(ExprPtr value, SourceLocation location);
    ~ThrowStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class TryCatchStmt : public Statement {
public:
    StmtPtr tryBlock;
    std::string catchVariable; // "error" unless named
    std::string catchType;     // empty unless annotated
    ValueCheck catchCheck = ValueCheck::None; // written by the checker, for the caught value
    StmtPtr catchBlock;        // optional
    StmtPtr finallyBlock;      // optional

    TryCatchStmt(StmtPtr tryBlock, std::string catchVariable, std::string catchType, StmtPtr catchBlock,
                 StmtPtr finallyBlock, SourceLocation location);
    ~TryCatchStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class FunctionDeclStmt : public Statement {
public:
    std::string name;
    std::vector<Parameter> parameters;
    std::string returnType;
    std::shared_ptr<BlockStmt> body;
    bool isAsync = false;
    bool isTest = false;
    std::shared_ptr<Type> functionType; // written by the checker

    FunctionDeclStmt(std::string name, std::vector<Parameter> parameters, std::string returnType,
                     std::shared_ptr<BlockStmt> body, SourceLocation location, bool isAsync = false,
                     bool isTest = false);
    ~FunctionDeclStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class ClassDeclStmt : public Statement {
public:
    std::string name;
    std::vector<std::shared_ptr<VarDeclStmt>> fields;
    std::vector<std::shared_ptr<FunctionDeclStmt>> methods;
    std::shared_ptr<Type> classType; // written by the checker

    ClassDeclStmt(std::string name, std::vector<std::shared_ptr<VarDeclStmt>> fields,
                  std::vector<std::shared_ptr<FunctionDeclStmt>> methods, SourceLocation location);
    ~ClassDeclStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

} // namespace vesk
