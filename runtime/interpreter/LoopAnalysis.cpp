#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/LoopAnalysis.h"
#include "runtime/interpreter/TreeWalk.h"

namespace vesk {

namespace {

// Stops (may change) at an assignment or increment of the name, or at code it cannot see.
class ChangeScan final : public TreeWalk {
public:
    explicit ChangeScan(const std::string& name) : name(name) {}

    bool namesTarget(const ExprPtr& target) {
        auto* identifier = nodeAs<IdentifierExpr>(target.get());
        return identifier && identifier->name == name;
    }
    void visit(UnaryExpr& n) override {
        if ((n.op == TokenType::PlusPlus || n.op == TokenType::MinusMinus) && namesTarget(n.operand)) stopped = true;
        expr(n.operand);
    }
    void visit(AssignStmt& n) override {
        if (namesTarget(n.target)) stopped = true;
        expr(n.target), expr(n.value);
    }

private:
    const std::string& name;
};

} // namespace

bool bodyMayChange(Statement& body, const std::string& name) {
    ChangeScan scan(name);
    body.accept(scan);
    return scan.stopped;
}

} // namespace vesk
