#pragma once

#include "runtime/environment/Environment.h"
#include "runtime/interpreter/InterpreterInline.h"

namespace vesk {

// The scope of a loop body that is a block binding names of its own. Every iteration starts in
// an empty scope whose parent is the scope around the body, as if the block took one from the
// pool and gave it back; here the loop keeps one scope for all of them instead and only drops
// its bindings after an iteration. An iteration whose scope something captured (a closure made
// in the body) leaves that scope to its captors, and the next one takes a new scope.
//
// Between iterations (while the condition or the increment runs) the scope is not current, so
// it is held in the temporary roots. A loop that ends normally gives the scope back; one that
// an exception leaves does not, as a block left by an exception does not release its scope.
class LoopBodyScope {
public:
    explicit LoopBodyScope(Interpreter& interpreter)
        : interpreter(interpreter), outer(interpreter.currentEnv), rootAt(interpreter.tempRoots.size()) {
        scope = interpreter.acquireEnvironment(outer);
        interpreter.tempRoots.push_back(Value(static_cast<GcObject*>(scope)));
    }
    LoopBodyScope(const LoopBodyScope&) = delete;
    LoopBodyScope& operator=(const LoopBodyScope&) = delete;

    // One iteration: the statements in the body's scope, then the scope around it current again.
    [[gnu::always_inline]] void run(const StmtList& statements) {
        if (scope->captured) [[unlikely]] renew();
        interpreter.currentEnv = scope;
        interpreter.runEach(statements);
        interpreter.currentEnv = outer;
        if (!scope->captured) [[likely]] scope->dropBindings();
    }

    // After the loop: the scope goes back to the pool, unless something captured it.
    void end() {
        interpreter.releaseEnvironment(scope);
        interpreter.truncateRoots(rootAt);
    }

private:
    Interpreter& interpreter;
    Environment* outer;
    Environment* scope;
    size_t rootAt; // where the scope is held among the temporary roots

    void renew() {
        scope = interpreter.acquireEnvironment(outer);
        interpreter.tempRoots.replace(rootAt, Value(static_cast<GcObject*>(scope)));
    }
};

} // namespace vesk
