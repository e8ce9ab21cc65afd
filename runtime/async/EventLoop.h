#pragma once

#include "runtime/async/ServingLoop.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk {

// The interpreter's scheduler of deferred work: tasks, timers and background jobs. It never
// turns by itself; the interpreter thread runs it on demand. Other threads only add work.
class EventLoop {
public:
    using Task = std::function<void()>;

    struct Timer {
        uint64_t id;
        int64_t deadline; // steady clock, nanoseconds
        Task callback;
        bool cancelled;
    };

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    uint64_t scheduleTimer(int64_t delayMs, Task callback);
    void cancelTimer(uint64_t id);
    void post(Task task);
    void postBackground(Task work, Task completion);
    bool hasPendingWork() const;

    bool runNext();
    void runAll();
    // Runs work until `predicate` holds (true), or until nothing is left that could make it
    // hold (false): no task, no timer, no background job, and no other thread that may still
    // add work (see othersMayPost).
    bool runUntil(const std::function<bool()>& predicate);

    // Called instead of the 1 ms idle sleep when set (lets other script threads take a turn).
    std::function<void()> idle;
    // Whether threads outside the loop (live script threads) may still post work or settle
    // futures; none when unset.
    std::function<bool()> othersMayPost;
    // The endpoints (HTTP servers) served after the program's main part.
    ServingLoop servedEndpoints;

private:
    // What background jobs share with the loop, so a job that outlives the loop touches
    // nothing destroyed.
    struct Shared {
        std::mutex mutex;
        std::condition_variable condition;
        std::deque<Task> tasks;
        // A deque: due timers are mostly taken from the front.
        std::deque<Timer> timers;
        size_t cancelledTimers = 0;
        std::atomic<int64_t> pendingBackground{0};
        bool alive = true; // under mutex
    };

    bool hasWorkLocked() const;
    void idleWait();

    std::shared_ptr<Shared> shared;
    std::atomic<uint64_t> nextTimerId{1};
    std::atomic<bool> running{true};
};

} // namespace vesk
