/*
 * Pins down the event loop's order of work: posted tasks, timers and the completions of background
 * jobs. Each test drives its own loop through runAll, runNext or runUntil and checks what ran, in
 * what order and what is still pending.
 */
#include "runtime/async/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace vesk {
namespace {

using Clock = std::chrono::steady_clock;

TEST(EventLoop, TasksRunInOrderPostedAndPostedTasksQueueBehind) {
    EventLoop loop;
    std::string order;
    loop.post([&] {
        order += "a";
        // Posted while "a" runs, when "b" is already queued, so "c" comes last.
        loop.post([&] { order += "c"; });
    });
    loop.post([&] { order += "b"; });
    loop.runAll();
    EXPECT_EQ(order, "abc");
}

TEST(EventLoop, ATaskWinsOverADueTimer) {
    EventLoop loop;
    std::string order;
    loop.scheduleTimer(0, [&] { order += "timer"; });
    // A negative delay counts as due at once, and runs after the zero timer scheduled before it.
    loop.scheduleTimer(-5, [&] { order += "+negative"; });
    loop.post([&] { order += "task,"; });
    loop.runAll();
    EXPECT_EQ(order, "task,timer+negative");
}

TEST(EventLoop, IdleTimersRunByDeadlineBusyOnesInScheduleOrder) {
    {
        EventLoop loop;
        std::string order;
        loop.scheduleTimer(50, [&] { order += "50,"; });
        loop.scheduleTimer(10, [&] { order += "10,"; });
        loop.scheduleTimer(30, [&] { order += "30,"; });
        loop.runAll();
        EXPECT_EQ(order, "10,30,50,");
    }
    {
        EventLoop loop;
        std::string order;
        loop.scheduleTimer(50, [&] { order += "50,"; });
        loop.scheduleTimer(10, [&] { order += "10,"; });
        loop.scheduleTimer(30, [&] { order += "30,"; });
        // All three deadlines pass during this sleep, so the loop finds every timer due and takes
        // them in the order scheduled, not by deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        loop.runAll();
        EXPECT_EQ(order, "50,10,30,");
    }
}

TEST(EventLoop, TimerIdsAndEmptyCallbacks) {
    EventLoop loop;
    // An empty callback gets id 0 and uses up no number: the next real timer is 1.
    EXPECT_EQ(loop.scheduleTimer(1, nullptr), 0u);
    EXPECT_EQ(loop.scheduleTimer(1, [] {}), 1u);
    EXPECT_EQ(loop.scheduleTimer(1, [] {}), 2u);
    loop.post(nullptr);
    // Empty work must not leave the loop waiting for a job that never finishes.
    loop.postBackground(nullptr, [] {});
    loop.runAll();
    EXPECT_FALSE(loop.hasPendingWork());
}

TEST(EventLoop, CancelledTimerNeverRunsAndIsNotWaitedFor) {
    EventLoop loop;
    bool ran = false;
    uint64_t id = loop.scheduleTimer(5000, [&] { ran = true; });
    loop.cancelTimer(id);
    // An id that was never given out is ignored.
    loop.cancelTimer(12345);
    EXPECT_FALSE(loop.hasPendingWork());
    auto start = Clock::now();
    loop.runAll();
    EXPECT_FALSE(ran);
    // Waiting for the cancelled timer would take five seconds, well over this limit.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(EventLoop, RunNextIgnoresTimersNotDue) {
    EventLoop loop;
    loop.scheduleTimer(10000, [] {});
    // Returns false instead of sleeping until the deadline, and the timer stays pending.
    EXPECT_FALSE(loop.runNext());
    EXPECT_TRUE(loop.hasPendingWork());
}

TEST(EventLoop, RunAllWaitsForBackgroundCompletionEvenWhenWorkThrows) {
    EventLoop loop;
    std::atomic<int> done{0};
    // The sleep keeps the job busy while runAll starts, and the throw shows that the completion is
    // still delivered.
    loop.postBackground([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        throw std::runtime_error("work failed");
    }, [&] { done = 1; });
    loop.runAll();
    EXPECT_EQ(done.load(), 1);
    EXPECT_FALSE(loop.hasPendingWork());
}

TEST(EventLoop, RunUntilReturnsAtOnceWhenTheConditionHolds) {
    EventLoop loop;
    bool ran = false;
    loop.post([&] { ran = true; });
    // The condition is tested before any task is taken, so the posted one stays queued for the
    // next call.
    loop.runUntil([] { return true; });
    EXPECT_FALSE(ran);
    loop.runUntil([&] { return ran; });
    EXPECT_TRUE(ran);
}

TEST(EventLoop, ATaskExceptionLeavesTheLoopUsable) {
    EventLoop loop;
    bool later = false;
    loop.post([] { throw std::runtime_error("task failed"); });
    loop.post([&] { later = true; });
    EXPECT_THROW(loop.runAll(), std::runtime_error);
    // The throwing task has already left the queue, so this run does not throw again and reaches
    // the second one.
    loop.runAll();
    EXPECT_TRUE(later);
}

TEST(EventLoop, ABackgroundJobMayOutliveItsLoop) {
    std::atomic<bool> release{false};
    {
        EventLoop loop;
        loop.postBackground([&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }, [] {});
    }
    // Set only after the loop is destroyed. A destructor that waited for the job would hang, since
    // the job spins until this flag changes.
    release = true;
    // The job reads the flag by reference, so it gets time to finish before the flag goes out of
    // scope.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace
} // namespace vesk
