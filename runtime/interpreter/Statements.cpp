// Blocks, declarations, conditionals, loops, switch, match and control transfers.
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/BlockScope.h"
#include "runtime/interpreter/Interpreter.h"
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
    if (!passesAgain(value, array->elementCheck)) [[unlikely]] {
        tempRoots.push_back(value);
        value = admitElement(*array, value, call.location);
    }
    arrayPush(array, value);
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
    if (!node.runtimeCache && fastPaths && !mayBecomeGuard(node)) {
        node.runtimeCache = branchPlanOf(node);
        node.runtimeShortcut = BranchPlanShortcut;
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

void Interpreter::visit(WhileStmt& node) {
    // A body that defines no names runs its statements straight, with no block to visit.
    if (const StmtList* statements = statementsWithoutScope(node.body)) {
        while (test(node.condition)) {
            runEach(*statements);
            if (loopEnds()) break;
        }
        return;
    }
    // A body that binds names keeps one scope for all its iterations.
    if (const StmtList* statements = statementsInOwnScope(node.body)) {
        LoopBodyScope body(*this);
        while (test(node.condition)) {
            body.run(*statements);
            if (loopEnds()) break;
        }
        body.end();
        return;
    }
    while (test(node.condition)) {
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
    runForInitializer(node);
    if (!tryCountedLoop(node)) runForFromCondition(node);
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

namespace {

const IdentifierExpr* asIdentifier(const ExprPtr& e) {
    return nodeAs<const IdentifierExpr>(e.get());
}

// `x.length()` with `x` a name.
bool isLengthOfName(const Expression* e) {
    auto* call = nodeAs<const CallExpr>(e);
    auto* member = call && call->arguments.empty() ? nodeAs<const MemberExpr>(call->callee.get()) : nullptr;
    return member && member->member == "length" && asIdentifier(member->object);
}

} // namespace

// The name a loop's increment steps and by how much: `N++`, `N--`, `N += k`, `N -= k` with k
// an int literal.
const IdentifierExpr* steppedCounter(const Statement* increment, int64_t& step) {
    if (auto* statement = nodeAs<const ExprStmt>(increment)) {
        auto* unary = nodeAs<const UnaryExpr>(statement->expression.get());
        if (!unary || (unary->op != TokenType::PlusPlus && unary->op != TokenType::MinusMinus)) return nullptr;
        step = unary->op == TokenType::PlusPlus ? 1 : -1;
        return asIdentifier(unary->operand);
    }
    auto* assign = nodeAs<const AssignStmt>(increment);
    if (!assign || (assign->op != TokenType::PlusAssign && assign->op != TokenType::MinusAssign)) return nullptr;
    auto* amount = nodeAs<const LiteralExpr>(assign->value.get());
    if (!amount || amount->kind != LiteralExpr::Int || amount->intValue <= 0) return nullptr;
    step = assign->op == TokenType::PlusAssign ? amount->intValue : -amount->intValue;
    return asIdentifier(assign->target);
}

// Recognises `N < limit` / `N++` (or `N <= limit`, or counting down with `>` / `>=` and `N--`,
// or stepping by a constant) with a limit that is a constant, a name or `x.length()`, and the
// sum form.
std::unique_ptr<ForCache> analyseFor(const ForStmt& node) {
    auto cache = std::make_unique<ForCache>();
    auto* condition = nodeAs<BinaryExpr>(node.condition.get());
    if (!condition) return cache;
    bool up = condition->op == TokenType::Less || condition->op == TokenType::LessEqual;
    bool down = condition->op == TokenType::Greater || condition->op == TokenType::GreaterEqual;
    if (!up && !down) return cache;
    cache->inclusive = condition->op == TokenType::LessEqual || condition->op == TokenType::GreaterEqual;
    const IdentifierExpr* counter = asIdentifier(condition->left);
    if (!counter || !condition->right) return cache;
    int64_t step = 0;
    const IdentifierExpr* stepped = steppedCounter(node.increment.get(), step);
    if (!stepped || stepped->name != counter->name || !node.body || (step > 0) != up) return cache;
    cache->step = step;
    // A constant limit is read once. A named one is read again before every iteration, as the
    // loop's `while` spelling reads it: the body, a call it makes or another script thread may
    // change it (in a method the name may even be a field that `this.name = ...` sets).
    const IdentifierExpr* limitName = asIdentifier(condition->right);
    if (auto* literal = nodeAs<LiteralExpr>(condition->right.get()))
        cache->constantLimit = literal->kind == LiteralExpr::Int;
    cache->lengthLimit = isLengthOfName(condition->right.get());
    if (!cache->constantLimit && !limitName && !cache->lengthLimit) return cache;
    cache->counted = true;
    cache->counter = Name(counter->name);
    if (cache->lengthLimit || cache->inclusive || cache->step != 1) return cache;
    auto* block = nodeAs<BlockStmt>(node.body.get());
    if (!block || block->statements.size() != 1) return cache;
    auto* assign = nodeAs<AssignStmt>(block->statements[0].get());
    if (!assign || assign->op != TokenType::PlusAssign) return cache;
    const IdentifierExpr* accumulator = asIdentifier(assign->target);
    auto* sum = nodeAs<BinaryExpr>(assign->value.get());
    if (!accumulator || !sum || !(sum->op == TokenType::Plus || sum->resolvedOp == uint8_t(ResolvedOp::IntAdd)))
        return cache;
    const IdentifierExpr* a = asIdentifier(sum->left);
    const IdentifierExpr* b = asIdentifier(sum->right);
    if (!a || !b) return cache;
    const IdentifierExpr* addend = a->name == counter->name ? b : b->name == counter->name ? a : nullptr;
    if (!addend) return cache;
    const std::string &n = counter->name, &acc = accumulator->name, &k = addend->name;
    if (n == acc || n == k || acc == k) return cache;
    // The body assigns only the accumulator: a limit of another name stays as it is.
    if (limitName && (limitName->name == acc || limitName->name == n)) return cache;
    cache->sumForm = true;
    cache->accumulator = Name(acc);
    cache->addend = Name(k);
    return cache;
}

namespace {

// The slot the loop's own `let` gave its counter in the current scope, or SLOT_COUNT.
uint8_t declaredCounterSlot(const ForStmt& node, const ForCache& cache, const Environment& scope) {
    const Statement* initializer = node.initializer.get();
    if (!initializer || initializer->nodeKind != NodeKind::VarDeclStmt || !initializer->runtimeCache)
        return Environment::SLOT_COUNT;
    uint8_t slot = static_cast<const VarDeclCache&>(*initializer->runtimeCache).slot;
    return slot < scope.count && scope.slots[slot].name == cache.counter ? slot : Environment::SLOT_COUNT;
}

} // namespace

bool Interpreter::tryCountedLoop(ForStmt& node) {
    if (!fastPaths) return false;
    auto& cache = nodeCache<ForCache>(node, [&] { return analyseFor(node); });
    if (!cache.counted || controlSignal != ControlSignal::None) return false;
    // The scope that binds the counter: no scope nearer can bind it later, since a body that
    // defines names has a scope of its own or binds them in this very scope (a merged body).
    // A counter the loop's `let` has just bound is the current scope's, at the slot it was given.
    Environment* holder = currentEnv;
    Value* counter = nullptr;
    // Where the counter sits among the scope's inline slots (SLOT_COUNT: in its map).
    uint8_t counterSlot = declaredCounterSlot(node, cache, *holder);
    if (counterSlot < Environment::SLOT_COUNT) {
        counter = &holder->slots[counterSlot].value;
    } else {
        for (uint64_t bits = cache.counter.bits(); holder; holder = holder->parent) {
            if (!holder->mayBind(bits)) continue;
            if ((counter = holder->findLocal(cache.counter))) break;
            if (holder->lazy) return false; // it may bind the name on first use: the ordinary loop reads it
        }
        if (counter)
            for (uint8_t i = 0; i < holder->count; ++i)
                if (&holder->slots[i].value == counter) {
                    counterSlot = i;
                    break;
                }
    }
    if (!counter || counter->tag != ValueType::Int) return false;
    const ExprPtr& limitExpression = static_cast<BinaryExpr*>(node.condition.get())->right;
    // A length is read only where reading it runs nothing (an array's or a string's, once the
    // call has been seen): anything else is the ordinary loop's to evaluate, in its order.
    auto readLimit = [&](Value& limit) __attribute__((always_inline)) {
        if (!cache.lengthLimit) {
            limit = evaluate(limitExpression);
            return true;
        }
        auto& call = static_cast<CallExpr&>(*limitExpression);
        if (call.runtimeShortcut != LengthShortcut || !lengthInPlace(call)) return false;
        limit = lastValue;
        return true;
    };
    Value limitValue;
    if (!readLimit(limitValue) || limitValue.tag != ValueType::Int) return false;
    int64_t start = counter->integer, limit = limitValue.integer;

    // The sum form runs no iteration, so it takes no turn: only while no other script thread
    // could change the names it reads.
    if (cache.sumForm && !threadTurns()) {
        Value* accumulator = currentEnv->findPtr(cache.accumulator);
        Value* addend = currentEnv->findPtr(cache.addend);
        if (accumulator && addend && accumulator->tag == ValueType::Int && addend->tag == ValueType::Int) {
            if (start < limit) {
                // sum of (K + i) for i in [start, limit), modulo 2^64
                uint64_t count = uint64_t(limit) - uint64_t(start);
                unsigned __int128 triangle = (unsigned __int128)count * (count - 1) / 2;
                uint64_t total = count * uint64_t(addend->integer) + count * uint64_t(start) + uint64_t(triangle);
                accumulator->integer = int64_t(uint64_t(accumulator->integer) + total);
                counter->integer = limit;
            }
            return true;
        }
    }

    // Whether the loop's test fails for the counter at `at`.
    auto past = [&](int64_t at) __attribute__((always_inline)) {
        if (cache.step > 0) return cache.inclusive ? at > limit : at >= limit;
        return cache.inclusive ? at < limit : at <= limit;
    };
    if (past(start)) return true;
    // A named limit seen before is read where its name lies, as evaluate reads a name (no
    // signal is pending where it is read); any other limit is evaluated.
    VariableCache* limitName = !cache.constantLimit && !cache.lengthLimit && limitExpression->runtimeShortcut == VariableShortcut
                                   ? static_cast<VariableCache*>(limitExpression->runtimeCache.get())
                                   : nullptr;
    // A body that defines no names runs its statements straight, with no block to visit; one
    // that binds names keeps one scope for all its iterations.
    const StmtList* statements = statementsWithoutScope(node.body);
    const StmtList* scoped = statements ? nullptr : statementsInOwnScope(node.body);
    std::optional<LoopBodyScope> body;
    if (scoped) body.emplace(*this);
    while (true) {
        if (controlSignal != ControlSignal::None) break;
        if (statements) runEach(*statements);
        else if (scoped) body->run(*scoped);
        else execute(node.body);
        if (loopEnds()) break;
        // The counter is looked up in its scope again after every iteration (the body may have
        // bound more names there, a method bound on first use), at its slot first: a binding
        // never moves while its scope lives.
        if (counterSlot < holder->count && holder->slots[counterSlot].name == cache.counter) [[likely]]
            counter = &holder->slots[counterSlot].value;
        else
            counter = holder->findLocal(cache.counter);
        if (!counter || counter->tag != ValueType::Int) [[unlikely]] {
            execute(node.increment);
            runForFromCondition(node);
            break;
        }
        counter->integer = int64_t(uint64_t(counter->integer) + uint64_t(cache.step));
        if (!cache.constantLimit) {
            if (limitName) {
                const Value* found = resolve(*limitName);
                limitValue = found ? *found : Value();
            } else if (!readLimit(limitValue)) [[unlikely]] {
                runForFromCondition(node);
                break;
            }
            // A limit that is no int leaves the rest of the loop to the ordinary path, which
            // tests the condition afresh.
            if (limitValue.tag != ValueType::Int) [[unlikely]] {
                runForFromCondition(node);
                break;
            }
            limit = limitValue.integer;
        }
        if (past(counter->integer)) break;
    }
    if (body) body->end();
    return true;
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
