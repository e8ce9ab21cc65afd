/*
 * Declares the interface through which a pass over the syntax tree receives a node by its concrete
 * class. The pass calls accept() on a node it may know only as a base; the body of accept() in the
 * concrete class calls visit(*this), where the static type of *this picks the overload and the
 * virtual call reaches the pass's override. Nothing is returned, so a pass leaves its results in
 * itself or in the node.
 */
#pragma once

namespace vesk {

// Declarations are enough here because visit() takes references; the node headers include this
// one, so it cannot include them back.
class LiteralExpr;
class IdentifierExpr;
class BinaryExpr;
class UnaryExpr;
class CallExpr;
class MemberExpr;
class IndexExpr;
class NewExpr;
class ArrayLiteralExpr;
class LambdaExpr;
class AwaitExpr;
class TupleExpr;
class RangeExpr;
class BlockStmt;
class VarDeclStmt;
class DestructuringVarDeclStmt;
class AssignStmt;
class ExprStmt;
class IfStmt;
class WhileStmt;
class DoWhileStmt;
class ForStmt;
class ForeachStmt;
class SwitchStmt;
class MatchStmt;
class ReturnStmt;
class BreakStmt;
class ContinueStmt;
class UseStmt;
class ThrowStmt;
class TryCatchStmt;
class FunctionDeclStmt;
class ClassDeclStmt;
class Program;
class ComponentDeclStmt;
class WebElementStmt;
class WebTextStmt;
class WebStateDeclStmt;
class WebEffectStmt;
class WebStyleDeclStmt;
class WebRouteStmt;
class WebJsBlockStmt;

// Double dispatch over the tree. accept() only selects the overload; descending into
// children is each visitor's business. The web nodes and the later additions (tuples,
// ranges, match, destructuring) default to doing nothing, children included.
class ASTVisitor {
public:
    virtual ~ASTVisitor() = default;

    // Pure, so a visitor that lacks one of these stays abstract and cannot be created: a new pure
    // overload has to be added to the concrete visitors in the same change.
    virtual void visit(LiteralExpr& node) = 0;
    virtual void visit(IdentifierExpr& node) = 0;
    virtual void visit(BinaryExpr& node) = 0;
    virtual void visit(UnaryExpr& node) = 0;
    virtual void visit(CallExpr& node) = 0;
    virtual void visit(MemberExpr& node) = 0;
    virtual void visit(IndexExpr& node) = 0;
    virtual void visit(NewExpr& node) = 0;
    virtual void visit(ArrayLiteralExpr& node) = 0;
    virtual void visit(LambdaExpr& node) = 0;
    virtual void visit(AwaitExpr& node) = 0;
    virtual void visit(BlockStmt& node) = 0;
    virtual void visit(VarDeclStmt& node) = 0;
    virtual void visit(AssignStmt& node) = 0;
    virtual void visit(ExprStmt& node) = 0;
    virtual void visit(IfStmt& node) = 0;
    virtual void visit(WhileStmt& node) = 0;
    virtual void visit(DoWhileStmt& node) = 0;
    virtual void visit(ForStmt& node) = 0;
    virtual void visit(ForeachStmt& node) = 0;
    virtual void visit(SwitchStmt& node) = 0;
    virtual void visit(ReturnStmt& node) = 0;
    virtual void visit(BreakStmt& node) = 0;
    virtual void visit(ContinueStmt& node) = 0;
    virtual void visit(UseStmt& node) = 0;
    virtual void visit(ThrowStmt& node) = 0;
    virtual void visit(TryCatchStmt& node) = 0;
    virtual void visit(FunctionDeclStmt& node) = 0;
    virtual void visit(ClassDeclStmt& node) = 0;
    virtual void visit(Program& node) = 0;
    // From here on a missing override compiles without a message. For example, a visitor that
    // counts calls but does not override the TupleExpr overload misses a call written inside a
    // tuple.
    virtual void visit(ComponentDeclStmt&) {}
    virtual void visit(WebElementStmt&) {}
    virtual void visit(WebTextStmt&) {}
    virtual void visit(WebStateDeclStmt&) {}
    virtual void visit(WebEffectStmt&) {}
    virtual void visit(WebStyleDeclStmt&) {}
    virtual void visit(WebRouteStmt&) {}
    virtual void visit(WebJsBlockStmt&) {}
    virtual void visit(TupleExpr&) {}
    virtual void visit(RangeExpr&) {}
    virtual void visit(MatchStmt&) {}
    virtual void visit(DestructuringVarDeclStmt&) {}
};

} // namespace vesk
