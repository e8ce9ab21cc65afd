/*
 * Runs statements and evaluates expressions by switching on a shortcut held in each node, then on
 * the node's kind where no shortcut applies. The casts of a node's cache are unchecked, so a
 * shortcut may be set only together with the cache it stands for. Most functions try a narrow case
 * in place and hand the rest to an out-of-line counterpart. They share `currentEnv`, `lastValue`,
 * `returnValue` and `controlSignal`: visits leave their result in `lastValue`, and a signal other
 * than None stops a statement list and makes `evaluate` give an empty value. Calls bracket this
 * state with `enterScope` and `leaveScope`.
 */
#pragma once

// The bodies of the evaluator's inline hot paths: name resolution in place, the expression and
// statement dispatch, the compiled stores, pushes and steps, the admission of values at typed
// places. Only the evaluator's own sources include this header (library code sees the
// interpreter through runtime/native/NativeApi.h), so a change here rebuilds the evaluator alone.
// Every function here is declared `inline` in Interpreter.h: a source that calls one without
// including this header is warned that the function is used but never defined.

#include "frontend/ast/ResolvedOp.h"
#include "runtime/interpreter/CheckedClassNames.h"
#include "runtime/interpreter/FastPaths.h"
#include "runtime/interpreter/FloatArithmetic.h"
#include "runtime/interpreter/HotInline.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StringComparison.h"
#include "runtime/interpreter/ValueFit.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/NativeFunctionObject.h"
#include "runtime/objects/StringObject.h"
#include "runtime/objects/TupleObject.h"

#include <charconv>
#include <optional>

