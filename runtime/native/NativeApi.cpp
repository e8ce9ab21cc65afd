/*
 * Implements the calls that library bindings make on the interpreter, each as a thin forward to a
 * method or member of the Interpreter passed in. No state is kept here, so results and failures
 * are the interpreter's own. Text, element vectors and native bodies are moved through, not
 * copied.
 */
#include "runtime/native/NativeApi.h"

#include "runtime/interpreter/Interpreter.h"

namespace vesk::native {

// Each call forwards to the interpreter: bindings compile against the declarations alone.

Value makeString(Interpreter& interp, std::string text) { return interp.makeString(std::move(text)); }

Value makeArray(Interpreter& interp, std::vector<Value> elements) { return interp.makeArray(std::move(elements)); }

ClassInstanceObject* makeInstance(Interpreter& interp, Name className) { return interp.makeInstance(className); }

Value makeNative(Interpreter& interp, Name name, NativeBody body, Value receiver) {
    return interp.makeNative(name, std::move(body), receiver);
}

void defineGlobal(Interpreter& interp, Name name, Value value) { interp.defineGlobal(name, value); }

// TempRoots notes this stack's size when built and truncates back to it when destroyed, so nested
// scopes must end in reverse order of their making.
RootStack& tempRoots(Interpreter& interp) { return interp.rootStack(); }

void pin(Interpreter& interp, Value value) { interp.pin(value); }

Held hold(Interpreter& interp, Value value) { return interp.hold(value); }

// A reference to the interpreter's own member, as with diagnostics and eventLoop: it must not
// outlive the interpreter.
GC& collector(Interpreter& interp) { return interp.collector; }

Value callFunction(Interpreter& interp, const Value& callee, ValueSpan args, const SourceLocation& location) {
    return interp.callFunction(callee, args, location);
}

// For arguments that lie in plain memory: `args` must point at `count` values that stay in place
// during the call.
Value callFunction(Interpreter& interp, const Value& callee, const Value* args, size_t count,
                   const SourceLocation& location) {
    return interp.callFunction(callee, args, count, location);
}

Value createError(Interpreter& interp, const std::string& message, const std::string& name) {
    return interp.createError(message, name);
}

// Declared [[noreturn]], so the interpreter's throwError must always leave by an exception; coming
// back from here would be undefined behaviour.
void throwError(Interpreter& interp, const std::string& message, const std::string& name) {
    interp.throwError(message, name);
}

void reportUncaught(Interpreter& interp, const VeskException& exception) { interp.reportUncaught(exception); }

void runtimeError(Interpreter& interp, const std::string& code, const std::string& message,
                  const SourceLocation& location) {
    interp.runtimeError(code, message, location);
}

DiagnosticEngine& diagnostics(Interpreter& interp) { return interp.diagnostics; }

SourceLocation innermostCallLocation(Interpreter& interp) { return interp.innermostCallLocation(); }

EventLoop& eventLoop(Interpreter& interp) { return interp.eventLoop; }

FutureObject* newFuture(Interpreter& interp) { return interp.newFuture(); }

Value makeFuture(Interpreter& interp, FutureObject* future) { return interp.makeFuture(future); }

// Static in the interpreter, hence no `interp` parameter: the answer comes from the value alone.
// Callers must check for null before using it.
FutureObject* futureOf(const Value& value) { return Interpreter::futureOf(value); }

Value awaitFuture(Interpreter& interp, FutureObject* future) { return interp.awaitFuture(future); }

ThreadTurns* threadTurns(Interpreter& interp) { return interp.threadTurns(); }

// Returned by reference, so a caller that keeps the arguments beyond the interpreter's life needs
// a copy.
const std::vector<std::string>& getScriptArguments(Interpreter& interp) { return interp.getScriptArguments(); }

void executeScriptFile(Interpreter& interp, const std::string& path) { interp.executeScriptFile(path); }

} // namespace vesk::native
