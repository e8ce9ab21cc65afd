// The evaluator's dispatch: one switch on the node's kind, then a direct call of its handler.
#include "runtime/interpreter/InterpreterInline.h"

namespace vesk {

// Picks the handler from the nodeKind tag alone. The casts are unchecked, so the tag must match
// the node's real class; a mismatch is undefined behaviour, not a reported error. The handler
// leaves its result in lastValue, which the next evaluation overwrites, so a caller that needs it
// later must copy it first.
void Interpreter::evaluateNode(Expression& node) {
    switch (node.nodeKind) {
    case NodeKind::LiteralExpr: visit(static_cast<LiteralExpr&>(node)); return;
    case NodeKind::IdentifierExpr: visit(static_cast<IdentifierExpr&>(node)); return;
    case NodeKind::BinaryExpr: visit(static_cast<BinaryExpr&>(node)); return;
    case NodeKind::UnaryExpr: visit(static_cast<UnaryExpr&>(node)); return;
    case NodeKind::CallExpr: visit(static_cast<CallExpr&>(node)); return;
    case NodeKind::MemberExpr: visit(static_cast<MemberExpr&>(node)); return;
    case NodeKind::IndexExpr: visit(static_cast<IndexExpr&>(node)); return;
    case NodeKind::NewExpr: visit(static_cast<NewExpr&>(node)); return;
    case NodeKind::ArrayLiteralExpr: visit(static_cast<ArrayLiteralExpr&>(node)); return;
    case NodeKind::LambdaExpr: visit(static_cast<LambdaExpr&>(node)); return;
    case NodeKind::AwaitExpr: visit(static_cast<AwaitExpr&>(node)); return;
    case NodeKind::TupleExpr: visit(static_cast<TupleExpr&>(node)); return;
    case NodeKind::RangeExpr: visit(static_cast<RangeExpr&>(node)); return;
    // A kind with no case takes the visitor route, where the node itself picks the handler.
    default: node.accept(*this); return;
    }
}

// Hands back no status: a return, break or throw inside the statement shows only in controlSignal,
// so code that runs statements in sequence has to test the signal after each one.
void Interpreter::executeNode(Statement& node) {
    switch (node.nodeKind) {
    case NodeKind::BlockStmt: visit(static_cast<BlockStmt&>(node)); return;
    case NodeKind::VarDeclStmt: visit(static_cast<VarDeclStmt&>(node)); return;
    case NodeKind::DestructuringVarDeclStmt: visit(static_cast<DestructuringVarDeclStmt&>(node)); return;
    case NodeKind::AssignStmt: visit(static_cast<AssignStmt&>(node)); return;
    case NodeKind::ExprStmt: visit(static_cast<ExprStmt&>(node)); return;
    case NodeKind::IfStmt: visit(static_cast<IfStmt&>(node)); return;
    case NodeKind::WhileStmt: visit(static_cast<WhileStmt&>(node)); return;
    case NodeKind::DoWhileStmt: visit(static_cast<DoWhileStmt&>(node)); return;
    case NodeKind::ForStmt: visit(static_cast<ForStmt&>(node)); return;
    case NodeKind::ForeachStmt: visit(static_cast<ForeachStmt&>(node)); return;
    case NodeKind::SwitchStmt: visit(static_cast<SwitchStmt&>(node)); return;
    case NodeKind::MatchStmt: visit(static_cast<MatchStmt&>(node)); return;
    case NodeKind::ReturnStmt: visit(static_cast<ReturnStmt&>(node)); return;
    case NodeKind::BreakStmt: visit(static_cast<BreakStmt&>(node)); return;
    case NodeKind::ContinueStmt: visit(static_cast<ContinueStmt&>(node)); return;
    case NodeKind::UseStmt: visit(static_cast<UseStmt&>(node)); return;
    // For a thrown string the handler makes an error object, stores it in thrown, sets Throw and
    // returns normally; under Halt it leaves by a VeskException instead.
    case NodeKind::ThrowStmt: visit(static_cast<ThrowStmt&>(node)); return;
    // May return with Throw set again: an exception that no catch block took is put back after the
    // finally block.
    case NodeKind::TryCatchStmt: visit(static_cast<TryCatchStmt&>(node)); return;
    case NodeKind::FunctionDeclStmt: visit(static_cast<FunctionDeclStmt&>(node)); return;
    case NodeKind::ClassDeclStmt: visit(static_cast<ClassDeclStmt&>(node)); return;
    default: node.accept(*this); return;
    }
}

} // namespace vesk
