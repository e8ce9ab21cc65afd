/*
 * Passes the right to evaluate script code from thread to thread through a queue. A thread giving
 * the turn away first swaps its evaluation state out of the interpreter and swaps it back only
 * once it holds the turn again; a state that will return is listed in `suspended` for the
 * collector meanwhile. One mutex guards the queue, that list, the waiting channels and the live
 * count. Shutdown sets the stop flag, wakes sleeps and channel waits, and gives the turn away
 * until the last script thread has ended.
 */
#include "runtime/async/ThreadTurns.h"
#include "runtime/interpreter/Interpreter.h"

#include "runtime/objects/ChannelObject.h"

#include <algorithm>

namespace vesk {

namespace {

thread_local bool workerThread = false;

} // namespace

void ThreadTurns::becomeWorker() { workerThread = true; }

bool ThreadTurns::onWorker() { return workerThread; }

void ThreadTurns::handOver() {
    if (queue.empty()) {
        taken = false;
        return;
    }
    // `taken` stays true here: the turn goes straight to the waiter, so a thread calling acquire
    // meanwhile cannot overtake it.
    Waiter* next = queue.front();
    queue.pop_front();
    interpreter.turnWaiters.fetch_sub(1);
    next->granted = true;
    // Under the lock: once it is released the waiter may return and its Waiter is gone.
    next->wake.notify_one();
}

void ThreadTurns::release(EvaluationState& saved) {
    // Swapped while the turn is still held, before another thread can run on the interpreter.
    interpreter.swapEvaluationState(saved);
    std::lock_guard<std::mutex> lock(mutex);
    suspended.push_back(&saved);
    handOver();
}

void ThreadTurns::leave() {
    // Not listed in `suspended`, since nobody comes back for this state.
    EvaluationState finished;
    interpreter.swapEvaluationState(finished);
    std::lock_guard<std::mutex> lock(mutex);
    handOver();
}

void ThreadTurns::acquire(EvaluationState& saved) {
    std::unique_lock<std::mutex> lock(mutex);
    if (taken) {
        Waiter self;
        queue.push_back(&self);
        interpreter.turnWaiters.fetch_add(1);
        self.wake.wait(lock, [&] { return self.granted; });
    } else {
        taken = true;
    }
    // A new thread's first state was never released, so it may be missing from the list.
    auto found = std::find(suspended.begin(), suspended.end(), &saved);
    if (found != suspended.end()) suspended.erase(found);
    heldSince = std::chrono::steady_clock::now();
    stepsUnread = 0;
    lock.unlock();
    interpreter.swapEvaluationState(saved);
}

void ThreadTurns::pass() {
    // After taking the turn, a thread making 1000 passes reads the clock at passes 256, 512 and
    // 768, and gives the turn away only at one of these, if 1 ms is over and someone waits.
    if (++stepsUnread < STEPS_PER_CLOCK_READ) return;
    stepsUnread = 0;
    if (std::chrono::steady_clock::now() - heldSince < TIME_SLICE) return;
    EvaluationState saved;
    interpreter.swapEvaluationState(saved);
    std::unique_lock<std::mutex> lock(mutex);
    if (!queue.empty()) {
        suspended.push_back(&saved);
        handOver();
        Waiter self;
        queue.push_back(&self);
        interpreter.turnWaiters.fetch_add(1);
        self.wake.wait(lock, [&] { return self.granted; });
        suspended.erase(std::find(suspended.begin(), suspended.end(), &saved));
        heldSince = std::chrono::steady_clock::now();
        stepsUnread = 0;
    }
    lock.unlock();
    interpreter.swapEvaluationState(saved);
}

void ThreadTurns::sleepFor(std::chrono::milliseconds duration) {
    auto deadline = std::chrono::steady_clock::now() + duration;
    blocking([&] {
        std::unique_lock<std::mutex> lock(mutex);
        stopSignal.wait_until(lock, deadline, [&] { return stopRequested.load(); });
    });
}

void ThreadTurns::channelWaitBegins(ChannelObject* channel) {
    std::lock_guard<std::mutex> lock(mutex);
    waitingChannels.push_back(channel);
}

void ThreadTurns::channelWaitEnds(ChannelObject* channel) {
    std::lock_guard<std::mutex> lock(mutex);
    // Two receivers on one channel make two entries; removing one leaves the other to be woken.
    auto found = std::find(waitingChannels.begin(), waitingChannels.end(), channel);
    if (found != waitingChannels.end()) {
        *found = waitingChannels.back();
        waitingChannels.pop_back();
    }
}

void ThreadTurns::mark(GC& gc) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto* state : suspended) state->mark(gc);
}

void ThreadTurns::threadStarted() {
    std::lock_guard<std::mutex> lock(mutex);
    ++liveThreads;
}

int ThreadTurns::liveCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return liveThreads;
}

size_t ThreadTurns::waitingCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return queue.size();
}

void ThreadTurns::threadEnded() {
    // Notified under the lock: once it is released the interpreter may destroy this object.
    std::lock_guard<std::mutex> lock(mutex);
    --liveThreads;
    threadsChanged.notify_all();
}

void ThreadTurns::stopAll() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
        stopSignal.notify_all();
        // Wakes every receive; it sees the stop before it waits again.
        for (ChannelObject* channel : waitingChannels) {
            // The lock order is the turn mutex, then the channel's. A receive never asks for the
            // first while holding the second, so the two cannot deadlock.
            std::lock_guard<std::mutex> channelLock(channel->mutex);
            channel->condition.notify_all();
        }
    }
    // Counted as a waiter, so threads that never wait reach a turn point and stop.
    interpreter.turnWaiters.fetch_add(1);
    // The turn is given away during the wait, since the script threads need it to unwind and end.
    EvaluationState saved;
    release(saved);
    {
        std::unique_lock<std::mutex> lock(mutex);
        threadsChanged.wait(lock, [&] { return liveThreads == 0; });
    }
    interpreter.turnWaiters.fetch_sub(1);
    acquire(saved);
}

} // namespace vesk
