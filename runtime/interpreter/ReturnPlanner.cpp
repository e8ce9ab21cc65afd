#include "runtime/interpreter/ReturnPlanner.h"

#include "frontend/ast/AST.h"
#include "runtime/interpreter/BlockScope.h"
#include "runtime/interpreter/IntTreeCompiler.h"
#include "runtime/interpreter/InterpreterInline.h"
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
        plan.steps.push_back({call, onTrue, {}});
        return Shape::Plan;
    }
    if (condition.runtimeShortcut != IntOperandsShortcut) {
        // Compiled on its first test, unless it is no integer comparison at all.
        return condition.runtimeCache ? Shape::Never : Shape::NotYet;
    }
    plan.steps.push_back({static_cast<const IntTreeCache*>(condition.runtimeCache.get()), onTrue, {}});
    return Shape::Plan;
}

// A `let`, an assignment or an expression statement: none of them raises a return, break or
// continue (a call among them ends its own), so the plan runs it as the statement loop does and
// stops only on an exception or a halt.
bool plainStatement(const Statement* statement) {
    if (!statement) return false;
    switch (statement->nodeKind) {
    case NodeKind::VarDeclStmt:
    case NodeKind::AssignStmt:
    case NodeKind::ExprStmt: return true;
    default: return false;
    }
}

// A `let` or `name = v` that the plan runs by its shortcut with no call out of line.
bool runsInPlan(const Statement& statement) {
    switch (statement.runtimeShortcut) {
    case LetStoreShortcut:
    case LetShortcut: return statement.nodeKind == NodeKind::VarDeclStmt;
    case NameStoreShortcut: return statement.nodeKind == NodeKind::AssignStmt;
    default: return false;
    }
}

// The plain statements from `at` on, as steps: each `let` or name store one of its own, the
// others in runs. Gives the index after them.
size_t addStatements(const StmtList& statements, size_t at, ReturnPlan& plan) {
    while (at < statements.size() && plainStatement(statements[at].get())) {
        Statement& statement = *statements[at];
        if (runsInPlan(statement)) {
            plan.steps.push_back({nullptr, &statement, {}});
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < statements.size() && plainStatement(statements[end].get()) && !runsInPlan(*statements[end])) ++end;
        plan.steps.push_back({nullptr, nullptr, {&statements[at], &statements[end]}});
        at = end;
    }
    return at;
}

Shape shapeOf(BlockStmt& body, ReturnPlan& plan) {
    const StmtList& statements = body.statements;
    if (statements.empty()) return Shape::Never;
    size_t i = 0;
    while (true) {
        i = addStatements(statements, i, plan);
        if (i + 1 >= statements.size()) break;
        auto* guard = nodeAs<IfStmt>(statements[i].get());
        if (!guard || guard->elseBranch) return Shape::Never;
        if (Shape shape = addGuard(*guard, plan); shape != Shape::Plan) return shape;
        ++i;
    }
    // A body that ends without a return (a setter) runs off its end with null. It gains only
    // when every step runs in the plan: runs of other statements cost more as steps than in the
    // statement loop, with no return signal saved.
    if (i == statements.size()) {
        for (const ReturnPlan::Step& step : plan.steps)
            if (!step.condition && !step.statement) return Shape::Never;
        return Shape::Plan;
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
            steps.push_back({&SIGNAL_PENDING, step.statement, {}});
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
    plan.last = nullptr;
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
