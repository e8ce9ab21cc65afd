/*
 * Watches the serving loop from a detached thread that sleeps on a semaphore until a signal
 * handler posts to it. The thread then notes the pass counter and waits for it to move or for the
 * loop to end; if neither happens in time, it ends the process. The first loopStarted sets up the
 * semaphore and the thread, so it must come before signalArrived.
 */
#include "runtime/async/InterruptWatchdog.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

namespace vesk {

namespace {

// The loop notices an interrupt within one pass (a wait of 100 ms); a busy machine may take
// longer, so the grace is well above that and still ends the program within a second.
constexpr int GRACE_MS = 600;
constexpr int STEP_MS = 20;

sem_t signalled;
std::once_flag started;
std::atomic<bool> loopActive{false};
std::atomic<uint64_t> passes{0};
std::atomic<int> lastSignal{0};

void sleepMs(int ms) {
    timespec wanted{0, long(ms) * 1'000'000}, left{};
    while (nanosleep(&wanted, &left) != 0 && errno == EINTR) wanted = left;
}

[[noreturn]] void endBySignal(int signal) {
    static const char NOTE[] = "vesk: stopped while a route handler was still running\n";
    // The stuck handler may own this lock, so it is tried once and the flush skipped; waiting
    // could block forever.
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    ssize_t ignored = ::write(STDERR_FILENO, NOTE, sizeof NOTE - 1);
    (void)ignored;
    std::signal(signal, SIG_DFL);
    ::kill(::getpid(), signal);
    // A fallback should the process outlive the signal; for SIGINT, which is 2, the status is 130.
    _exit(128 + signal);
}

void watch() {
    for (;;) {
        while (sem_wait(&signalled) != 0) {
        }
        if (!loopActive.load()) continue;
        uint64_t seen = passes.load();
        int waited = 0;
        // At most 30 steps of 20 ms.
        while (waited < GRACE_MS && loopActive.load() && passes.load() == seen) {
            sleepMs(STEP_MS);
            waited += STEP_MS;
        }
        if (loopActive.load() && passes.load() == seen) endBySignal(lastSignal.load());
    }
}

} // namespace

void InterruptWatchdog::loopStarted() {
    std::call_once(started, [] {
        sem_init(&signalled, 0, 0);
        std::thread(watch).detach();
    });
    loopActive.store(true);
}

void InterruptWatchdog::loopEnded() { loopActive.store(false); }

void InterruptWatchdog::passStarted() { passes.fetch_add(1); }

void InterruptWatchdog::signalArrived(int signal) {
    lastSignal.store(signal);
    sem_post(&signalled);
}

} // namespace vesk
