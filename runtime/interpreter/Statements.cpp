// Blocks, declarations, conditionals, loops, switch, match and control transfers.
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/BlockScope.h"
#include "runtime/interpreter/CountedLoop.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/objects/TupleObject.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/interpreter/IntTreeCompiler.h"
#include "runtime/interpreter/LoopBodyScope.h"
#include "runtime/interpreter/NodeCache.h"
#include "frontend/ast/ResolvedOp.h"
#include "runtime/objects/ArrayObject.h"

#include <optional>

namespace vesk {

namespace {

std::unique_ptr<BlockCache> blockCacheOf(const BlockStmt& block) {
    auto made = std::make_unique<BlockCache>();
    made->needsScope = !fastPathsEnabled() || blockOpensScope(block);
    return made;
}

// What the statement loop runs for `branch`: a block's statements when the block defines
// nothing, else the branch itself; nothing for a missing branch.
StatementRange rangeOf(const StmtPtr& branch) {
    if (!branch) return {};
    if (auto* block = nodeAs<BlockStmt>(branch.get())) {
        auto& cache = nodeCache<BlockCache>(*block, [&] { return blockCacheOf(*block); });
        if (!cache.needsScope) return {block->statements.data(), block->statements.data() + block->statements.size()};
    }
    return {&branch, &branch + 1};
}

// An `if (c) { return e }` with no else whose `c` is a compiled tree or not run yet: it is to
// become a guard.
bool mayBecomeGuard(const IfStmt& node) {
    const Expression* condition = node.condition.get();
    if (node.elseBranch || !condition) return false;
    if (condition->runtimeCache && condition->runtimeShortcut != IntOperandsShortcut) return false;
    auto* block = nodeAs<BlockStmt>(node.thenBranch.get());
    return block && block->statements.size() == 1 && !blockOpensScope(*block) && block->statements[0] &&
           block->statements[0]->nodeKind == NodeKind::ReturnStmt;
}

std::unique_ptr<BranchPlan> branchPlanOf(IfStmt& node) {
    auto plan = std::make_unique<BranchPlan>();
    IfStmt* branch = &node;
    while (true) {
        plan->arms.push_back({&branch->condition, rangeOf(branch->thenBranch)});
        Statement* otherwise = branch->elseBranch.get();
        if (!otherwise || otherwise->nodeKind != NodeKind::IfStmt) break;
        branch = static_cast<IfStmt*>(otherwise);
    }
    plan->otherwise = rangeOf(branch->elseBranch);
    return plan;
}

} // namespace

void Interpreter::visit(BlockStmt& node) {
    auto& cache = nodeCache<BlockCache>(node, [&] { return blockCacheOf(node); });
    if (cache.needsScope) runInOwnScope(node.statements);
    else runStatements(node.statements);
}

void Interpreter::runInOwnScope(const StmtList& statements) {
    Environment* saved = currentEnv;
    currentEnv = acquireEnvironment(saved);
    runStatements(statements);
    releaseEnvironment(currentEnv);
    currentEnv = saved;
}

void Interpreter::visit(VarDeclStmt& node) {
    auto& cache = nodeCache<VarDeclCache>(node, [&] { return std::make_unique<VarDeclCache>(node.name, node.typeName); });
    Value value;
    if (node.initializer) {
        value = evaluate(node.initializer);
        if (controlSignal == ControlSignal::Throw) [[unlikely]] return;
        // Later runs: the statement's own function when its initializer allows, else Interpreter::declare.
        if (node.runtimeShortcut == NoShortcut && fastPathsEnabled() &&
            (controlSignal != ControlSignal::None || !IntTreeCompiler::compile(node, cache)))
            node.runtimeShortcut = LetShortcut;
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]]
            value = admit(value, node.valueCheck, node.initializer->location, "variable", node.name);
    } else {
        switch (cache.fallback) {
        case VarDeclCache::Int: value = Value::fromInt(0); break;
        case VarDeclCache::Float: value = Value::fromFloat(0.0); break;
        case VarDeclCache::String: value = makeString(std::string()); break;
        case VarDeclCache::Bool: value = Value::fromBool(false); break;
        case VarDeclCache::Null: break;
        }
    }
    currentEnv->defineAt(cache.slot, cache.name, cache.bits, value);
}

