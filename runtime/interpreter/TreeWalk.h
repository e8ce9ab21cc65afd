#pragma once

#include "frontend/ast/AST.h"

#include <string>

namespace vesk {

// Walks a statement or expression tree for the evaluator's analyses of loops. By default it
// visits every child; it stops (`stopped`) at code it cannot see through: a call, `new`,
// `await`, `use` or an interpolated string. Function, lambda and class bodies are skipped,
// since they run only when called. Analyses override the nodes they care about.
class TreeWalk : public ASTVisitor {
public:
    bool stopped = false;

    void expr(const ExprPtr& e) {
        if (e && !stopped) e->accept(*this);
    }
    void stmt(const StmtPtr& s) {
        if (s && !stopped) s->accept(*this);
    }
    void stmts(const StmtList& list) {
        for (const auto& s : list) stmt(s);
    }
    void exprs(const ExprList& list) {
        for (const auto& e : list) expr(e);
    }

    void visit(LiteralExpr& n) override {
        if (n.kind == LiteralExpr::String && n.text.find('{') != std::string::npos) stopped = true;
    }
    void visit(IdentifierExpr&) override {}
    // Chains of operators and of "else if" are walked in loops: no native stack per link.
    void visit(BinaryExpr& n) override {
        BinaryExpr* link = &n;
        for (;;) {
            expr(link->right);
            if (!link->left || link->left->nodeKind != NodeKind::BinaryExpr) break;
            link = static_cast<BinaryExpr*>(link->left.get());
        }
        expr(link->left);
    }
    void visit(UnaryExpr& n) override { expr(n.operand); }
    void visit(CallExpr&) override { stopped = true; }
    void visit(MemberExpr& n) override { expr(n.object); }
    void visit(IndexExpr& n) override { expr(n.object), expr(n.index); }
    void visit(NewExpr&) override { stopped = true; }
    void visit(ArrayLiteralExpr& n) override { exprs(n.elements); }
    void visit(LambdaExpr&) override {}
    void visit(AwaitExpr&) override { stopped = true; }
    void visit(TupleExpr& n) override { exprs(n.elements); }
    void visit(RangeExpr& n) override { expr(n.start), expr(n.end); }
    void visit(BlockStmt& n) override { stmts(n.statements); }
    void visit(VarDeclStmt& n) override { expr(n.initializer); }
    void visit(DestructuringVarDeclStmt& n) override { expr(n.initializer); }
    void visit(AssignStmt& n) override { expr(n.target), expr(n.value); }
    void visit(ExprStmt& n) override { expr(n.expression); }
    void visit(IfStmt& n) override {
        IfStmt* branch = &n;
        for (;;) {
            expr(branch->condition), stmt(branch->thenBranch);
            if (!branch->elseBranch || branch->elseBranch->nodeKind != NodeKind::IfStmt) break;
            branch = static_cast<IfStmt*>(branch->elseBranch.get());
        }
        stmt(branch->elseBranch);
    }
    void visit(WhileStmt& n) override { expr(n.condition), stmt(n.body); }
    void visit(DoWhileStmt& n) override { stmt(n.body), expr(n.condition); }
    void visit(ForStmt& n) override { stmt(n.initializer), expr(n.condition), stmt(n.increment), stmt(n.body); }
    void visit(ForeachStmt& n) override { expr(n.iterable), stmt(n.body); }
    void visit(SwitchStmt& n) override {
        expr(n.discriminant);
        for (auto& c : n.cases) expr(c.value), stmts(c.body);
    }
    void visit(MatchStmt& n) override {
        expr(n.subject);
        for (auto& c : n.cases) exprs(c.patterns), stmts(c.body);
    }
    void visit(ReturnStmt& n) override { expr(n.value); }
    void visit(BreakStmt&) override {}
    void visit(ContinueStmt&) override {}
    void visit(UseStmt&) override { stopped = true; }
    void visit(ThrowStmt& n) override { expr(n.value); }
    void visit(TryCatchStmt& n) override { stmt(n.tryBlock), stmt(n.catchBlock), stmt(n.finallyBlock); }
    void visit(FunctionDeclStmt&) override {}
    void visit(ClassDeclStmt&) override {}
    void visit(Program& n) override { stmts(n.statements); }
};

} // namespace vesk
