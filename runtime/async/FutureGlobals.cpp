// The globals `Future` (resolved, rejected, delay, all), `sleep` and `CancellationToken`.
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "runtime/objects/ArrayObject.h"

#include <memory>

namespace vesk {

namespace {

// Serves both Future.delay and sleep: the future goes back to the script pending, and a timer
// resolves it later. A future cancelled before then stays cancelled, because resolve ignores a
// future that is already settled.
Value delayed(Interpreter& interp, int64_t ms, Value value) {
    FutureObject* future = interp.newFuture();
    Interpreter::TempRoots roots(interp);
    roots.push(Value(future));
    // The temporary roots end with this call but the timer fires after it, so the callback needs
    // holds of its own on the future and the value.
    Held heldFuture = interp.hold(Value(future));
    Held heldValue = interp.hold(value);
    interp.eventLoop.scheduleTimer(ms, [&interp, heldFuture, heldValue] {
        heldFuture->get().as<FutureObject>()->resolve(heldValue->get(), &interp.eventLoop);
    });
    return interp.makeFuture(future);
}

// What the callbacks of one Future.all share; released with the last of them.
struct AllState {
    Interpreter& interp;
    std::vector<Held> results;
    size_t outstanding;
    bool rejected = false;
    Held all;

    // Stores one result and counts down; the delivery that brings the count to zero builds the
    // array. Results go by index and not by arrival, so the array follows the input order.
    void deliver(size_t index, Value value) {
        results[index] = interp.hold(value);
        if (--outstanding != 0) return;
        std::vector<Value> values;
        values.reserve(results.size());
        for (const Held& held : results) values.push_back(held ? held->get() : Value());
        // The plain vector is unknown to the collector; the holds in results keep its values
        // reachable while the array is allocated.
        Value array = interp.makeArray(std::move(values));
        all->get().as<FutureObject>()->resolve(array, &interp.eventLoop);
    }
};

// Plain elements count as delivered at once, futures when they resolve. For a future, 5 and a
// future, outstanding starts at 3, drops to 2 within the loop, and reaches 0 when the second of
// the futures resolves. The first rejection rejects the whole.
Value futureAll(Interpreter& interp, const std::vector<Value>& args) {
    FutureObject* all = interp.newFuture();
    Interpreter::TempRoots roots(interp);
    roots.push(Value(all));
    auto* list = args.empty() ? nullptr : args[0].as<ArrayObject>();
    // With no elements no delivery would ever bring the count to zero, so the result is resolved
    // here with an empty array.
    if (!list || list->elements.empty()) {
        all->resolve(interp.makeArray(), &interp.eventLoop);
        return interp.makeFuture(all);
    }
    roots.push(args[0]);
    size_t n = list->elements.size();
    auto state = std::make_shared<AllState>(AllState{interp, std::vector<Held>(n), n, false, interp.hold(Value(all))});
    for (size_t i = 0; i < n && i < list->elements.size(); ++i) {
        Value element = list->elements[i];
        FutureObject* future = Interpreter::futureOf(element);
        if (!future) {
            state->deliver(i, element);
            continue;
        }
        // The callbacks never read source, but they must hold it: a posted callback carries its
        // outcome as a bare Value, which stays reachable through the future that stores it.
        Held source = interp.hold(Value(future));
        future->addOnResolved([state, source, i](Value v) {
            if (!state->rejected) state->deliver(i, v);
        }, &interp.eventLoop);
        future->addOnRejected([state, source](Value e) {
            if (state->rejected) return;
            state->rejected = true;
            // No trace is passed on, so an await of the combined future reports the stack of the
            // await itself.
            state->all->get().as<FutureObject>()->reject(e, &state->interp.eventLoop, {});
        }, &interp.eventLoop);
    }
    return interp.makeFuture(all);
}

} // namespace

void Interpreter::initFutureGlobals() {
    ObjectBuilder future(*this, Name("Future"));
    future.function(Name("resolved"), [this](const std::vector<Value>& args) {
        FutureObject* f = newFuture();
        TempRoots roots(*this);
        roots.push(Value(f));
        f->resolve(args.empty() ? Value() : args[0], &eventLoop);
        return makeFuture(f);
    });
    future.function(Name("rejected"), [this](const std::vector<Value>& args) {
        FutureObject* f = newFuture();
        TempRoots roots(*this);
        roots.push(Value(f));
        // Without an argument the future is rejected with a new error object, rooted until reject
        // has stored it.
        Value error = args.empty() ? roots.push(createError("Rejected", "Error")) : args[0];
        f->reject(error, &eventLoop, {});
        return makeFuture(f);
    });
    future.function(Name("delay"), [this](const std::vector<Value>& args) {
        return delayed(*this, NativeArgs::integer(args, 0), args.size() >= 2 ? args[1] : Value());
    });
    future.function(Name("all"), [this](const std::vector<Value>& args) { return futureAll(*this, args); });
    future.publish();

    defineGlobal(Name("sleep"), makeNative(Name("sleep"), [this](const std::vector<Value>& args) {
        return delayed(*this, NativeArgs::integer(args, 0), Value());
    }));

    defineGlobal(Name("CancellationToken"), makeNative(Name("CancellationToken"), [this](const std::vector<Value>&) {
        // One flag per token, shared by its three functions and freed with the last of them.
        // Cancelling interrupts nothing: running code has to ask the token, and nothing sets the
        // flag back.
        auto flag = std::make_shared<bool>(false);
        ObjectBuilder token(*this, Name("CancellationToken"));
        token.function(Name("cancel"), [flag](const std::vector<Value>&) {
            *flag = true;
            return Value();
        });
        token.function(Name("isCancelled"), [flag](const std::vector<Value>&) { return Value::fromBool(*flag); });
        token.function(Name("throwIfCancelled"), [this, flag](const std::vector<Value>&) {
            if (*flag) throwError("Task was cancelled", "CancellationError");
            return Value();
        });
        return token.value();
    }));
}

} // namespace vesk
