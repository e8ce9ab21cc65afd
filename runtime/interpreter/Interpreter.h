#pragma once

#include "frontend/ast/AST.h"
#include "runtime/async/EventLoop.h"
#include "runtime/async/FutureObjects.h"
#include "runtime/environment/Environment.h"
#include "runtime/gc/GC.h"
#include "runtime/interpreter/ErrorObjects.h"
#include "runtime/interpreter/EvaluationState.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ScopePool.h"
#include "runtime/interpreter/StackFrame.h"
// The calls bindings make, and the value, future and held-value types they name.
#include "runtime/native/NativeApi.h"
#include "runtime/values/Value.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vesk {

class ArrayObject;
class ClassInstanceObject;
class DiagnosticEngine;
class FunctionObject;
class NativeFunctionObject;
class StringObject;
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
// Library modules never include this header: they bind through runtime/native/NativeApi.h,
// whose calls forward to the "Native bindings" section below. The bodies of the evaluator's
// inline hot paths are in InterpreterInline.h, which only the evaluator's own sources include.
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
    inline Value evaluate(const std::shared_ptr<Expression>& expression);
    // The same for a call's argument or a returned value, mostly a name or an integer tree.
    inline Value evaluateOperand(const std::shared_ptr<Expression>& expression);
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

    // ---- Native bindings: what the calls of runtime/native/NativeApi.h forward to ----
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
    // native::TempRoots with the roots reached inline, for the evaluator's own sources.
    class TempRoots : public native::TempRoots {
    public:
        explicit TempRoots(Interpreter& interpreter) : native::TempRoots(interpreter.tempRoots) {}
    };
    // The temporary roots of the running script thread (native::TempRoots finds them here).
    RootStack& rootStack() { return tempRoots; }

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
    [[gnu::always_inline]] inline Environment* acquireEnvironment(Environment* parent);
    Environment* newEnvironment(Environment* parent);
    [[gnu::always_inline]] inline void releaseEnvironment(Environment* env);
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
    inline void runStatements(const std::vector<std::shared_ptr<Statement>>& statements);
    // The same, inlined into the loops that run a body's statements on every iteration: an
    // iteration then makes no call of its own.
    [[gnu::always_inline]] inline void runEach(const std::vector<std::shared_ptr<Statement>>& statements);
    // One statement of a list by its kind and shortcuts; true when the list ends with it (a
    // return, or a guard that returned).
    [[gnu::always_inline]] inline bool runOne(Statement& statement);
    // The branch of an `if` chain whose condition holds first (the final else when none does).
    [[gnu::always_inline]] inline const StatementRange& chosenBranch(const BranchPlan& plan);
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

    // ---- The parts the native API hands out (native::diagnostics, native::collector) ----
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
    inline bool enterCall(const SourceLocation& location);
    // Room for one more call: native stack left and the call depth under its limit.
    inline bool withinCallLimits() const;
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
    inline void leaveCall(Environment* callerEnv, Environment* scope);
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
    inline bool lengthInPlace(CallExpr& node);
    // `x.length()` at a site marked LengthShortcut, as evaluate gives it.
    Value lengthCall(CallExpr& node);
    // String method calls read in place (TextMethodShortcut): marks `node` when its receiver and
    // arguments qualify; runs one, taking the full call when the receiver holds no string there.
    void considerTextMethod(CallExpr& node, const MemberExpr& member);
    inline Value textMethodInPlace(CallExpr& node);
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
    inline Value evaluateCall(CallExpr& node);
    void callValue(CallExpr& node, Value callee);
    void refuseMemberCall(CallExpr& node, Value receiver, Value callee);
    // The call of what the member read of a member call gave for `receiver`.
    inline void callMemberValue(CallExpr& node, Value receiver, Value callee);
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
    inline Value* knownGlobal(const VariableCache& variable);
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
    inline void runBody(BlockStmt& body);
    // The value a body with a ReturnPlan returns: its steps in order, the first guard that
    // holds picking its return; a statement that threw or halted the run ends it with null, and
    // so does a body that ends without a return.
    inline Value runReturnPlan(const ReturnPlan& plan);
    // A plan's `let` or store whose shortcut changed since, by the statement loop's dispatch;
    // out of line, so that a call's frame does not grow by a copy of that dispatch.
    void runPlannedStatement(Statement& statement);
    inline Value returnedBy(ReturnStmt& node);
    // Evaluates the returned value and raises Return (nothing after a halt).
    inline void returnFrom(ReturnStmt& node);
    // What a call saves of its caller while the callee runs in `scope`.
    struct CallerState {
        Environment* env;
        Value returnValue;
        ControlSignal signal;
    };
    // Inlined into the one method call path that uses it: a call out and back costs more than it.
    [[gnu::always_inline]] inline CallerState enterScope(Environment* scope);
    void bindParameters(Environment* scope, const std::vector<Name>& parameters, ValueSpan args);
    // A script exception starts to travel: the value and the frames of the calls in progress.
    void raiseThrow(Value value) {
        thrown = value;
        thrownTrace = callStack.capture();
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
    [[gnu::always_inline]] inline void endCallSite(const CallExpr& node);
    inline void leaveScope(const CallerState& caller);
    // After a loop body: consumes Break (true: leave) and Continue; a pending Return leaves too.
    inline bool loopEnds();
    // A zero divisor met by an integer tree's operation: reported as the generic path reports it;
    // the operation is null, whose integer an enclosing operation reads as 0.
    Value zeroDivisor(const BinaryExpr& node);
    // The generic path's result of `node`'s operator on two values: two ints under an operator
    // that cannot fail combine at once, and so do two strings under a comparison and any two
    // values under `&&` and `||` (their truth); anything else goes to binaryGeneric (both rooted
    // meanwhile).
    [[gnu::always_inline]] inline Value genericOperation(const BinaryExpr& node, Value left, Value right);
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
    [[gnu::always_inline]] inline void assignName(AssignStmt& node);
    // `name op= value` once its target is known (CompoundNameShortcut): two numbers are
    // combined at once; anything else takes compoundStore.
    void compoundAssignName(AssignStmt& node);
    // The store of `name op= value` once the value is read, for what is not two numbers: a
    // string on the left is joined at once; any other pair takes storeCompoundName, as the full
    // assignment does.
    void compoundStore(AssignStmt& node, VariableCache& variable, Value value);
    // `s += t` of two strings whose join extends the buffer of `s` (GC::extendInPlace) with no
    // collection due: stored into `slot` at once, nothing to root. False, nothing done, else.
    [[gnu::always_inline]] inline bool appendInPlace(const AssignStmt& node, Value* slot, const Value& operand);
    void storeCompoundName(AssignStmt& node, VariableCache& variable, Value value);
    static void storeFieldCompiled(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache);
    void compileFieldStore(AssignStmt& node, AssignCache& cache, Expression& receiver);
    // An assignment its store function runs whole: `x[i] = value` once its target is known
    // (CompiledStoreShortcut: the value, the array and the index in that order, as the full
    // assignment takes them; reading the array and the index allocates nothing, so the value
    // needs no rooting) or `name = value` (NameStoreShortcut).
    inline void storeCompiled(AssignStmt& node);
    // An assignment by the shortcut it has at this moment.
    [[gnu::always_inline]] inline void runAssign(AssignStmt& node);
    // `name++` or `name--` as a statement (StepNameShortcut): an int stepped where it lies, as
    // visit(UnaryExpr) steps it; anything else by the full step.
    [[gnu::always_inline]] inline void stepName(ExprStmt& node);
    // `x.push(v)` as a statement once it is compiled (PushStatementShortcut).
    inline void pushStatement(ExprStmt& node);
    // The push of `value` into `array` that `call` makes, `value` read in place: a value that
    // fits goes in at once, any other is admitted as the call admits it.
    [[gnu::always_inline]] inline void pushInPlace(CallExpr& call, Value receiver, Value value);
    // The rest of pushInPlace: the array grows (the collector is told), or the value is admitted.
    void pushAdmitted(CallExpr& call, Value receiver, Value value);
    // A `let` compiled whole (LetStoreShortcut).
    inline void bindCompiled(VarDeclStmt& node);
    // The store of `target[index] = value` once all three are read: out of range is reported,
    // a value of the wrong kind admitted as the variable and the array take it.
    [[gnu::always_inline]] inline void storeElement(AssignStmt& node, IndexExpr& target, ArrayObject* array, Value index,
                                             Value value);
    // The store of `target[index] op= value` once all three are read: the element and the
    // value combined as compound combines them, then stored as storeElement stores.
    void storeCompoundElement(AssignStmt& node, IndexExpr& target, ArrayObject* array, Value index, Value value);
    // A `let` with an initializer once its name is known (LetShortcut), as visit(VarDeclStmt) runs it.
    [[gnu::always_inline]] inline void declare(VarDeclStmt& node);
    void outOfBoundsStore(const IndexExpr& target, int64_t index, size_t size);
    // The truth of a condition; integer comparisons are decided without making a value.
    inline bool test(const std::shared_ptr<Expression>& condition);
    bool testOtherwise(const std::shared_ptr<Expression>& condition);
    // The statements of a body that is a block defining no names; null for any other body.
    inline const StmtList* statementsWithoutScope(const std::shared_ptr<Statement>& body);
    // The same on a block's first run: its cache is made here.
    const StmtList* firstStatementsWithoutScope(const std::shared_ptr<Statement>& body);
    // The statements of a body that is a block binding names of its own, when fast paths are on
    // (a loop then runs them in one LoopBodyScope); null for any other body.
    inline const StmtList* statementsInOwnScope(const std::shared_ptr<Statement>& body);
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
    [[gnu::always_inline]] inline Value fieldOperand(MemberExpr& node);
    inline Value elementOperand(IndexExpr& node);
    // The element a read marked inPlace finds with nothing reported or run: its array and index
    // where they lie and the index in range. Null for anything else, which its read function
    // reads again in full (reading names and constants changes nothing).
    [[gnu::always_inline]] inline const Value* elementInPlace(const ElementCache& cache);
    // The index of an element read whose index is a constant or names read in place (see
    // ElementCache::inPlace), as its tree computes it; false when a name is not found where
    // its address says or holds no int.
    [[gnu::always_inline]] inline bool indexInPlace(const ElementCache& cache, uint64_t& at);
    // How many element reads in place `object` chains before its name or field read in place;
    // ELEMENT_CHAIN_DEPTH when it is no such chain.
    static int elementChainDepth(const Expression& object);
    static constexpr int ELEMENT_CHAIN_DEPTH = 4;
    Value splitToArray(std::string_view text, std::string_view separator);
    // A string method's result that is a piece of its receiver's text: a new string, except that
    // a one-byte piece is the one string this interpreter keeps for that byte (strings never
    // change, so scanning a text byte by byte makes none).
    inline Value pieceOf(std::string_view piece);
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
    inline Value partOf(Value receiver, std::string_view whole, std::string_view piece);
    Value applyArrayMethod(ArrayMethod method, ArrayObject* array, ValueSpan args, const SourceLocation& location);
    Value stringMethod(Value receiver, const MemberCache& member);
    Value arrayMethod(ArrayObject* array, const MemberCache& member);
    Value boundMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method);
    Value siblingMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                        const std::shared_ptr<MethodCallState>& call);
    // A new string of both values' texts joined. A string on the left is extended in its
    // growing buffer where it can be (see GC::joinStrings): appends cost the bytes appended.
    inline Value concatenate(const Value& left, const Value& right);
    // Whether fast paths run (see fastPathsEnabled), kept at hand for the ones taken per access.
    const bool fastPaths;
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
    inline Value admit(Value value, ValueCheck check, const SourceLocation& location, const char* what,
                const std::string& name = std::string());
    // Whether admit gives `value` back as it is at once: it fits as it is, or it is an instance
    // where its class is due, an array already held as the element kind due, or a tuple admitted
    // here before and unchanged since (every call or push passing one comes here).
    [[gnu::always_inline]] inline bool passesAgain(const Value& value, ValueCheck check) const;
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
    inline Value* resolve(VariableCache& variable);
    // The same where it is found without a search (at its address, or a global found before);
    // null otherwise, when only resolve tells whether it is bound. Calls nothing.
    inline Value* resolveInPlace(VariableCache& variable);
    // Whether the site gives `count` arguments, each a name or a constant.
    static inline bool argumentsNamesOrConstants(const CallExpr& node, size_t count);
    // Binds such arguments into `slots` under `names` when each name is found where its address
    // says: reading those runs nothing, allocates nothing and leaves each reachable where it
    // lies. False otherwise (the slots written on the way are the caller's to drop).
    inline bool argumentsInPlace(const CallExpr& node, Environment::Slot* slots, const Name* names, size_t count);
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
    [[gnu::always_inline]] inline NativeCall& openNativeCall(GcObject* callee);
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
    inline bool callsSibling(CallExpr& node);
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

} // namespace vesk