void Interpreter::visit(DestructuringVarDeclStmt& node) {
    auto& cache = nodeCache<NamesCache>(node, [&] {
        auto made = std::make_unique<NamesCache>();
        for (const auto& binding : node.bindings) made->names.push_back(Name(binding.name));
        return made;
    });
    Value value = evaluate(node.initializer);
    auto* tuple = value.as<TupleObject>();
    auto* array = value.as<ArrayObject>();
    for (size_t i = 0; i < cache.names.size(); ++i) {
        Value element;
        if (tuple && i < tuple->elements.size()) element = tuple->elements[i];
        else if (array && i < array->elements.size()) element = array->elements[i];
        const DestructuringBinding& binding = node.bindings[i];
        if (!fitsAsIs(element, binding.valueCheck)) [[unlikely]]
            element = admit(element, binding.valueCheck, binding.location, "variable", binding.name);
        currentEnv->define(cache.names[i], element);
    }
}

void Interpreter::visit(ExprStmt& node) {
    evaluate(node.expression);
    // A name stepped by the statement is stepped from the statement loop next time.
    Expression* expression = node.expression.get();
    // So is a push whose call has settled on the member call's shortcut.
    if (node.runtimeShortcut == NoShortcut && !node.runtimeCache && expression &&
        expression->runtimeShortcut == MemberCallShortcut && fastPaths && controlSignal == ControlSignal::None) {
        IntTreeCompiler::compilePush(node);
        return;
    }
    if (node.runtimeShortcut == NoShortcut && expression && expression->nodeKind == NodeKind::UnaryExpr &&
        expression->runtimeCache && fastPaths) {
        auto& step = static_cast<UnaryExpr&>(*expression);
        if ((step.op == TokenType::PlusPlus || step.op == TokenType::MinusMinus) &&
            static_cast<const TargetCache&>(*step.runtimeCache).variable)
            node.runtimeShortcut = StepNameShortcut;
    }
}

void Interpreter::pushAdmitted(CallExpr& call, Value receiver, Value value) {
    auto* array = static_cast<ArrayObject*>(receiver.object);
    size_t mark = tempRoots.size();
    tempRoots.push_back(receiver);
    bool admitted = true;
    if (!passesAgain(value, array->elementCheck)) [[unlikely]] {
        tempRoots.push_back(value);
        admitted = admitPushed(*array, value, call.location);
    }
    appliedAtSite(call, mark, [&] {
        if (admitted) [[likely]] arrayPush(array, value);
        return Value();
    });
    truncateRoots(mark);
    endCallSite(call);
}

bool Interpreter::testOtherwise(const std::shared_ptr<Expression>& condition) {
    Expression* node = condition.get();
    if (node && node->nodeKind == NodeKind::BinaryExpr && controlSignal == ControlSignal::None) {
        auto& binary = static_cast<BinaryExpr&>(*node);
        auto op = ResolvedOp(binary.resolvedOp);
        if (op >= ResolvedOp::IntLt && op <= ResolvedOp::IntNe) {
            int64_t a = evaluate(binary.left).integer;
            int64_t b = evaluate(binary.right).integer;
            // A comparison of names and constants is compiled for the next test.
            if (!binary.runtimeCache && controlSignal == ControlSignal::None && fastPathsEnabled())
                IntTreeCompiler::compile(binary);
            return totalIntOperation(op, a, b).boolean;
        }
    }
    return evaluate(condition).isTruthy();
}

void Interpreter::runBranch(const StatementRange& branch) {
    for (const StmtPtr* at = branch.begin; at != branch.end; ++at) {
        if (controlSignal != ControlSignal::None) break;
        Statement* statement = at->get();
        if (statement && runOne(*statement)) return;
    }
}

void Interpreter::runPlannedStatement(Statement& statement) { runOne(statement); }

