#pragma once

#include "frontend/DiagnosticEngine.h"
#include "frontend/ast/AST.h"
#include "runtime/async/EventLoop.h"
#include "runtime/async/FutureObject.h"
#include "runtime/async/FutureObjects.h"
#include "runtime/async/HeldValues.h"
#include "runtime/environment/Environment.h"
#include "runtime/gc/GC.h"
#include "frontend/ast/ResolvedOp.h"
#include "runtime/interpreter/CheckedClassNames.h"
#include "runtime/interpreter/ErrorObjects.h"
#include "runtime/interpreter/EvaluationState.h"
#include "runtime/interpreter/FastPaths.h"
#include "runtime/interpreter/HotInline.h"
#include "runtime/interpreter/FloatArithmetic.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ScopePool.h"
#include "runtime/interpreter/StackFrame.h"
#include "runtime/interpreter/StringComparison.h"
#include "runtime/interpreter/ValueFit.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/NativeFunctionObject.h"
#include "runtime/objects/StringObject.h"
#include "runtime/objects/TupleObject.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueSpan.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vesk {

class ClassInstanceObject;
class FunctionObject;
class VeskException;
struct ClassDef;
struct MemberCache;
struct MethodCache;
struct MethodCallState;
class MethodInvocation;
class ThreadTurns;

// The tree-walking evaluator. One instance runs one program: it owns the collector, holds the
// global and current scope, and leaves every expression's result in `lastValue`.
//
// Library modules bind native code through the helpers in the "Native bindings" section below
// (see runtime/native/NativeArgs.h and runtime/native/ObjectBuilder.h for the argument readers
// and the object builder); their builders are free functions listed in the module table.
// The evaluation state of the running script thread is the interpreter's private base: its
// fields are read on every step, and a thread switch swaps it whole.
class Interpreter final : public ASTVisitor, private EvaluationState {
public:
    explicit Interpreter(DiagnosticEngine& diagnostics);
    ~Interpreter() override;
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // ---- Running programs ----
    void setSourcePath(const std::string& path);
    // Runs the top-level statements, then `main`; reports an uncaught exception on standard
    // error and records any other escaping failure as E9000. Returns normally in every case.
    void interpret(Program& program);
    // One statement in the current scope; nothing when null or a control signal is pending.
    void execute(const std::shared_ptr<Statement>& statement) {
        if (!statement || controlSignal != ControlSignal::None) return;
        if (statement->nodeKind == NodeKind::BlockStmt) visit(static_cast<BlockStmt&>(*statement));
        else executeNode(*statement);
    }
    // Runs one statement node, switching on its kind (no double virtual dispatch).
    void executeNode(Statement& statement);
    // Evaluates one expression node into `lastValue`, switching on its kind.
    void evaluateNode(Expression& expression);
    Value evaluate(const std::shared_ptr<Expression>& expression);
    // The same for a call's argument or a returned value, mostly a name or an integer tree.
    Value evaluateOperand(const std::shared_ptr<Expression>& expression);
    // True when the script thrown a value nobody caught during the last `interpret`.
    bool hadUncaughtException = false;

    // ---- Running top-level steps one by one (the test runner) ----
    // How deep evaluation stands before a step: where a failed step unwinds to.
    struct StepMark {
        size_t roots;
        size_t frames;
    };
    StepMark markStep() const { return {tempRoots.size(), callStack.size()}; }
    // After an exception escaped a step: drops what the step left rooted and on the call stack and
    // returns to the global scope, as if the step had ended normally.
    void unwindToStep(StepMark mark) {
        truncateRoots(mark.roots);
        callStack.truncate(mark.frames);
        currentEnv = globalEnv;
    }
    // Ends a pending return, break, continue or halt, so the next step starts afresh.
    void clearControlSignal() { controlSignal = ControlSignal::None; }
    // A script exception that statements run directly left pending leaves as a VeskException:
    // for code that runs statements and expects the native form.
    void raisePendingThrow() {
        if (controlSignal == ControlSignal::Throw) [[unlikely]] {
            controlSignal = thrownOver;
            thrownOver = ControlSignal::None;
            throwPendingException();
        }
    }

    // ---- Native bindings: the contract every library module is written against ----
    // A new String value that takes over `text` (may collect first).
    Value makeString(std::string text);
    // A new array that takes over `elements`; the caller keeps heap elements rooted until then.
    Value makeArray(std::vector<Value> elements = {});
    // A new instance of the given class name, with no fields.
    ClassInstanceObject* makeInstance(Name className);
    // A new native function value. `receiver` is kept alive for as long as the function lives.
    Value makeNative(Name name, NativeBody body, Value receiver = Value());
    // Binds a name in the global scope, replacing an earlier binding.
    void defineGlobal(Name name, Value value) { globalEnv->define(name, value); }
    // Calls any callable script value; missing arguments read as null, extra ones are ignored.
    Value callFunction(const Value& callee, ValueSpan args, const SourceLocation& location);
    Value callFunction(const Value& callee, const Value* args, size_t count, const SourceLocation& location) {
        return callFunction(callee, ValueSpan(args, count), location);
    }
    // An error object of class `name` ("Error" when empty) with message, name, stack and methods.
    Value createError(const std::string& message, const std::string& name);
    // The same with the string `message` itself as the message.
    Value createError(Value message, Name name) { return errorObjects.make(message, name); }
    // Throws a script exception carrying createError(message, name) and the current call stack.
    [[noreturn]] void throwError(const std::string& message, const std::string& name = "Error");
    // Records a runtime error diagnostic (the run goes on).
    void runtimeError(const std::string& code, const std::string& message, const SourceLocation& location);
    // Where the innermost call in progress was made: for a native running now its call site,
    // with the file the call stands in.
    SourceLocation innermostCallLocation() const {
        if (nativeSite) return *nativeSite;
        if (callStack.empty()) return SourceLocation();
        const StackFrame& frame = callStack.back();
        return SourceLocation(frame.fileName, frame.line, frame.column, 0, 0);
    }
    // Keeps a value reachable until the interpreter is destroyed.
    void pin(Value value) { pinnedValues.push_back(value); }
    // Keeps a value reachable for as long as the returned handle (or a copy) lives: what tasks,
    // timers and future callbacks capture.
    Held hold(Value value) { return std::make_shared<HeldValue>(heldList, value); }

    // ---- Futures and the event loop ----
    FutureObject* newFuture() { return collector.allocate<FutureObject>(); }
    // The script face of a future: a "Future" object with its eight methods.
    Value makeFuture(FutureObject* future);
    // The future a value denotes (a future, or an instance whose "__future__" holds one), or null.
    static FutureObject* futureOf(const Value& value);
    // Runs the loop until the future settles; a rejection or cancellation is thrown.
    Value awaitFuture(FutureObject* future);
    // Prints an uncaught script exception on standard error.
    void reportUncaught(const VeskException& exception);

    // ---- Modules ----
    void loadModule(const std::string& name, const SourceLocation& location);
    void executeScriptFile(const std::string& path);
    // Runs the statements of a loaded file in the current scope; keeps its tree for the run.
    void runLoadedProgram(const std::shared_ptr<Program>& program);

    // Keeps values reachable for the collector while native code holds them in locals:
    //   TempRoots roots(interp); roots.push(value); ... (popped when `roots` goes out of scope)
    class TempRoots {
    public:
        explicit TempRoots(Interpreter& interpreter) : stack(interpreter.tempRoots), mark(stack.size()) {}
        ~TempRoots() { stack.truncate(mark); }
        TempRoots(const TempRoots&) = delete;
        TempRoots& operator=(const TempRoots&) = delete;
        Value push(Value value) {
            stack.push_back(value);
            return value;
        }

