// Calls of async functions and methods: a future at once, the body later as a loop task.
#include "runtime/async/ThreadTurns.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/FunctionObject.h"

namespace vesk {

namespace {

std::vector<Held> holdAll(Interpreter& interp, ValueSpan args) {
    std::vector<Held> held;
    held.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) held.push_back(interp.hold(args[i]));
    return held;
}

std::vector<Value> valuesOf(const std::vector<Held>& held) {
    std::vector<Value> values;
    values.reserve(held.size());
    for (const Held& h : held) values.push_back(h->get());
    return values;
}

} // namespace

// Runs an async body and settles its future with the outcome; nothing leaves the task.
void Interpreter::settleFromTask(FutureObject* future, const std::function<Value()>& body) {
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
    std::vector<Held> heldArgs = holdAll(*this, args);
    Held heldFunction = hold(Value(function));
    FutureObject* future = newFuture();
    TempRoots roots(*this);
    roots.push(Value(future));
    Held heldFuture = hold(Value(future));
    eventLoop.post([this, heldFuture, heldFunction, heldArgs = std::move(heldArgs), location, path = sourcePath] {
        auto* future = heldFuture->get().as<FutureObject>();
        settleFromTask(future, [&] {
            std::vector<Value> values = valuesOf(heldArgs);
            FilePath callerPath = sourcePath;
            sourcePath = path;
            struct Restore {
                FilePath& target;
                FilePath value;
                ~Restore() { target = value; }
            } restore{sourcePath, callerPath};
            Value result = callScript(heldFunction->get().as<FunctionObject>(), values, location);
            raisePendingThrow();
            return result;
        });
    });
    return makeFuture(future);
}

} // namespace vesk

namespace vesk {

Value Interpreter::callAsyncMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                                   const std::vector<Value>& args) {
    std::vector<Held> heldArgs = holdAll(*this, args);
    Held heldInstance = hold(Value(instance));
    FutureObject* future = newFuture();
    TempRoots roots(*this);
    roots.push(Value(future));
    Held heldFuture = hold(Value(future));
    // The declaration stays async: this call alone runs synchronously inside its task.
    eventLoop.post([this, heldFuture, heldInstance, method, heldArgs = std::move(heldArgs)] {
        settleFromTask(heldFuture->get().as<FutureObject>(), [&] {
            return invokeMethod(heldInstance->get().as<ClassInstanceObject>(), method, valuesOf(heldArgs), true);
        });
    });
    return makeFuture(future);
}

} // namespace vesk