void Interpreter::visit(IfStmt& node) {
    if (node.runtimeShortcut == BranchPlanShortcut) [[likely]] {
        runBranch(chosenBranch(*static_cast<const BranchPlan*>(node.runtimeCache.get())));
        return;
    }
    // Seen once, the chain gets a plan it runs by from then on; an `if` that is to be a guard
    // (below) keeps that shorter way.
    if (!node.runtimeCache && fastPaths) {
        if (!mayBecomeGuard(node)) {
            node.runtimeCache = branchPlanOf(node);
            node.runtimeShortcut = BranchPlanShortcut;
        } else if (node.condition->runtimeShortcut == IntOperandsShortcut) {
            // A guard whose condition has not held yet is made one now, so that its shape is
            // not worked out again on every run.
            auto& onTrue = static_cast<ReturnStmt&>(*static_cast<BlockStmt&>(*node.thenBranch).statements[0]);
            node.runtimeCache =
                std::make_unique<GuardCache>(*static_cast<const IntTreeCache*>(node.condition->runtimeCache.get()), onTrue);
            node.runtimeShortcut = GuardShortcut;
        }
    }
    // An "else if" chain is walked in a loop: no native stack per branch.
    IfStmt* branch = &node;
    while (!test(branch->condition)) {
        Statement* otherwise = branch->elseBranch.get();
        if (!otherwise) return;
        if (otherwise->nodeKind != NodeKind::IfStmt) {
            execute(branch->elseBranch);
            return;
        }
        branch = static_cast<IfStmt*>(otherwise);
    }
    // A block that defines nothing (the common `{ return x }`) runs without a visit of its own.
    if (const StmtList* found = statementsWithoutScope(branch->thenBranch)) {
        const StmtList& statements = *found;
        if (statements.size() == 1 && statements[0] && statements[0]->nodeKind == NodeKind::ReturnStmt) {
            auto& onTrue = static_cast<ReturnStmt&>(*statements[0]);
            if (branch == &node && !node.elseBranch && !node.runtimeCache && node.condition &&
                node.condition->runtimeShortcut == IntOperandsShortcut && fastPathsEnabled()) {
                node.runtimeCache = std::make_unique<GuardCache>(
                    *static_cast<const IntTreeCache*>(node.condition->runtimeCache.get()), onTrue);
                node.runtimeShortcut = GuardShortcut;
            }
            if (controlSignal == ControlSignal::None) returnFrom(onTrue);
            return;
        }
        runStatements(statements);
        return;
    }
    execute(branch->thenBranch);
}

const StmtList* Interpreter::firstStatementsWithoutScope(const std::shared_ptr<Statement>& body) {
    auto* block = nodeAs<BlockStmt>(body.get());
    if (!block) return nullptr;
    auto& cache = nodeCache<BlockCache>(*block, [&] { return blockCacheOf(*block); });
    return cache.needsScope ? nullptr : &block->statements;
}

namespace {

// The condition of `while (true)`: it holds on every turn, so it is not evaluated.
bool alwaysTrue(const Expression* condition) {
    auto* literal = nodeAs<const LiteralExpr>(condition);
    return literal && literal->kind == LiteralExpr::Boolean && literal->text == "true";
}

} // namespace

void Interpreter::visit(WhileStmt& node) {
    // A loop left only by break, return or a throw tests nothing on its turns; those signals
    // end it after the body as they end any loop.
    if (fastPaths && alwaysTrue(node.condition.get())) runWhile<true>(node);
    else runWhile<false>(node);
}

template <bool FOREVER> void Interpreter::runWhile(WhileStmt& node) {
    // A body that defines no names runs its statements straight, with no block to visit.
    if (const StmtList* statements = statementsWithoutScope(node.body)) {
        while (FOREVER || test(node.condition)) {
            runEach(*statements);
            if (loopEnds()) break;
        }
        return;
    }
    // A body that binds names keeps one scope for all its iterations.
    if (const StmtList* statements = statementsInOwnScope(node.body)) {
        LoopBodyScope body(*this);
        while (FOREVER || test(node.condition)) {
            body.run(*statements);
            if (loopEnds()) break;
        }
        body.end();
        return;
    }
    while (FOREVER || test(node.condition)) {
        execute(node.body);
        if (loopEnds()) break;
    }
}

void Interpreter::visit(DoWhileStmt& node) {
    if (fastPaths && !statementsWithoutScope(node.body))
        if (const StmtList* statements = statementsInOwnScope(node.body)) {
            LoopBodyScope body(*this);
            do {
                body.run(*statements);
                if (loopEnds()) break;
            } while (test(node.condition));
            body.end();
            return;
        }
    do {
        execute(node.body);
        if (loopEnds()) break;
    } while (test(node.condition));
}

