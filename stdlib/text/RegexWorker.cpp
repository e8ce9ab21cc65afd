#include "stdlib/text/RegexWorker.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

#include "stdlib/text/RegexBudget.h"

namespace vesk::stdlib {

void RegexBudget::exceeded() {
    throw RegexBudgetExceeded{stepsLeft != 0};
}

namespace {

// Stack kept free below the floor: the matcher may pass through a chain of states without
// touching the text, and that chain must still fit once a check has passed.
constexpr size_t INLINE_STACK_RESERVE = size_t(2) << 20;
constexpr size_t WORKER_STACK_RESERVE = size_t(64) << 20;

enum class Outcome { Done, OutOfSteps, OutOfStack };

Outcome runGuarded(const std::function<void()>& job, uint64_t steps, const char* floor) {
    uint64_t savedSteps = RegexBudget::stepsLeft;
    const char* savedFloor = RegexBudget::stackFloor;
    RegexBudget::stepsLeft = steps;
    RegexBudget::stackFloor = floor;
    struct Restore {
        uint64_t steps;
        const char* floor;
        ~Restore() {
            RegexBudget::stepsLeft = steps;
            RegexBudget::stackFloor = floor;
        }
    } restore{savedSteps, savedFloor};
    try {
        job();
    } catch (const RegexBudgetExceeded& exceeded) {
        return exceeded.stackExhausted ? Outcome::OutOfStack : Outcome::OutOfSteps;
    }
    return Outcome::Done;
}

// The lowest address this thread's matches may reach, or null when its stack is too small
// to run a match safely at all.
const char* callerStackFloor() {
    thread_local const char* floor = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return static_cast<const char*>(nullptr);
        void* low = nullptr;
        size_t size = 0;
        pthread_attr_getstack(&attr, &low, &size);
        pthread_attr_destroy(&attr);
        if (size < 2 * INLINE_STACK_RESERVE)
            return static_cast<const char*>(nullptr);
        return static_cast<const char*>(low) + INLINE_STACK_RESERVE;
    }();
    return floor;
}

thread_local const char* workerFloor = nullptr; // set on the worker thread only

class Worker {
public:
    std::mutex callMutex; // one job at a time
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* job = nullptr;
    std::exception_ptr failure;
    bool done = false;
    pid_t owner = ::getpid();
    bool started = false;

    static void* main(void* self) {
        char top;
        size_t stackSize = static_cast<Worker*>(self)->stackSize;
        workerFloor = &top - (stackSize - WORKER_STACK_RESERVE);
        static_cast<Worker*>(self)->loop();
        return nullptr;
    }

    void start() {
        // Try smaller stacks where the address space is limited.
        for (size_t size = RegexWorker::WORKER_STACK_SIZE; size >= (size_t(128) << 20); size /= 2) {
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setstacksize(&attr, size);
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
            stackSize = size;
            pthread_t thread;
            int status = pthread_create(&thread, &attr, &Worker::main, this);
            pthread_attr_destroy(&attr);
            if (status == 0) {
                started = true;
                return;
            }
        }
    }

    void execute(const std::function<void()>& work) {
        std::lock_guard<std::mutex> call(callMutex);
        std::unique_lock<std::mutex> lock(mutex);
        job = &work;
        done = false;
        failure = nullptr;
        changed.notify_all();
        changed.wait(lock, [this] { return done; });
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    size_t stackSize = 0;

    void loop() {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return job != nullptr; });
            const std::function<void()>* work = job;
            job = nullptr;
            lock.unlock();
            try {
                (*work)();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            done = true;
            changed.notify_all();
        }
    }
};

// The worker lives for the whole process (it is never joined); a forked child, which has no
// copy of the thread, makes its own.
Worker* worker() {
    static std::mutex creation;
    static Worker* current = nullptr;
    std::lock_guard<std::mutex> lock(creation);
    if (!current || current->owner != ::getpid()) {
        current = new Worker();
        current->start();
    }
    return current->started ? current : nullptr;
}

} // namespace

uint64_t RegexWorker::stepBudget(size_t textSize) {
    return 1000000 + 200 * static_cast<uint64_t>(textSize);
}

bool RegexWorker::run(size_t textSize, size_t patternSize, const std::function<void()>& job) {
    uint64_t steps = stepBudget(textSize);
    if (workerFloor)
        return runGuarded(job, steps, workerFloor) == Outcome::Done;
    const char* floor = callerStackFloor();
    if (floor && textSize <= INLINE_TEXT_LIMIT && patternSize <= INLINE_PATTERN_LIMIT) {
        Outcome outcome = runGuarded(job, steps, floor);
        if (outcome != Outcome::OutOfStack)
            return outcome == Outcome::Done;
    }
    Worker* w = worker();
    if (!w) // no thread could be made: stay on this thread if the pattern is short
        return floor && patternSize <= INLINE_PATTERN_LIMIT && runGuarded(job, steps, floor) == Outcome::Done;
    Outcome outcome = Outcome::Done;
    w->execute([&] { outcome = runGuarded(job, steps, workerFloor); });
    return outcome == Outcome::Done;
}

bool RegexWorker::runOnWorker(const std::function<void()>& job) {
    if (workerFloor) {
        job();
        return true;
    }
    Worker* w = worker();
    if (!w)
        return false;
    w->execute(job);
    return true;
}

} // namespace vesk::stdlib
