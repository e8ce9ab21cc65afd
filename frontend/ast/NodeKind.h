#pragma once

#include <cstdint>

namespace vesk {

// The concrete class of a node, so hot walkers (the evaluator) can switch on it instead of
// dispatching twice through accept/visit. Named after the classes; `Other` for nodes that
// walkers reach only through accept.
enum class NodeKind : uint8_t {
    Other,
    LiteralExpr,
    IdentifierExpr,
    BinaryExpr,
    UnaryExpr,
    CallExpr,
    MemberExpr,
    IndexExpr,
    NewExpr,
    ArrayLiteralExpr,
    LambdaExpr,
    AwaitExpr,
    TupleExpr,
    RangeExpr,
    BlockStmt,
    VarDeclStmt,
    DestructuringVarDeclStmt,
    AssignStmt,
    ExprStmt,
    IfStmt,
    WhileStmt,
    DoWhileStmt,
    ForStmt,
    ForeachStmt,
    SwitchStmt,
    MatchStmt,
    ReturnStmt,
    BreakStmt,
    ContinueStmt,
    UseStmt,
    ThrowStmt,
    TryCatchStmt,
    FunctionDeclStmt,
    ClassDeclStmt,
};

} // namespace vesk