    private:
        RootStack& stack;
        size_t mark;
    };

    // ---- Calls, classes, errors ----
    // An async method returns a future and runs later unless `synchronously` (its own task).
    // `args` may be a view of the temporary roots: they are bound before anything is pushed there.
    Value invokeMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method, ValueSpan args,
                       bool synchronously = false);
    static std::string formatStackTrace(const std::vector<StackFrame>& frames);
    // The same for the frames [first, last), innermost last.
    static std::string formatStackTrace(const StackFrame* first, const StackFrame* last);
    // A new String of the trace text of the calls in progress.
    Value currentTrace();
    std::string interpolateString(const std::string& text);

    // ---- Scopes ----
    // Every call takes one: the pooled case is a load and a store, the allocation out of line.
    [[gnu::always_inline]] Environment* acquireEnvironment(Environment* parent) {
        if (envPool.empty()) [[unlikely]] return newEnvironment(parent);
        Environment* env = envPool.take(); // reset when it was released
        env->parent = parent;
        return env;
    }
    Environment* newEnvironment(Environment* parent);
    [[gnu::always_inline]] void releaseEnvironment(Environment* env) {
        if (!env || env->captured || envPool.full()) return;
        env->reset();
        envPool.give(env);
    }
    void markEnclosingCaptured(Environment* env);

    // ---- Built-in globals and modules ----
    // The global builtins and the preloaded built-in modules (math).
    void initGlobals();
    void initFutureGlobals();

    // ---- Threads ----
    // Gives the running thread's evaluation state to `other` and takes up `other`'s.
    void swapEvaluationState(EvaluationState& other) {
        std::swap(static_cast<EvaluationState&>(*this), other);
    }
    // Where deep recursion must stop on the calling thread's stack.
    static const char* threadStackLimit();
    // Lets a waiting script thread evaluate; cheap when no thread waits.
    void takeTurns() {
        if (turnWaiters.load(std::memory_order_relaxed) != 0) [[unlikely]] passTurn();
    }
    void passTurn();
    // The turn-taking of script threads: null until the thread module is first used.
    ThreadTurns* threadTurns() const { return turns.get(); }
    // Makes the turn-taking on the first use of threads (the thread module defines it).
    ThreadTurns& startThreadTurns();

private:
    friend class ThreadTurns;
    // Declared here, ahead of the collector and the loop, so that threads end after them.
    std::atomic<int> turnWaiters{0};
    std::unique_ptr<ThreadTurns> turns;

public:

    // ---- Visitor ----
    void visit(LiteralExpr& node) override;
    void visit(IdentifierExpr& node) override;
    void visit(BinaryExpr& node) override;
    void visit(UnaryExpr& node) override;
    void visit(CallExpr& node) override;
    void visit(MemberExpr& node) override;
    void visit(IndexExpr& node) override;
    void visit(NewExpr& node) override;
    void visit(ArrayLiteralExpr& node) override;
    void visit(LambdaExpr& node) override;
    void visit(AwaitExpr& node) override;
    void visit(BlockStmt& node) override;
    void visit(VarDeclStmt& node) override;
    void visit(AssignStmt& node) override;
    void visit(ExprStmt& node) override;
    void visit(IfStmt& node) override;
    void visit(WhileStmt& node) override;
    template <bool FOREVER> void runWhile(WhileStmt& node);
    void visit(DoWhileStmt& node) override;
    void visit(ForStmt& node) override;
    void visit(ForeachStmt& node) override;
    void visit(SwitchStmt& node) override;
    void visit(ReturnStmt& node) override;
    void visit(BreakStmt& node) override;
    void visit(ContinueStmt& node) override;
    void visit(UseStmt& node) override;
    void visit(ThrowStmt& node) override;
    void visit(TryCatchStmt& node) override;
    void visit(FunctionDeclStmt& node) override;
    void visit(ClassDeclStmt& node) override;
    void visit(Program& node) override;
    void visit(TupleExpr& node) override;
    void visit(RangeExpr& node) override;
    void visit(MatchStmt& node) override;
    void visit(DestructuringVarDeclStmt& node) override;

    // The statements in order, until a control signal is raised.
    void runStatements(const std::vector<std::shared_ptr<Statement>>& statements);
    // The same, inlined into the loops that run a body's statements on every iteration: an
    // iteration then makes no call of its own.
    [[gnu::always_inline]] void runEach(const std::vector<std::shared_ptr<Statement>>& statements);
    // One statement of a list by its kind and shortcuts; true when the list ends with it (a
    // return, or a guard that returned).
    [[gnu::always_inline]] bool runOne(Statement& statement);
    // The branch of an `if` chain whose condition holds first (the final else when none does).
    [[gnu::always_inline]] const StatementRange& chosenBranch(const BranchPlan& plan) {
        for (const BranchPlan::Arm& arm : plan.arms)
            if (test(*arm.condition)) return arm.branch;
        return plan.otherwise;
    }
    // The statements of the branch an `if` chain chose, in the scope around it.
    void runBranch(const StatementRange& branch);
    // The same in a new scope, released after them (an exception leaves it to whoever catches).
    void runInOwnScope(const std::vector<std::shared_ptr<Statement>>& statements);
    // True while a return, break, continue, halt or script exception is pending.
    bool signalPending() const { return controlSignal != ControlSignal::None; }
    // Ends a pending break (a switch consumed it).
    void consumeBreak() {
        if (controlSignal == ControlSignal::Break) controlSignal = ControlSignal::None;
    }
    void setScriptArguments(std::vector<std::string> arguments) { scriptArguments = std::move(arguments); }
    const std::vector<std::string>& getScriptArguments() const { return scriptArguments; }
    // Where the script's call stack stands, innermost call last.
    const CallStack& currentCallStack() const { return callStack; }

    // The global scope: where top-level names and the built-in globals live.
    Environment* globalScope() const { return globalEnv; }
    // The folder that relative `use` paths and script files are found from.
    const std::string& scriptDirectory() const { return currentDirectory; }
    // How many released scopes wait in the pool for reuse.
    size_t pooledScopeCount() const { return envPool.size(); }

    // ---- The parts native bindings use directly (see runtime/native) ----
    DiagnosticEngine& diagnostics;
    GC collector;

private:
    Environment* globalEnv = nullptr;
    ScopePool envPool;
    std::string currentDirectory;
    // Declared before the loop: queued callbacks unlink their held values when the loop dies.
    std::shared_ptr<HeldList> heldList = std::make_shared<HeldList>();

public:
    EventLoop eventLoop;

    static constexpr size_t ENV_POOL_LIMIT = ScopePool::LIMIT;

