// The script face of futures ("Future" objects and their methods) and waiting for a future.
#include "runtime/interpreter/ClassDef.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/FunctionObject.h"

#include <cstdio>

namespace vesk {

// Accepts a bare future or an instance whose "__future__" field holds one. Null means a plain
// value, which callers such as futureAll and then pass on as it is.
FutureObject* Interpreter::futureOf(const Value& value) {
    static const Name futureField("__future__");
    if (auto* future = value.as<FutureObject>()) return future;
    if (auto* instance = value.as<ClassInstanceObject>()) return instance->getField(futureField).as<FutureObject>();
    return nullptr;
}

Value Interpreter::makeFuture(FutureObject* future) {
    return futureObjects.make(future);
}

// Runs the event loop inside the current call until the future settles, so other tasks and
// callbacks may run before this returns.
Value Interpreter::awaitFuture(FutureObject* future) {
    TempRoots roots(*this);
    roots.push(Value(future));
    bool settled = eventLoop.runUntil(
        [this, future] { return future->state != FutureState::Pending || controlSignal == ControlSignal::Halt; });
    // Tested before the outcome: after a halt the empty result says nothing about the future,
    // which may still be pending.
    if (controlSignal == ControlSignal::Halt) return Value();
    if (!settled) {
        // Nothing left could ever settle it (it may wait on itself): end the run instead of
        // polling forever.
        diagnostics.error("E9000", "Runtime error: await on a future that can never complete: nothing is left "
                                   "that could settle it", SourceLocation());
        controlSignal = ControlSignal::Halt;
        return Value();
    }
    // The error is held by the exception because the temporary roots end as it leaves. A rejection
    // without a trace, as from Future.rejected, gets the stack of this await.
    if (future->state == FutureState::Rejected)
        throw VeskException(hold(future->error),
                            future->errorTrace.empty() ? callStack.capture() : CapturedStack(future->errorTrace));
    if (future->state == FutureState::Cancelled)
        throw VeskException(hold(createError("Future was cancelled", "CancellationError")), callStack.capture());
    return future->value;
}

void Interpreter::reportUncaught(const VeskException& exception) {
    TempRoots roots(*this);
    roots.push(exception.value);
    // This text stays in use if the value has no usable toString method or if calling it throws.
    std::string text = exception.value.toString();
    // An error object (or any instance with a toString method) is reported by its own text.
    if (auto* instance = exception.value.as<ClassInstanceObject>()) {
        Value method = instance->getField(Name("toString"));
        bool callable = method.as<NativeFunctionObject>() || method.as<FunctionObject>();
        auto cls = classes.find(instance->className);
        // Script code runs here while an exception is already being reported, so a second failure
        // is swallowed to let the report still come out.
        try {
            if (callable) {
                text = callFunction(method, nullptr, 0, SourceLocation()).toString();
            } else if (cls != classes.end()) {
                int index = cls->second->findMethod(Name("toString"));
                if (index >= 0) text = invokeMethod(instance, cls->second->methods[index], {}).toString();
            }
        } catch (...) {
        }
    }
    // Flushed first so that the program's own output appears before the report.
    std::fflush(stdout);
    std::string report = "Unhandled Exception: " + text + "\n";
    // An exception without frames falls back to the current call stack.
    std::string trace = exception.stackTrace.empty() ? formatStackTrace(callStack.begin(), callStack.end())
                                                     : formatStackTrace(exception.stackTrace.frames());
    if (!trace.empty()) report += trace + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}

} // namespace vesk
