/*
 * Runs a parsed program from its top-level statements to the end of its event loop, and owns the
 * state this needs: the collector, the global environment, the call limits and the roots.
 * Construction prepares the collector and the globals, and interpret then executes the statements,
 * calls a global `main` if there is one, and drains the event loop. Control passes between these
 * stages through controlSignal, where Halt skips every later stage, while C++ exceptions end in
 * the handlers of interpret. Objects held only by C++ code must be reachable from markRoots or
 * tempRoots to survive a collection.
 */
#include "runtime/interpreter/InterpreterInline.h"

#include <algorithm>

#include "runtime/async/ThreadTurns.h"
#include "runtime/interpreter/NativeFailure.h"
#include "runtime/interpreter/StackGuard.h"
#include "runtime/interpreter/ScopeResolver.h"
#include "runtime/interpreter/ThrowSites.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ArrayObject.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace vesk {

namespace {

// Room left on the native stack for unwinding and error reporting; sanitizer builds use
// much larger frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned long STACK_RESERVE = 4ul << 20;
#else
constexpr unsigned long STACK_RESERVE = 1ul << 20;
#endif

} // namespace

namespace {
// Atomic, so interpreters created on different threads still get distinct ids.
std::atomic<uint64_t> nextRunId{1};
}

Interpreter::Interpreter(DiagnosticEngine& diagnostics)
    : diagnostics(diagnostics), fastPaths(fastPathsEnabled()), runId(nextRunId++) {
    stackLimit = stackLimitOfCurrentThread(STACK_RESERVE);
    // Text that is no positive number leaves the default in place: "500" sets the limit to 500,
    // while "abc" reads as 0 and is ignored.
    if (const char* depth = std::getenv("VESK_MAX_CALL_DEPTH")) {
        long long limit = std::atoll(depth);
        if (limit > 0) maxCallDepth = size_t(limit);
    }
    // Set before the first allocation, so that a collection from here on can find the
    // interpreter's roots.
    collector.markExtraRoots = [this](GC& gc) { markRoots(gc); };
    globalEnv = collector.allocate<Environment>(nullptr);
    currentEnv = globalEnv;
    initGlobals();
    initFutureGlobals();
}

const char* Interpreter::threadStackLimit() {
    return stackLimitOfCurrentThread(STACK_RESERVE);
}

Interpreter::~Interpreter() {
    // Script threads still running or waiting must be gone before anything is freed.
    if (turns) turns->stopAll();
    tempRoots.clear();
    pinnedValues.clear();
    envPool.clear();
    globalEnv = currentEnv = nullptr;
    collector.freeAll();
}

// A new member that holds values or objects must be marked here too, or a collection may free what
// it refers to. Pooled environments are marked although no scope uses them.
void Interpreter::markRoots(GC& gc) {
    gc.markObject(globalEnv);
    EvaluationState::mark(gc);
    for (Environment* env : envPool) gc.markObject(env);
    for (const Value& value : pinnedValues) gc.markValue(value);
    heldList->mark(gc);
    if (turns) turns->mark(gc);
}

void Interpreter::setSourcePath(const std::string& path) {
    sourcePath = FilePath(path);
    if (path.empty()) return;
    try {
        // "scripts/a" gives "scripts", and a bare file name gives an empty directory. An empty
        // path returns earlier and leaves the previous directory.
        currentDirectory = std::filesystem::path(path).parent_path().string();
    } catch (...) {
    }
}