private:
    friend class MethodInvocation;
    friend class LoopBodyScope;
    friend class IntTreeCompiler;
    friend class CountedLoop;

    std::vector<std::string> scriptArguments;
    FilePath sourcePath;
    std::unordered_set<std::string> loadedModules;
    std::vector<std::shared_ptr<Program>> modulePrograms;
    std::unordered_map<Name, std::shared_ptr<ClassDef>, Name::Hash> classes;
    std::vector<Value> pinnedValues;
    ErrorObjects errorObjects{*this};
    FutureObjects futureObjects{*this};
    // The strings of one byte each, made when first asked for and pinned (see pieceOf).
    std::array<StringObject*, 256> byteStrings{};
    // Script calls nested deeper than this end the run with a runtime error instead of
    // exhausting the native stack (which is also watched directly). VESK_MAX_CALL_DEPTH sets it.
    size_t maxCallDepth = 200000;

    void markRoots(GC& gc);
    // False (and the run halted with an error at `location`) when a call would nest too deeply.
    bool enterCall(const SourceLocation& location) {
        if (withinCallLimits() && controlSignal != ControlSignal::Halt) [[likely]] return true;
        return refuseCall(location);
    }
    // Room for one more call: native stack left and the call depth under its limit.
    bool withinCallLimits() const {
        char marker;
        return &marker >= stackLimit && callStack.size() < maxCallDepth;
    }
    bool refuseCall(const SourceLocation& location);
    Value callAsync(FunctionObject* function, ValueSpan args, const SourceLocation& location);
    Value callAsyncMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                          const std::vector<Value>& args);
    // Defined beside the async calls, its only users.
    template <typename Body> void settleFromTask(FutureObject* future, const Body& body);
    Value callScript(FunctionObject* function, ValueSpan args, const SourceLocation& location);
    // callFunction for the evaluator's own call sites: a script exception may stay pending.
    Value callAny(const Value& callee, ValueSpan args, const SourceLocation& location);
    // Runs a script function in `scope`, its parameters already bound there.
    Value runCall(FunctionObject* function, Environment* scope, const SourceLocation& location);
    Value runCallKeepingSignal(FunctionObject* function, Environment* scope, const SourceLocation& location);
    // Back in the caller's scope after a script call: the frame is popped and the callee's
    // scope goes back to the pool unless a closure captured it.
    void leaveCall(Environment* callerEnv, Environment* scope) {
        popFrame();
        currentEnv = callerEnv;
        releaseEnvironment(scope);
    }
    // The filling pair of a call whose arguments are being evaluated into `scope` (the callee
    // set already, before the scope was taken): cleared when they are in, also by an exception.
    class FillingPair {
    public:
        FillingPair(Interpreter& interpreter, Environment* scope) : interpreter(interpreter) {
            interpreter.fillingScope = scope;
        }
        ~FillingPair() {
            interpreter.fillingScope = nullptr;
            interpreter.fillingCallee = nullptr;
        }
        FillingPair(const FillingPair&) = delete;
        FillingPair& operator=(const FillingPair&) = delete;

    private:
        Interpreter& interpreter;
    };
    // Sets aside the filling pair of a call whose arguments are being evaluated, for a call
    // among them: the pair waits on the temporary roots and is free for the inner call, and
    // comes back (the roots cut back) when this ends, also by an exception.
    class FillingPairAside {
    public:
        [[gnu::always_inline]] explicit FillingPairAside(Interpreter& interpreter)
            : interpreter(interpreter), scope(interpreter.fillingScope), callee(interpreter.fillingCallee),
              mark(interpreter.tempRoots.size()) {
            if (!scope) return;
            Value scopeValue;
            scopeValue.tag = ValueType::Object;
            scopeValue.object = scope;
            interpreter.tempRoots.push_back(scopeValue);
            interpreter.tempRoots.push_back(Value(callee));
            interpreter.fillingScope = nullptr;
            interpreter.fillingCallee = nullptr;
        }
        [[gnu::always_inline]] ~FillingPairAside() {
            interpreter.fillingScope = scope;
            interpreter.fillingCallee = callee;
            if (scope) interpreter.truncateRoots(mark);
        }
        FillingPairAside(const FillingPairAside&) = delete;
        FillingPairAside& operator=(const FillingPairAside&) = delete;

    private:
        Interpreter& interpreter;
        Environment* scope;
        GcObject* callee;
        size_t mark;
    };
    // The call at once when nothing is pending; runCall otherwise.
    Value runCallWithoutSignal(FunctionObject* function, Environment* scope, const SourceLocation& location);
    template <bool Counted> Value callDirect(CallExpr& node, FunctionObject* function, const ValueCheck* checks);
    // A script function to call directly, with the checks its arguments need at the site.
    struct DirectCall {
        FunctionObject* function = nullptr;
        const ValueCheck* checks = nullptr;
    };
    DirectCall fittedCallee(const CallExpr& node, const CallCache& cache);
    DirectCall unfittedCallee(const CallExpr& node, FunctionObject* function);
    // The checks a direct call of `function` from `node` makes of its arguments: none when the
    // checker proved every argument for its body.
    static const ValueCheck* checksAt(const CallExpr& node, const FunctionObject& function);
    DirectCall callOtherwise(CallExpr& node);
    template <bool Counted> Value callNestedDirect(CallExpr& node, FunctionObject* function, const ValueCheck* checks);
    Value callMiscounted(CallExpr& node, FunctionObject* function);
    const ValueCheck* siteChecks(CallCache& cache, const CallExpr& node, const FunctionObject& function);
    void refuseArgumentCount(const Name& name, size_t expected, size_t found, const SourceLocation& location);
    bool lengthInPlace(CallExpr& node);
    // `x.length()` at a site marked LengthShortcut, as evaluate gives it.
    Value lengthCall(CallExpr& node);
    // String method calls read in place (TextMethodShortcut): marks `node` when its receiver and
    // arguments qualify; runs one, taking the full call when the receiver holds no string there.
    void considerTextMethod(CallExpr& node, const MemberExpr& member);
    Value textMethodInPlace(CallExpr& node) {
        const auto& member = static_cast<const MemberExpr&>(*node.callee);
        return static_cast<const MemberCache&>(*member.runtimeCache).textCall(*this, node);
    }
    bool textInPlace(const Expression& object, Value& text);
    // `s.substring(i, 1)`, told by its nodes once they ran: the method's name, two arguments,
    // the second the constant 1. Such a site gives one byte of a text (see byteInPlace).
    static bool takesOneByte(const CallExpr& node);
    bool byteInPlace(CallExpr& node, Value& text, std::string_view& piece);
    bool byteValue(CallExpr& node, Value& result);
    // The site function of `s.substring(i, 1)` read in place (see takesOneByte).
    static Value textByteAt(Interpreter& interp, CallExpr& node);
    // The site function of a method `M` whose receiver is found in place, or is the string
    // another such call makes (`Chained`).
    // `Count`: the site's number of arguments, each read where it lies (see considerTextMethod).
    template <StringMethod M, bool Chained, size_t Count> static Value textCallAt(Interpreter& interp, CallExpr& node);
    template <bool Chained, size_t Count> static Value (*textCallFor(StringMethod method))(Interpreter&, CallExpr&);
    template <bool Chained> static Value (*textCallFor(StringMethod method, size_t count))(Interpreter&, CallExpr&);
    Value textCallOtherwise(CallExpr& node, Value receiver);
    void callMember(CallExpr& node, MemberExpr& member);
    // `x.m(...)` at its site (MemberCallShortcut): the member call, then the site's checks of
    // its result and of a script exception it left pending; the value is in `lastValue` too.
    Value memberCall(CallExpr& node);
    // A call node's value as evaluate gives it (a call leaf of a compiled tree).
    Value evaluateCall(CallExpr& node) {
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
    void callValue(CallExpr& node, Value callee);
    void refuseMemberCall(CallExpr& node, Value receiver, Value callee);
    // The call of what the member read of a member call gave for `receiver`.
    void callMemberValue(CallExpr& node, Value receiver, Value callee) {
        if (callee.tag != ValueType::Object || !callee.object) [[unlikely]]
            return refuseMemberCall(node, receiver, callee);
        callValue(node, callee);
    }
    // A script function called as a value with as many arguments as it takes (see callValue).
    Value callHeld(CallExpr& node, FunctionObject* function);
    Value callHeldNested(CallExpr& node, FunctionObject* function);
    // The call of `callee` at `node` when it is such a function (the result in lastValue);
    // false, nothing evaluated, otherwise.
    bool callsHeld(CallExpr& node, const Value& callee);
    Value callNativeSite(CallExpr& node);
    // `typeof(x)` read in place (TypeNameShortcut): marks a native call site that called the
    // builtin with a name or a constant; answers one, taking the native call otherwise.
    void considerTypeName(CallExpr& node, const Value& callee);
    Value typeNameCall(CallExpr& node);
    bool quickInPlace(CallExpr& node, NativeFunctionObject* native);
    // A fresh scope for a call of `function` (inline parameters), its parameters bound to null.
    Environment* openCallScope(FunctionObject* function);
    // The storage of a global found before, when no scope in between can bind its name; else null.
    Value* knownGlobal(const VariableCache& variable) {
        if (variable.run != runId) return nullptr;
        Environment* scope = currentEnv;
        if (uint8_t hops = variable.topLevelDepth) {
            while (--hops && scope) scope = scope->parent;
            if (scope == globalEnv) return variable.global;
            scope = currentEnv;
        }
        while (scope && scope != globalEnv && !scope->mayBind(variable.bits)) scope = scope->parent;
        return scope == globalEnv ? variable.global : nullptr;
    }
    Value evaluateCallee(const std::shared_ptr<Expression>& callee);
    Value callNative(NativeFunctionObject* native, ValueSpan args, const SourceLocation& location);
    void callNativeAt(CallExpr& node, NativeFunctionObject* native);
    std::vector<Value>* nativeArguments(CallExpr& node, GcObject* callee);
    Value runNative(NativeFunctionObject* native, const std::vector<Value>& args, const SourceLocation& location);
    // Runs `run` as the body of a native named `name` called at `location` (its frame, its site).
    template <typename Run> Value runInNativeFrame(Name name, const SourceLocation& location, Run run);
    // `x.m(...)` on an object whose methods its library type still shares (DeferredMethods).
    bool callSharedMethod(CallExpr& node, MemberCache& member, ClassInstanceObject* instance);
    [[noreturn]] static void rethrowAt(const SourceLocation& location);
    // Runs `run`, the work of a string or array method that `call` applies with no native
    // frame: a standard exception leaving it (a failed allocation) is tagged with the call, as
    // rethrowAt tags one leaving the method's native, once the roots are cut back to `roots`.
    template <typename Run> [[gnu::always_inline]] Value appliedAtSite(const CallExpr& call, size_t roots, Run run) {
        try {
            return run();
        } catch (...) {
            truncateRoots(roots);
            rethrowAt(call.location);
        }
    }
    void runBody(BlockStmt& body) { runStatements(body.statements); }
    // The value a body with a ReturnPlan returns: its steps in order, the first guard that
    // holds picking its return; a statement that threw or halted the run ends it with null, and
    // so does a body that ends without a return.
    VESK_HOT_INLINE Value runReturnPlan(const ReturnPlan& plan) {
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
        return plan.last ? returnedBy(*plan.last) : Value();
    }
    // A plan's `let` or store whose shortcut changed since, by the statement loop's dispatch;
    // out of line, so that a call's frame does not grow by a copy of that dispatch.
    void runPlannedStatement(Statement& statement);
    VESK_HOT_INLINE Value returnedBy(ReturnStmt& node) {
        Value value = evaluateOperand(node.value);
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitReturned(value, node);
        return value;
    }
    // Evaluates the returned value and raises Return (nothing after a halt).
    VESK_HOT_INLINE void returnFrom(ReturnStmt& node) {
        Value value = evaluateOperand(node.value);
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitReturned(value, node);
        if (controlSignal != ControlSignal::None) [[unlikely]] return; // halted, or the value threw
        returnValue = value;
        controlSignal = ControlSignal::Return;
    }
    // What a call saves of its caller while the callee runs in `scope`.
    struct CallerState {
        Environment* env;
        Value returnValue;
        ControlSignal signal;
    };
    // Inlined into the one method call path that uses it: a call out and back costs more than it.
    [[gnu::always_inline]] CallerState enterScope(Environment* scope) {
        // The caller's scope is not on the callee's chain: the frame pushed for the call keeps it.
        CallerState caller{currentEnv, returnValue, controlSignal};
        if (returnValue.isHeap()) tempRoots.push_back(returnValue); // a call made from a finally block
        currentEnv = scope;
        returnValue = Value();
        controlSignal = ControlSignal::None;
        return caller;
    }
    void bindParameters(Environment* scope, const std::vector<Name>& parameters, ValueSpan args);
    // A script exception starts to travel: the value and the frames of the calls in progress.
    void raiseThrow(Value value) {
        thrown = value;
        thrownTrace.assign(callStack.begin(), callStack.end());
        thrownOver = ControlSignal::None;
        controlSignal = ControlSignal::Throw;
    }
    // A VeskException caught on its way out of a call goes on as the Throw signal.
    void raiseThrow(const VeskException& exception);
    // The pending script exception (the Throw signal already lowered by the caller) thrown as a
    // VeskException, for code that waits for a call's outcome in the native form.
    [[noreturn]] void throwPendingException();
    // After a call site: a script exception the call left pending goes on as a VeskException
    // unless the code around the site stops on the signal itself.
    [[gnu::always_inline]] void endCallSite(const CallExpr& node) {
        if (controlSignal == ControlSignal::Throw && !node.passesThrow) [[unlikely]] raisePendingThrow();
    }
    void leaveScope(const CallerState& caller) {
        if (controlSignal != ControlSignal::Halt) controlSignal = caller.signal;
        returnValue = caller.returnValue;
        currentEnv = caller.env;
    }
    // After a loop body: consumes Break (true: leave) and Continue; a pending Return leaves too.
    bool loopEnds() {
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
    // A zero divisor met by an integer tree's operation: reported as the generic path reports it;
    // the operation is null, whose integer an enclosing operation reads as 0.
    Value zeroDivisor(const BinaryExpr& node);
    // The generic path's result of `node`'s operator on two values: two ints under an operator
    // that cannot fail combine at once, and so do two strings under a comparison and any two
    // values under `&&` and `||` (their truth); anything else goes to binaryGeneric (both rooted
    // meanwhile).
    [[gnu::always_inline]] Value genericOperation(const BinaryExpr& node, Value left, Value right) {
        if (left.tag == ValueType::Int && right.tag == ValueType::Int && fastPaths) [[likely]]
            if (std::optional<Value> result = totalIntGeneric(node.op, left.integer, right.integer)) return *result;
        if ((left.tag == ValueType::Float || right.tag == ValueType::Float) && left.isNumber() && right.isNumber() && fastPaths)
            if (std::optional<Value> result = mixedNumberGeneric(node.op, numberOf(left), numberOf(right))) return *result;
        if ((node.op == TokenType::AndAnd || node.op == TokenType::OrOr) && fastPaths)
            return Value::fromBool(node.op == TokenType::AndAnd ? left.isTruthy() && right.isTruthy()
                                                                : left.isTruthy() || right.isTruthy());
        if (left.tag == ValueType::String && right.tag == ValueType::String && left.object && right.object && fastPaths)
            if (std::optional<Value> result = stringComparison(node.op, left, right)) return *result;
        return rootedGeneric(node, left, right);
    }
    Value rootedGeneric(const BinaryExpr& node, Value left, Value right);
    // A string join the checker chose (ConcatPairShortcut): both operands, then their texts
    // joined, each kept reachable while the next step may allocate.
    Value concatPair(BinaryExpr& node);
    // concatPair of `inner + c` whose `inner` is such a join too.
    Value concatTriple(BinaryExpr& node, BinaryExpr& inner);
    Value rootedJoin(Value left, Value right);
    // A comparison of `node`'s plain string literal with `operand`, the other side's value, that
    // is no case for comparing texts (no string, or a signal pending): the literal's string is
    // taken as the plain evaluator takes it, and the generic path decides.
    Value textComparisonAgain(const BinaryExpr& node, Value operand, bool literalLeft);
    Value rightOperand(const BinaryExpr& node, Value left);
    // `name = value` once its target is known (NameAssignShortcut): the value first, then the store.
    [[gnu::always_inline]] void assignName(AssignStmt& node) {
        Value value = evaluate(node.value);
        if (controlSignal == ControlSignal::Throw) [[unlikely]] return;
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
        if (Value* slot = resolve(*static_cast<AssignCache*>(node.runtimeCache.get())->variable)) *slot = value;
    }
    // `name op= value` once its target is known (CompoundNameShortcut): two numbers are
    // combined at once; anything else takes compoundStore.
    void compoundAssignName(AssignStmt& node);
    // The store of `name op= value` once the value is read, for what is not two numbers: a
    // string on the left is joined at once; any other pair takes storeCompoundName, as the full
    // assignment does.
    void compoundStore(AssignStmt& node, VariableCache& variable, Value value);
    // `s += t` of two strings whose join extends the buffer of `s` (GC::extendInPlace) with no
    // collection due: stored into `slot` at once, nothing to root. False, nothing done, else.
    [[gnu::always_inline]] bool appendInPlace(const AssignStmt& node, Value* slot, const Value& operand) {
        if (slot->tag != ValueType::String || operand.tag != ValueType::String || !slot->object || !fastPaths)
            return false;
        if (node.valueCheck != ValueCheck::None && node.valueCheck != ValueCheck::String) [[unlikely]]
            return false;
        StringObject* joined =
            collector.extendInPlace(*static_cast<const StringObject*>(slot->object), textOf(operand));
        if (!joined) return false;
        *slot = Value(joined);
        return true;
    }
    void storeCompoundName(AssignStmt& node, VariableCache& variable, Value value);
    static void storeFieldCompiled(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache);
    void compileFieldStore(AssignStmt& node, AssignCache& cache, Expression& receiver);
    // An assignment its store function runs whole: `x[i] = value` once its target is known
    // (CompiledStoreShortcut: the value, the array and the index in that order, as the full
    // assignment takes them; reading the array and the index allocates nothing, so the value
    // needs no rooting) or `name = value` (NameStoreShortcut).
    void storeCompiled(AssignStmt& node) {
        auto& cache = *static_cast<const AssignCache*>(node.runtimeCache.get());
        cache.store(*this, node, cache);
    }
    // An assignment by the shortcut it has at this moment.
    [[gnu::always_inline]] void runAssign(AssignStmt& node) {
        if (node.runtimeShortcut == NameStoreShortcut || node.runtimeShortcut == CompiledStoreShortcut) storeCompiled(node);
        else if (node.runtimeShortcut == NameAssignShortcut) assignName(node);
        else if (node.runtimeShortcut == CompoundNameShortcut) compoundAssignName(node);
        else visit(node);
    }
    // `name++` or `name--` as a statement (StepNameShortcut): an int stepped where it lies, as
    // visit(UnaryExpr) steps it; anything else by the full step.
    [[gnu::always_inline]] void stepName(ExprStmt& node) {
        auto& step = static_cast<UnaryExpr&>(*node.expression);
        Value* slot = resolve(*static_cast<const TargetCache*>(step.runtimeCache.get())->variable);
        if (slot && slot->tag == ValueType::Int) [[likely]] {
            int64_t old = slot->integer;
            slot->integer = step.op == TokenType::PlusPlus ? wrapAdd(old, 1) : wrapSub(old, 1);
            lastValue = Value::fromInt(step.isPrefix ? slot->integer : old);
            return;
        }
        visit(step);
    }
    // `x.push(v)` as a statement once it is compiled (PushStatementShortcut).
    void pushStatement(ExprStmt& node) {
        auto& cache = *static_cast<const PushCache*>(node.runtimeCache.get());
        cache.push(*this, node, cache);
    }
    // The push of `value` into `array` that `call` makes, `value` read in place: a value that
    // fits goes in at once, any other is admitted as the call admits it.
    [[gnu::always_inline]] void pushInPlace(CallExpr& call, Value receiver, Value value) {
        auto* array = static_cast<ArrayObject*>(receiver.object);
        if (passesAgain(value, array->elementCheck) && array->elements.size() < array->elements.capacity()) [[likely]]
            array->elements.push_back(value);
        else
            pushAdmitted(call, receiver, value);
        lastValue = Value();
    }
    // The rest of pushInPlace: the array grows (the collector is told), or the value is admitted.
    void pushAdmitted(CallExpr& call, Value receiver, Value value);
    // A `let` compiled whole (LetStoreShortcut).
    void bindCompiled(VarDeclStmt& node) {
        auto& cache = *static_cast<const VarDeclCache*>(node.runtimeCache.get());
        cache.run(*this, node, cache);
    }
    // The store of `target[index] = value` once all three are read: out of range is reported,
    // a value of the wrong kind admitted as the variable and the array take it.
    [[gnu::always_inline]] void storeElement(AssignStmt& node, IndexExpr& target, ArrayObject* array, Value index,
                                             Value value) {
        if (!array || index.tag != ValueType::Int) return;
        if (index.integer < 0 || uint64_t(index.integer) >= array->elements.size()) [[unlikely]]
            return outOfBoundsStore(target, index.integer, array->elements.size());
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
        if (!fitsAsIs(value, array->elementCheck)) [[unlikely]]
            value = admitElement(*array, value, node.value ? node.value->location : node.location);
        array->elements[size_t(index.integer)] = value;
    }
    // The store of `target[index] op= value` once all three are read: the element and the
    // value combined as compound combines them, then stored as storeElement stores.
    void storeCompoundElement(AssignStmt& node, IndexExpr& target, ArrayObject* array, Value index, Value value);
    // A `let` with an initializer once its name is known (LetShortcut), as visit(VarDeclStmt) runs it.
    [[gnu::always_inline]] void declare(VarDeclStmt& node) {
        Value value = evaluate(node.initializer);
        if (controlSignal == ControlSignal::Throw) [[unlikely]] return;
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]]
            value = admit(value, node.valueCheck, node.initializer->location, "variable", node.name);
        auto& cache = *static_cast<VarDeclCache*>(node.runtimeCache.get());
        currentEnv->defineAt(cache.slot, cache.name, cache.bits, value);
    }
    void outOfBoundsStore(const IndexExpr& target, int64_t index, size_t size);
    // The truth of a condition; integer comparisons are decided without making a value.
    bool test(const std::shared_ptr<Expression>& condition);
    bool testOtherwise(const std::shared_ptr<Expression>& condition);
    // The statements of a body that is a block defining no names; null for any other body.
    const StmtList* statementsWithoutScope(const std::shared_ptr<Statement>& body) {
        Statement* block = body.get();
        if (block && block->nodeKind == NodeKind::BlockStmt && block->runtimeCache) [[likely]]
            return static_cast<BlockCache*>(block->runtimeCache.get())->needsScope
                       ? nullptr
                       : &static_cast<BlockStmt*>(block)->statements;
        return firstStatementsWithoutScope(body);
    }
    // The same on a block's first run: its cache is made here.
    const StmtList* firstStatementsWithoutScope(const std::shared_ptr<Statement>& body);
    // The statements of a body that is a block binding names of its own, when fast paths are on
    // (a loop then runs them in one LoopBodyScope); null for any other body.
    const StmtList* statementsInOwnScope(const std::shared_ptr<Statement>& body) {
        Statement* block = body.get();
        if (!fastPaths || !block || block->nodeKind != NodeKind::BlockStmt || !block->runtimeCache ||
            !static_cast<BlockCache*>(block->runtimeCache.get())->needsScope)
            return nullptr;
        return &static_cast<BlockStmt*>(block)->statements;
    }
    bool argumentThrew(size_t mark);
    bool callInlineStringMethod(CallExpr& node, StringMethod method, Value receiver);
    bool callInlineArrayMethod(CallExpr& node, ArrayMethod method, Value receiver);
    MemberCache& memberCacheOf(MemberExpr& node);
    Value memberOf(Value receiver, MemberExpr& node);
    // `receiver.member` as a member expression reads it: a field in place, anything else made
    // with the receiver rooted.
    Value readMember(Value receiver, MemberExpr& node);
    // The element `object[index]` as an index expression reads it (an error when out of range).
    Value elementAt(Value object, Value index, IndexExpr& node);
    // Operands of compiled trees: `x.f` and `x[i]` with `x` a name (or, for `x[i]`, such an
    // element or field read) and `i` read without running anything, read as their expressions
    // read them.
    // A field is read where the site found it last: the position is right when the instance
    // holds the same name there (instances of one class lay their fields out alike).
    [[gnu::always_inline]] Value fieldOperand(MemberExpr& node) {
        const Value* receiver = resolve(*static_cast<VariableCache*>(node.object->runtimeCache.get()));
        if (receiver && receiver->tag == ValueType::Object && receiver->object) [[likely]] {
            auto& cache = *static_cast<const MemberCache*>(node.runtimeCache.get());
            if (receiver->object->kind == GcKind::ClassInstance) [[likely]] {
                if (const Value* field = static_cast<ClassInstanceObject*>(receiver->object)->fields.atSlot(
                        cache.fieldSlot, cache.member)) [[likely]]
                    return *field;
            } else if (receiver->object->kind == GcKind::Tuple && cache.isIndex) {
                // `t.0` of a tuple, read in place like readMember reads it.
                const auto& elements = static_cast<TupleObject*>(receiver->object)->elements;
                return cache.index < elements.size() ? elements[cache.index] : Value();
            }
        }
        return readMember(receiver ? *receiver : Value(), node);
    }
    Value elementOperand(IndexExpr& node) {
        auto& cache = *static_cast<const ElementCache*>(node.runtimeCache.get());
        return cache.read(*this, node, cache);
    }
    // The element a read marked inPlace finds with nothing reported or run: its array and index
    // where they lie and the index in range. Null for anything else, which its read function
    // reads again in full (reading names and constants changes nothing).
    [[gnu::always_inline]] const Value* elementInPlace(const ElementCache& cache) {
        if (!cache.inPlace) return nullptr;
        const Value* held = resolveInPlace(*cache.array);
        uint64_t at;
        if (!held || !indexInPlace(cache, at)) [[unlikely]] return nullptr;
        auto* array = held->as<ArrayObject>();
        if (!array || at >= array->elements.size()) [[unlikely]] return nullptr;
        return &array->elements[size_t(at)];
    }
    // The index of an element read whose index is a constant or names read in place (see
    // ElementCache::inPlace), as its tree computes it; false when a name is not found where
    // its address says or holds no int.
    [[gnu::always_inline]] bool indexInPlace(const ElementCache& cache, uint64_t& at) {
        const Value* index = cache.constantIndex ? cache.index.value : resolveInPlace(*cache.indexName);
        if (!index || index->tag != ValueType::Int) [[unlikely]] return false;
        at = uint64_t(index->integer) + cache.indexOffset;
        if (const VariableCache* other = cache.indexOther) {
            const Value* by = resolveInPlace(*const_cast<VariableCache*>(other));
            if (!by || by->tag != ValueType::Int) [[unlikely]] return false;
            at = cache.otherSubtracted ? at - uint64_t(by->integer) : at + uint64_t(by->integer);
        }
        return true;
    }
    // How many element reads in place `object` chains before its name or field read in place;
    // ELEMENT_CHAIN_DEPTH when it is no such chain.
    static int elementChainDepth(const Expression& object);
    static constexpr int ELEMENT_CHAIN_DEPTH = 4;
    Value splitToArray(std::string_view text, std::string_view separator);
    // A string method's result that is a piece of its receiver's text: a new string, except that
    // a one-byte piece is the one string this interpreter keeps for that byte (strings never
    // change, so scanning a text byte by byte makes none).
    Value pieceOf(std::string_view piece) {
        if (piece.size() == 1 && fastPaths) [[unlikely]] return byteString(uint8_t(piece[0]));
        return Value(collector.allocateCopy(piece));
    }
    Value byteString(uint8_t byte);
    Value arrayPop(ArrayObject* array, const SourceLocation& location);
    void arrayPush(ArrayObject* array, Value value);
    static constexpr size_t MIN_PUSH_CAPACITY = 4;
    // The string and array methods, defined once: the bound methods that member access makes and
    // the inline calls both apply them to evaluated arguments.
    Value applyStringMethod(StringMethod method, Value receiver, ValueSpan args);
    // One string method's body (TextMethodBodies.h), for the dispatch above and for call sites
    // that chose their method once.
    template <StringMethod M> Value applyTextMethod(Value receiver, ValueSpan args);
    Value replaceText(Value receiver, std::string_view from, std::string_view to);
    // A method's result that is `piece` of the receiver's text `whole`: made once, the receiver
    // itself when it is all of it, a byte's kept string when one was met before.
    Value partOf(Value receiver, std::string_view whole, std::string_view piece) {
        if (piece.size() == whole.size()) return receiver;
        if (piece.size() == 1 && fastPaths)
            if (StringObject* known = byteStrings[uint8_t(piece[0])]) return Value(known);
        return pieceOf(piece);
    }
    Value applyArrayMethod(ArrayMethod method, ArrayObject* array, ValueSpan args, const SourceLocation& location);
    Value stringMethod(Value receiver, const MemberCache& member);
    Value arrayMethod(ArrayObject* array, const MemberCache& member);
    Value boundMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method);
    Value siblingMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                        const std::shared_ptr<MethodCallState>& call);
    // A new string of both values' texts joined. A string on the left is extended in its
    // growing buffer where it can be (see GC::joinStrings): appends cost the bytes appended.
    Value concatenate(const Value& left, const Value& right) {
        if (left.tag == ValueType::String && left.object) {
            auto& first = static_cast<const StringObject&>(*left.object);
            if (!fastPaths) [[unlikely]] {
                std::string text = first.text() + right.toString();
                return makeString(std::move(text));
            }
            if (right.tag == ValueType::String) return Value(collector.joinStrings(first, textOf(right)));
            if (right.tag == ValueType::Int) { // written in place, as toString writes it
                char digits[24];
                char* end = std::to_chars(digits, digits + sizeof digits, int64_t(right.integer)).ptr;
                return Value(collector.joinStrings(first, std::string_view(digits, size_t(end - digits))));
            }
            std::string second = right.toString();
            return Value(collector.joinStrings(first, second));
        }
        std::string text = left.toString();
        text += right.toString();
        return makeString(std::move(text));
    }
    // Whether fast paths run (see fastPathsEnabled), kept at hand for the ones taken per access.
    const bool fastPaths = fastPathsEnabled();
    // A field of `instance`, looked for first at the slot where this site found it last.
    Value* fieldOf(ClassInstanceObject* instance, Name name, uint32_t& slot);
    Value compound(TokenType op, Value current, Value operand, const SourceLocation& location);
    // After a field of `instance` was stored: the variable of a method of that instance running
    // now, if any, takes the value too.
    void keepFieldVariable(ClassInstanceObject* instance, Name name, Value value);
    Value binaryGeneric(TokenType op, Value left, Value right, const SourceLocation& location);
    // A string or object operand of arithmetic or ordering (two strings are ordered by text);
    // otherwise a runtime error at `location` and null.
    Value heapOperands(TokenType op, Value left, Value right, const SourceLocation& location);
    Value heapOperand(TokenType op, Value operand, const SourceLocation& location);
    // `++` or `--` applied to a value: an int steps with wrap-around, a float by 1.0; a string
    // or object operand is the runtime error of heapOperand.
    Value stepped(TokenType op, Value value, const SourceLocation& location);
    // `a[i]++`, `o.f++` and their `--`: the place read and written once.
    Value stepPlace(UnaryExpr& node);
    // The array of `a[i]` when `a` and `i` are a name and a name or constant read before and `a`
    // holds an array; null otherwise.
    ArrayObject* namedArray(const IndexExpr& element);
    // A value stored into a place the checker typed but could not prove it fits (`check`): as
    // it is when its kind fits or it is null, an Int converted where a float is due; otherwise
    // a runtime error at `location` and null, never the value's payload read as another kind.
    // `what` and `name` say what the place is ("variable", "x") for the error.
    Value admit(Value value, ValueCheck check, const SourceLocation& location, const char* what,
                const std::string& name = std::string()) {
        if (passesAgain(value, check)) [[likely]] return value;
        return admitOtherwise(value, check, location, what, name);
    }
    // Whether admit gives `value` back as it is at once: it fits as it is, or it is an instance
    // where its class is due, an array already held as the element kind due, or a tuple admitted
    // here before and unchanged since (every call or push passing one comes here).
    [[gnu::always_inline]] bool passesAgain(const Value& value, ValueCheck check) const {
        if (fitsAsIs(value, check)) [[likely]] return true;
        if (value.tag == ValueType::Object && value.object && fastPaths) {
            if (settledArray(value, check)) return true;
            if (auto* instance = value.object->as<ClassInstanceObject>())
                return isDescribed(check) && CheckedClassNames::of(check) == instance->className.entry();
            if (auto* tuple = value.object->as<TupleObject>(); tuple && tuple->admittedAs == check) return true;
        }
        return false;
    }
    // admit past its first test: a value admitted before comes back at once, the rest (settling,
    // refusing) is admitSlowly's, so the common cases pay for no large frame.
    Value admitOtherwise(Value value, ValueCheck check, const SourceLocation& location, const char* what,
                         const std::string& name);
    [[gnu::noinline, gnu::cold]] Value admitSlowly(Value value, ValueCheck check, const SourceLocation& location,
                                                   const char* what, const std::string& name);
    Value admitReturned(Value value, const ReturnStmt& node);
    // The arguments bound in a call's `scope` to the parameters that `checks` names.
    void admitArguments(const std::vector<ValueCheck>& checks, const std::vector<Name>& parameters, Environment& scope,
                        const SourceLocation& location);
    Value admitAssigned(Value value, const AssignStmt& node);
    // A value written into an array that some typed place holds (its elementCheck), by admit's
    // rule: whoever writes, through whatever alias, the element is never of another kind.
    Value admitElement(const ArrayObject& array, Value value, const SourceLocation& location);
    // Whether `value` may be appended to `array`, put in the form the array holds (an int
    // converted for a float array); a refused value is reported and must not be stored.
    bool admitPushed(const ArrayObject& array, Value& value, const SourceLocation& location);
    // A value written into `field` of an instance reached through `any`: checked against the
    // field's declared type, as a write through the class's own type is by the checker.
    Value admitField(ClassInstanceObject* instance, Name field, Value value, const SourceLocation& location);
    // The check a field of the instance's class was declared with (None when the class or the
    // declaration is missing: the field is untyped).
    ValueCheck declaredFieldCheck(ClassInstanceObject* instance, Name field);
    // Whether admitField gives `value` back as it is for a store at the site of `cache`.
    bool fieldTakesAsIs(AssignCache& cache, ClassInstanceObject* instance, const Value& value);
    bool storeFieldIfFits(AssignStmt& node, AssignCache& cache, const Value& receiver, Value value);
    void storeField(AssignStmt& node, AssignCache& cache, Value value, bool fitFirst);
    void storeFieldOf(AssignStmt& node, AssignCache& cache, Value value, bool fitFirst);
    void runForInitializer(ForStmt& node);
    // The ordinary `for` loop from its condition on, in the loop scope that is current.
    void runForFromCondition(ForStmt& node);
    // The ordinary loop from its condition on, the body run by `runBody`.
    template <typename RunBody> void runForIterations(ForStmt& node, RunBody runBody);
    // The storage of a variable along the current scope chain, or null.
    Value* resolve(VariableCache& variable);
    // The same where it is found without a search (at its address, or a global found before);
    // null otherwise, when only resolve tells whether it is bound. Calls nothing.
    Value* resolveInPlace(VariableCache& variable);
    // Whether the site gives `count` arguments, each a name or a constant.
    static bool argumentsNamesOrConstants(const CallExpr& node, size_t count);
    // Binds such arguments into `slots` under `names` when each name is found where its address
    // says: reading those runs nothing, allocates nothing and leaves each reachable where it
    // lies. False otherwise (the slots written on the way are the caller's to drop).
    bool argumentsInPlace(const CallExpr& node, Environment::Slot* slots, const Name* names, size_t count);
    Value* resolveAlongChain(VariableCache& variable);
    bool expandPart(const ExprPtr& expression, std::string& out);
    std::string runInterpolation(const std::string& text, const InterpolationPlan& plan);
    void truncateRoots(size_t mark) { tempRoots.truncate(mark); }
    void pushFrame(Name name, const SourceLocation& location, Environment* callerScope = nullptr) {
        callStack.push(name, sourcePath, uint32_t(location.line), uint32_t(location.column), callerScope);
    }
    void popFrame() {
        callStack.pop();
    }

    // The next native call's record, emptied and holding `callee`; the caller lowers
    // nativeDepth when the call ends.
    [[gnu::always_inline]] NativeCall& openNativeCall(GcObject* callee) {
        if (nativeDepth == nativeCalls.size()) [[unlikely]] nativeCalls.push_back(std::make_unique<NativeCall>());
        NativeCall& call = *nativeCalls[nativeDepth++];
        call.args.clear();
        call.callee = callee;
        return call;
    }
    // Replaced class definitions stay alive, so a definition pointer stays valid for the run.
    std::vector<std::shared_ptr<ClassDef>> retiredClasses;
    uint64_t classGeneration = 0;
    // The registered class of an instance, or null; remembers the last class asked for.
    const ClassDef* classOf(ClassInstanceObject* instance);
    const ClassDef* knownClassOf(ClassInstanceObject* instance); // the remembered class first, inline
    // A script method's call: its scope laid out from the instance, its body run, its fields
    // written back (the method is not async, or runs as its own task).
    // `cls` is the instance's class. Called at the call site `site` (which keeps the instance
    // reachable), it also enters the frame of the method bound as `boundName` there.
    Value runMethod(ClassInstanceObject* instance, const ClassDef* cls, FunctionDeclStmt& declaration, ValueSpan args,
                    const CallExpr* site, Name boundName);
    bool methodCallAdmitted(const FunctionDeclStmt& declaration, Name boundName, const CallExpr& site);
    Value runInMethodScope(ClassInstanceObject* instance, const ClassDef* cls, FunctionDeclStmt& declaration,
                           MethodCache& cache, Environment* scope, bool laidOut, size_t fieldCount,
                           const Value* before, bool heapFields, const CallExpr* site, Name boundName);
    void unwindMethod(const CallerState& caller, MethodInvocation* lazy, Environment* scope, size_t frames,
                      size_t mark);
    // `x.m(...)` at `node` when the method's scope layout fits the instance: the arguments go
    // straight into the new scope (see callDirect).
    // A sibling method called by name (SIBLING, from the method whose scope is `caller`) takes
    // the same road, with the caller's field variables stored before and loaded after. PLACED:
    // the site's arguments are names and constants, read in place (see argumentsInPlace).
    template <bool SIBLING, bool PLACED>
    bool callLaidOut(CallExpr& node, ClassInstanceObject* instance, FunctionDeclStmt& declaration, MethodCache& cache,
                     Environment* caller);
    bool callUnlaidMethod(CallExpr& node, ClassInstanceObject* instance, FunctionDeclStmt& declaration,
                          Environment* scope, size_t mark, size_t fieldCount);
    // A call `x.m(...)` of a method of the script instance `receiver`, which has no field `m`
    // (a field wins over a method); false (nothing evaluated) when `m` is no method of its class.
    // Otherwise the result is in lastValue.
    bool callMethod(CallExpr& node, MemberCache& member, Value receiver);
    void noteConstantFields(const ClassDef& def);
    // `m(...)` by bare name in a method body, where only a sibling method can bind `m` (see
    // VariableCache::siblingDepth); false, nothing evaluated, when it takes the general call.
    bool callSibling(CallExpr& node, const VariableCache& name);
    bool callsSibling(CallExpr& node) {
        // The resolver gave every name its cache, read or not.
        Expression* callee = node.callee.get();
        if (!callee || callee->nodeKind != NodeKind::IdentifierExpr || !callee->runtimeCache || !fastPaths)
            return false;
        auto& name = *static_cast<const VariableCache*>(callee->runtimeCache.get());
        return name.siblingDepth && callSibling(node, name);
    }
    bool callMethodGenerally(CallExpr& node, MemberCache& member, ClassInstanceObject* instance,
                             const ClassDef* def, const std::shared_ptr<FunctionDeclStmt>& method);
    const MemberCache::MethodEntry& methodEntryOf(MemberCache& member, ClassInstanceObject* instance);
    MemberCache::MethodEntry& addMethodEntry(MemberCache& member, ClassInstanceObject* instance);
    // The global `typeof` as made at start: a site that still finds it under its name may tell a
    // value's type name from its kind (see IntTreeCompiler::compileTextComparison).
    const GcObject* typeNameBuiltin = nullptr;
    // Its strings, one per type name (shared with the builtin).
    std::shared_ptr<struct TypeNameStrings> typeNames;
    Name lastClassName;
    // `this`, at hand with no guard of a function's static on paths that call nothing.
    const Name selfName{"this"};
    uint64_t lastClassGeneration = ~uint64_t(0);
    const ClassDef* lastClass = nullptr;
    // Tells this interpreter's global storage apart from any earlier one in variable caches.
    uint64_t runId;
};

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
    if (uint8_t out = variable.depth) {
        Environment* holder = scope;
        do holder = holder->parent;
        while (holder && --out);
        if (holder && slot < holder->count && holder->slots[slot].name == variable.name) [[likely]]
            return &holder->slots[slot].value;
        return nullptr;
    }
    if (slot < scope->count) {
        if (scope->slots[slot].name == variable.name) [[likely]] return &scope->slots[slot].value;
    } else if (scope == globalEnv && variable.run == runId) {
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
        if (scope && !scope->mayBind(variable.bits) && scope->parent == globalEnv && variable.run == runId)
            return variable.global;
    }
    return nullptr;
}

