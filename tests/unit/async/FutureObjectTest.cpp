/*
 * Pins down how a future settles and when its callbacks run. The cases with an Interpreter take a
 * future from it and pass its event loop to the calls, so callbacks only queue until the test
 * drives the loop with runNext or runAll. Callbacks write to locals captured by reference, which
 * lets the checks see both the order and the moment of running. One case passes a null loop
 * instead and expects the callback to run inside the call itself.
 */
#include "frontend/DiagnosticEngine.h"
#include "runtime/async/FutureObject.h"
#include "runtime/interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk {
namespace {

TEST(FutureObject, SettlesOnceAndRunsOneTaskInRegistrationOrder) {
    DiagnosticEngine diagnostics;
    Interpreter interp(diagnostics);
    FutureObject* future = interp.newFuture();
    std::string order;
    future->addOnResolved([&](Value v) { order += "a" + std::to_string(int64_t(v.integer)); }, &interp.eventLoop);
    future->addOnResolved([&](Value v) { order += "b" + std::to_string(int64_t(v.integer)); }, &interp.eventLoop);
    future->addOnRejected([&](Value) { order += "never"; }, &interp.eventLoop);
    future->addOnFinally([&] { order += "f"; }, &interp.eventLoop);
    future->resolve(Value::fromInt(5), &interp.eventLoop);
    // The future is already resolved with 5, so this second settle must change nothing: the state
    // stays Resolved and error stays null.
    future->reject(Value::fromInt(9), &interp.eventLoop, {});
    EXPECT_EQ(order, "");
    // A single turn runs both value callbacks and then the finally callback, which gives a5, b5,
    // f. The next runNext returns false because nothing else was queued.
    EXPECT_TRUE(interp.eventLoop.runNext());
    EXPECT_EQ(order, "a5b5f");
    EXPECT_FALSE(interp.eventLoop.runNext());
    EXPECT_EQ(future->state, FutureState::Resolved);
    EXPECT_TRUE(future->error.isNull());
    EXPECT_EQ(future->toString(), "<Future: resolved(5)>");
}

TEST(FutureObject, CancelRunsOnlyFinallyCallbacks) {
    DiagnosticEngine diagnostics;
    Interpreter interp(diagnostics);
    FutureObject* future = interp.newFuture();
    std::string order;
    future->addOnResolved([&](Value) { order += "r"; }, &interp.eventLoop);
    future->addOnFinally([&] { order += "f"; }, &interp.eventLoop);
    EXPECT_EQ(future->toString(), "<Future: pending>");
    EXPECT_TRUE(future->cancel(&interp.eventLoop));
    EXPECT_FALSE(future->cancel(&interp.eventLoop));
    // Added after the cancel but before the loop has turned, so it follows f in the result.
    future->addOnFinally([&] { order += "g"; }, &interp.eventLoop);
    interp.eventLoop.runAll();
    EXPECT_EQ(order, "fg");
    EXPECT_EQ(future->toString(), "<Future: cancelled>");
    EXPECT_EQ(future->getMemorySize(), 160u);
}

TEST(FutureObject, LateCallbacksRunOnTheNextTurnNotInline) {
    DiagnosticEngine diagnostics;
    Interpreter interp(diagnostics);
    FutureObject* future = interp.newFuture();
    future->resolve(Value::fromInt(1), &interp.eventLoop);
    bool ran = false;
    future->addOnResolved([&](Value) { ran = true; }, &interp.eventLoop);
    EXPECT_FALSE(ran);
    interp.eventLoop.runAll();
    EXPECT_TRUE(ran);
}

TEST(FutureObject, ANullLoopRunsCallbacksAtOnce) {
    FutureObject future;
    int seen = 0;
    future.addOnRejected([&](Value v) { seen = int(int64_t(v.integer)); }, nullptr);
    future.reject(Value::fromInt(3), nullptr, {});
    EXPECT_EQ(seen, 3);
}

TEST(FutureObject, AResolvedStringSurvivesCollectionsWhileTheFutureIsHeld) {
    DiagnosticEngine diagnostics;
    Interpreter interp(diagnostics);
    FutureObject* future = interp.newFuture();
    // The handle keeps the future reachable through both collections. Nothing else here holds the
    // string, so it survives only if the collector follows the future's value.
    Held held = interp.hold(Value(future));
    future->resolve(interp.makeString("kept"), &interp.eventLoop);
    interp.collector.collect();
    interp.collector.collect();
    EXPECT_EQ(future->value.asString(), "kept");
}

} // namespace
} // namespace vesk