void Interpreter::interpret(Program& program) {
    size_t rootMark = tempRoots.size();
    if (fastPathsEnabled()) {
        ScopeResolver::resolveProgram(program);
        markThrowSites(program);
    }
    try {
        for (const auto& statement : program.statements) {
            if (controlSignal != ControlSignal::None) break;
            if (!statement) continue;
            std::shared_ptr<Statement> hold = statement;
            hold->accept(*this);
        }
        // Must come before the call of `main`, because the test below holds back only on Halt.
        raisePendingThrow();
        Value main = globalEnv->get(Name("main"));
        if (main.isObject() && main.object && controlSignal != ControlSignal::Halt) {
            Value result = callFunction(main, nullptr, 0, SourceLocation());
            // Rooted because the event loop may run script code, and so a collection, while the
            // future is still needed.
            tempRoots.push_back(result);
            if (FutureObject* future = futureOf(result)) {
                // Other tasks run here as well, but only until this future settles; what remains
                // is left to runAll below.
                eventLoop.runUntil([future] { return future->state != FutureState::Pending; });
                if (future->state == FutureState::Rejected)
                    throw VeskException(hold(future->error), future->errorTrace);
            }
        }
        if (controlSignal != ControlSignal::Halt) {
            eventLoop.runAll();
            // Servers the program opened are served now, until an interrupt or an error nobody
            // has shown yet (a route handler shows its own and serving goes on).
            std::function<void()> pause;
            if (eventLoop.idle)
                pause = [this] {
                    for (int i = 0; i < 5; ++i) eventLoop.idle();
                };
            eventLoop.servedEndpoints.run([this] { return diagnostics.hasUnshownErrors(); }, pause);
        }
    } catch (const VeskException& exception) {
        truncateRoots(rootMark);
        reportUncaught(exception);
        hadUncaughtException = true;
    } catch (const NativeFailure& failure) {
        // This failure carries its own location; the general handler below has none to give.
        diagnostics.error("E9000", std::string("Runtime error: ") + failure.what(), failure.location);
    } catch (const std::exception& failure) {
        diagnostics.error("E9000", std::string("Runtime error: ") + failure.what(), SourceLocation());
    }
    truncateRoots(rootMark);
}

void Interpreter::visit(Program& node) {
    for (const auto& statement : node.statements) {
        if (controlSignal != ControlSignal::None) break;
        if (statement) executeNode(*statement);
    }
}

Value Interpreter::makeString(std::string text) {
    return Value(collector.allocate<StringObject>(std::move(text)));
}

Value Interpreter::makeArray(std::vector<Value> elements) {
    return Value(collector.allocate<ArrayObject>(std::move(elements)));
}

ClassInstanceObject* Interpreter::makeInstance(Name className) {
    return collector.allocate<ClassInstanceObject>(className);
}

Value Interpreter::makeNative(Name name, NativeBody body, Value receiver) {
    return Value(collector.allocate<NativeFunctionObject>(name, std::move(body), receiver));
}

void Interpreter::runtimeError(const std::string& code, const std::string& message, const SourceLocation& location) {
    diagnostics.error(code, message, location);
}

[[gnu::noinline]] Environment* Interpreter::newEnvironment(Environment* parent) {
    return collector.allocate<Environment>(parent);
}

// Stops at the first captured environment, which relies on the rule that a captured environment's
// ancestors are all captured. With A inside B inside a captured C, it marks A and B and stops at
// C. Code that sets the flag elsewhere must keep that rule.
void Interpreter::markEnclosingCaptured(Environment* env) {
    for (; env && !env->captured; env = env->parent) env->captured = true;
}

// Always returns false, so a caller can pass the refusal straight on. With a limit of 1000 and
// 1001 frames pushed the message says 1000; if the call is refused at 300 frames, it says 300.
bool Interpreter::refuseCall(const SourceLocation& location) {
    // A method call takes two frames and is refused when both do not fit: at the limit the
    // frame of its call site may be pushed already. The number said is the limit either way.
    size_t frames = std::min(callStack.size(), maxCallDepth);
    // Only the first refusal is reported, since further ones may follow while the halted calls
    // unwind.
    if (controlSignal != ControlSignal::Halt)
        diagnostics.error("E9000",
                          "Runtime error: stack overflow: more than " + std::to_string(frames) + " nested calls",
                          location);
    controlSignal = ControlSignal::Halt;
    return false;
}

} // namespace vesk
