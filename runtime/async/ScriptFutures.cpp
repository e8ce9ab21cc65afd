// The script face of futures ("Future" objects and their methods) and waiting for a future.
#include "runtime/interpreter/ClassDef.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/FunctionObject.h"

#include <cstdio>

namespace vesk {

namespace {

const SourceLocation& callbackLocation() {
    static const SourceLocation location = [] {
        SourceLocation made;
        made.line = 1;
        made.column = 1;
        return made;
    }();
    return location;
}

} // namespace

FutureObject* Interpreter::futureOf(const Value& value) {
    if (auto* future = value.as<FutureObject>()) return future;
    if (auto* instance = value.as<ClassInstanceObject>()) return instance->getField(Name("__future__")).as<FutureObject>();
    return nullptr;
}

namespace {

// Runs a script callback on behalf of a future; what it throws becomes the chained future's
// rejection instead of leaving the loop.
void settleWith(Interpreter& interp, FutureObject* chained, const std::function<void()>& body) {
    try {
        body();
    } catch (const VeskException& exception) {
        chained->reject(exception.value, &interp.eventLoop, exception.stackTrace);
    } catch (const std::exception& failure) {
        chained->reject(interp.createError(failure.what(), "Error"), &interp.eventLoop, {});
    }
}

// Settles `chained` with the outcome of `inner` once that settles.
void adopt(Interpreter& interp, FutureObject* inner, FutureObject* chained) {
    Held holdInner = interp.hold(Value(inner));
    Held holdChained = interp.hold(Value(chained));
    inner->addOnResolved([&interp, holdInner, holdChained](Value v) {
        holdChained->get().as<FutureObject>()->resolve(v, &interp.eventLoop);
    }, &interp.eventLoop);
    inner->addOnRejected([&interp, holdInner, holdChained](Value e) {
        holdChained->get().as<FutureObject>()->reject(e, &interp.eventLoop, {});
    }, &interp.eventLoop);
}

} // namespace

Value Interpreter::makeFuture(FutureObject* future) {
    TempRoots roots(*this);
    roots.push(Value(future));
    ClassInstanceObject* object = makeInstance(Name("Future"));
    Value self = roots.push(Value(object));
    Value futureValue(future);
    object->setField(Name("__future__"), futureValue);

    object->setField(Name("then"), makeNative(Name("then"), [this, future](const std::vector<Value>& args) {
        Value onValue = args.size() > 0 ? args[0] : Value();
        Value onError = args.size() > 1 ? args[1] : Value();
        FutureObject* chained = newFuture();
        TempRoots roots(*this);
        roots.push(Value(chained));
        Held source = hold(Value(future));
        Held heldChained = hold(Value(chained));
        Held valueCallback = hold(onValue);
        Held errorCallback = hold(onError);
        future->addOnResolved([this, source, heldChained, valueCallback](Value v) {
            auto* chained = heldChained->get().as<FutureObject>();
            const Value& callback = valueCallback->get();
            if (!callback.isObject()) return chained->resolve(v, &eventLoop);
            settleWith(*this, chained, [&] {
                TempRoots roots(*this);
                roots.push(v);
                Value result = roots.push(callFunction(callback, &v, 1, callbackLocation()));
                if (FutureObject* inner = futureOf(result)) adopt(*this, inner, chained);
                else chained->resolve(result, &eventLoop);
            });
        }, &eventLoop);
        future->addOnRejected([this, source, heldChained, errorCallback](Value e) {
            auto* chained = heldChained->get().as<FutureObject>();
            const Value& callback = errorCallback->get();
            if (!callback.isObject()) return chained->reject(e, &eventLoop, {});
            settleWith(*this, chained, [&] {
                TempRoots roots(*this);
                roots.push(e);
                chained->resolve(callFunction(callback, &e, 1, callbackLocation()), &eventLoop);
            });
        }, &eventLoop);
        return makeFuture(chained);
    }, futureValue));

    object->setField(Name("catchError"), makeNative(Name("catchError"), [this, object](const std::vector<Value>& args) {
        Value then = object->getField(Name("then"));
        if (!then.isObject()) return Value();
        Value pair[2] = {Value(), args.empty() ? Value() : args[0]};
        return callFunction(then, pair, 2, callbackLocation());
    }, self));

    object->setField(Name("finally"), makeNative(Name("finally"), [this, future](const std::vector<Value>& args) {
        FutureObject* chained = newFuture();
        TempRoots roots(*this);
        roots.push(Value(chained));
        Held source = hold(Value(future));
        Held heldChained = hold(Value(chained));
        Held callback = hold(args.empty() ? Value() : args[0]);
        future->addOnFinally([this, source, heldChained, callback] {
            if (callback->get().isObject()) {
                try {
                    callFunction(callback->get(), nullptr, 0, callbackLocation());
                } catch (const std::exception&) {
                    // The callback's failure changes nothing: the source's outcome goes on.
                }
            }
            auto* from = source->get().as<FutureObject>();
            auto* to = heldChained->get().as<FutureObject>();
            switch (from->state) {
            case FutureState::Resolved: to->resolve(from->value, &eventLoop); break;
            case FutureState::Rejected: to->reject(from->error, &eventLoop, from->errorTrace); break;
            case FutureState::Cancelled: to->cancel(&eventLoop); break;
            default: break;
            }
        }, &eventLoop);
        return makeFuture(chained);
    }, futureValue));

    object->setField(Name("getResult"), makeNative(Name("getResult"), [future](const std::vector<Value>&) {
        return future->state == FutureState::Resolved ? future->value : Value();
    }, futureValue));
    object->setField(Name("isCompleted"), makeNative(Name("isCompleted"), [future](const std::vector<Value>&) {
        return Value::fromBool(future->state != FutureState::Pending);
    }, futureValue));
    object->setField(Name("isCancelled"), makeNative(Name("isCancelled"), [future](const std::vector<Value>&) {
        return Value::fromBool(future->state == FutureState::Cancelled);
    }, futureValue));
    object->setField(Name("cancel"), makeNative(Name("cancel"), [this, future](const std::vector<Value>&) {
        future->cancel(&eventLoop);
        return Value();
    }, futureValue));
    object->setField(Name("getState"), makeNative(Name("getState"), [this, future](const std::vector<Value>&) {
        switch (future->state) {
        case FutureState::Pending: return makeString("pending");
        case FutureState::Resolved: return makeString("resolved");
        case FutureState::Rejected: return makeString("rejected");
        case FutureState::Cancelled: return makeString("cancelled");
        }
        return makeString("unknown");
    }, futureValue));
    return self;
}

Value Interpreter::awaitFuture(FutureObject* future) {
    TempRoots roots(*this);
    roots.push(Value(future));
    bool settled = eventLoop.runUntil(
        [this, future] { return future->state != FutureState::Pending || controlSignal == ControlSignal::Halt; });
    if (controlSignal == ControlSignal::Halt) return Value();
    if (!settled) {
        // Nothing left could ever settle it (it may wait on itself): end the run instead of
        // polling forever.
        diagnostics.error("E9000", "Runtime error: await on a future that can never complete: nothing is left "
                                   "that could settle it", SourceLocation());
        controlSignal = ControlSignal::Halt;
        return Value();
    }
    if (future->state == FutureState::Rejected)
        throw VeskException(hold(future->error), future->errorTrace.empty() ? callStack : future->errorTrace);
    if (future->state == FutureState::Cancelled)
        throw VeskException(hold(createError("Future was cancelled", "CancellationError")), callStack);
    return future->value;
}

void Interpreter::reportUncaught(const VeskException& exception) {
    TempRoots roots(*this);
    roots.push(exception.value);
    std::string text = exception.value.toString();
    // An error object (or any instance with a toString method) is reported by its own text.
    if (auto* instance = exception.value.as<ClassInstanceObject>()) {
        Value method = instance->getField(Name("toString"));
        bool callable = method.as<NativeFunctionObject>() || method.as<FunctionObject>();
        auto cls = classes.find(instance->className);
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
    std::fflush(stdout);
    std::string report = "Unhandled Exception: " + text + "\n";
    std::string trace = formatStackTrace(exception.stackTrace.empty() ? callStack : exception.stackTrace);
    if (!trace.empty()) report += trace + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}

} // namespace vesk