void Interpreter::visit(ForStmt& node) {
    auto* cache = static_cast<const ForCache*>(node.runtimeCache.get());
    bool ownScope = !cache || cache->ownScope; // a merged loop binds in the scope around it
    Environment* saved = currentEnv;
    if (ownScope) currentEnv = acquireEnvironment(saved);
    // A compiled `let` initializer runs by its function right here: short loops are entered
    // often, and their entry costs as much as a few turns.
    Statement* initializer = node.initializer.get();
    if (initializer && initializer->runtimeShortcut == LetStoreShortcut && controlSignal == ControlSignal::None) [[likely]]
        bindCompiled(static_cast<VarDeclStmt&>(*initializer));
    else
        runForInitializer(node);
    if (!CountedLoop::run(*this, node)) runForFromCondition(node);
    if (ownScope) {
        releaseEnvironment(currentEnv);
        currentEnv = saved;
    }
}

void Interpreter::runForInitializer(ForStmt& node) {
    Statement* initializer = node.initializer.get();
    if (initializer && initializer->runtimeShortcut == LetShortcut && controlSignal == ControlSignal::None)
        declare(static_cast<VarDeclStmt&>(*initializer)); // as runStatements runs a `let` it has run before
    else if (initializer && initializer->runtimeShortcut == LetStoreShortcut && controlSignal == ControlSignal::None)
        bindCompiled(static_cast<VarDeclStmt&>(*initializer));
    else
        execute(node.initializer);
}

void Interpreter::runForFromCondition(ForStmt& node) {
    if (!fastPaths) return runForIterations(node, [&] { execute(node.body); });
    // A body that defines no names runs its statements straight, with no block to visit; one
    // that binds names keeps one scope for all its iterations.
    if (const StmtList* statements = statementsWithoutScope(node.body))
        return runForIterations(node, [&] { runEach(*statements); });
    if (const StmtList* statements = statementsInOwnScope(node.body)) {
        LoopBodyScope body(*this);
        runForIterations(node, [&] { body.run(*statements); });
        body.end();
        return;
    }
    runForIterations(node, [&] { execute(node.body); });
}

template <typename RunBody> void Interpreter::runForIterations(ForStmt& node, RunBody runBody) {
    while (controlSignal == ControlSignal::None) {
        if (node.condition) {
            bool go = test(node.condition);
            if (!go || controlSignal != ControlSignal::None) break;
        }
        runBody();
        if (loopEnds()) break;
        // The increment by its shortcuts, as a statement of the body runs.
        Statement* increment = node.increment.get();
        if (increment && controlSignal == ControlSignal::None) runOne(*increment);
    }
}

void Interpreter::visit(ForeachStmt& node) {
    Name variable = nodeCache<NameCache>(node, [&] { return std::make_unique<NameCache>(Name(node.variable)); }).name;
    Value iterable = evaluate(node.iterable);
    auto* array = iterable.as<ArrayObject>();
    if (!array) return;
    size_t mark = tempRoots.size();
    tempRoots.push_back(iterable);
    Environment* saved = currentEnv;
    currentEnv = acquireEnvironment(saved);
    Environment* loopScope = currentEnv;
    // Stops as soon as the next index is past the array's current end. A body that binds names
    // keeps one scope for all its iterations.
    const StmtList* scoped = fastPaths && !statementsWithoutScope(node.body) ? statementsInOwnScope(node.body) : nullptr;
    if (scoped) {
        LoopBodyScope body(*this);
        for (size_t i = 0; i < array->elements.size(); ++i) {
            loopScope->define(variable, array->elements[i]);
            body.run(*scoped);
            if (loopEnds()) break;
        }
        body.end();
    } else {
        for (size_t i = 0; i < array->elements.size(); ++i) {
            loopScope->define(variable, array->elements[i]);
            execute(node.body);
            if (loopEnds()) break;
        }
    }
    releaseEnvironment(currentEnv);
    currentEnv = saved;
    truncateRoots(mark);
}

