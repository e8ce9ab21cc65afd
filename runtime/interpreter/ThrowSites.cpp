// Which calls may pass a script exception on as a signal.
#include "runtime/interpreter/ThrowSites.h"

#include "runtime/interpreter/TreeWalk.h"

namespace vesk {

namespace {

// Walks everything that can run, function, lambda and method bodies included.
class ThrowSiteWalk : public TreeWalk {
public:
    // `e`'s value is only read or dropped by code that stops on a pending signal.
    void passes(const ExprPtr& e) {
        Expression* node = e.get();
        // Operator chains are followed along their left spine in a loop.
        while (node && node->nodeKind == NodeKind::BinaryExpr) {
            auto& binary = static_cast<BinaryExpr&>(*node);
            passes(binary.right);
            node = binary.left.get();
        }
        if (!node) return;
        switch (node->nodeKind) {
        case NodeKind::CallExpr: {
            // Plain and member calls alike stop before calling when an argument threw.
            auto& call = static_cast<CallExpr&>(*node);
            call.passesThrow = true;
            for (const auto& argument : call.arguments) passes(argument);
            break;
        }
        // A literal's later elements read nothing once one threw, and what it made is dropped.
        case NodeKind::ArrayLiteralExpr:
            for (const auto& element : static_cast<ArrayLiteralExpr&>(*node).elements) passes(element);
            break;
        case NodeKind::TupleExpr:
            for (const auto& element : static_cast<TupleExpr&>(*node).elements) passes(element);
            break;
        default: break;
        }
    }

    template <typename Node> void passesThen(const ExprPtr& e, Node& n) {
        passes(e);
        TreeWalk::visit(n);
    }

    void visit(LiteralExpr&) override {}
    void visit(CallExpr& n) override { expr(n.callee), exprs(n.arguments); }
    void visit(NewExpr& n) override { exprs(n.arguments); }
    void visit(AwaitExpr& n) override { expr(n.operand); }
    void visit(UseStmt&) override {}
    void visit(LambdaExpr& n) override {
        if (n.body) stmts(n.body->statements);
    }
    void visit(FunctionDeclStmt& n) override {
        if (n.body) stmts(n.body->statements);
    }
    void visit(ClassDeclStmt& n) override {
        for (const auto& field : n.fields)
            if (field) expr(field->initializer); // evaluated by `new`, not as a statement
        for (const auto& method : n.methods)
            if (method && method->body) stmts(method->body->statements);
    }

    void visit(ExprStmt& n) override { passesThen(n.expression, n); }
    void visit(VarDeclStmt& n) override { passesThen(n.initializer, n); }
    // Every store takes its value first and stores nothing once it threw.
    void visit(AssignStmt& n) override { passesThen(n.value, n); }
    void visit(ReturnStmt& n) override { passesThen(n.value, n); }
    void visit(IfStmt& n) override {
        for (IfStmt* branch = &n; branch;) {
            passes(branch->condition);
            Statement* otherwise = branch->elseBranch.get();
            branch = otherwise && otherwise->nodeKind == NodeKind::IfStmt ? static_cast<IfStmt*>(otherwise) : nullptr;
        }
        TreeWalk::visit(n);
    }
    void visit(WhileStmt& n) override { passesThen(n.condition, n); }
    void visit(DoWhileStmt& n) override { passesThen(n.condition, n); }
    void visit(ForStmt& n) override { passesThen(n.condition, n); }
};

} // namespace

void markThrowSites(const Program& program) {
    ThrowSiteWalk walk;
    walk.stmts(program.statements);
}

} // namespace vesk
