// Function declarations, lambdas, call expressions and the one entry for calling a value.
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/objects/ScriptTypeName.h"
#include "runtime/interpreter/NativeFailure.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/interpreter/ReturnPlanner.h"
#include "runtime/interpreter/ValueFit.h"
#include "runtime/interpreter/ClassDef.h"
#include "runtime/native/DeferredMethods.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/FunctionObject.h"
#include "runtime/objects/ArrayObject.h"

#include <algorithm>
#include <cassert>

namespace vesk {

namespace {

std::unique_ptr<FunctionCache> functionCacheOf(const std::string& name, const std::vector<Parameter>& parameters) {
    auto made = std::make_unique<FunctionCache>();
    made->name = Name(name);
    auto names = std::make_shared<std::vector<Name>>();
    for (const Parameter& p : parameters) names->push_back(Name(p.name));
    made->parameters = std::move(names);
    made->parameterChecks = parameterChecksOf(parameters);
    return made;
}

} // namespace

void Interpreter::visit(FunctionDeclStmt& node) {
    auto& cache = nodeCache<FunctionCache>(node, [&] { return functionCacheOf(node.name, node.parameters); });
    auto* function = collector.allocate<FunctionObject>(cache.name, cache.parameters, node.body, currentEnv, node.isAsync);
    function->setParameterChecks(cache.parameterChecks);
    markEnclosingCaptured(currentEnv);
    currentEnv->define(cache.name, Value(function));
}

void Interpreter::visit(LambdaExpr& node) {
    auto& cache = nodeCache<FunctionCache>(node, [&] { return functionCacheOf(std::string(), node.parameters); });
    auto* function = collector.allocate<FunctionObject>(cache.name, cache.parameters, node.body, currentEnv, node.isAsync);
    function->setParameterChecks(cache.parameterChecks);
    markEnclosingCaptured(currentEnv);
    lastValue = Value(function);
}

void Interpreter::visit(AwaitExpr& node) {
    if (!node.operand || controlSignal != ControlSignal::None) {
        lastValue = Value();
        return;
    }
    Value value = evaluate(node.operand);
    FutureObject* future = futureOf(value);
    if (!future) {
        lastValue = value;
        return;
    }
    TempRoots roots(*this);
    roots.push(value);
    lastValue = awaitFuture(future);
}

[[gnu::always_inline]] inline Environment* Interpreter::openCallScope(FunctionObject* function) {
    static_assert(Environment::SLOT_COUNT >= 8, "inline parameters need eight slots");
    // A pooled scope comes back empty, so the names go straight into its slots.
    Environment* scope = acquireEnvironment(function->closure);
    const std::vector<Name>& parameters = *function->parameters;
    size_t n = parameters.size();
    for (size_t i = 0; i < n; ++i) {
        scope->slots[i].name = parameters[i];
        scope->slots[i].value = Value();
    }
    scope->count = uint8_t(n);
    scope->nameBits = function->parameterBits;
    return scope;
}

[[gnu::always_inline]] inline Value Interpreter::runCall(FunctionObject* function, Environment* scope,
                                                         const SourceLocation& location) {
    // A call made while a signal is pending (from a finally block) keeps the caller's signal
    // and return value aside; every other call starts and ends with no signal.
    if (controlSignal != ControlSignal::None) [[unlikely]] return runCallKeepingSignal(function, scope, location);
    return runCallWithoutSignal(function, scope, location);
}

[[gnu::always_inline]] inline Value Interpreter::runCallWithoutSignal(FunctionObject* function, Environment* scope,
                                                                      const SourceLocation& location) {
    // The frame keeps the caller's scope reachable: it is not on the callee's chain. Pushing it
    // checks the call depth too.
    char marker;
    if (&marker < stackLimit || !callStack.pushWithin(maxCallDepth, function->name, sourcePath, uint32_t(location.line),
                                                       uint32_t(location.column), currentEnv)) [[unlikely]] {
        refuseCall(location);
        releaseEnvironment(scope);
        return Value();
    }
    Environment* callerEnv = currentEnv;
    currentEnv = scope;
#ifndef NDEBUG
    size_t rootsAtEntry = tempRoots.size(); // a body leaves nothing rooted when it ends normally
#endif
    Value result;
    BlockStmt* body = function->body.get();
    try {
        if (body && body->runtimeShortcut == ReturnPlanShortcut) {
            // Guards, lets and a last return: the value is the result, no signal raised and cleared.
            result = runReturnPlan(*static_cast<const ReturnPlan*>(body->runtimeCache.get()));
            if (controlSignal != ControlSignal::None) [[unlikely]] result = Value(); // halted or threw
            leaveCall(callerEnv, scope);
            return result;
        }
        if (body) runBody(*body);
    } catch (const VeskException& exception) {
        // A script exception a call site in the body turned native goes on as the signal again,
        // so it unwinds natively through this one call at most.
        leaveCall(callerEnv, scope);
        if (controlSignal == ControlSignal::Halt) throw;
        raiseThrow(exception);
        return Value();
    } catch (...) {
        if (controlSignal != ControlSignal::Halt) controlSignal = ControlSignal::None;
        leaveCall(callerEnv, scope);
        throw;
    }
    assert(tempRoots.size() == rootsAtEntry);
    if (controlSignal == ControlSignal::Return) [[likely]] {
        result = returnValue;
        returnValue = Value();
        controlSignal = ControlSignal::None;
    } else if (controlSignal == ControlSignal::Throw) {
        // The exception goes on to the caller; a return a finally block raised beneath it
        // ends with this call.
        thrownOver = ControlSignal::None;
        leaveCall(callerEnv, scope);
        return result;
    } else if (controlSignal != ControlSignal::Halt) {
        controlSignal = ControlSignal::None;
    }
    leaveCall(callerEnv, scope);
    if (body && body->runtimeShortcut != NoReturnPlanShortcut) [[unlikely]] {
        if (fastPathsEnabled()) considerReturnPlan(*body);
        else body->runtimeShortcut = NoReturnPlanShortcut;
    }
    return result;
}

[[gnu::noinline]] Value Interpreter::runCallKeepingSignal(FunctionObject* function, Environment* scope,
                                                          const SourceLocation& location) {
    if (!enterCall(location)) {
        releaseEnvironment(scope);
        return Value();
    }
    pushFrame(function->name, location, currentEnv);
    Environment* callerEnv = currentEnv;
    ControlSignal callerSignal = controlSignal;
    Value callerReturn = returnValue;
    size_t mark = tempRoots.size();
    tempRoots.push_back(callerReturn);
    currentEnv = scope;
    returnValue = Value();
    controlSignal = ControlSignal::None;
    auto restore = [&] {
        if (controlSignal != ControlSignal::Halt) controlSignal = callerSignal;
        returnValue = callerReturn;
        leaveCall(callerEnv, scope);
        truncateRoots(mark);
    };
    try {
        if (function->body) runBody(*function->body);
    } catch (...) {
        restore();
        throw;
    }
    if (controlSignal == ControlSignal::Throw) [[unlikely]] {
        // The caller's own signal comes back, so the exception leaves in the native form.
        controlSignal = ControlSignal::None;
        thrownOver = ControlSignal::None;
        restore();
        throwPendingException();
    }
    Value result = controlSignal == ControlSignal::Return ? returnValue : Value();
    restore();
    return result;
}

// A call of a script function named by the callee: the arguments are evaluated straight into
// the callee's new scope, which the evaluation state's filling pair keeps reachable with the
// function while they run (see callNestedDirect for a call among another's arguments). The scope
// binds each parameter as its argument arrives, so the collector sees exactly the arguments
// evaluated so far. `checks` are the ones the arguments need at this site (see siteChecks).
// `Counted`: the site gives as many arguments as the function takes; otherwise the count is
// compared once they are all evaluated (callMiscounted).
template <bool Counted>
[[gnu::always_inline]] inline Value Interpreter::callDirect(CallExpr& node, FunctionObject* function,
                                                            const ValueCheck* checks) {
    fillingCallee = function;
    Environment* scope = acquireEnvironment(function->closure); // empty: a pooled scope was reset
    const Name* names = function->parameters->data();
    size_t n = function->parameterCount;
    size_t i = 0;
    {
        FillingPair filling(*this, scope);
        for (const auto& argument : node.arguments) {
            Value value = evaluateOperand(argument); // extra arguments are evaluated and dropped
            if (Counted || i < n) {
                if (checks && !fitsAsIs(value, checks[i]) && !settledArray(value, checks[i])) [[unlikely]]
                    value = admit(value, checks[i], node.location, "parameter", names[i].str());
                scope->slots[i].name = names[i];
                scope->slots[i].value = value;
                scope->count = uint8_t(i + 1);
            }
            ++i;
        }
    }
    // The arguments are in: the caller's frame and the current scope keep both from here on.
    // An argument that threw means no call; one that halted the run leaves the scope as it is.
    if constexpr (Counted) {
        if (controlSignal != ControlSignal::None) [[unlikely]] {
            if (controlSignal == ControlSignal::Throw) releaseEnvironment(scope);
            return Value();
        }
    } else {
        if (controlSignal == ControlSignal::Throw) [[unlikely]] {
            releaseEnvironment(scope);
            return Value();
        }
        if (i != n) [[unlikely]] {
            releaseEnvironment(scope);
            refuseArgumentCount(function->name, n, i, node.location);
            return Value();
        }
        if (controlSignal != ControlSignal::None) [[unlikely]] return Value(); // halted while evaluating
    }
    scope->nameBits = function->parameterBits;
    return runCallWithoutSignal(function, scope, node.location);
}

// A direct call met while another call's arguments are filling its scope (`f(g(x))`, or any call
// run beneath such an argument): the outer pair waits on the temporary roots, so this call and
// everything it runs find the filling pair free.
template <bool Counted>
[[gnu::noinline]] Value Interpreter::callNestedDirect(CallExpr& node, FunctionObject* function, const ValueCheck* checks) {
    // The outer pair is back before anything allocates again; the result goes straight into
    // the outer scope.
    FillingPairAside aside(*this);
    return callDirect<Counted>(node, function, checks);
}

// The callee of a plain call: most often a global function, whose storage is known once the
// scopes in between are seen not to bind its name.
[[gnu::always_inline]] inline Value Interpreter::evaluateCallee(const std::shared_ptr<Expression>& callee) {
    if (callee && callee->runtimeShortcut == VariableShortcut && controlSignal == ControlSignal::None) {
        auto& variable = *static_cast<VariableCache*>(callee->runtimeCache.get());
        Value* found = knownGlobal(variable);
        if (!found) found = resolve(variable);
        return found ? *found : Value();
    }
    return evaluate(callee);
}

[[gnu::always_inline]] inline const ValueCheck* Interpreter::checksAt(const CallExpr& node,
                                                                       const FunctionObject& function) {
    return node.argumentsProvenFor == function.body.get() ? nullptr : function.checks;
}

// The script function a plain call site calls directly, when its callee is a name found where
// it is (a global known for this run that no scope in between binds, or a name at its address)
// that holds a script function called directly with as many arguments as the site gives; none
// otherwise. The name is read on every call, so a reassigned, redefined or shadowed function is
// seen at once. A site that calls functions of several declarations in turn (a callback, a
// pipeline of lambdas) takes each at once too: only the checks of the one it was fitted to are
// kept, the others' are read from the function.
[[gnu::always_inline]] inline Interpreter::DirectCall Interpreter::fittedCallee(const CallExpr& node,
                                                                                const CallCache& cache) {
    if (controlSignal != ControlSignal::None) [[unlikely]] return {};
    const Value* callee;
    if (cache.run == runId) [[likely]] {
        Environment* scope = currentEnv;
        uint8_t hops = cache.topLevelDepth;
        if (hops == 2) scope = scope->parent; // a call in the body of a top-level function
        else while (--hops && scope) scope = scope->parent;
        if (scope != globalEnv) [[unlikely]] return {};
        callee = cache.global;
    } else {
        if (!cache.calleeName) return {};
        callee = resolveInPlace(*cache.calleeName);
        if (!callee) return {};
    }
    if (callee->tag != ValueType::Object || !callee->object || callee->object->kind != GcKind::Function) [[unlikely]]
        return {};
    auto* function = static_cast<FunctionObject*>(callee->object);
    if (function->parameters.get() == cache.fittedParameters) [[likely]] return {function, cache.checks};
    return unfittedCallee(node, function);
}

// A script function of another declaration than the site was fitted to; out of line, so the
// fitted call stays short.
[[gnu::noinline]] Interpreter::DirectCall Interpreter::unfittedCallee(const CallExpr& node, FunctionObject* function) {
    if (!function->direct || function->parameterCount != node.arguments.size()) return {};
    return {function, checksAt(node, *function)};
}

void Interpreter::visit(CallExpr& node) {
    // A site fitted to the global function it names goes straight to the call; every other
    // call, and a fitted site whose name now holds something else, is sorted out of line.
    DirectCall direct;
    if (node.runtimeShortcut == PlainCallShortcut) [[likely]] {
        auto& cache = *static_cast<CallCache*>(node.runtimeCache.get());
        direct = fittedCallee(node, cache);
    }
    if (!direct.function) [[unlikely]] {
        direct = callOtherwise(node);
        if (!direct.function) return; // called already
    }
    lastValue = fillingScope ? callNestedDirect<true>(node, direct.function, direct.checks)
                             : callDirect<true>(node, direct.function, direct.checks);
    endCallSite(node);
}

// Every call that visit(CallExpr) does not take at once: a member call, `x.length()`, a site
// seen for the first time, a callee that is no global known for this run or no script function
// called directly, a site fitted to another parameter list. It runs the call itself, or gives
// back the script function to call directly with the checks its arguments need at this site.
[[gnu::noinline]] Interpreter::DirectCall Interpreter::callOtherwise(CallExpr& node) {
    if (node.runtimeShortcut != PlainCallShortcut && node.runtimeShortcut != NativeCallShortcut &&
        node.runtimeShortcut != TypeNameShortcut) {
        if (node.runtimeShortcut == LengthShortcut && lengthInPlace(node)) return {};
        auto& cache = nodeCache<CallCache>(node, [&] {
            auto made = std::make_unique<CallCache>();
            made->member = nodeAs<MemberExpr>(node.callee.get());
            return made;
        });
        if (MemberExpr* member = cache.member) {
            memberCall(node);
            if (node.runtimeShortcut != NoShortcut || !fastPaths) return {};
            // Later calls: the length or a string method read in place, or the member call
            // straight from evaluate. A name that is no string method takes the member call at
            // once; one that is waits for a second call, by when the receiver and the arguments
            // have their own shortcuts.
            StringMethod method = member->runtimeCache ? static_cast<const MemberCache*>(member->runtimeCache.get())->stringMethod
                                                       : StringMethod::None;
            if (node.arguments.empty() && member->object->runtimeShortcut == VariableShortcut &&
                method == StringMethod::Length)
                node.runtimeShortcut = LengthShortcut;
            else if (controlSignal == ControlSignal::None && method != StringMethod::None)
                considerTextMethod(node, *member);
            if (node.runtimeShortcut == NoShortcut && (method == StringMethod::None || ++cache.memberCalls >= 2))
                node.runtimeShortcut = MemberCallShortcut;
            return {};
        }
        node.runtimeShortcut = PlainCallShortcut;
    }
    if (callsSibling(node)) {
        node.runtimeShortcut = NativeCallShortcut; // its name is read again every call
        endCallSite(node);
        return {};
    }
    Value callee = evaluateCallee(node.callee);
    if (callee.tag == ValueType::Object && callee.object && callee.object->kind == GcKind::Function) {
        node.runtimeShortcut = PlainCallShortcut;
        auto* function = static_cast<FunctionObject*>(callee.object);
        auto& cache = *static_cast<CallCache*>(node.runtimeCache.get());
        const ValueCheck* checks = cache.checks;
        if (function->parameters.get() != cache.fittedParameters) {
            if (!function->direct) {
                callValue(node, callee);
                endCallSite(node);
                return {};
            }
            if (node.arguments.size() != function->parameterCount) {
                lastValue = callMiscounted(node, function);
                endCallSite(node);
                return {};
            }
            // A site fitted already keeps its fit: one that calls several functions in turn
            // would otherwise refit on every call.
            checks = cache.fittedParameters ? checksAt(node, *function) : siteChecks(cache, node, *function);
        }
        return {function, checks};
    }
    // A name read twice reads the same: the site may read it again before the full call.
    if (callee.tag == ValueType::Object && callee.object && callee.object->kind == GcKind::NativeFunction &&
        node.callee->runtimeShortcut == VariableShortcut && fastPaths)
        node.runtimeShortcut = NativeCallShortcut;
    callValue(node, callee);
    considerTypeName(node, callee);
    endCallSite(node);
    return {};
}

[[gnu::noinline]] Value Interpreter::lengthCall(CallExpr& node) {
    if (!lengthInPlace(node)) visit(node);
    return lastValue;
}

// A call site marked NativeCallShortcut: the native its name holds is called with no trip
// through the sorting of calls; anything else there takes the full call.
Value Interpreter::callNativeSite(CallExpr& node) {
    if (callsSibling(node)) {
        endCallSite(node);
        return lastValue;
    }
    Value callee = evaluateCallee(node.callee);
    if (callee.tag == ValueType::Object && callee.object && callee.object->kind == GcKind::NativeFunction) [[likely]] {
        auto* native = static_cast<NativeFunctionObject*>(callee.object);
        if (native->quick && fastPaths && quickInPlace(node, native)) {
            endCallSite(node);
            return lastValue;
        }
        callNativeAt(node, native);
        endCallSite(node);
        return lastValue;
    }
    visit(node);
    return lastValue;
}

// An argument whose evaluation only reads, allocating nothing and running no script: what it
// gives stays reachable where it was read while nothing else runs.
static bool readsInPlace(const Expression* argument) {
    return readsWithoutAllocating(argument) || (argument && argument->runtimeShortcut == PlainStringShortcut);
}

// A quick answer at a site whose arguments only read (names, constants, plain literals, element
// reads, trees that call nothing): they are evaluated onto the native stack, where what they
// read stays reachable while the answer allocates, so no call record is opened. True when the
// call is done: answered, left to the native's body with the arguments read, or stopped by a
// signal an argument raised (lastValue null). False, nothing evaluated, when an argument is
// anything else.
[[gnu::always_inline]] inline bool Interpreter::quickInPlace(CallExpr& node, NativeFunctionObject* native) {
    constexpr size_t MOST = 4;
    size_t count = node.arguments.size();
    if (count > MOST) return false;
    // Only the `count` values read are made: no zeroing of the rest.
    alignas(Value) unsigned char storage[MOST * sizeof(Value)];
    auto* args = reinterpret_cast<Value*>(storage);
    // Every argument is seen to qualify before any is read: one read before another that does
    // not would be read again by the call, reporting an error it met twice.
    for (size_t i = 0; i < count; ++i) {
        const Expression* argument = node.arguments[i].get();
        if (!argument || (argument->runtimeShortcut != VariableShortcut &&
                          argument->runtimeShortcut != ConstantShortcut && !readsInPlace(argument)))
            return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const Expression* argument = node.arguments[i].get();
        if (argument->runtimeShortcut == VariableShortcut) {
            const Value* found = resolve(*static_cast<VariableCache*>(argument->runtimeCache.get()));
            new (&args[i]) Value(found ? *found : Value());
        } else if (argument->runtimeShortcut == ConstantShortcut) {
            new (&args[i]) Value(static_cast<const ConstantCache*>(argument->runtimeCache.get())->value);
        } else {
            new (&args[i]) Value(evaluateOperand(node.arguments[i]));
        }
    }
    // An element out of range or a zero divisor raised its error: every argument was evaluated,
    // as a call evaluates them, and the native is not called.
    if (controlSignal != ControlSignal::None) [[unlikely]] {
        lastValue = Value();
        return true;
    }
    Value result;
    if (!native->quick(*this, native->quickState, args, count, result)) [[unlikely]] {
        // The builtin's body answers from the arguments read already: reading them again would
        // report an error one of them met (a zero divisor) a second time.
        lastValue = callNative(native, ValueSpan(args, count), node.location);
        return true;
    }
    lastValue = result;
    return true;
}

// A direct call whose site gives another count of arguments than the function takes: they are
// all evaluated, then the call is refused. Out of line, so that the call stays one inlined copy
// in visit(CallExpr) and deep recursion takes no more native stack per call.
[[gnu::noinline]] Value Interpreter::callMiscounted(CallExpr& node, FunctionObject* function) {
    const ValueCheck* checks = checksAt(node, *function);
    return fillingScope ? callNestedDirect<false>(node, function, checks) : callDirect<false>(node, function, checks);
}

// The checks a direct call of `function` needs at this site: none when the checker proved every
// argument for it. A site that gives the function as many arguments as it takes remembers it by
// its parameter list, which every function made from one declaration shares, and with it its
// body, its checks and whether it is called directly: the next call finds the checks at once.
[[gnu::noinline]] const ValueCheck* Interpreter::siteChecks(CallCache& cache, const CallExpr& node,
                                                            const FunctionObject& function) {
    const ValueCheck* checks = checksAt(node, function);
    if (node.arguments.size() == function.parameterCount && fastPaths) {
        cache.fittedParameters = function.parameters.get();
        cache.checks = checks;
        Expression* callee = node.callee.get();
        VariableCache* name = callee && callee->runtimeShortcut == VariableShortcut
                                  ? static_cast<VariableCache*>(callee->runtimeCache.get())
                                  : nullptr;
        cache.calleeName = name;
        bool global = name && name->run == runId && name->topLevelDepth != 0;
        cache.run = global ? runId : 0;
        cache.global = global ? name->global : nullptr;
        cache.topLevelDepth = global ? name->topLevelDepth : 0;
    }
    return checks;
}

[[gnu::always_inline]] inline bool Interpreter::callsHeld(CallExpr& node, const Value& callee) {
    auto* function = callee.as<FunctionObject>();
    if (!function || !function->direct || function->parameterCount != node.arguments.size() || !fastPaths)
        return false;
    lastValue = fillingScope ? callHeldNested(node, function) : callHeld(node, function);
    return true;
}

// The entry of `member`'s method cache for the instance's class, looked up and kept on a miss
// (the plain evaluator looks it up on every call).
[[gnu::always_inline]] inline const MemberCache::MethodEntry& Interpreter::methodEntryOf(MemberCache& member,
                                                                                      ClassInstanceObject* instance) {
    if (member.methodGeneration == classGeneration && member.methodRun == runId && fastPaths) [[likely]] {
        for (uint8_t i = 0; i < member.methodCount; ++i)
            if (member.methods[i].owner == instance->className) return member.methods[i];
    } else {
        member.methodCount = 0;
        member.nextReplaced = 0;
        member.methodRun = runId;
        member.methodGeneration = classGeneration;
    }
    return addMethodEntry(member, instance);
}

// Inlined only into memberCall: a method call found for the receiver's class goes from the site
// straight into the laid-out call, with no call between.
[[gnu::always_inline]] inline bool Interpreter::callMethod(CallExpr& node, MemberCache& member, Value receiver) {
    auto* instance = static_cast<ClassInstanceObject*>(receiver.object);
    const MemberCache::MethodEntry& entry = methodEntryOf(member, instance);
    if (entry.index < 0) return false;
    const ClassDef* def = entry.cls;
    FunctionDeclStmt& method = *def->methods[size_t(entry.index)];
    if (RuntimeNodeCache* known = method.runtimeCache.get()) {
        auto& cache = static_cast<MethodCache&>(*known);
        if (cache.hasLayout && cache.layoutClass == def && cache.layoutFieldCount == instance->fields.size() &&
            !method.isAsync) [[likely]]
            return argumentsNamesOrConstants(node, cache.parameterCount)
                       ? callLaidOut<false, true>(node, instance, method, cache, nullptr)
                       : callLaidOut<false, false>(node, instance, method, cache, nullptr);
    }
    return callMethodGenerally(node, member, instance, def, def->methods[size_t(entry.index)]);
}

// Inlined only into memberCall, which is out of line: a plain call of a script function then
// saves few registers.
[[gnu::always_inline]] inline void Interpreter::callMember(CallExpr& node, MemberExpr& member) {
    RuntimeNodeCache* known = member.runtimeCache.get();
    MemberCache& memberCache = known ? static_cast<MemberCache&>(*known) : memberCacheOf(member);
    // The receiver is evaluated once, whatever it turns out to be.
    Value receiver = evaluate(member.object);
    if (receiver.tag == ValueType::String) {
        if (fastPaths && callInlineStringMethod(node, memberCache.stringMethod, receiver)) return;
    } else if (receiver.as<ArrayObject>()) {
        if (fastPaths && callInlineArrayMethod(node, memberCache.arrayMethod, receiver)) return;
    } else if (auto* instance = receiver.as<ClassInstanceObject>()) {
        // A field wins over a method: a module's function is called from the one lookup.
        if (instance->fields.mayHold(memberCache.member)) [[unlikely]] {
            if (instance->fields.defers() && callSharedMethod(node, memberCache, instance)) return;
            if (const Value* field = fieldOf(instance, memberCache.member, memberCache.fieldSlot)) {
                if (!callsHeld(node, *field)) callMemberValue(node, receiver, *field);
                return;
            }
        }
        if (callMethod(node, memberCache, receiver)) return;
    }
    tempRoots.push_back(receiver);
    Value callee = memberOf(receiver, member);
    tempRoots.pop_back();
    callMemberValue(node, receiver, callee);
}

// A member call whose member is no function: the arguments are evaluated as for any call, then
// the error names the member and what it was read from.
[[gnu::noinline]] void Interpreter::refuseMemberCall(CallExpr& node, Value receiver, Value callee) {
    const auto& member = static_cast<const MemberExpr&>(*node.callee);
    std::string held = messageTypeName(callee);
    std::string read = "the member '" + member.member + "' of a value of type '" + messageTypeName(receiver) +
                       "' is " + (held == "null" ? held : "a value of type '" + held + "'");
    size_t mark = tempRoots.size();
    for (const auto& argument : node.arguments) tempRoots.push_back(evaluate(argument));
    truncateRoots(mark);
    lastValue = Value();
    if (controlSignal != ControlSignal::None) return; // an argument stopped the run or threw: no call
    diagnostics.error("E0024", "cannot call non-callable value", node.location, {{"help", std::move(read)}});
}

[[gnu::noinline]] Value Interpreter::memberCall(CallExpr& node) {
    callMember(node, static_cast<MemberExpr&>(*node.callee));
    endCallSite(node);
    if (!fitsAsIs(lastValue, node.resultCheck)) [[unlikely]]
        lastValue = admit(lastValue, node.resultCheck, node.location, "channel element");
    return lastValue;
}

// Any other callee: it and the arguments stay rooted while the call runs.
[[gnu::noinline]] void Interpreter::callValue(CallExpr& node, Value callee) {
    if (callee.tag == ValueType::Object && callee.object && callee.object->kind == GcKind::NativeFunction) [[likely]] {
        callNativeAt(node, static_cast<NativeFunctionObject*>(callee.object));
        return;
    }
    if (callsHeld(node, callee)) return;
    size_t mark = tempRoots.size();
    tempRoots.push_back(callee);
    for (const auto& argument : node.arguments) tempRoots.push_back(evaluate(argument));
    size_t count = node.arguments.size();
    Value result;
    if (controlSignal != ControlSignal::None) [[unlikely]] { // an argument stopped the run or threw: no call
        truncateRoots(mark);
        lastValue = result;
        return;
    }
    if (auto* function = callee.as<FunctionObject>(); function && function->parameters->size() != count) [[unlikely]] {
        truncateRoots(mark);
        refuseArgumentCount(function->name, function->parameters->size(), count, node.location);
        lastValue = result;
        return;
    }
    try {
        result = callAny(callee, tempRoots.view(mark + 1), node.location);
    } catch (...) {
        truncateRoots(mark);
        throw;
    }
    truncateRoots(mark);
    lastValue = result;
}

// A script function reached as a value (a field holding a lambda, an element, a call's result)
// that takes as many arguments as the site gives: they are evaluated straight into its new
// scope, which the filling pair keeps reachable with the function, as callDirect does, until
// the parameters are checked: once all have arrived, as the general call checks them.
Value Interpreter::callHeld(CallExpr& node, FunctionObject* function) {
    fillingCallee = function;
    Environment* scope = acquireEnvironment(function->closure); // empty: a pooled scope was reset
    const Name* names = function->parameters->data();
    uint8_t i = 0;
    {
        FillingPair filling(*this, scope);
        for (const auto& argument : node.arguments) {
            Value value = evaluateOperand(argument);
            scope->slots[i].name = names[i];
            scope->slots[i].value = value;
            scope->count = ++i;
        }
        if (controlSignal != ControlSignal::None) [[unlikely]] { // an argument stopped the run or threw: no call
            if (controlSignal == ControlSignal::Throw) releaseEnvironment(scope);
            return Value();
        }
        scope->nameBits = function->parameterBits;
        // Slot k holds parameter k: the names of inline parameters are distinct.
        if (const ValueCheck* checks = function->checks)
            for (uint8_t k = 0; k < i; ++k)
                scope->slots[k].value = admit(scope->slots[k].value, checks[k], node.location, "parameter", names[k].str());
    }
    return runCall(function, scope, node.location);
}

// The same beneath another call's arguments (see callNestedDirect).
[[gnu::noinline]] Value Interpreter::callHeldNested(CallExpr& node, FunctionObject* function) {
    FillingPairAside aside(*this);
    return callHeld(node, function);
}

Value Interpreter::callFunction(const Value& callee, ValueSpan args, const SourceLocation& location) {
    Value result = callAny(callee, args, location);
    raisePendingThrow(); // native callers see a script exception in the native form
    return result;
}

Value Interpreter::callAny(const Value& callee, ValueSpan args, const SourceLocation& location) {
    if (callee.tag != ValueType::Object || !callee.object) {
        runtimeError("E0024", "cannot call non-callable value", location);
        return Value();
    }
    switch (callee.object->kind) {
    case GcKind::Function: {
        auto* function = static_cast<FunctionObject*>(callee.object);
        if (function->isAsync) [[unlikely]] return callAsync(function, args, location);
        return callScript(function, args, location);
    }
    case GcKind::NativeFunction:
        return callNative(static_cast<NativeFunctionObject*>(callee.object), args, location);
    default: runtimeError("E0024", "object is not callable", location); return Value();
    }
}

Value Interpreter::callNative(NativeFunctionObject* native, ValueSpan args, const SourceLocation& location) {
    NativeCall& call = openNativeCall(native);
    args.copyTo(call.args);
    return runNative(native, call.args, location);
}

// Opens a native call's record for `callee` and evaluates the site's arguments straight into
// it, which keeps them and the callee reachable, so nothing is copied or rooted. Null, with the
// record closed and a null result, when an argument stopped the run or threw: no call.
[[gnu::always_inline]] inline std::vector<Value>* Interpreter::nativeArguments(CallExpr& node, GcObject* callee) {
    std::vector<Value>& args = openNativeCall(callee).args;
    try {
        for (const auto& argument : node.arguments) {
            Value value = evaluateOperand(argument);
            args.push_back(value);
        }
    } catch (...) {
        --nativeDepth;
        throw;
    }
    if (controlSignal != ControlSignal::None) [[unlikely]] {
        --nativeDepth;
        lastValue = Value();
        return nullptr;
    }
    return &args;
}

// A call site whose callee is a native.
[[gnu::always_inline]] inline void Interpreter::callNativeAt(CallExpr& node, NativeFunctionObject* native) {
    std::vector<Value>* evaluated = nativeArguments(node, native);
    if (!evaluated) [[unlikely]] return;
    std::vector<Value>& args = *evaluated;
    if (native->scriptArity >= 0 && args.size() != size_t(native->scriptArity)) [[unlikely]] {
        --nativeDepth;
        lastValue = Value();
        refuseArgumentCount(native->name, size_t(native->scriptArity), args.size(), node.location);
        return;
    }
    // The record keeps the arguments reachable while a quick answer allocates.
    if (native->quick && fastPaths) {
        Value result;
        if (native->quick(*this, native->quickState, args.data(), args.size(), result)) {
            --nativeDepth;
            lastValue = result;
            return;
        }
    }
    lastValue = runNative(native, args, node.location);
}

// Runs `run`, the body of the native whose call record is the innermost open one, in the
// native's frame; the record is closed when the body returns or fails.
template <typename Run>
[[gnu::always_inline]] inline Value Interpreter::runInNativeFrame(Name name, const SourceLocation& location, Run run) {
    pushFrame(name, location);
    const SourceLocation* outerSite = nativeSite;
    nativeSite = &location;
    Value result;
    try {
        result = run();
    } catch (...) {
        nativeSite = outerSite;
        popFrame();
        --nativeDepth;
        rethrowAt(location);
    }
    nativeSite = outerSite;
    popFrame();
    --nativeDepth;
    return result;
}

// Runs the native whose call record is the innermost open one, with `args` from that record.
Value Interpreter::runNative(NativeFunctionObject* native, const std::vector<Value>& args,
                             const SourceLocation& location) {
    return runInNativeFrame(native->name, location, [&] { return native->body(args); });
}

namespace {

// A state copied out of an object for one call, dropped however the call ends.
struct CopiedState {
    CopiedState(const DeferredMethods& methods, const FieldMap& fields) : methods(methods) {
        methods.copyState(fields, bytes);
    }
    ~CopiedState() { methods.dropState(bytes); }
    CopiedState(const CopiedState&) = delete;
    CopiedState& operator=(const CopiedState&) = delete;
    const DeferredMethods& methods;
    alignas(16) unsigned char bytes[DeferredMethods::MAX_STATE];
};

} // namespace

// The method is taken from the object's type with a copy of its state before the arguments are
// evaluated, as its own method would have been read then; the call record holds the object and
// the arguments, and the method runs in the frame its own native would have.
[[gnu::noinline]] bool Interpreter::callSharedMethod(CallExpr& node, MemberCache& member, ClassInstanceObject* instance) {
    const DeferredMethods* methods = instance->fields.deferredBy()->sharedMethods();
    if (!methods) return false;
    int index = methods->find(member.member, member.fieldSlot);
    if (index < 0) return false;
    member.fieldSlot = uint32_t(index); // the field's place too, once the methods are made
    CopiedState state(*methods, instance->fields);
    std::vector<Value>* args = nativeArguments(node, instance);
    if (!args) [[unlikely]] return true;
    lastValue = runInNativeFrame(methods->nameAt(size_t(index)), node.location,
                                 [&] { return methods->call(*this, state.bytes, size_t(index), *args); });
    return true;
}

// A standard exception leaving a native is tagged with the script call of the innermost native
// that has one; script exceptions and tagged failures pass on as they are.
[[noreturn]] void Interpreter::rethrowAt(const SourceLocation& location) {
    try {
        throw;
    } catch (const VeskException&) {
        throw;
    } catch (const NativeFailure&) {
        throw;
    } catch (const std::exception& failure) {
        // A call native code makes for itself names no file: the script call around it does.
        if (location.file.empty()) throw;
        throw NativeFailure(failure.what(), location);
    }
}

void Interpreter::bindParameters(Environment* scope, const std::vector<Name>& parameters, ValueSpan args) {
    for (size_t i = 0; i < parameters.size(); ++i)
        scope->define(parameters[i], i < args.size() ? args[i] : Value()); // later names win
}



Value Interpreter::callScript(FunctionObject* function, ValueSpan args, const SourceLocation& location) {
    Environment* scope;
    if (function->inlineParameters) [[likely]] {
        scope = openCallScope(function);
        size_t n = std::min(args.size(), function->parameters->size());
        for (size_t i = 0; i < n; ++i) scope->slots[i].value = args[i];
    } else {
        scope = acquireEnvironment(function->closure);
        bindParameters(scope, *function->parameters, args);
    }
    if (const std::vector<ValueCheck>* checks = function->parameterChecks.get())
        admitArguments(*checks, *function->parameters, *scope, location);
    return runCall(function, scope, location);
}

// A call written with more or fewer arguments than its script function takes is refused: a
// missing parameter would otherwise read as null.
[[gnu::noinline]] void Interpreter::refuseArgumentCount(const Name& name, size_t expected, size_t found,
                                                       const SourceLocation& location) {
    auto count = [](size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
    std::string callee = name.empty() ? std::string("the function") : "'" + name.str() + "'";
    runtimeError("E0028", callee + " expects " + count(expected) + ", found " + std::to_string(found), location);
}

} // namespace vesk
