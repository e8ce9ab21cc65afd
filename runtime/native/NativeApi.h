#pragma once

#include "frontend/DiagnosticEngine.h"
#include "frontend/SourceLocation.h"
#include "runtime/async/EventLoop.h"
#include "runtime/async/FutureObject.h"
#include "runtime/async/HeldValues.h"
#include "runtime/gc/GC.h"
#include "runtime/interpreter/RootStack.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/NativeFunctionObject.h"
#include "runtime/objects/StringObject.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueSpan.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vesk {

// The evaluator. Library code holds it by reference only and reaches it through the calls
// below; its class (runtime/interpreter/Interpreter.h) is the evaluator's own business.
class Interpreter;
class ThreadTurns;
class VeskException;

// What a library binding may ask of the interpreter that runs it: the whole contract between a
// library module and the evaluator. A binding reads its arguments with NativeArgs, builds its
// module and script objects with ObjectBuilder, and calls these for everything else:
//   native::makeString(interp, text), native::TempRoots roots(interp), native::eventLoop(interp)
// Every call may collect unless it says otherwise: values held only in native locals are kept
// reachable with TempRoots meanwhile.
namespace native {

// ---- Values ----
// A new String value that takes over `text`.
Value makeString(Interpreter& interp, std::string text);
// A new array that takes over `elements`; the caller keeps heap elements rooted until then.
Value makeArray(Interpreter& interp, std::vector<Value> elements = {});
// A new instance of the given class name, with no fields.
ClassInstanceObject* makeInstance(Interpreter& interp, Name className);
// A new native function value. `receiver` is kept alive for as long as the function lives.
Value makeNative(Interpreter& interp, Name name, NativeBody body, Value receiver = Value());
// Binds a name in the global scope, replacing an earlier binding (a module publishing itself).
void defineGlobal(Interpreter& interp, Name name, Value value);

// ---- Keeping values reachable ----
// The temporary roots of the script thread that runs now.
RootStack& tempRoots(Interpreter& interp);
// Keeps values reachable for the collector while native code holds them in locals:
//   native::TempRoots roots(interp); roots.push(value); ... (popped when `roots` goes out of scope)
class TempRoots {
public:
    explicit TempRoots(Interpreter& interp) : TempRoots(tempRoots(interp)) {}
    explicit TempRoots(RootStack& stack) : stack(stack), mark(stack.size()) {}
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
// Keeps a value reachable until the interpreter is destroyed.
void pin(Interpreter& interp, Value value);
// Keeps a value reachable for as long as the returned handle (or a copy) lives: what tasks,
// timers and future callbacks capture.
Held hold(Interpreter& interp, Value value);
// The collector: for allocating library objects (NativeHolder) and for counting native storage.
GC& collector(Interpreter& interp);

// ---- Calls and errors ----
// Calls any callable script value; missing arguments read as null, extra ones are ignored. A
// script exception the call raised leaves it as a VeskException.
Value callFunction(Interpreter& interp, const Value& callee, ValueSpan args, const SourceLocation& location);
Value callFunction(Interpreter& interp, const Value& callee, const Value* args, size_t count,
                   const SourceLocation& location);
// An error object of class `name` ("Error" when empty) with message, name, stack and methods.
Value createError(Interpreter& interp, const std::string& message, const std::string& name);
// Throws a script exception carrying createError(message, name) and the current call stack.
[[noreturn]] void throwError(Interpreter& interp, const std::string& message, const std::string& name = "Error");
// Prints a script exception nobody caught on standard error, as an uncaught exception of the
// main program is printed (its text and its stack trace); the run goes on.
void reportUncaught(Interpreter& interp, const VeskException& exception);
// Records a runtime error diagnostic (the run goes on).
void runtimeError(Interpreter& interp, const std::string& code, const std::string& message,
                  const SourceLocation& location);
// The run's diagnostics: what a server prints as its handlers fail.
DiagnosticEngine& diagnostics(Interpreter& interp);
// Where the innermost call in progress was made: for a native running now its call site, with
// the file the call stands in.
SourceLocation innermostCallLocation(Interpreter& interp);

// ---- Futures, the event loop and threads ----
EventLoop& eventLoop(Interpreter& interp);
// A new pending future (a collector object: root it while native code holds it).
FutureObject* newFuture(Interpreter& interp);
// The script face of a future: a "Future" object with its methods.
Value makeFuture(Interpreter& interp, FutureObject* future);
// The future a value denotes (a future, or an instance whose "__future__" holds one), or null.
FutureObject* futureOf(const Value& value);
// Runs the loop until the future settles; a rejection or cancellation is thrown.
Value awaitFuture(Interpreter& interp, FutureObject* future);
// The turn-taking of script threads: null until the thread module is first used.
ThreadTurns* threadTurns(Interpreter& interp);

// ---- The script being run ----
// The arguments the script was started with.
const std::vector<std::string>& getScriptArguments(Interpreter& interp);
// Runs a script file in the current scope (relative paths from the script's folder).
void executeScriptFile(Interpreter& interp, const std::string& path);

} // namespace native
} // namespace vesk