namespace vesk {

// Only the parent is set on a pooled scope. Whatever state an Environment gains must therefore be
// cleared by its reset(), or it would carry over from one call to the next.
[[gnu::always_inline]] inline Environment* Interpreter::acquireEnvironment(Environment* parent) {
    if (envPool.empty()) [[unlikely]] return newEnvironment(parent);
    Environment* env = envPool.take(); // reset when it was released
    env->parent = parent;
    return env;
}

[[gnu::always_inline]] inline void Interpreter::releaseEnvironment(Environment* env) {
    // A captured scope may still be read after the call, so it is neither reset nor reused. When
    // the pool is full the scope is left as it is.
    if (!env || env->captured || envPool.full()) return;
    env->reset();
    envPool.give(env);
}

// Arms are tested in order and the first truthy one wins, so the conditions after it are not
// evaluated. With no match the result is `otherwise`, which may be an empty range; runOne checks
// for that before it reads the range.
[[gnu::always_inline]] inline const StatementRange& Interpreter::chosenBranch(const BranchPlan& plan) {
    for (const BranchPlan::Arm& arm : plan.arms)
        if (test(*arm.condition)) return arm.branch;
    return plan.otherwise;
}

// True lets the call go ahead. Past a limit, or once the run is halted, the answer is whatever
// refuseCall returns.
inline bool Interpreter::enterCall(const SourceLocation& location) {
    if (withinCallLimits() && controlSignal != ControlSignal::Halt) [[likely]] return true;
    return refuseCall(location);
}

// The address of a local stands in for the stack pointer. The stack grows downwards, so an address
// below `stackLimit` means the native stack is nearly used up. The frame count is a second limit:
// with `maxCallDepth` at 1000, a call made with 999 frames passes and one made with 1000 does not.
inline bool Interpreter::withinCallLimits() const {
    char marker;
    return &marker >= stackLimit && callStack.size() < maxCallDepth;
}

// `currentEnv` goes back to the caller before the scope is released, so it never points at a scope
// that has been reset and may be handed out again.
inline void Interpreter::leaveCall(Environment* callerEnv, Environment* scope) {
    popFrame();
    currentEnv = callerEnv;
    releaseEnvironment(scope);
}

// Valid only under TextMethodShortcut: the callee is taken to be a member expression whose cache
// holds a `textCall` function, and neither is tested here.
inline Value Interpreter::textMethodInPlace(CallExpr& node) {
    const auto& member = static_cast<const MemberExpr&>(*node.callee);
    return static_cast<const MemberCache&>(*member.runtimeCache).textCall(*this, node);
}

// Only a non-null object can be called. The receiver is used just for the refusal; callValue gets
// the callee alone.
inline void Interpreter::callMemberValue(CallExpr& node, Value receiver, Value callee) {
    if (callee.tag != ValueType::Object || !callee.object) [[unlikely]]
        return refuseMemberCall(node, receiver, callee);
    callValue(node, callee);
}

// Takes the same routes as `evaluate` does for call shortcuts, for a caller that already holds a
// call node. With a signal pending nothing is called and the value is empty.
inline Value Interpreter::evaluateCall(CallExpr& node) {
    if (controlSignal != ControlSignal::None) [[unlikely]] return Value();
    switch (node.runtimeShortcut) {
    case TextMethodShortcut: return textMethodInPlace(node);
    case MemberCallShortcut: return memberCall(node);
    case NativeCallShortcut: return callNativeSite(node);
    case TypeNameShortcut: return typeNameCall(node);
    case LengthShortcut: return lengthCall(node);
    default: visit(node); return lastValue;
    }
}

// Gives the global's address only if it was cached in this run and no nearer scope can hold the
// name. Null means that this could not be shown, not that the name is undefined.
inline Value* Interpreter::knownGlobal(const VariableCache& variable) {
    if (variable.run != runId) return nullptr;
    Environment* scope = currentEnv;
    // The count includes the current scope: 1 stays where it is, 3 climbs two parents. Zero means
    // there is no such depth, and the walk below decides.
    if (uint8_t hops = variable.topLevelDepth) {
        while (--hops && scope) scope = scope->parent;
        if (scope == globalEnv) return variable.global;
        // The climb did not end at the global scope, so the search starts over from the innermost
        // one.
        scope = currentEnv;
    }
    while (scope && scope != globalEnv && !scope->mayBind(variable.bits)) scope = scope->parent;
    // The walk also stops at a scope that might bind the name. That binding would shadow the
    // global, so the answer is then null.
    return scope == globalEnv ? variable.global : nullptr;
}

inline void Interpreter::runBody(BlockStmt& body) { runStatements(body.statements); }

// Runs a whole body and hands its result straight back, without going through `returnValue` and
// ControlSignal::Return. A step is a condition with its return, a single statement, or a run of
// statements. If a step leaves a signal the result is an empty value, so the caller has to look at
// `controlSignal` before using it.
VESK_HOT_INLINE inline Value Interpreter::runReturnPlan(const ReturnPlan& plan) {
    for (const ReturnPlan::Step& step : plan.steps) {
        if (step.condition) {
            if (step.condition->eval(*this, *step.condition).isTruthy())
                return returnedBy(static_cast<ReturnStmt&>(*step.statement));
            continue;
        }
        // A `let` or a name store, run here as the statement loop runs it; any other run of
        // statements by the loop's own dispatch, out of line.
        if (Statement* statement = step.statement) {
            if (statement->runtimeShortcut == LetStoreShortcut) bindCompiled(static_cast<VarDeclStmt&>(*statement));
            else if (statement->runtimeShortcut == LetShortcut) declare(static_cast<VarDeclStmt&>(*statement));
            else if (statement->runtimeShortcut == NameStoreShortcut) storeCompiled(static_cast<AssignStmt&>(*statement));
            else runPlannedStatement(*statement);
        } else {
            runBranch(step.run);
        }
        if (controlSignal != ControlSignal::None) [[unlikely]] return Value();
    }
    // A body that ends without a return gives an empty value.
    return plan.last ? returnedBy(*plan.last) : Value();
}

// The counterpart of returnFrom for plans: the value is checked against the declared type in the
// same way but goes directly to the caller, and no signal is set.
VESK_HOT_INLINE inline Value Interpreter::returnedBy(ReturnStmt& node) {
    Value value = evaluateOperand(node.value);
    if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitReturned(value, node);
    return value;
}

// Leaves the value in `returnValue` and raises Return, which ends the enclosing statement lists
// and loops. Both are set last, so that a Throw or Halt raised while the value was computed is not
// overwritten.
VESK_HOT_INLINE inline void Interpreter::returnFrom(ReturnStmt& node) {
    Value value = evaluateOperand(node.value);
    if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitReturned(value, node);
    if (controlSignal != ControlSignal::None) [[unlikely]] return; // halted, or the value threw
    returnValue = value;
    controlSignal = ControlSignal::Return;
}

// Saves what the call is about to overwrite; leaveScope puts it back. The signal has to be
// cleared, because `evaluate` and the statement loop do nothing while one is pending, and a call
// made during a pending Return would then run no code.
[[gnu::always_inline]] inline Interpreter::CallerState Interpreter::enterScope(Environment* scope) {
    // The caller's scope is not on the callee's chain: the frame pushed for the call keeps it.
    CallerState caller{currentEnv, returnValue, controlSignal};
    // The saved value now lives only in a C++ local, so it is rooted to survive a collection
    // during the call. leaveScope does not touch `tempRoots`.
    if (returnValue.isHeap()) tempRoots.push_back(returnValue); // a call made from a finally block
    currentEnv = scope;
    returnValue = Value();
    controlSignal = ControlSignal::None;
    return caller;
}

// A Throw that reaches the call site is raised here unless the node is marked `passesThrow`; then
// the signal stays set for the surrounding code to act on.
[[gnu::always_inline]] inline void Interpreter::endCallSite(const CallExpr& node) {
    if (controlSignal == ControlSignal::Throw && !node.passesThrow) [[unlikely]] raisePendingThrow();
}

// Halt survives, since it ends the whole run. Any other signal of the callee, and its
// `returnValue`, are replaced by the caller's, so they must be read before this is called.
inline void Interpreter::leaveScope(const CallerState& caller) {
    if (controlSignal != ControlSignal::Halt) controlSignal = caller.signal;
    returnValue = caller.returnValue;
    currentEnv = caller.env;
}

// Break and Continue are cleared here, so they act on one loop only. Return, Halt and Throw stay
// set for the code outside. The signal is read after takeTurns, so one raised during it counts at
// once.
inline bool Interpreter::loopEnds() {
    takeTurns();
    if (controlSignal == ControlSignal::None) [[likely]] return false;
    switch (controlSignal) {
    case ControlSignal::Break: controlSignal = ControlSignal::None; return true;
    case ControlSignal::Continue: controlSignal = ControlSignal::None; return false;
    case ControlSignal::Return:
    case ControlSignal::Halt:
    case ControlSignal::Throw: return true;
    default: return false;
    }
}

// Tries the cheap cases on operands that are already evaluated. A helper that returns no result
// lets the operation fall through to rootedGeneric, which also takes everything when `fastPaths`
// is off.
[[gnu::always_inline]] inline Value Interpreter::genericOperation(const BinaryExpr& node, Value left, Value right) {
    if (left.tag == ValueType::Int && right.tag == ValueType::Int && fastPaths) [[likely]]
        if (std::optional<Value> result = totalIntGeneric(node.op, left.integer, right.integer)) return *result;
    // At least one side must be a Float, so two Ints that got no result above are not turned into
    // floating point. `2 + 0.5` is handled here as 2.0 and 0.5.
    if ((left.tag == ValueType::Float || right.tag == ValueType::Float) && left.isNumber() && right.isNumber() && fastPaths)
        if (std::optional<Value> result = mixedNumberGeneric(node.op, numberOf(left), numberOf(right))) return *result;
    // Both sides have been evaluated by now, so nothing is short-circuited here. The result is a
    // Bool, not one of the operands.
    if ((node.op == TokenType::AndAnd || node.op == TokenType::OrOr) && fastPaths)
        return Value::fromBool(node.op == TokenType::AndAnd ? left.isTruthy() && right.isTruthy()
                                                            : left.isTruthy() || right.isTruthy());
    if (left.tag == ValueType::String && right.tag == ValueType::String && left.object && right.object && fastPaths)
        if (std::optional<Value> result = stringComparison(node.op, left, right)) return *result;
    return rootedGeneric(node, left, right);
}

// The name is resolved last, so no slot pointer is held while the right-hand side runs, which can
// call any code and add bindings.
[[gnu::always_inline]] inline void Interpreter::assignName(AssignStmt& node) {
    Value value = evaluate(node.value);
    if (controlSignal == ControlSignal::Throw) [[unlikely]] return;
    if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
    if (Value* slot = resolve(*static_cast<AssignCache*>(node.runtimeCache.get())->variable)) *slot = value;
}

// False means the slot is unchanged and the caller must concatenate in the ordinary way.
[[gnu::always_inline]] inline bool Interpreter::appendInPlace(const AssignStmt& node, Value* slot, const Value& operand) {
    if (slot->tag != ValueType::String || operand.tag != ValueType::String || !slot->object || !fastPaths)
        return false;
    // Under any other check the joined string would need admission, which is not done here.
    if (node.valueCheck != ValueCheck::None && node.valueCheck != ValueCheck::String) [[unlikely]]
        return false;
    // The slot is set to whatever object comes back, which need not be the one it held. Null means
    // the string could not be extended.
    StringObject* joined =
        collector.extendInPlace(*static_cast<const StringObject*>(slot->object), textOf(operand));
    if (!joined) return false;
    *slot = Value(joined);
    return true;
}

// The function to run was chosen earlier and is held in the cache, so a compiled store costs one
// indirect call with no test of operand kinds here.
inline void Interpreter::storeCompiled(AssignStmt& node) {
    auto& cache = *static_cast<const AssignCache*>(node.runtimeCache.get());
    cache.store(*this, node, cache);
}

// runOne has already taken the two compiled shortcuts, so a statement coming from there can match
// only the later tests.
[[gnu::always_inline]] inline void Interpreter::runAssign(AssignStmt& node) {
    if (node.runtimeShortcut == NameStoreShortcut || node.runtimeShortcut == CompiledStoreShortcut) storeCompiled(node);
    else if (node.runtimeShortcut == NameAssignShortcut) assignName(node);
    else if (node.runtimeShortcut == CompoundNameShortcut) compoundAssignName(node);
    else visit(node);
}

// Steps an Int in its slot. A name that is not found, or holds something other than an Int, goes
// to the general visit.
[[gnu::always_inline]] inline void Interpreter::stepName(ExprStmt& node) {
    auto& step = static_cast<UnaryExpr&>(*node.expression);
    Value* slot = resolve(*static_cast<const TargetCache*>(step.runtimeCache.get())->variable);
    if (slot && slot->tag == ValueType::Int) [[likely]] {
        int64_t old = slot->integer;
        // Plain signed `+` or `-` would be undefined behaviour at the ends of the range, hence the
        // wrapping helpers.
        slot->integer = step.op == TokenType::PlusPlus ? wrapAdd(old, 1) : wrapSub(old, 1);
        // With `count` at 5, `count++` stores 6 and yields 5, while `++count` stores 6 and yields
        // 6.
        lastValue = Value::fromInt(step.isPrefix ? slot->integer : old);
        return;
    }
    visit(step);
}

inline void Interpreter::pushStatement(ExprStmt& node) {
    auto& cache = *static_cast<const PushCache*>(node.runtimeCache.get());
    cache.push(*this, node, cache);
}

// The receiver must already be known to be a non-null array, since it is cast without a test.
[[gnu::always_inline]] inline void Interpreter::pushInPlace(CallExpr& call, Value receiver, Value value) {
    auto* array = static_cast<ArrayObject*>(receiver.object);
    // Appends only while there is spare capacity, so this path never reallocates: 3 elements with
    // room for 4 are handled here, 4 of 4 go to pushAdmitted. So does a value that is not seen at
    // once to fit the element type.
    if (passesAgain(value, array->elementCheck) && array->elements.size() < array->elements.capacity()) [[likely]]
        array->elements.push_back(value);
    else
        pushAdmitted(call, receiver, value);
    // A push used as an expression yields an empty value, not whatever was evaluated before it.
    lastValue = Value();
}

inline void Interpreter::bindCompiled(VarDeclStmt& node) {
    auto& cache = *static_cast<const VarDeclCache*>(node.runtimeCache.get());
    cache.run(*this, node, cache);
}

[[gnu::always_inline]] inline void Interpreter::storeElement(AssignStmt& node, IndexExpr& target, ArrayObject* array, Value index, Value value) {
    // A missing array or an index that is not an Int stores nothing and reports nothing here.
    if (!array || index.tag != ValueType::Int) return;
    // Bounds are tested before the value is admitted, so a store outside the array converts
    // nothing.
    if (index.integer < 0 || uint64_t(index.integer) >= array->elements.size()) [[unlikely]]
        return outOfBoundsStore(target, index.integer, array->elements.size());
    // Two types may apply: the one the statement demands, then the one the array holds. The second
    // test sees the value as the first left it.
    if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
    if (!fitsAsIs(value, array->elementCheck)) [[unlikely]]
        value = admitElement(*array, value, node.value ? node.value->location : node.location);
    array->elements[size_t(index.integer)] = value;
}

// The initializer runs before the name is bound, so a use of the same name inside it does not see
// the new binding. After a Throw nothing is defined.
[[gnu::always_inline]] inline void Interpreter::declare(VarDeclStmt& node) {
    Value value = evaluate(node.initializer);
    if (controlSignal == ControlSignal::Throw) [[unlikely]] return;
    if (!fitsAsIs(value, node.valueCheck)) [[unlikely]]
        value = admit(value, node.valueCheck, node.initializer->location, "variable", node.name);
    auto& cache = *static_cast<VarDeclCache*>(node.runtimeCache.get());
    currentEnv->defineAt(cache.slot, cache.name, cache.bits, value);
}

// Gives the statements of a block that can run in the current scope. Null means that the block
// needs a scope of its own. A body with no cache yet, or one that is not a block, is settled by
// the out-of-line function.
inline const StmtList* Interpreter::statementsWithoutScope(const std::shared_ptr<Statement>& body) {
    Statement* block = body.get();
    if (block && block->nodeKind == NodeKind::BlockStmt && block->runtimeCache) [[likely]]
        return static_cast<BlockCache*>(block->runtimeCache.get())->needsScope
                   ? nullptr
                   : &static_cast<BlockStmt*>(block)->statements;
    return firstStatementsWithoutScope(body);
}

// The reverse of statementsWithoutScope: a list comes back only for a block that does need a
// scope, and the caller has to provide it. Null covers everything else, including a block that
// needs none.
inline const StmtList* Interpreter::statementsInOwnScope(const std::shared_ptr<Statement>& body) {
    Statement* block = body.get();
    if (!fastPaths || !block || block->nodeKind != NodeKind::BlockStmt || !block->runtimeCache ||
        !static_cast<BlockCache*>(block->runtimeCache.get())->needsScope)
        return nullptr;
    return &static_cast<BlockStmt*>(block)->statements;
}

// The object must be a plain name, as its cache is read as a variable's.
[[gnu::always_inline]] inline Value Interpreter::fieldOperand(MemberExpr& node) {
    const Value* receiver = resolve(*static_cast<VariableCache*>(node.object->runtimeCache.get()));
    if (receiver && receiver->tag == ValueType::Object && receiver->object) [[likely]] {
        auto& cache = *static_cast<const MemberCache*>(node.runtimeCache.get());
        if (receiver->object->kind == GcKind::ClassInstance) [[likely]] {
            // The slot is looked up together with the member's name, so an instance laid out
            // differently gives null and falls through to readMember.
            if (const Value* field = static_cast<ClassInstanceObject*>(receiver->object)->fields.atSlot(
                    cache.fieldSlot, cache.member)) [[likely]]
                return *field;
        } else if (receiver->object->kind == GcKind::Tuple && cache.isIndex) {
            // `t.0` of a tuple, read in place like readMember reads it.
            const auto& elements = static_cast<TupleObject*>(receiver->object)->elements;
            // An index past the end reads as an empty value: `t.2` of a pair, for example.
            return cache.index < elements.size() ? elements[cache.index] : Value();
        }
    }
    return readMember(receiver ? *receiver : Value(), node);
}

inline Value Interpreter::elementOperand(IndexExpr& node) {
    auto& cache = *static_cast<const ElementCache*>(node.runtimeCache.get());
    return cache.read(*this, node, cache);
}

// The pointer leads into the array's own storage, so it must be used before anything can grow or
// change the array. Null means only that the element cannot be read this way; no code has run, and
// the caller can evaluate the expression normally.
[[gnu::always_inline]] inline const Value* Interpreter::elementInPlace(const ElementCache& cache) {
    if (!cache.inPlace) return nullptr;
    const Value* held = resolveInPlace(*cache.array);
    uint64_t at;
    if (!held || !indexInPlace(cache, at)) [[unlikely]] return nullptr;
    auto* array = held->as<ArrayObject>();
    // The index is unsigned, so -1 has become 2^64 - 1 and fails the same test as one that is too
    // large.
    if (!array || at >= array->elements.size()) [[unlikely]] return nullptr;
    return &array->elements[size_t(at)];
}

// Works out a base, plus a constant offset, plus or minus a second name. `at` has meaning only
// when the result is true, and it is not checked against any bounds here.
[[gnu::always_inline]] inline bool Interpreter::indexInPlace(const ElementCache& cache, uint64_t& at) {
    const Value* index = cache.constantIndex ? cache.index.value : resolveInPlace(*cache.indexName);
    if (!index || index->tag != ValueType::Int) [[unlikely]] return false;
    // Unsigned arithmetic wraps with no undefined behaviour. A base of 3 with an offset of -1
    // gives 2.
    at = uint64_t(index->integer) + cache.indexOffset;
    if (const VariableCache* other = cache.indexOther) {
        // The cast is sound because resolveInPlace only reads the cache.
        const Value* by = resolveInPlace(*const_cast<VariableCache*>(other));
        if (!by || by->tag != ValueType::Int) [[unlikely]] return false;
        // With a base of 5, an offset of 1 and a subtracted name holding 2, this gives 4. A
        // negative result wraps to a huge number, which elementInPlace rejects.
        at = cache.otherSubtracted ? at - uint64_t(by->integer) : at + uint64_t(by->integer);
    }
    return true;
}

// Pieces of one byte come from byteString; others, the empty piece included, are copied into a new
// string that does not depend on the source text.
inline Value Interpreter::pieceOf(std::string_view piece) {
    if (piece.size() == 1 && fastPaths) [[unlikely]] return byteString(uint8_t(piece[0]));
    return Value(collector.allocateCopy(piece));
}

// `piece` must lie within `whole`, the receiver's text. Only then does equal length mean equal
// text, so that the receiver can be returned without an allocation.
inline Value Interpreter::partOf(Value receiver, std::string_view whole, std::string_view piece) {
    if (piece.size() == whole.size()) return receiver;
    // The cast matters where `char` is signed: byte 0xE9 would otherwise index at -23 rather than
    // 233. An entry that is still null is left to pieceOf.
    if (piece.size() == 1 && fastPaths)
        if (StringObject* known = byteStrings[uint8_t(piece[0])]) return Value(known);
    return pieceOf(piece);
}

inline Value Interpreter::concatenate(const Value& left, const Value& right) {
    if (left.tag == ValueType::String && left.object) {
        auto& first = static_cast<const StringObject&>(*left.object);
        // With fast paths off the text is built in an ordinary std::string, with the same
        // characters as the result.
        if (!fastPaths) [[unlikely]] {
            std::string text = first.text() + right.toString();
            return makeString(std::move(text));
        }
        if (right.tag == ValueType::String) return Value(collector.joinStrings(first, textOf(right)));
        if (right.tag == ValueType::Int) { // written in place, as toString writes it
            // The longest 64-bit integer, -9223372036854775808, takes 20 characters. to_chars
            // writes no terminator, so the length comes from the end pointer.
            char digits[24];
            char* end = std::to_chars(digits, digits + sizeof digits, int64_t(right.integer)).ptr;
            return Value(collector.joinStrings(first, std::string_view(digits, size_t(end - digits))));
        }
        std::string second = right.toString();
        return Value(collector.joinStrings(first, second));
    }
    // The left side is not a usable string, so both sides are converted.
    std::string text = left.toString();
    text += right.toString();
    return makeString(std::move(text));
}

// `what` and `name` serve only the slow path, so a value that fits costs nothing for them.
inline Value Interpreter::admit(Value value, ValueCheck check, const SourceLocation& location, const char* what, const std::string& name) {
    if (passesAgain(value, check)) [[likely]] return value;
    return admitOtherwise(value, check, location, what, name);
}

// Recognises values that can be seen to fit without looking inside them. False means undecided,
// not unfit: admitOtherwise has the last word.
[[gnu::always_inline]] inline bool Interpreter::passesAgain(const Value& value, ValueCheck check) const {
    if (fitsAsIs(value, check)) [[likely]] return true;
    if (value.tag == ValueType::Object && value.object && fastPaths) {
        if (settledArray(value, check)) return true;
        // An instance passes when the check stands for a class and its name entry is the same as
        // the instance's, compared by identity and not by text.
        if (auto* instance = value.object->as<ClassInstanceObject>())
            return isDescribed(check) && CheckedClassNames::of(check) == instance->className.entry();
        // A tuple remembers the check it was admitted under, so its elements need no second look
        // for that same check. Any other check gets no answer here.
        if (auto* tuple = value.object->as<TupleObject>(); tuple && tuple->admittedAs == check) return true;
    }
    return false;
}

// The records form a stack indexed by `nativeDepth` and are reused. Each is allocated separately,
// so a reference stays valid when a nested call makes the vector grow. Nothing here lowers the
// depth again; that falls to the code that opened the call.
[[gnu::always_inline]] inline NativeCall& Interpreter::openNativeCall(GcObject* callee) {
    if (nativeDepth == nativeCalls.size()) [[unlikely]] nativeCalls.push_back(std::make_unique<NativeCall>());
    NativeCall& call = *nativeCalls[nativeDepth++];
    call.args.clear();
    call.callee = callee;
    return call;
}

inline bool Interpreter::callsSibling(CallExpr& node) {
    // The resolver gave every name its cache, read or not.
    Expression* callee = node.callee.get();
    if (!callee || callee->nodeKind != NodeKind::IdentifierExpr || !callee->runtimeCache || !fastPaths)
        return false;
    auto& name = *static_cast<const VariableCache*>(callee->runtimeCache.get());
    // A depth of zero marks a name that is no sibling. Otherwise callSibling may still decline,
    // and its answer is the result.
    return name.siblingDepth && callSibling(node, name);
}

// The result can still be null, and callers have to test for it.
[[gnu::always_inline]] inline Value* Interpreter::resolve(VariableCache& variable) {
    if (Value* found = resolveInPlace(variable)) [[likely]] return found;
    return resolveAlongChain(variable);
}

// Inlined where it is used in optimised builds only: in unoptimised ones each inlined copy
// takes stack slots of its own in every frame that resolves a name, deep recursion included.
#ifdef __OPTIMIZE__
[[gnu::always_inline]]
#endif
inline Value* Interpreter::resolveInPlace(VariableCache& variable) {
    // The scope at the variable's address (the innermost one for most names): an address the
    // resolver gave an outer block or an enclosing function is read here too, with no search.
    // The slot is checked: its binding may not be made yet, or sit elsewhere.
    Environment* scope = currentEnv;
    uint8_t slot = variable.slot;
    // Counts parents, so 2 means the parent's parent. This differs from the two depths further
    // down, which count the current scope as 1.
    if (uint8_t out = variable.depth) {
        Environment* holder = scope;
        do holder = holder->parent;
        while (holder && --out);
        if (holder && slot < holder->count && holder->slots[slot].name == variable.name) [[likely]]
            return &holder->slots[slot].value;
        // The binding is not at its address, so the global routes below are not tried and the
        // search is left to resolveAlongChain.
        return nullptr;
    }
    if (slot < scope->count) {
        if (scope->slots[slot].name == variable.name) [[likely]] return &scope->slots[slot].value;
    } else if (scope == globalEnv && variable.run == runId) {
        // `global` is a pointer found during one particular run, so it is used only when the run
        // number matches.
        return variable.global; // top-level code reading a global found before
    }
    if (uint8_t hops = variable.topLevelDepth) {
        // A name of the file's top level: its global, when the top level is the global scope.
        while (--hops && scope) scope = scope->parent;
        if (scope == globalEnv && variable.run == runId) return variable.global;
    } else if (uint8_t out = variable.methodDepth) {
        // A global read in a method: past the method's scope, whose parent is the global scope,
        // when that scope cannot bind the name (no field the instance gained took it).
        while (--out && scope) scope = scope->parent;
        // With a method depth of 1 the current scope is the method's own, and with 2 it is the
        // parent. That scope's parent must be the global one, or another scope in between could
        // hold the name.
        if (scope && !scope->mayBind(variable.bits) && scope->parent == globalEnv && variable.run == runId)
            return variable.global;
    }
    // Null means not found in place; it is not an error yet.
    return nullptr;
}

// Establishes what argumentsInPlace takes for granted: exactly `count` arguments, none null, each
// a name or a constant.
VESK_HOT_INLINE inline bool Interpreter::argumentsNamesOrConstants(const CallExpr& node, size_t count) {
    if (node.arguments.size() != count) return false;
    for (const auto& argument : node.arguments)
        if (!argument || (argument->runtimeShortcut != VariableShortcut && argument->runtimeShortcut != ConstantShortcut))
            return false;
    return true;
}

// Call only after argumentsNamesOrConstants has accepted the node for the same count. `slots` and
// `names` must have room for `count` entries.
VESK_HOT_INLINE inline bool Interpreter::argumentsInPlace(const CallExpr& node, Environment::Slot* slots,
                                                          const Name* names, size_t count) {
    if (controlSignal != ControlSignal::None) return false;
    for (size_t i = 0; i < count; ++i) {
        const Expression* argument = node.arguments[i].get();
        if (argument->runtimeShortcut == VariableShortcut) {
            const Value* found = resolveInPlace(*static_cast<VariableCache*>(argument->runtimeCache.get()));
            // Some slots may already be filled at this point, so the caller must not treat them as
            // bound. Evaluating the arguments again is harmless, because reading names and
            // constants runs no code.
            if (!found) return false;
            slots[i].value = *found;
        } else {
            slots[i].value = static_cast<const ConstantCache*>(argument->runtimeCache.get())->value;
        }
        // The name goes in with the value, because resolveInPlace accepts a slot only when its
        // name matches.
        slots[i].name = names[i];
    }
    return true;
}

// `x.length()` (LengthShortcut) when `x` holds an array or a string: its length, as the
// member call gives it, in `lastValue`; false, nothing evaluated, for any other receiver.
VESK_HOT_INLINE inline bool Interpreter::lengthInPlace(CallExpr& node) {
    auto& member = *static_cast<MemberExpr*>(node.callee.get());
    const Value* receiver = resolve(*static_cast<VariableCache*>(member.object->runtimeCache.get()));
    if (!receiver) return false;
    Value length;
    if (auto* array = receiver->as<ArrayObject>()) length = Value::fromInt(int64_t(array->elements.size()));
    else if (receiver->tag == ValueType::String && receiver->object) length = Value::fromInt(int64_t(textOf(*receiver).size()));
    else return false;
    // A length that does not fit the type expected at this call is left to the general path, and
    // `lastValue` stays untouched.
    if (!fitsAsIs(length, node.resultCheck)) [[unlikely]] return false;
    lastValue = length;
    return true;
}

// A null expression or a pending signal gives an empty value with nothing evaluated. Callers that
// must tell this from a real empty value check `controlSignal` afterwards.
VESK_HOT_INLINE inline Value Interpreter::evaluate(const std::shared_ptr<Expression>& expression) {
    if (!expression || controlSignal != ControlSignal::None) [[unlikely]] return Value();
    Expression& node = *expression;
    // Names are the commonest and tested first. The other shortcuts go through one jump on
    // the shortcut: a call or operator node then costs one indirect jump, not a chain of
    // tests. Names and constants need no rooting through `lastValue`: a variable or the
    // literal itself holds them.
    if (node.runtimeShortcut == VariableShortcut) {
        const Value* found = resolve(*static_cast<VariableCache*>(node.runtimeCache.get()));
        return found ? *found : Value();
    }
    switch (node.runtimeShortcut) {
    case ConstantShortcut: return static_cast<ConstantCache*>(node.runtimeCache.get())->value;
    case IntOperandsShortcut:
    case TextPairShortcut: {
        // Both shortcuts share one cache type, whose `eval` function knows which operands to read.
        auto& tree = *static_cast<const IntTreeCache*>(node.runtimeCache.get());
        return tree.eval(*this, tree);
    }
    case FieldShortcut: return fieldOperand(static_cast<MemberExpr&>(node));
    case ElementShortcut: return elementOperand(static_cast<IndexExpr&>(node));
    case PlainStringShortcut: {
        auto& literal = *static_cast<const LiteralCache*>(node.runtimeCache.get());
        // The string object belongs to the run that made it. One from an earlier run is not
        // reused; the literal then goes through the dispatch by kind.
        if (literal.run == runId) [[likely]] return literal.made;
        break;
    }
    case PlainCallShortcut: visit(static_cast<CallExpr&>(node)); return lastValue;
    case ConcatPairShortcut: return concatPair(static_cast<BinaryExpr&>(node));
    case TextMethodShortcut: return textMethodInPlace(static_cast<CallExpr&>(node));
    case MemberCallShortcut: return memberCall(static_cast<CallExpr&>(node));
    case NativeCallShortcut: return callNativeSite(static_cast<CallExpr&>(node));
    case TypeNameShortcut: return typeNameCall(static_cast<CallExpr&>(node));
    case LengthShortcut: return lengthCall(static_cast<CallExpr&>(node));
    case IntPairShortcut:
    case GenericPairShortcut:
    case FloatPairShortcut: visit(static_cast<BinaryExpr&>(node)); return lastValue;
    default: break;
    }
    // The rest by kind: the commonest are called directly.
    switch (node.nodeKind) {
    case NodeKind::BinaryExpr: visit(static_cast<BinaryExpr&>(node)); break;
    case NodeKind::CallExpr: visit(static_cast<CallExpr&>(node)); break;
    default: evaluateNode(node); break;
    }
    return lastValue;
}

// An integer tree is run before evaluate's dispatch on every kind of node: arguments and
// returned values are names or such trees far more often than anything else.
VESK_HOT_INLINE inline Value Interpreter::evaluateOperand(const std::shared_ptr<Expression>& expression) {
    Expression* node = expression.get();
    // The signal is tested here because the tree is run without passing through the guard at the
    // top of `evaluate`.
    if (node && node->runtimeShortcut == IntOperandsShortcut && controlSignal == ControlSignal::None) {
        auto& tree = *static_cast<const IntTreeCache*>(node->runtimeCache.get());
        return tree.eval(*this, tree);
    }
    return evaluate(expression);
}

// Comparisons of integers are answered here directly; every other condition, a null one included,
// goes to testOtherwise.
inline bool Interpreter::test(const std::shared_ptr<Expression>& condition) {
    Expression* node = condition.get();
    if (node && node->runtimeShortcut == IntOperandsShortcut && controlSignal == ControlSignal::None) [[likely]] {
        auto& tree = *static_cast<const IntTreeCache*>(node->runtimeCache.get());
        return tree.eval(*this, tree).isTruthy();
    }
    return testOtherwise(condition);
}

inline void Interpreter::runStatements(const std::vector<std::shared_ptr<Statement>>& statements) {
    runEach(statements);
}

// The signal is checked before each statement, so whatever one statement raises stops those after
// it. Null entries are skipped.
[[gnu::always_inline]] inline void Interpreter::runEach(const std::vector<std::shared_ptr<Statement>>& statements) {
    for (const auto& pointer : statements) {
        if (controlSignal != ControlSignal::None) break;
        Statement* statement = pointer.get();
        if (statement && runOne(*statement)) return;
    }
}

// True means the list is over because a return was reached. False does not mean that all went
// well: a Break or Throw is left in `controlSignal`, where runEach finds it before the next
// statement.
[[gnu::always_inline]] inline bool Interpreter::runOne(Statement& statement) {
    // A statement compiled whole is told by its shortcut alone (each belongs to one kind of
    // statement): one dispatch, not one by kind and another by shortcut.
    switch (statement.runtimeShortcut) {
    case NameStoreShortcut:
    case CompiledStoreShortcut: storeCompiled(static_cast<AssignStmt&>(statement)); return false;
    case LetStoreShortcut: bindCompiled(static_cast<VarDeclStmt&>(statement)); return false;
    case PushStatementShortcut: pushStatement(static_cast<ExprStmt&>(statement)); return false;
    case StepNameShortcut: stepName(static_cast<ExprStmt&>(statement)); return false;
    case GuardShortcut: {
        auto& guard = *static_cast<const GuardCache*>(statement.runtimeCache.get());
        if (!guard.condition.eval(*this, guard.condition).isTruthy()) return false;
        // If testing the condition left a signal, the return value is not evaluated, but the list
        // still ends.
        if (controlSignal == ControlSignal::None) returnFrom(guard.onTrue);
        return true;
    }
    case BranchPlanShortcut: {
        // The conditions are tested here: an `if` whose test fails costs no visit.
        const StatementRange& branch = chosenBranch(*static_cast<const BranchPlan*>(statement.runtimeCache.get()));
        // Must come before the branch is read below, as an empty range has no first statement.
        if (branch.begin == branch.end) return false;
        // A branch of one compiled store (`best = x`, `a[i] = v`), push (`row.push(v)`) or
        // step (`count++`) runs it with no more calls.
        Statement* first = branch.begin->get();
        // Only a lone statement with one of these shortcuts is run here; a null one or any other
        // kind goes to runBranch.
        if (branch.begin + 1 == branch.end && first) {
            switch (first->runtimeShortcut) {
            case NameStoreShortcut:
            case CompiledStoreShortcut: storeCompiled(static_cast<AssignStmt&>(*first)); return false;
            case PushStatementShortcut: pushStatement(static_cast<ExprStmt&>(*first)); return false;
            case StepNameShortcut: stepName(static_cast<ExprStmt&>(*first)); return false;
            default: break;
            }
        }
        runBranch(branch);
        return false;
    }
    default: break;
    }
    // Reached by statements that no shortcut covers whole. Kinds not listed go to executeNode.
    switch (statement.nodeKind) {
    case NodeKind::IfStmt: visit(static_cast<IfStmt&>(statement)); return false;
    // True even when computing the value threw: the rest of the list must not run either way.
    case NodeKind::ReturnStmt: returnFrom(static_cast<ReturnStmt&>(statement)); return true;
    case NodeKind::ExprStmt: visit(static_cast<ExprStmt&>(statement)); return false;
    case NodeKind::VarDeclStmt:
        if (statement.runtimeShortcut == LetShortcut) declare(static_cast<VarDeclStmt&>(statement));
        else visit(static_cast<VarDeclStmt&>(statement));
        return false;
    case NodeKind::AssignStmt: runAssign(static_cast<AssignStmt&>(statement)); return false;
    default: executeNode(statement); return false;
    }
}

} // namespace vesk
