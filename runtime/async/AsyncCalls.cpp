// Calls of async functions and methods: a future at once, the body later as a loop task.
#include "runtime/async/ThreadTurns.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/FunctionObject.h"

namespace vesk {

// Runs an async body and settles its future with the outcome; nothing leaves the task.
template <typename Body> void Interpreter::settleFromTask(FutureObject* future, const Body& body) {
    try {
        Value result = body();
        TempRoots roots(*this);
        roots.push(result);
        if (FutureObject* inner = futureOf(result)) {
            Held outer = hold(Value(future));
            Held heldInner = hold(Value(inner));
            inner->addOnResolved([this, outer, heldInner](Value v) {
                outer->get().as<FutureObject>()->resolve(v, &eventLoop);
            }, &eventLoop);
            inner->addOnRejected([this, outer, heldInner](Value e) {
                outer->get().as<FutureObject>()->reject(e, &eventLoop, {});
            }, &eventLoop);
        } else {
            future->resolve(result, &eventLoop);
        }
    } catch (const VeskException& exception) {
        future->reject(exception.value, &eventLoop, exception.stackTrace);
    } catch (const ThreadStopped&) {
        throw;
    } catch (const std::exception& failure) {
        future->reject(createError(failure.what(), "Error"), &eventLoop, {});
    }
}

Value Interpreter::callAsync(FunctionObject* function, ValueSpan args, const SourceLocation& location) {
    // `args` may point into the temporary roots: they are held before anything is pushed there.
    // Held as [future, callee, arguments...], the future's slot filled once it is made.
    const Value head[2] = {Value(), Value(function)};
    auto held = std::make_shared<HeldGroup>(heldList, ValueSpan(head, 2), args);
    FutureObject* future = newFuture();
    held->fill(0, Value(future));
    eventLoop.post([this, held, location, path = sourcePath] {
        const auto run = [&] {
            FilePath callerPath = sourcePath;
            sourcePath = path;
            struct Restore {
                FilePath& target;
                FilePath value;
                ~Restore() { target = value; }
            } restore{sourcePath, callerPath};
            Value result = callScript((*held)[1].as<FunctionObject>(), held->from(2), location);
            raisePendingThrow();
            return result;
        };
        settleFromTask((*held)[0].as<FutureObject>(), run);
    });
    return makeFuture(future);
}

} // namespace vesk

namespace vesk {

Value Interpreter::callAsyncMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                                   const std::vector<Value>& args) {
    // Held as [future, instance, arguments...], the future's slot filled once it is made.
    const Value head[2] = {Value(), Value(instance)};
    auto held = std::make_shared<HeldGroup>(heldList, ValueSpan(head, 2), ValueSpan(args));
    FutureObject* future = newFuture();
    held->fill(0, Value(future));
    // The declaration stays async: this call alone runs synchronously inside its task.
    eventLoop.post([this, held, method] {
        const auto run = [&] {
            return invokeMethod((*held)[1].as<ClassInstanceObject>(), method, held->from(2).toVector(), true);
        };
        settleFromTask((*held)[0].as<FutureObject>(), run);
    });
    return makeFuture(future);
}

} // namespace vesk