VESK_HOT_INLINE inline bool Interpreter::argumentsNamesOrConstants(const CallExpr& node, size_t count) {
    if (node.arguments.size() != count) return false;
    for (const auto& argument : node.arguments)
        if (!argument || (argument->runtimeShortcut != VariableShortcut && argument->runtimeShortcut != ConstantShortcut))
            return false;
    return true;
}

VESK_HOT_INLINE inline bool Interpreter::argumentsInPlace(const CallExpr& node, Environment::Slot* slots,
                                                          const Name* names, size_t count) {
    if (controlSignal != ControlSignal::None) return false;
    for (size_t i = 0; i < count; ++i) {
        const Expression* argument = node.arguments[i].get();
        if (argument->runtimeShortcut == VariableShortcut) {
            const Value* found = resolveInPlace(*static_cast<VariableCache*>(argument->runtimeCache.get()));
            if (!found) return false;
            slots[i].value = *found;
        } else {
            slots[i].value = static_cast<const ConstantCache*>(argument->runtimeCache.get())->value;
        }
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
    if (!fitsAsIs(length, node.resultCheck)) [[unlikely]] return false;
    lastValue = length;
    return true;
}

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
        auto& tree = *static_cast<const IntTreeCache*>(node.runtimeCache.get());
        return tree.eval(*this, tree);
    }
    case FieldShortcut: return fieldOperand(static_cast<MemberExpr&>(node));
    case ElementShortcut: return elementOperand(static_cast<IndexExpr&>(node));
    case PlainStringShortcut: {
        auto& literal = *static_cast<const LiteralCache*>(node.runtimeCache.get());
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
    if (node && node->runtimeShortcut == IntOperandsShortcut && controlSignal == ControlSignal::None) {
        auto& tree = *static_cast<const IntTreeCache*>(node->runtimeCache.get());
        return tree.eval(*this, tree);
    }
    return evaluate(expression);
}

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

[[gnu::always_inline]] inline void Interpreter::runEach(const std::vector<std::shared_ptr<Statement>>& statements) {
    for (const auto& pointer : statements) {
        if (controlSignal != ControlSignal::None) break;
        Statement* statement = pointer.get();
        if (statement && runOne(*statement)) return;
    }
}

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
        if (controlSignal == ControlSignal::None) returnFrom(guard.onTrue);
        return true;
    }
    case BranchPlanShortcut: {
        // The conditions are tested here: an `if` whose test fails costs no visit.
        const StatementRange& branch = chosenBranch(*static_cast<const BranchPlan*>(statement.runtimeCache.get()));
        if (branch.begin == branch.end) return false;
        // A branch of one compiled store (`best = x`, `a[i] = v`), push (`row.push(v)`) or
        // step (`count++`) runs it with no more calls.
        Statement* first = branch.begin->get();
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
    switch (statement.nodeKind) {
    case NodeKind::IfStmt: visit(static_cast<IfStmt&>(statement)); return false;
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
