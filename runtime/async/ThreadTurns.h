#pragma once

#include "runtime/interpreter/EvaluationState.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <type_traits>
#include <vector>

namespace vesk {

class ChannelObject;
class GC;
class Interpreter;

// Thrown on a script thread when its interpreter is being destroyed: unwinds the thread's
// script calls without running any more script code.
struct ThreadStopped {};

// One turn at a time: only the thread holding the turn evaluates script code of the
// interpreter. A thread gives its turn away while it waits (channels, sleeps, blocking calls,
// the loop's idle sleep) and at loop iterations when another thread wants it; its evaluation
// state is kept aside meanwhile, where the collector still marks it.
//
// Threads that want the turn queue up in order; whoever gives the turn away hands it to the
// first of them and wakes that thread alone, so a hand-over costs the same however many
// threads wait.
class ThreadTurns {
public:
    explicit ThreadTurns(Interpreter& interpreter) : interpreter(interpreter) {}

    // Gives the turn away for good: the calling thread's script code is over.
    void leave();
    // Gives the turn away, keeping the caller's evaluation state in `saved`.
    void release(EvaluationState& saved);
    // Waits for the turn and puts `saved` back as the live evaluation state.
    void acquire(EvaluationState& saved);
    // Gives the turn to the first waiting thread and queues up behind the others, once the
    // caller has had the turn for a time slice: busy threads are not switched at every step.
    void pass();
    // Runs `wait` without the turn. `wait` must touch no interpreter state and no script value.
    template <typename Wait> auto without(Wait&& wait) {
        EvaluationState saved;
        release(saved);
        struct Reacquire {
            ThreadTurns& turns;
            EvaluationState& saved;
            ~Reacquire() {
                // What the wait left in errno is its caller's to read, not the turn's.
                int error = errno;
                turns.acquire(saved);
                errno = error;
            }
        } reacquire{*this, saved};
        return wait();
    }
    // `without`, then the stop check: a call that may block lets the other threads evaluate.
    template <typename Wait> auto blocking(Wait&& wait) {
        if constexpr (std::is_void_v<decltype(wait())>) {
            without(std::forward<Wait>(wait));
            stopIfStopping();
        } else {
            auto result = without(std::forward<Wait>(wait));
            stopIfStopping();
            return result;
        }
    }
    // Sleeps without the turn; ends early only when the interpreter stops.
    void sleepFor(std::chrono::milliseconds duration);

    // A receive on `channel` is about to wait (or has ended its wait): stopAll wakes it.
    void channelWaitBegins(ChannelObject* channel);
    void channelWaitEnds(ChannelObject* channel);

    void mark(GC& gc);
    // Counting the script threads started and not yet ended.
    void threadStarted();
    void threadEnded();
    // Script threads started and not yet ended.
    int liveCount();
    // Threads queued for the turn.
    size_t waitingCount();
    // Called by the interpreter's destructor: stops every script thread before anything is freed.
    void stopAll();
    bool stopping() const { return stopRequested.load(); }
    // Marks the calling thread as a spawned script thread (one that stopAll ends).
    static void becomeWorker();
    static bool onWorker();
    // Throws ThreadStopped on a spawned thread once the interpreter stops.
    void stopIfStopping() const {
        if (stopping() && onWorker()) throw ThreadStopped{};
    }

private:
    struct Waiter {
        std::condition_variable wake;
        bool granted = false;
    };
    // Gives the held turn to the first waiter, or frees it. Called with `mutex` held.
    void handOver();

    Interpreter& interpreter;
    std::mutex mutex;
    std::condition_variable threadsChanged;
    std::condition_variable stopSignal;
    // How long a thread keeps the turn at least before a loop step gives it away.
    static constexpr std::chrono::milliseconds TIME_SLICE{1};

    bool taken = true; // the creating thread holds the first turn
    // Loop steps between two looks at the clock: reading it at every step would cost more than
    // the step.
    static constexpr unsigned STEPS_PER_CLOCK_READ = 256;

    // When the holder took the turn, and its loop steps since the clock was last read; only
    // the holder reads or writes them.
    std::chrono::steady_clock::time_point heldSince{}; // long past: the first pass hands over
    unsigned stepsUnread = STEPS_PER_CLOCK_READ;
    int liveThreads = 0;
    std::atomic<bool> stopRequested{false};
    std::deque<Waiter*> queue;
    std::vector<EvaluationState*> suspended;
    std::vector<ChannelObject*> waitingChannels;
};

} // namespace vesk
