#pragma once

#include <cstdint>

namespace vesk {

// Makes SIGINT and SIGTERM end a serving program even when a route handler never gives the
// serving loop its turn back (a busy loop, a long sleep, a long await). The loop reports each
// pass; when a signal comes and no new pass starts within a grace time, the process ends by
// that signal's default action, after flushing standard output if it can.
class InterruptWatchdog {
public:
    // The serving loop started (the watching thread is started the first time) or ended.
    static void loopStarted();
    static void loopEnded();
    // The serving loop starts a pass: it will see the interrupt flag itself.
    static void passStarted();
    // Async-signal-safe: called by the signal handlers.
    static void signalArrived(int signal);
};

} // namespace vesk
