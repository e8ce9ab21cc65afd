#include "runtime/async/ServingLoop.h"
#include "runtime/async/InterruptWatchdog.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace vesk {

std::atomic<bool> g_serverInterrupted{false};

namespace {

void onInterrupt(int signal) {
    g_serverInterrupted.exchange(true);
    InterruptWatchdog::signalArrived(signal);
}

// Marks the loop as ended however it returns.
struct ActiveLoop {
    ActiveLoop() { InterruptWatchdog::loopStarted(); }
    ~ActiveLoop() { InterruptWatchdog::loopEnded(); }
};

void sleepFiveMilliseconds() {
    timespec wanted{0, 5'000'000}, left{};
    while (nanosleep(&wanted, &left) != 0 && errno == EINTR) wanted = left;
}

} // namespace

void ServingLoop::add(std::shared_ptr<ServedEndpoint> endpoint) {
    if (!endpoint || std::find(endpoints.begin(), endpoints.end(), endpoint) != endpoints.end()) return;
    endpoints.push_back(std::move(endpoint));
}

void ServingLoop::closeAll() {
    for (const auto& endpoint : endpoints)
        if (endpoint->isOpen()) endpoint->close();
    endpoints.clear();
}

void ServingLoop::run(const std::function<bool()>& errorRecorded, const std::function<void()>& pause) {
    if (endpoints.empty()) return;
    g_serverInterrupted.exchange(false);
    // Before the handlers: they wake the watchdog, which must be ready.
    ActiveLoop active;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    for (;;) {
        InterruptWatchdog::passStarted();
        if (g_serverInterrupted.load() || errorRecorded()) {
            // Closing finishes answers on their way: the loop has stopped serving scripts.
            InterruptWatchdog::loopEnded();
            return closeAll();
        }
        endpoints.erase(std::remove_if(endpoints.begin(), endpoints.end(),
                                       [](const auto& endpoint) { return !endpoint->isOpen(); }),
                        endpoints.end());
        if (endpoints.empty()) return;
        bool served = false;
        // By index: a handler may register another endpoint while it runs.
        for (size_t i = 0; i < endpoints.size(); ++i) {
            std::shared_ptr<ServedEndpoint> endpoint = endpoints[i];
            if (endpoint->isOpen() && endpoint->serveNext(100)) served = true;
        }
        if (!served) {
            if (pause) pause();
            else sleepFiveMilliseconds();
        }
    }
}

} // namespace vesk
