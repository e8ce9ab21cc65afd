/*
 * Builds and destroys the statement nodes. A constructor moves its arguments into the node and
 * gives the base the NodeKind of its class, without checking them: optional parts arrive as null
 * pointers and stay so. The destructor of a node that owns other nodes passes those pointers, null
 * ones included, to a TreeTeardown of its own before the members are destroyed. Types written by
 * the checker are not released there and are left to their shared_ptr.
 */
#include "frontend/ast/Statements.h"

#include "frontend/ast/TreeTeardown.h"

namespace vesk {

BlockStmt::BlockStmt(StmtList statements, SourceLocation location)
    : Statement(location, NodeKind::BlockStmt), statements(std::move(statements)) {}
BlockStmt::~BlockStmt() {
    TreeTeardown teardown;
    teardown.release(statements);
}

// valueCheck and declaredCheck are not parameters: they stay None until the checker writes them,
// so a node built after checking carries no checks.
VarDeclStmt::VarDeclStmt(std::string name, std::string typeName, ExprPtr initializer, SourceLocation location)
    : Statement(location, NodeKind::VarDeclStmt), name(std::move(name)), typeName(std::move(typeName)), initializer(std::move(initializer)) {}
VarDeclStmt::~VarDeclStmt() {
    TreeTeardown teardown;
    teardown.release(initializer);
}

DestructuringVarDeclStmt::DestructuringVarDeclStmt(std::vector<DestructuringBinding> bindings, ExprPtr initializer,
                                                   SourceLocation location)
    : Statement(location, NodeKind::DestructuringVarDeclStmt), bindings(std::move(bindings)), initializer(std::move(initializer)) {}
// The bindings hold names, type texts and checks but no nodes, so the initializer is the only
// child.
DestructuringVarDeclStmt::~DestructuringVarDeclStmt() {
    TreeTeardown teardown;
    teardown.release(initializer);
}

// target and value have the same pointer type, so a swap would compile unnoticed.
AssignStmt::AssignStmt(TokenType op, ExprPtr target, ExprPtr value, SourceLocation location)
    : Statement(location, NodeKind::AssignStmt), op(op), target(std::move(target)), value(std::move(value)) {}
AssignStmt::~AssignStmt() {
    TreeTeardown teardown;
    teardown.release(target);
    teardown.release(value);
}

ExprStmt::ExprStmt(ExprPtr expression, SourceLocation location)
    : Statement(location, NodeKind::ExprStmt), expression(std::move(expression)) {}
ExprStmt::~ExprStmt() {
    TreeTeardown teardown;
    teardown.release(expression);
}

// An `else if` chain nests: each further condition is an IfStmt in the elseBranch of the one
// before. Two conditions and a final else give two nodes, and the depth of the tree grows with the
// length of the chain.
IfStmt::IfStmt(ExprPtr condition, StmtPtr thenBranch, StmtPtr elseBranch, SourceLocation location)
    : Statement(location, NodeKind::IfStmt), condition(std::move(condition)), thenBranch(std::move(thenBranch)),
      elseBranch(std::move(elseBranch)) {}
IfStmt::~IfStmt() {
    TreeTeardown teardown;
    teardown.release(condition);
    teardown.release(thenBranch);
    teardown.release(elseBranch);
}

WhileStmt::WhileStmt(ExprPtr condition, StmtPtr body, SourceLocation location)
    : Statement(location, NodeKind::WhileStmt), condition(std::move(condition)), body(std::move(body)) {}
WhileStmt::~WhileStmt() {
    TreeTeardown teardown;
    teardown.release(condition);
    teardown.release(body);
}

DoWhileStmt::DoWhileStmt(StmtPtr body, ExprPtr condition, SourceLocation location)
    : Statement(location, NodeKind::DoWhileStmt), body(std::move(body)), condition(std::move(condition)) {}
DoWhileStmt::~DoWhileStmt() {
    TreeTeardown teardown;
    teardown.release(body);
    teardown.release(condition);
}

// initializer, increment and body are all StmtPtr, so swapping them compiles; the order is that of
// the loop header, then the body.
ForStmt::ForStmt(StmtPtr initializer, ExprPtr condition, StmtPtr increment, StmtPtr body, SourceLocation location)
    : Statement(location, NodeKind::ForStmt), initializer(std::move(initializer)), condition(std::move(condition)),
      increment(std::move(increment)), body(std::move(body)) {}
ForStmt::~ForStmt() {
    TreeTeardown teardown;
    teardown.release(initializer);
    teardown.release(condition);
    teardown.release(increment);
    teardown.release(body);
}

ForeachStmt::ForeachStmt(std::string variable, ExprPtr iterable, StmtPtr body, SourceLocation location)
    : Statement(location, NodeKind::ForeachStmt), variable(std::move(variable)), iterable(std::move(iterable)), body(std::move(body)) {}
ForeachStmt::~ForeachStmt() {
    TreeTeardown teardown;
    teardown.release(iterable);
    teardown.release(body);
}

SwitchStmt::SwitchStmt(ExprPtr discriminant, std::vector<SwitchCase> cases, SourceLocation location)
    : Statement(location, NodeKind::SwitchStmt), discriminant(std::move(discriminant)), cases(std::move(cases)) {}
SwitchStmt::~SwitchStmt() {
    TreeTeardown teardown;
    teardown.release(discriminant);
    // SwitchCase is a plain struct without a teardown of its own, so the owner reaches into each
    // case. The reference matters: a copy of the case would leave the node's own pointers still
    // holding the children.
    for (SwitchCase& c : cases) {
        teardown.release(c.value);
        teardown.release(c.body);
    }
}

MatchStmt::MatchStmt(ExprPtr subject, std::vector<MatchCase> cases, SourceLocation location)
    : Statement(location, NodeKind::MatchStmt), subject(std::move(subject)), cases(std::move(cases)) {}
MatchStmt::~MatchStmt() {
    TreeTeardown teardown;
    teardown.release(subject);
    for (MatchCase& c : cases) {
        // Empty for a case whose only pattern is `_`, which is recorded in isWildcard instead.
        teardown.release(c.patterns);
        teardown.release(c.body);
    }
}

ReturnStmt::ReturnStmt(ExprPtr value, SourceLocation location) : Statement(location, NodeKind::ReturnStmt), value(std::move(value)) {}
ReturnStmt::~ReturnStmt() {
    TreeTeardown teardown;
    teardown.release(value);
}

BreakStmt::BreakStmt(SourceLocation location) : Statement(location, NodeKind::BreakStmt) {}
BreakStmt::~BreakStmt() = default;

ContinueStmt::ContinueStmt(SourceLocation location) : Statement(location, NodeKind::ContinueStmt) {}
ContinueStmt::~ContinueStmt() = default;

// The two arguments overlap and are not compared here: for modules a and b the caller passes "a"
// as moduleName and both names in modules.
UseStmt::UseStmt(std::string moduleName, std::vector<std::string> modules, SourceLocation location)
    : Statement(location, NodeKind::UseStmt), moduleName(std::move(moduleName)), modules(std::move(modules)) {}
UseStmt::~UseStmt() = default;

ThrowStmt::ThrowStmt(ExprPtr value, SourceLocation location) : Statement(location, NodeKind::ThrowStmt), value(std::move(value)) {}
ThrowStmt::~ThrowStmt() {
    TreeTeardown teardown;
    teardown.release(value);
}

// The default name "error" is not filled in here; the caller passes the final catchVariable. The
// two strings share a type, as do the three blocks, so argument order is all that tells them
// apart.
TryCatchStmt::TryCatchStmt(StmtPtr tryBlock, std::string catchVariable, std::string catchType, StmtPtr catchBlock,
                           StmtPtr finallyBlock, SourceLocation location)
    : Statement(location, NodeKind::TryCatchStmt), tryBlock(std::move(tryBlock)), catchVariable(std::move(catchVariable)),
      catchType(std::move(catchType)), catchBlock(std::move(catchBlock)), finallyBlock(std::move(finallyBlock)) {}
TryCatchStmt::~TryCatchStmt() {
    TreeTeardown teardown;
    teardown.release(tryBlock);
    teardown.release(catchBlock);
    teardown.release(finallyBlock);
}

// isAsync and isTest are neighbouring bools, so a call that passes only one flag sets isAsync.
FunctionDeclStmt::FunctionDeclStmt(std::string name, std::vector<Parameter> parameters, std::string returnType,
                                   std::shared_ptr<BlockStmt> body, SourceLocation location, bool isAsync, bool isTest)
    : Statement(location, NodeKind::FunctionDeclStmt), name(std::move(name)), parameters(std::move(parameters)),
      returnType(std::move(returnType)), body(std::move(body)), isAsync(isAsync), isTest(isTest) {}
FunctionDeclStmt::~FunctionDeclStmt() {
    TreeTeardown teardown;
    teardown.release(body);
}

ClassDeclStmt::ClassDeclStmt(std::string name, std::vector<std::shared_ptr<VarDeclStmt>> fields,
                             std::vector<std::shared_ptr<FunctionDeclStmt>> methods, SourceLocation location)
    : Statement(location, NodeKind::ClassDeclStmt), name(std::move(name)), fields(std::move(fields)), methods(std::move(methods)) {}
ClassDeclStmt::~ClassDeclStmt() {
    TreeTeardown teardown;
    // These lists hold VarDeclStmt and FunctionDeclStmt pointers rather than StmtPtr, so release()
    // has to accept vectors of derived node types too. Destroying a method runs its own
    // destructor, which passes on its body in turn.
    teardown.release(fields);
    teardown.release(methods);
}

} // namespace vesk
