// The counted `for` loop: its shape worked out once, and its iterations run by a function made
// for how its body runs and its limit is read.
#include "runtime/interpreter/CountedLoop.h"

#include "frontend/ast/NodeCast.h"
#include "frontend/ast/ResolvedOp.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/LoopBodyScope.h"

#include <array>
#include <optional>

namespace vesk {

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

// The name a loop's increment steps and by how much: `N++`, `N--`, `N += k`, `N -= k`,
// `N = N + k` or `N = N - k` with k a positive int literal. Each adds k to an int counter with
// the same wrap-around, and the counted loop only runs while the counter holds an int.
const IdentifierExpr* steppedCounter(const Statement* increment, int64_t& step) {
    if (auto* statement = nodeAs<const ExprStmt>(increment)) {
        auto* unary = nodeAs<const UnaryExpr>(statement->expression.get());
        if (!unary || (unary->op != TokenType::PlusPlus && unary->op != TokenType::MinusMinus)) return nullptr;
        step = unary->op == TokenType::PlusPlus ? 1 : -1;
        return asIdentifier(unary->operand);
    }
    auto* assign = nodeAs<const AssignStmt>(increment);
    if (!assign) return nullptr;
    const Expression* value = assign->value.get();
    bool up = assign->op == TokenType::PlusAssign;
    if (assign->op == TokenType::Assign) {
        // `N = N + k`, `N = N - k`: the same name on both sides, the amount on the right.
        auto* sum = nodeAs<const BinaryExpr>(value);
        if (!sum || (sum->op != TokenType::Plus && sum->op != TokenType::Minus)) return nullptr;
        const IdentifierExpr* target = asIdentifier(assign->target);
        const IdentifierExpr* read = asIdentifier(sum->left);
        if (!target || !read || target->name != read->name) return nullptr;
        up = sum->op == TokenType::Plus;
        value = sum->right.get();
    } else if (!up && assign->op != TokenType::MinusAssign) {
        return nullptr;
    }
    auto* amount = nodeAs<const LiteralExpr>(value);
    if (!amount || amount->kind != LiteralExpr::Int || amount->intValue <= 0) return nullptr;
    step = up ? amount->intValue : -amount->intValue;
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
        cache->literalLimit = literal->kind == LiteralExpr::Int;
    cache->lengthLimit = isLengthOfName(condition->right.get());
    cache->operationLimit = condition->right->nodeKind == NodeKind::BinaryExpr;
    if (!cache->literalLimit && !limitName && !cache->lengthLimit && !cache->operationLimit) return cache;
    cache->counted = true;
    cache->counter = Name(counter->name);
    if (cache->lengthLimit || cache->operationLimit || cache->inclusive || cache->step != 1) return cache;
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

// Whether the loop's test fails for the counter at `at`.
template <ForCache::Test TEST> [[gnu::always_inline]] inline bool past(int64_t at, int64_t limit) {
    if constexpr (TEST == ForCache::Test::Below) return at >= limit;
    else if constexpr (TEST == ForCache::Test::AtMost) return at > limit;
    else if constexpr (TEST == ForCache::Test::Above) return at <= limit;
    else return at < limit;
}

const ExprPtr& limitOf(const ForStmt& node) { return static_cast<const BinaryExpr&>(*node.condition).right; }

// An int sum, difference or product of names and constants, compiled: reading it runs nothing
// and reports nothing (it wraps around), so it may be read before each turn and once more by the
// ordinary loop.
bool quietIntOperation(const IntTreeCache& tree) {
    if (tree.form != IntTreeCache::Arithmetic || tree.floating || tree.allocates || tree.callsOut || !tree.node)
        return false;
    auto op = ResolvedOp(tree.node->resolvedOp);
    if (op != ResolvedOp::IntAdd && op != ResolvedOp::IntSub && op != ResolvedOp::IntMul) return false;
    auto quiet = [](IntTreeCache::OperandKind kind, IntTreeCache::Operand operand) {
        return kind == IntTreeCache::Constant || kind == IntTreeCache::Variable ||
               (kind == IntTreeCache::Tree && quietIntOperation(*operand.tree));
    };
    return quiet(tree.leftKind, tree.left) && quiet(tree.rightKind, tree.right);
}

// The limit operation as the ordinary loop has compiled it, when it is a quiet one.
bool quietLimit(const ForStmt& node) {
    const Expression& limit = *limitOf(node);
    return limit.runtimeShortcut == IntOperandsShortcut &&
           quietIntOperation(*static_cast<const IntTreeCache*>(limit.runtimeCache.get()));
}

} // namespace

[[gnu::always_inline]] inline bool CountedLoop::readLimit(Interpreter& interpreter, ForStmt& node, const ForCache& cache,
                                                        Value& limit) {
    const ExprPtr& expression = limitOf(node);
    if (!cache.lengthLimit) {
        limit = interpreter.evaluate(expression);
        return true;
    }
    // A length is read only where reading it runs nothing (an array's or a string's, once the
    // call has been seen): anything else is the ordinary loop's to evaluate, in its order.
    auto& call = static_cast<CallExpr&>(*expression);
    if (call.runtimeShortcut != LengthShortcut || !interpreter.lengthInPlace(call)) return false;
    limit = interpreter.lastValue;
    return true;
}

// `x.length()` of an array or a string in `x`, its name found where its address says, as
// lengthInPlace gives it; false for anything else (a name found by a search, another receiver,
// a length its call's check refuses), which readLimit reads in full.
[[gnu::always_inline]] inline bool CountedLoop::namedLength(Interpreter& interpreter, ForStmt& node, const ForCache& cache,
                                                            Value& limit) {
    const auto& call = static_cast<const CallExpr&>(*limitOf(node));
    const Value* held = interpreter.resolveInPlace(*cache.limitName);
    if (!held || call.runtimeShortcut != LengthShortcut) [[unlikely]] return false;
    if (auto* array = held->as<ArrayObject>()) [[likely]]
        limit = Value::fromInt(int64_t(array->elements.size()));
    else if (held->tag == ValueType::String && held->object)
        limit = Value::fromInt(int64_t(textOf(*held).size()));
    else
        return false;
    return fitsAsIs(limit, call.resultCheck);
}

bool CountedLoop::first(Interpreter& interpreter, ForStmt& node) {
    auto& cache = nodeCache<ForCache>(node, [&] { return analyseFor(node); });
    if (!cache.counted) {
        cache.runs = &notCounted;
        return false;
    }
    if (interpreter.controlSignal != ControlSignal::None) return false;
    // An operation is left to the ordinary loop until that loop has compiled it to one that
    // reads names and constants only: asked again at the loop's next start.
    if (cache.operationLimit && !quietLimit(node)) return false;
    Environment* holder = interpreter.currentEnv;
    uint8_t slot = Environment::SLOT_COUNT;
    Value* counter = findCounter(interpreter, cache, holder, slot);
    if (!counter || counter->tag != ValueType::Int) return false;
    // The limit is read once in full here, so that a name's read is in place for the runs (a
    // name or a length read again changes nothing).
    Value limit;
    if (!readLimit(interpreter, node, cache, limit) || limit.tag != ValueType::Int) return false;
    settle(interpreter, node, cache, limit);
    return cache.runs(interpreter, node, cache);
}

Value* CountedLoop::findCounter(Interpreter& interpreter, const ForCache& cache, Environment*& holder, uint8_t& slot) {
    Value* counter = nullptr;
    for (uint64_t bits = cache.counter.bits(); holder; holder = holder->parent) {
        if (!holder->mayBind(bits)) continue;
        if ((counter = holder->findLocal(cache.counter))) break;
        if (holder->lazy) return nullptr; // it may bind the name on first use: the ordinary loop reads it
    }
    if (counter)
        for (uint8_t i = 0; i < holder->count; ++i)
            if (&holder->slots[i].value == counter) {
                slot = i;
                break;
            }
    return counter;
}

bool CountedLoop::sum(Interpreter& interpreter, const ForCache& cache, Value* counter, int64_t start, int64_t limit) {
    Value* accumulator = interpreter.currentEnv->findPtr(cache.accumulator);
    Value* addend = interpreter.currentEnv->findPtr(cache.addend);
    if (!accumulator || !addend || accumulator->tag != ValueType::Int || addend->tag != ValueType::Int) return false;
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

void CountedLoop::settle(Interpreter& interpreter, ForStmt& node, ForCache& cache, Value limit) {
    // A constant limit is read once. A named one is read again before every iteration, as the
    // loop's `while` spelling reads it: the body, a call it makes or another script thread may
    // change it (in a method the name may even be a field that `this.name = ...` sets).
    ForCache::Limit read = ForCache::Limit::Other;
    const ExprPtr& limitExpression = limitOf(node);
    if (cache.literalLimit) {
        cache.constantLimit = limit;
        read = ForCache::Limit::Constant;
    } else if (!cache.lengthLimit && limitExpression->runtimeShortcut == VariableShortcut) {
        cache.limitName = static_cast<VariableCache*>(limitExpression->runtimeCache.get());
        read = ForCache::Limit::Name;
    } else if (cache.lengthLimit) {
        const Expression& receiver = *static_cast<const MemberExpr&>(*static_cast<const CallExpr&>(*limitExpression).callee).object;
        if (receiver.runtimeShortcut == VariableShortcut && limit.tag == ValueType::Int) {
            cache.limitName = static_cast<VariableCache*>(receiver.runtimeCache.get());
            read = ForCache::Limit::Length;
        }
    }
    // A body that defines no names runs its statements straight, with no block to visit; one
    // that binds names keeps one scope for all its iterations.
    ForCache::Body body = ForCache::Body::Visited;
    if (const StmtList* statements = interpreter.statementsWithoutScope(node.body)) {
        cache.statements = statements;
        body = statements->size() == 1 && statements->front() ? ForCache::Body::Single : ForCache::Body::Straight;
    } else if (const StmtList* scoped = interpreter.statementsInOwnScope(node.body)) {
        cache.statements = scoped;
        body = ForCache::Body::Scoped;
    }
    ForCache::Test test = cache.step > 0 ? (cache.inclusive ? ForCache::Test::AtMost : ForCache::Test::Below)
                                         : (cache.inclusive ? ForCache::Test::AtLeast : ForCache::Test::Above);
    cache.runs = choose(body, read, test);
}

template <ForCache::Body BODY>
[[gnu::always_inline]] inline void CountedLoop::runBody(Interpreter& interpreter, ForStmt& node, const ForCache& cache,
                                                        LoopBodyScope* scope) {
    if constexpr (BODY == ForCache::Body::Single) interpreter.runOne(*cache.statements->front());
    else if constexpr (BODY == ForCache::Body::Straight) interpreter.runEach(*cache.statements);
    else if constexpr (BODY == ForCache::Body::Scoped) scope->run(*cache.statements);
    else interpreter.execute(node.body);
}

template <ForCache::Body BODY, ForCache::Limit LIMIT, ForCache::Test TEST>
bool CountedLoop::runs(Interpreter& interpreter, ForStmt& node, const ForCache& cache) {
    if (interpreter.controlSignal != ControlSignal::None) [[unlikely]] return false;
    // The scope that binds the counter: no scope nearer can bind it later, since a body that
    // defines names has a scope of its own or binds them in this very scope (a merged body).
    // A counter the loop's `let` has just bound is the current scope's, at the slot it was given.
    Environment* holder = interpreter.currentEnv;
    uint8_t counterSlot = declaredCounterSlot(node, cache, *holder);
    Value* counter = counterSlot < Environment::SLOT_COUNT ? &holder->slots[counterSlot].value
                                                           : findCounter(interpreter, cache, holder, counterSlot);
    if (!counter || counter->tag != ValueType::Int) [[unlikely]] return false;
    Value limitValue;
    if constexpr (LIMIT == ForCache::Limit::Constant) {
        limitValue = cache.constantLimit;
    } else if constexpr (LIMIT == ForCache::Limit::Name) {
        // Read where its name lies, as evaluate reads a name (no signal is pending here).
        const Value* found = interpreter.resolve(*cache.limitName);
        limitValue = found ? *found : Value();
    } else {
        if (!(LIMIT == ForCache::Limit::Length && namedLength(interpreter, node, cache, limitValue)) &&
            !readLimit(interpreter, node, cache, limitValue))
            return false;
    }
    if (limitValue.tag != ValueType::Int) [[unlikely]] return false;
    int64_t start = counter->integer, limit = limitValue.integer;
    // The sum form runs no iteration, so it takes no turn: only while no other script thread
    // could change the names it reads.
    if (cache.sumForm && !interpreter.threadTurns() && sum(interpreter, cache, counter, start, limit)) return true;
    if (past<TEST>(start, limit)) return true;

    std::optional<LoopBodyScope> scope;
    if constexpr (BODY == ForCache::Body::Scoped) scope.emplace(interpreter);
    while (interpreter.controlSignal == ControlSignal::None) {
        runBody<BODY>(interpreter, node, cache, scope ? &*scope : nullptr);
        if (interpreter.loopEnds()) break;
        // The counter's storage stays where it was found: a binding never moves while its
        // scope lives (names the body binds there later take other slots, or nodes of the
        // scope's map, which never move), and the scope that holds it outlives the loop.
        if (counter->tag != ValueType::Int) [[unlikely]] {
            interpreter.execute(node.increment);
            interpreter.runForFromCondition(node);
            break;
        }
        counter->integer = int64_t(uint64_t(counter->integer) + uint64_t(cache.step));
        if constexpr (LIMIT != ForCache::Limit::Constant) {
            if constexpr (LIMIT == ForCache::Limit::Name) {
                const Value* found = interpreter.resolve(*cache.limitName);
                limitValue = found ? *found : Value();
            } else if (!(LIMIT == ForCache::Limit::Length && namedLength(interpreter, node, cache, limitValue)) &&
                       !readLimit(interpreter, node, cache, limitValue)) [[unlikely]] {
                interpreter.runForFromCondition(node);
                break;
            }
            // A limit that is no int leaves the rest of the loop to the ordinary path, which
            // tests the condition afresh.
            if (limitValue.tag != ValueType::Int) [[unlikely]] {
                interpreter.runForFromCondition(node);
                break;
            }
            limit = limitValue.integer;
        }
        if (past<TEST>(counter->integer, limit)) break;
    }
    if constexpr (BODY == ForCache::Body::Scoped) scope->end();
    return true;
}

ForCache::Runs CountedLoop::choose(ForCache::Body body, ForCache::Limit limit, ForCache::Test test) {
    static constexpr auto TABLE = runsTable(std::make_index_sequence<ForCache::BODIES * ForCache::LIMITS * ForCache::TESTS>());
    return TABLE[(size_t(body) * ForCache::LIMITS + size_t(limit)) * ForCache::TESTS + size_t(test)];
}

} // namespace vesk