namespace {

// Runs a case body; true when the enclosing switch or match must stop (a signal is pending
// or a break was consumed).
bool runCaseBody(Interpreter& interpreter, const StmtList& body, bool consumeBreak) {
    interpreter.runStatements(body);
    if (!interpreter.signalPending()) return false;
    if (consumeBreak) interpreter.consumeBreak();
    return true;
}

// The switch from the case `first` selected (CaseTable::NONE: the last default case, if any):
// the bodies of it and of the valued cases after it, until one stops.
void runConstantSwitch(Interpreter& interpreter, SwitchStmt& node, size_t first) {
    if (first == CaseTable::NONE) {
        const SwitchCase* fallback = nullptr;
        for (const SwitchCase& c : node.cases)
            if (!c.value) fallback = &c;
        if (fallback) runCaseBody(interpreter, fallback->body, true);
        return;
    }
    for (size_t i = first; i < node.cases.size(); ++i)
        if (node.cases[i].value && runCaseBody(interpreter, node.cases[i].body, true)) return;
}

} // namespace

void Interpreter::visit(SwitchStmt& node) {
    Value subject = evaluate(node.discriminant);
    if (fastPaths && controlSignal == ControlSignal::None) [[likely]] {
        auto& cache = nodeCache<SwitchCache>(node, [&] {
            auto made = std::make_unique<SwitchCache>();
            made->constant = made->cases.build(node);
            return made;
        });
        // Constant cases evaluate nothing, so the subject is not held past the choice.
        if (cache.constant) {
            runConstantSwitch(*this, node, cache.cases.select(subject));
            return;
        }
    }
    size_t mark = tempRoots.size();
    tempRoots.push_back(subject);
    bool matched = false;
    const SwitchCase* fallback = nullptr;
    bool stopped = false;
    for (const SwitchCase& c : node.cases) {
        if (!c.value) {
            fallback = &c;
            continue;
        }
        if (!matched) {
            Value candidate = evaluate(c.value);
            if (!(candidate == subject)) continue;
            matched = true;
        }
        if (runCaseBody(*this, c.body, true)) {
            stopped = true;
            break;
        }
    }
    if (!matched && !stopped && fallback) runCaseBody(*this, fallback->body, true);
    truncateRoots(mark);
}

namespace {

bool inRange(const Value& s, const Value& lo, const Value& hi) {
    if (!s.isNumber() || !lo.isNumber() || !hi.isNumber()) return false;
    if (s.isInt() && lo.isInt() && hi.isInt()) return lo.integer <= s.integer && s.integer <= hi.integer;
    double v = s.toDouble();
    return lo.toDouble() <= v && v <= hi.toDouble();
}

} // namespace

void Interpreter::visit(MatchStmt& node) {
    Value subject = evaluate(node.subject);
    auto& scopes = nodeCache<ArmScopesCache>(node, [&] {
        auto made = std::make_unique<ArmScopesCache>();
        for (const MatchCase& arm : node.cases) made->opensScope.push_back(!fastPathsEnabled() || armOpensScope(arm));
        made->constant = fastPathsEnabled() && made->cases.build(node);
        return made;
    });
    if (scopes.constant && controlSignal == ControlSignal::None) [[likely]] {
        size_t selected = scopes.cases.select(subject);
        if (selected != CaseTable::NONE) {
            if (scopes.opensScope[selected]) runInOwnScope(node.cases[selected].body);
            else runStatements(node.cases[selected].body);
        }
        return;
    }
    size_t mark = tempRoots.size();
    tempRoots.push_back(subject);
    for (const MatchCase& c : node.cases) {
        bool selected = c.isWildcard;
        for (size_t i = 0; !selected && i < c.patterns.size(); ++i) {
            if (auto* range = nodeAs<RangeExpr>(c.patterns[i].get())) {
                Value lo = evaluate(range->start);
                Value hi = evaluate(range->end);
                selected = inRange(subject, lo, hi);
            } else {
                selected = evaluate(c.patterns[i]) == subject;
            }
        }
        if (!selected) continue;
        if (scopes.opensScope[size_t(&c - node.cases.data())]) runInOwnScope(c.body);
        else runStatements(c.body);
        break;
    }
    truncateRoots(mark);
}

void Interpreter::visit(ReturnStmt& node) {
    returnFrom(node);
}

void Interpreter::visit(BreakStmt&) {
    controlSignal = ControlSignal::Break;
}

void Interpreter::visit(ContinueStmt&) {
    controlSignal = ControlSignal::Continue;
}

} // namespace vesk
