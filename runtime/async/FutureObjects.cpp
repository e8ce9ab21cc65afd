/*
 * Builds the script's Future objects around native futures and implements their methods. An object
 * starts with one field and the raw future pointer stored in the unused room behind it; completing
 * it reads that pointer back, makes the methods and puts them in place. The chaining methods
 * return a new future and add callbacks to the source that settle it later. For then, the script
 * callback's result or failure decides the outcome; for finally, the source's outcome is copied.
 * What the callbacks need after the call is kept in Held values.
 */
#include "runtime/async/FutureObjects.h"

#include "runtime/gc/CollectorRoots.h"
#include "runtime/interpreter/FastPaths.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"

#include <cstring>

namespace vesk {

namespace {

// "__future__", then the eight methods in the order they are made.
constexpr size_t FIELD_COUNT = 9;

// The names are built once and shared by all calls. The combined bits must stay declared after the
// names, since members are initialised in declaration order.
struct FutureNames {
    Name className{"Future"}, future{"__future__"}, then{"then"}, catchError{"catchError"}, finally{"finally"},
        getResult{"getResult"}, isCompleted{"isCompleted"}, isCancelled{"isCancelled"}, cancel{"cancel"},
        getState{"getState"};
    uint64_t methodBits = then.bits() | catchError.bits() | finally.bits() | getResult.bits() | isCompleted.bits() |
                          isCancelled.bits() | cancel.bits() | getState.bits();
};

const FutureNames& names() {
    static const FutureNames made;
    return made;
}

// Where a deferring object keeps its future: the room of its first method, empty until then.
void* stashIn(const FieldMap& fields) { return fields.held().data() + 1; }

FutureObject* stashedFuture(const FieldMap& fields) {
    FutureObject* future;
    // Copied as bytes because the room holds a bare pointer and not a Value. The result is
    // meaningful only from make until the first method is appended over it.
    std::memcpy(&future, stashIn(fields), sizeof future);
    return future;
}

// Callbacks started by the loop have no calling line in the script, so they share this fixed
// location.
const SourceLocation& callbackLocation() {
    static const SourceLocation location = [] {
        SourceLocation made;
        made.line = 1;
        made.column = 1;
        return made;
    }();
    return location;
}

// Runs a script callback on behalf of a future; what it throws becomes the chained future's
// rejection instead of leaving the loop.
void settleWith(Interpreter& interp, FutureObject* chained, const std::function<void()>& body) {
    try {
        body();
    } catch (const VeskException& exception) {
        // The trace travels with the error, so a later await of the chained future reports where
        // the callback threw.
        chained->reject(exception.value, &interp.eventLoop, exception.stackTrace);
    } catch (const std::exception& failure) {
        chained->reject(interp.createError(failure.what(), "Error"), &interp.eventLoop, {});
    }
}

// Settles `chained` with the outcome of `inner` once that settles.
void adopt(Interpreter& interp, FutureObject* inner, FutureObject* chained) {
    // Both callbacks hold both futures: the chained one so it can be settled, the inner one so its
    // stored outcome stays reachable until the posted task has run.
    Held holdInner = interp.hold(Value(inner));
    Held holdChained = interp.hold(Value(chained));
    inner->addOnResolved([&interp, holdInner, holdChained](Value v) {
        holdChained->get().as<FutureObject>()->resolve(v, &interp.eventLoop);
    }, &interp.eventLoop);
    inner->addOnRejected([&interp, holdInner, holdChained](Value e) {
        holdChained->get().as<FutureObject>()->reject(e, &interp.eventLoop, {});
    }, &interp.eventLoop);
}

// Returns a new future settled by whichever callback matches the source's outcome. If the source
// resolves with 2 and the value callback returns 3, the new future resolves with 3.
Value then(Interpreter& in, FutureObject* future, const std::vector<Value>& args) {
    Value onValue = args.size() > 0 ? args[0] : Value();
    Value onError = args.size() > 1 ? args[1] : Value();
    FutureObject* chained = in.newFuture();
    Interpreter::TempRoots roots(in);
    roots.push(Value(chained));
    // Captured by both callbacks though neither reads it: the source stores the outcome, and
    // holding it keeps the bare Value in the posted task reachable.
    Held source = in.hold(Value(future));
    Held heldChained = in.hold(Value(chained));
    Held valueCallback = in.hold(onValue);
    Held errorCallback = in.hold(onError);
    Interpreter* interp = &in;
    future->addOnResolved([interp, source, heldChained, valueCallback](Value v) {
        auto* chained = heldChained->get().as<FutureObject>();
        const Value& callback = valueCallback->get();
        // Without a value callback the value passes through unchanged, so a chain may contain
        // links that only handle errors.
        if (!callback.isObject()) return chained->resolve(v, &interp->eventLoop);
        settleWith(*interp, chained, [&] {
            Interpreter::TempRoots roots(*interp);
            // The parameter is a plain copy that the collector cannot see, so it is rooted while
            // script code runs.
            roots.push(v);
            Value result = roots.push(interp->callFunction(callback, &v, 1, callbackLocation()));
            // A returned future is followed and not stored: if the callback returns a future that
            // later resolves with 7, the chained one stays pending until then and resolves with 7.
            if (FutureObject* inner = Interpreter::futureOf(result)) adopt(*interp, inner, chained);
            else chained->resolve(result, &interp->eventLoop);
        });
    }, &in.eventLoop);
    future->addOnRejected([interp, source, heldChained, errorCallback](Value e) {
        auto* chained = heldChained->get().as<FutureObject>();
        const Value& callback = errorCallback->get();
        // Without an error callback the rejection moves on to the chained future, so one handler
        // at the end of a chain can catch a failure from its start.
        if (!callback.isObject()) return chained->reject(e, &interp->eventLoop, {});
        settleWith(*interp, chained, [&] {
            Interpreter::TempRoots roots(*interp);
            roots.push(e);
            chained->resolve(interp->callFunction(callback, &e, 1, callbackLocation()), &interp->eventLoop);
        });
    }, &in.eventLoop);
    return in.makeFuture(chained);
}

// The script callback gets no arguments and its return value is ignored; the chained future takes
// over the source's outcome.
Value finally(Interpreter& in, FutureObject* future, const std::vector<Value>& args) {
    FutureObject* chained = in.newFuture();
    Interpreter::TempRoots roots(in);
    roots.push(Value(chained));
    Held source = in.hold(Value(future));
    Held heldChained = in.hold(Value(chained));
    Held callback = in.hold(args.empty() ? Value() : args[0]);
    Interpreter* interp = &in;
    future->addOnFinally([interp, source, heldChained, callback] {
        if (callback->get().isObject()) {
            try {
                interp->callFunction(callback->get(), nullptr, 0, callbackLocation());
            } catch (const std::exception&) {
                // The callback's failure changes nothing: the source's outcome goes on.
            }
        }
        // Here the source is needed for more than reachability: finally callbacks receive no
        // outcome, so state, value, error and trace are read from it.
        auto* from = source->get().as<FutureObject>();
        auto* to = heldChained->get().as<FutureObject>();
        switch (from->state) {
        case FutureState::Resolved: to->resolve(from->value, &interp->eventLoop); break;
        case FutureState::Rejected: to->reject(from->error, &interp->eventLoop, from->errorTrace); break;
        case FutureState::Cancelled: to->cancel(&interp->eventLoop); break;
        default: break;
        }
    }, &in.eventLoop);
    return in.makeFuture(chained);
}

Value stateText(Interpreter& in, const FutureObject* future) {
    switch (future->state) {
    case FutureState::Pending: return in.makeString("pending");
    case FutureState::Resolved: return in.makeString("resolved");
    case FutureState::Rejected: return in.makeString("rejected");
    case FutureState::Cancelled: return in.makeString("cancelled");
    }
    return in.makeString("unknown");
}

} // namespace

// Creates the object with its future in place and the methods still to come. Future and object are
// both rooted, as the allocation may start a collection.
Value FutureObjects::make(FutureObject* future) {
    const FutureNames& n = names();
    Interpreter::TempRoots roots(interp);
    roots.push(Value(future));
    // Room inside for all nine fields: the methods arrive in place, where the map finds its owner.
    ClassInstanceObject* object = interp.collector.allocateInstance(n.className, FIELD_COUNT);
    Value self = roots.push(Value(object));
    // This append must come first: it takes the first slot, and the pointer copied next goes into
    // the second, which then is still free.
    object->fields.append(n.future, Value(future));
    std::memcpy(stashIn(object->fields), &future, sizeof future);
    object->fields.defer(this, n.methodBits);
    // The plain evaluator makes them at once, so the random-program comparison checks each reader.
    if (!fastPathsEnabled()) [[unlikely]] object->fields.settle();
    return self;
}

void FutureObjects::markDeferred(GC& gc, const FieldMap& fields) const {
    // The stash is raw bytes and not a field, so it has to be turned back into a Value to be
    // marked.
    gc.markValue(Value(stashedFuture(fields)));
}

// Turns a deferring object into an ordinary one with all nine fields. The pointer is read before
// anything is appended, because the first method lands on the room it occupies.
void FutureObjects::complete(FieldMap& fields) {
    const FutureNames& n = names();
    ClassInstanceObject* object = &ClassInstanceObject::holding(fields);
    FutureObject* future = stashedFuture(fields);
    Interpreter& in = interp;
    Interpreter* at = &in;
    // The object, its future, then the methods as they are made: all reachable until in place.
    Value made[10] = {Value(object), Value(future)};
    // Covers all ten slots from the start, so each method is reachable as soon as it is assigned.
    CollectorRoots roots(in.collector, made, 10);
    const Value self = made[0];
    const Value futureValue = made[1];
    made[2] = in.makeNative(n.then, [at, future](const std::vector<Value>& args) { return then(*at, future, args); },
                            futureValue);
    made[3] = in.makeNative(n.catchError, [at, object](const std::vector<Value>& args) {
        // Looked up on the object at each call, so a script that replaces then also changes
        // catchError. The empty first argument makes then pass values through, leaving only the
        // error handled.
        Value thenMethod = object->getField(names().then);
        if (!thenMethod.isObject()) return Value();
        Value pair[2] = {Value(), args.empty() ? Value() : args[0]};
        return at->callFunction(thenMethod, pair, 2, callbackLocation());
    }, self);
    made[4] = in.makeNative(n.finally, [at, future](const std::vector<Value>& args) { return finally(*at, future, args); },
                            futureValue);
    made[5] = in.makeNative(n.getResult, [future](const std::vector<Value>&) {
        // Pending, rejected and cancelled futures also give an empty value; only the state tells
        // them from a future resolved with one.
        return future->state == FutureState::Resolved ? future->value : Value();
    }, futureValue);
    made[6] = in.makeNative(n.isCompleted, [future](const std::vector<Value>&) {
        // Completed means settled in any way, so rejected and cancelled futures count too.
        return Value::fromBool(future->state != FutureState::Pending);
    }, futureValue);
    made[7] = in.makeNative(n.isCancelled, [future](const std::vector<Value>&) {
        return Value::fromBool(future->state == FutureState::Cancelled);
    }, futureValue);
    made[8] = in.makeNative(n.cancel, [at, future](const std::vector<Value>&) {
        future->cancel(&at->eventLoop);
        return Value();
    }, futureValue);
    made[9] = in.makeNative(n.getState, [at, future](const std::vector<Value>&) { return stateText(*at, future); },
                            futureValue);
    // Made in full before any is added: a limit reached on the way leaves the object as it was.
    fields.stopDeferring();
    const Name methodNames[8] = {n.then, n.catchError, n.finally, n.getResult, n.isCompleted, n.isCancelled, n.cancel, n.getState};
    // The name order must match the slots: then at 0 pairs with slot 2, getState at 7 with slot 9.
    for (size_t i = 0; i < 8; ++i) fields.append(methodNames[i], made[i + 2]);
    // Reports 384 bytes, as the object was allocated before these fields counted.
    in.collector.noteGrowth(8 * 48); // as ClassInstanceObject::getMemorySize counts fields
}

} // namespace vesk
