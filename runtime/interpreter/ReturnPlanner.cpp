#include "runtime/interpreter/ReturnPlanner.h"

#include "frontend/ast/AST.h"
#include "runtime/interpreter/BlockScope.h"
#include "runtime/interpreter/IntTreeCompiler.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NodeCache.h"

#include <memory>

namespace vesk {

namespace {

// A body whose guards are not all compiled yet is looked at again after 1, 2, 4 ... calls: a
// guard below one that held on every call so far (a clamp called with low values first, a base
// case met first) is tested late, and its plan comes a few looks later. Given up after this many.
constexpr uint16_t LAST_LOOK = 2048;

// The return a guard's branch consists of: `return e` or `{ return e }` defining nothing.
ReturnStmt* onlyReturnOf(Statement* branch) {
    if (!branch) return nullptr;
    if (branch->nodeKind == NodeKind::ReturnStmt) return static_cast<ReturnStmt*>(branch);
    if (branch->nodeKind != NodeKind::BlockStmt) return nullptr;
    auto* block = static_cast<BlockStmt*>(branch);
    if (block->statements.size() != 1 || blockOpensScope(*block)) return nullptr;
    Statement* only = block->statements[0].get();
    return only && only->nodeKind == NodeKind::ReturnStmt ? static_cast<ReturnStmt*>(only) : nullptr;
}

enum class Shape { Plan, NotYet, Never };

// One guard `if (c) { return e }` added to the plan, its condition compiled by now.
Shape addGuard(IfStmt& guard, ReturnPlan& plan) {
    if (!guard.condition) return Shape::Never;
    ReturnStmt* onTrue = onlyReturnOf(guard.thenBranch.get());
    if (!onTrue) return Shape::Never;
    Expression& condition = *guard.condition;
    if (const IntTreeCache* call = IntTreeCompiler::callLeaf(condition)) {
        plan.steps.push_back({call, onTrue});
        return Shape::Plan;
    }
    if (condition.runtimeShortcut != IntOperandsShortcut) {
        // Compiled on its first test, unless it is no integer comparison at all.
        return condition.runtimeCache ? Shape::Never : Shape::NotYet;
    }
    plan.steps.push_back({static_cast<const IntTreeCache*>(condition.runtimeCache.get()), onTrue});
    return Shape::Plan;
}

// A `let` with an initializer: the plan runs it as the statement loop does, by its shortcut.
Shape addLet(VarDeclStmt& let, ReturnPlan& plan) {
    if (!let.initializer) return Shape::Never;
    plan.steps.push_back({nullptr, &let});
    return Shape::Plan;
}

Shape shapeOf(BlockStmt& body, ReturnPlan& plan) {
    const StmtList& statements = body.statements;
    if (statements.empty()) return Shape::Never;
    for (size_t i = 0; i + 1 < statements.size(); ++i) {
        Statement* statement = statements[i].get();
        if (auto* let = nodeAs<VarDeclStmt>(statement)) {
            if (Shape shape = addLet(*let, plan); shape != Shape::Plan) return shape;
            continue;
        }
        auto* guard = nodeAs<IfStmt>(statement);
        if (!guard || guard->elseBranch) return Shape::Never;
        if (Shape shape = addGuard(*guard, plan); shape != Shape::Plan) return shape;
    }
    Statement* last = statements.back().get();
    // A last `if (c) { return a } else if (d) { return b } else { return e }`: its conditions
    // are guards in order and its final else the last return, as the chain picks them.
    while (auto* chain = nodeAs<IfStmt>(last)) {
        if (!chain->elseBranch) return Shape::Never;
        if (Shape shape = addGuard(*chain, plan); shape != Shape::Plan) return shape;
        last = chain->elseBranch.get();
        if (last->nodeKind != NodeKind::IfStmt) last = onlyReturnOf(last);
    }
    if (!last || last->nodeKind != NodeKind::ReturnStmt) return Shape::Never;
    plan.last = static_cast<ReturnStmt*>(last);
    return Shape::Plan;
}

// A guard whose condition makes a call may leave an exception pending: the step after it stops
// the plan then, as the statement loop stops on the signal. It holds while a signal is pending,
// and its return (the guard's own) gives nothing then.
void checkSignalAfterCalls(ReturnPlan& plan) {
    static const IntTreeCache SIGNAL_PENDING = [] {
        IntTreeCache made;
        made.eval = [](Interpreter& interpreter, const IntTreeCache&) { return Value::fromBool(interpreter.signalPending()); };
        made.form = IntTreeCache::Comparison;
        return made;
    }();
    std::vector<ReturnPlan::Step> steps;
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const ReturnPlan::Step& step = plan.steps[i];
        steps.push_back(step);
        if (step.condition && step.condition->callsOut && i + 1 < plan.steps.size())
            steps.push_back({&SIGNAL_PENDING, step.statement});
    }
    plan.steps = std::move(steps);
}

} // namespace

void considerReturnPlan(BlockStmt& body) {
    if (body.runtimeShortcut == NoShortcut && body.runtimeCache) {
        body.runtimeShortcut = NoReturnPlanShortcut; // a cache of another kind: leave it be
        return;
    }
    if (!body.runtimeCache) body.runtimeCache = std::make_unique<ReturnPlan>();
    auto& plan = static_cast<ReturnPlan&>(*body.runtimeCache);
    ++plan.calls;
    if ((plan.calls & (plan.calls - 1)) != 0) return; // looked at on powers of two only
    plan.steps.clear();
    switch (shapeOf(body, plan)) {
    case Shape::Plan:
        checkSignalAfterCalls(plan);
        body.runtimeShortcut = ReturnPlanShortcut;
        return;
    case Shape::Never: body.runtimeShortcut = NoReturnPlanShortcut; return;
    case Shape::NotYet:
        body.runtimeShortcut = plan.calls < LAST_LOOK ? PendingReturnPlanShortcut : NoReturnPlanShortcut;
        return;
    }
}

} // namespace vesk
