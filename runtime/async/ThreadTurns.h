#pragma once

#include "runtime/interpreter/Interpreter.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace vesk {

// Thrown on a script thread when its interpreter is being destroyed: unwinds the thread's
// script calls without running any more script code.
struct ThreadStopped {};

// One turn at a time: only the thread holding the turn evaluates script code of the
// interpreter. A thread gives its turn away while it waits (channels, the loop's idle sleep)
// and at loop iterations when another thread wants it; its evaluation state is kept aside
// meanwhile, where the collector still marks it.
class ThreadTurns {
public:
    explicit ThreadTurns(Interpreter& interpreter) : interpreter(interpreter) {}

    // Gives the turn away for good: the calling thread's script code is over.
    void leave();
    // Gives the turn away, keeping the caller's evaluation state in `saved`.
    void release(EvaluationState& saved);
    // Waits for the turn and puts `saved` back as the live evaluation state.
    void acquire(EvaluationState& saved);
    // Gives the turn to a waiting thread and waits until it comes back.
    void pass();
    // Runs `wait` without the turn.
    template <typename Wait> auto without(Wait&& wait) {
        EvaluationState saved;
        release(saved);
        struct Reacquire {
            ThreadTurns& turns;
            EvaluationState& saved;
            ~Reacquire() { turns.acquire(saved); }
        } reacquire{*this, saved};
        return wait();
    }

    void mark(GC& gc);
    // Script threads started and not yet ended.
    void threadStarted();
    void threadEnded();
    // Script threads started and not yet ended.
    int liveCount();
    // Called by the interpreter's destructor: stops every script thread before anything is freed.
    void stopAll();
    bool stopping() const { return stopRequested.load(); }

private:
    Interpreter& interpreter;
    std::mutex mutex;
    std::condition_variable changed;
    bool taken = true; // the creating thread holds the first turn
    uint64_t handovers = 0;
    int liveThreads = 0;
    std::atomic<bool> stopRequested{false};
    std::vector<EvaluationState*> suspended;
};

} // namespace vesk
