/*
 * Gives a checked downcast from a node pointer to its concrete class by comparing one stored tag.
 * kindOf maps a class to its NodeKind at compile time, the node's constructor stores the same
 * NodeKind in the object, and nodeAs() casts only when the two agree. A new node class that should
 * work with it therefore needs an enumerator, a constructor that passes it, and a line here.
 */
#pragma once

#include "frontend/ast/AST.h"

namespace vesk {

// The kind a node class carries in `nodeKind`.
template <typename T> inline constexpr NodeKind kindOf = NodeKind::Other;
// A line must pair a class with the tag its constructor passes; a wrong pair would make nodeAs()
// cast to a class the object is not. Program, which has no line, keeps Other.
template <> inline constexpr NodeKind kindOf<LiteralExpr> = NodeKind::LiteralExpr;
template <> inline constexpr NodeKind kindOf<IdentifierExpr> = NodeKind::IdentifierExpr;
template <> inline constexpr NodeKind kindOf<BinaryExpr> = NodeKind::BinaryExpr;
template <> inline constexpr NodeKind kindOf<UnaryExpr> = NodeKind::UnaryExpr;
template <> inline constexpr NodeKind kindOf<CallExpr> = NodeKind::CallExpr;
template <> inline constexpr NodeKind kindOf<MemberExpr> = NodeKind::MemberExpr;
template <> inline constexpr NodeKind kindOf<IndexExpr> = NodeKind::IndexExpr;
template <> inline constexpr NodeKind kindOf<NewExpr> = NodeKind::NewExpr;
template <> inline constexpr NodeKind kindOf<ArrayLiteralExpr> = NodeKind::ArrayLiteralExpr;
template <> inline constexpr NodeKind kindOf<LambdaExpr> = NodeKind::LambdaExpr;
template <> inline constexpr NodeKind kindOf<AwaitExpr> = NodeKind::AwaitExpr;
template <> inline constexpr NodeKind kindOf<TupleExpr> = NodeKind::TupleExpr;
template <> inline constexpr NodeKind kindOf<RangeExpr> = NodeKind::RangeExpr;
template <> inline constexpr NodeKind kindOf<BlockStmt> = NodeKind::BlockStmt;
template <> inline constexpr NodeKind kindOf<VarDeclStmt> = NodeKind::VarDeclStmt;
template <> inline constexpr NodeKind kindOf<DestructuringVarDeclStmt> = NodeKind::DestructuringVarDeclStmt;
template <> inline constexpr NodeKind kindOf<AssignStmt> = NodeKind::AssignStmt;
template <> inline constexpr NodeKind kindOf<ExprStmt> = NodeKind::ExprStmt;
template <> inline constexpr NodeKind kindOf<IfStmt> = NodeKind::IfStmt;
template <> inline constexpr NodeKind kindOf<WhileStmt> = NodeKind::WhileStmt;
template <> inline constexpr NodeKind kindOf<DoWhileStmt> = NodeKind::DoWhileStmt;
template <> inline constexpr NodeKind kindOf<ForStmt> = NodeKind::ForStmt;
template <> inline constexpr NodeKind kindOf<ForeachStmt> = NodeKind::ForeachStmt;
template <> inline constexpr NodeKind kindOf<SwitchStmt> = NodeKind::SwitchStmt;
template <> inline constexpr NodeKind kindOf<MatchStmt> = NodeKind::MatchStmt;
template <> inline constexpr NodeKind kindOf<ReturnStmt> = NodeKind::ReturnStmt;
template <> inline constexpr NodeKind kindOf<BreakStmt> = NodeKind::BreakStmt;
template <> inline constexpr NodeKind kindOf<ContinueStmt> = NodeKind::ContinueStmt;
template <> inline constexpr NodeKind kindOf<UseStmt> = NodeKind::UseStmt;
template <> inline constexpr NodeKind kindOf<ThrowStmt> = NodeKind::ThrowStmt;
template <> inline constexpr NodeKind kindOf<TryCatchStmt> = NodeKind::TryCatchStmt;
template <> inline constexpr NodeKind kindOf<FunctionDeclStmt> = NodeKind::FunctionDeclStmt;
template <> inline constexpr NodeKind kindOf<ClassDeclStmt> = NodeKind::ClassDeclStmt;

// The node as a T when its kind says it is one, else null: a cast without run-time type lookup.
template <typename T, typename Node> T* nodeAs(Node* node) {
    // const is stripped first, since kindOf<const CallExpr> would pick the primary template and
    // give Other. The assertion also rejects base classes such as Expression, for which no single
    // tag exists.
    static_assert(kindOf<std::remove_const_t<T>> != NodeKind::Other, "this node class has no kind of its own");
    // The match is exact, and a null node gives null. For example, nodeAs<CallExpr> on a node
    // tagged BinaryExpr returns null. From a const Node, T has to be const as well, or the
    // static_cast does not compile.
    return node && node->nodeKind == kindOf<std::remove_const_t<T>> ? static_cast<T*>(node) : nullptr;
}

} // namespace vesk
