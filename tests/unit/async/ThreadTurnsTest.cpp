/*
 * Checks that the turn to run, held by one thread at a time, is handed on in the order in which
 * threads asked for it. The test thread starts as the holder, queues workers one by one, then
 * gives the turn up with release or pass and compares the order in which the threads recorded
 * themselves.
 */
#include "frontend/DiagnosticEngine.h"
#include "runtime/async/ThreadTurns.h"
#include "runtime/interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace vesk {
namespace {

class ThreadTurnsTest : public ::testing::Test {
protected:
    // Starts a thread that queues for the turn, records `name` once it has the turn, and gives
    // the turn away for good; returns once the thread is queued.
    void queueThread(int name) {
        // Read before the thread starts, so the wait below can see the count change. Without that
        // wait, threads could reach acquire in a different order from the one they were started
        // in.
        size_t before = turns.waitingCount();
        threads.emplace_back([this, name] {
            EvaluationState state;
            state.currentEnv = interp.globalScope();
            turns.acquire(state);
            record(name);
            turns.leave();
        });
        while (turns.waitingCount() == before) std::this_thread::yield();
    }
    void record(int name) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(name);
    }
    void joinAll() {
        for (std::thread& thread : threads) thread.join();
        threads.clear();
    }

    DiagnosticEngine diagnostics;
    Interpreter interp{diagnostics};
    // Has to stay below interp: members are initialised in declaration order, and this call needs
    // the finished interpreter.
    ThreadTurns& turns = interp.startThreadTurns();
    std::vector<std::thread> threads;
    std::mutex orderMutex;
    std::vector<int> order;
};

TEST_F(ThreadTurnsTest, TheTurnGoesToTheThreadsInTheOrderTheyAsked) {
    constexpr int COUNT = 40;
    std::vector<int> expected;
    for (int i = 0; i < COUNT; ++i) {
        queueThread(i);
        expected.push_back(i);
    }
    EvaluationState mine;
    // The turn must be given up before joinAll. The workers are blocked in acquire, so joining
    // them while still holding it would never return.
    turns.release(mine);
    joinAll();
    turns.acquire(mine);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(turns.waitingCount(), 0u);
}

TEST_F(ThreadTurnsTest, PassingLetsEveryWaitingThreadGoFirst) {
    constexpr int MAIN = -1;
    queueThread(1);
    queueThread(2);
    turns.pass();
    // By the time pass returns, both workers have had the turn, so -1 is recorded last.
    record(MAIN);
    joinAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2, MAIN}));
}

TEST_F(ThreadTurnsTest, PassingWithNobodyWaitingKeepsTheTurn) {
    turns.pass();
    queueThread(1);
    record(0);
    EvaluationState mine;
    turns.release(mine);
    joinAll();
    turns.acquire(mine);
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

} // namespace
} // namespace vesk
