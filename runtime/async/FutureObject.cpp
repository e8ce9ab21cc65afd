/*
 * Implements a future that leaves Pending at most once and then tells its callbacks. Callbacks
 * added while it is pending wait in three lists; settling moves out the lists that match the
 * outcome, drops the others and passes the chosen ones to runSettled. Callbacks added later skip
 * the lists and are dispatched directly if they fit the state.
 */
#include "runtime/async/FutureObject.h"
#include "runtime/async/EventLoop.h"
#include "runtime/gc/GC.h"

namespace vesk {

namespace {

void dispatch(EventLoop* loop, std::function<void()> task) {
    if (loop) loop->post(std::move(task));
    else task();
}

// One task for all callbacks of an outcome: the value ones in order, then the finally ones.
void runSettled(EventLoop* loop, std::vector<FutureObject::ValueCallback> valueCallbacks, Value outcome,
                std::vector<FutureObject::Callback> finallyCallbacks) {
    if (valueCallbacks.empty() && finallyCallbacks.empty()) return;
    dispatch(loop, [valueCallbacks = std::move(valueCallbacks), outcome,
                    finallyCallbacks = std::move(finallyCallbacks)] {
        // The callbacks of one outcome share a task, so nothing else from the loop runs between
        // them. Empty ones may have been stored while pending, hence the test.
        for (const auto& callback : valueCallbacks)
            if (callback) callback(outcome);
        for (const auto& callback : finallyCallbacks)
            if (callback) callback();
    });
}

} // namespace

void FutureObject::markChildren(GC& gc) {
    // Only the outcome is marked. The stored callbacks are opaque to the collector, so they must
    // hold the script values they need themselves.
    gc.markValue(value);
    gc.markValue(error);
}

std::string FutureObject::toString() const {
    switch (state) {
    case FutureState::Pending: return "<Future: pending>";
    case FutureState::Resolved: return "<Future: resolved(" + value.toString() + ")>";
    case FutureState::Rejected: return "<Future: rejected(" + error.toString() + ")>";
    case FutureState::Cancelled: return "<Future: cancelled>";
    }
    return "<Future>";
}

// While pending the callback is stored, once resolved it gets a task of its own, and after a
// rejection or cancellation it is dropped unseen.
void FutureObject::addOnResolved(ValueCallback callback, EventLoop* loop) {
    if (state == FutureState::Pending) onResolved.push_back(std::move(callback));
    else if (state == FutureState::Resolved && callback)
        dispatch(loop, [callback = std::move(callback), v = value] { callback(v); });
}

void FutureObject::addOnRejected(ValueCallback callback, EventLoop* loop) {
    if (state == FutureState::Pending) onRejected.push_back(std::move(callback));
    else if (state == FutureState::Rejected && callback)
        dispatch(loop, [callback = std::move(callback), e = error] { callback(e); });
}

// Unlike the two above, this runs for each settled state, cancellation included.
void FutureObject::addOnFinally(Callback callback, EventLoop* loop) {
    if (state == FutureState::Pending) onFinally.push_back(std::move(callback));
    else if (callback) dispatch(loop, std::move(callback));
}

void FutureObject::resolve(Value result, EventLoop* loop) {
    if (state != FutureState::Pending) return;
    value = result;
    // State and value are set before any callback runs: with a null loop the callbacks run inside
    // this call and must find the future settled.
    state = FutureState::Resolved;
    // Moved to locals so that a callback which adds to this future cannot change the list being
    // run.
    auto resolved = std::move(onResolved);
    auto finally = std::move(onFinally);
    onResolved.clear();
    onFinally.clear();
    // The rejection callbacks can never run now; dropping them releases what they hold.
    onRejected.clear();
    runSettled(loop, std::move(resolved), result, std::move(finally));
}

void FutureObject::reject(Value failure, EventLoop* loop, std::vector<StackFrame> trace) {
    if (state != FutureState::Pending) return;
    error = failure;
    // Kept so that awaitFuture can throw with the place of the original failure.
    errorTrace = std::move(trace);
    state = FutureState::Rejected;
    auto rejected = std::move(onRejected);
    auto finally = std::move(onFinally);
    onRejected.clear();
    onFinally.clear();
    onResolved.clear();
    runSettled(loop, std::move(rejected), failure, std::move(finally));
}

// Returns true only for the call that did the cancelling. Value and error callbacks are dropped
// unrun; just the finally ones are told.
bool FutureObject::cancel(EventLoop* loop) {
    if (state != FutureState::Pending) return false;
    state = FutureState::Cancelled;
    auto finally = std::move(onFinally);
    onFinally.clear();
    onResolved.clear();
    onRejected.clear();
    runSettled(loop, {}, Value(), std::move(finally));
    return true;
}

} // namespace vesk
