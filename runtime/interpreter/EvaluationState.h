#pragma once

#include "runtime/interpreter/CallStack.h"
#include "runtime/interpreter/RootStack.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

class Environment;
class GC;
class GcObject;

// Halt is the interpreter's own: a fatal error (runaway recursion) unwinds the whole run
// without a native exception, since throwing from a very deep native stack is not safe
// everywhere; nothing clears it. Throw is a script exception in flight (see `thrown`): it
// travels out of statements and calls as Return does, and becomes a VeskException only
// where native code waits for the call's outcome.
enum class ControlSignal : uint8_t { None = 0, Return = 1, Break = 2, Continue = 3, Halt = 4, Throw = 5 };

// One native call in progress: its arguments and the function itself. A script call site
// evaluates the arguments straight into `args`, so they and the callee stay reachable from
// here alone until the call ends.
struct NativeCall {
    std::vector<Value> args;
    GcObject* callee = nullptr;
};

// The field values a method call started with, which its end compares its field variables
// against: kept reachable while the call lasts, so that a string is still there to compare by
// content and no new object can take the address of one the call started with. Each record
// lives in the native frame of its call; the calls in progress link theirs innermost first.
// Filled in only when linked: a call that keeps none costs no store.
struct EntrySnapshot {
    const Value* values;
    size_t count;
    const EntrySnapshot* outer;
    const Environment* scope; // the call's own
};

// What one script thread evaluates with. The interpreter runs on one of these at a time; the
// states of the other script threads wait aside until their turn comes (see ThreadTurns).
struct EvaluationState {
    Environment* currentEnv = nullptr;
    // The result of the expression evaluated last.
    Value lastValue;
    Value returnValue;
    ControlSignal controlSignal = ControlSignal::None;
    // While Throw is pending: the thrown value (a root), the frames of the calls it was thrown
    // in (innermost last; shared with the call stack's last capture, see CallStack::capture),
    // and a return, break or continue that a finally block raised beneath it, which a catch
    // restores.
    Value thrown;
    CapturedStack thrownTrace;
    ControlSignal thrownOver = ControlSignal::None;
    // Values native code and evaluation hold in locals, kept reachable until popped.
    RootStack tempRoots;
    // A script call whose arguments are being evaluated into its new scope: the scope and the
    // function are reachable from nothing else yet. One call at a time holds these; a call
    // among another's arguments moves the outer pair to tempRoots while it runs.
    Environment* fillingScope = nullptr;
    GcObject* fillingCallee = nullptr;
    CallStack callStack;
    // The innermost method call's entry snapshot that holds a string or an object; null when none.
    const EntrySnapshot* entrySnapshots = nullptr;
    // The native calls in progress by nesting depth, their storage reused so a call allocates
    // none; each record stays where it is while deeper ones are added. The collector marks the
    // arguments and the callee of each (see NativeCall).
    std::vector<std::unique_ptr<NativeCall>> nativeCalls;
    size_t nativeDepth = 0;
    // Where the script called the native function running now; null outside natives.
    const SourceLocation* nativeSite = nullptr;
    // Lowest address the thread's native stack may reach before calls are refused.
    const char* stackLimit = nullptr;

    // Marks everything the state keeps reachable.
    void mark(GC& gc) const;
};

} // namespace vesk
