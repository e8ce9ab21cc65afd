#include "runtime/async/ThreadTurns.h"

#include <algorithm>
#include <chrono>

namespace vesk {

void ThreadTurns::release(EvaluationState& saved) {
    interpreter.swapEvaluationState(saved);
    {
        std::lock_guard<std::mutex> lock(mutex);
        suspended.push_back(&saved);
        taken = false;
    }
    changed.notify_all();
}

void ThreadTurns::leave() {
    EvaluationState finished;
    interpreter.swapEvaluationState(finished);
    {
        std::lock_guard<std::mutex> lock(mutex);
        taken = false;
    }
    changed.notify_all();
}

void ThreadTurns::acquire(EvaluationState& saved) {
    std::unique_lock<std::mutex> lock(mutex);
    interpreter.turnWaiters.fetch_add(1);
    changed.wait(lock, [&] { return !taken; });
    interpreter.turnWaiters.fetch_sub(1);
    taken = true;
    ++handovers;
    auto found = std::find(suspended.begin(), suspended.end(), &saved);
    if (found != suspended.end()) suspended.erase(found);
    lock.unlock();
    interpreter.swapEvaluationState(saved);
}

void ThreadTurns::pass() {
    EvaluationState saved;
    release(saved);
    {
        // Let a waiting thread take the turn before competing for it again.
        std::unique_lock<std::mutex> lock(mutex);
        uint64_t before = handovers;
        changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return handovers != before; });
    }
    acquire(saved);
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

void ThreadTurns::threadEnded() {
    // Notified under the lock: once it is released the interpreter may destroy this object.
    std::lock_guard<std::mutex> lock(mutex);
    --liveThreads;
    changed.notify_all();
}

void ThreadTurns::stopAll() {
    stopRequested = true;
    // Counted as a waiter, so threads that never wait reach a turn point and stop.
    interpreter.turnWaiters.fetch_add(1);
    EvaluationState saved;
    release(saved);
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return liveThreads == 0; });
    }
    interpreter.turnWaiters.fetch_sub(1);
    acquire(saved);
}

} // namespace vesk
