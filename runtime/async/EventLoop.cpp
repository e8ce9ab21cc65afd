/*
 * Keeps deferred work as queued tasks, a list of timers and a count of running background jobs, in
 * one block that the job threads co-own. Posting and scheduling only store work under the mutex;
 * runNext takes out one ready piece under it and calls it after unlocking, so a callback may
 * itself post, schedule or cancel. The completion of a background job becomes an ordinary task and
 * so runs on the thread that drives the loop. runAll and runUntil repeat runNext, idling while
 * work is outstanding but not ready.
 */
#include "runtime/async/EventLoop.h"

#include <chrono>
#include <ctime>
#include <cerrno>
#include <thread>

namespace vesk {

namespace {

int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepOneMillisecond() {
    timespec wanted{0, 1000000};
    timespec left{};
    while (nanosleep(&wanted, &left) != 0 && errno == EINTR) wanted = left;
}

} // namespace

EventLoop::EventLoop() : shared(std::make_shared<Shared>()) {}

EventLoop::~EventLoop() {
    running = false;
    std::deque<Task> tasks;
    std::deque<Timer> timers;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        // A job still running finds this false and drops its completion; the destructor does not
        // wait for it.
        shared->alive = false;
        tasks.swap(shared->tasks);
        timers.swap(shared->timers);
    }
    // Destroyed outside the mutex: what they hold may release more work.
}

uint64_t EventLoop::scheduleTimer(int64_t delayMs, Task callback) {
    if (!callback) return 0;
    uint64_t id = nextTimerId.fetch_add(1);
    if (delayMs < 0) delayMs = 0;
    int64_t now = steadyNow();
    // Saturate instead of overflowing for absurd delays.
    int64_t room = (INT64_MAX - now) / 1000000;
    // A delay of 5 gives now + 5,000,000 ns; a delay above `room` would overflow, so its deadline
    // becomes INT64_MAX.
    int64_t deadline = delayMs > room ? INT64_MAX : now + delayMs * 1000000;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->timers.push_back(Timer{id, deadline, std::move(callback), false});
    }
    shared->condition.notify_one();
    return id;
}

void EventLoop::cancelTimer(uint64_t id) {
    std::lock_guard<std::mutex> lock(shared->mutex);
    for (Timer& timer : shared->timers)
        if (timer.id == id) {
            // Counted once per timer, as the entry stays listed until the next runNext sweeps it
            // out.
            if (!timer.cancelled) ++shared->cancelledTimers;
            timer.cancelled = true;
            break;
        }
}

void EventLoop::post(Task task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->tasks.push_back(std::move(task));
    }
    shared->condition.notify_one();
}

void EventLoop::postBackground(Task work, Task completion) {
    if (!work) return;
    // Raised before the thread starts, or runAll could find nothing pending and return too early.
    shared->pendingBackground.fetch_add(1);
    try {
        std::thread([state = shared, work = std::move(work), completion = std::move(completion)]() mutable {
            try {
                work();
            } catch (...) {
            }
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->alive && completion) state->tasks.push_back(completion);
            }
            state->condition.notify_one();
            // Lowered only after the completion is queued: in the other order runAll could see
            // neither task nor job and return with the completion unrun.
            state->pendingBackground.fetch_sub(1);
        }).detach();
    } catch (...) {
        // No thread exists to lower the count, and left raised it would keep runAll waiting
        // forever.
        shared->pendingBackground.fetch_sub(1);
        throw;
    }
}

bool EventLoop::hasWorkLocked() const {
    if (!shared->tasks.empty()) return true;
    for (const Timer& timer : shared->timers)
        if (!timer.cancelled) return true;
    return shared->pendingBackground.load() != 0;
}

bool EventLoop::hasPendingWork() const {
    std::lock_guard<std::mutex> lock(shared->mutex);
    return hasWorkLocked();
}

bool EventLoop::runNext() {
    Task taken;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        auto& timers = shared->timers;
        // A due timer waits until the task queue is empty. Among due timers the one scheduled
        // first is taken, even if another has an earlier deadline.
        if (!shared->tasks.empty()) {
            taken = std::move(shared->tasks.front());
            shared->tasks.pop_front();
        } else if (!timers.empty()) {
            int64_t now = steadyNow();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (!it->cancelled && now >= it->deadline) {
                    taken = std::move(it->callback);
                    timers.erase(it);
                    break;
                }
        }
        if (shared->cancelledTimers != 0) {
            std::erase_if(timers, [](const Timer& timer) { return timer.cancelled; });
            shared->cancelledTimers = 0;
        }
    }
    if (!taken) return false;
    taken();
    return true;
}

void EventLoop::idleWait() {
    if (idle) idle();
    else sleepOneMillisecond();
}

void EventLoop::runAll() {
    while (running) {
        if (!hasPendingWork()) return;
        if (!runNext()) idleWait();
    }
}

bool EventLoop::runUntil(const std::function<bool()>& predicate) {
    while (running) {
        // Tested before each step, so work queued behind the step that made it true stays queued.
        if (predicate()) return true;
        if (runNext()) continue;
        // Nothing queued, due, in flight or elsewhere can change anything: waiting is endless.
        if (!hasPendingWork() && !(othersMayPost && othersMayPost())) return predicate();
        idleWait();
    }
    return predicate();
}

} // namespace vesk
