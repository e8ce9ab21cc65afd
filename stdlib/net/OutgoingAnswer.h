#pragma once

#include "stdlib/net/NativeSocket.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace vesk::stdlib {

// One answer on its way to a peer, written as the peer takes it so that a slow reader holds
// no one else. After an answer sent before its request was read whole, a little of what the
// peer still sends is read and dropped, so that closing does not reset the connection and
// lose the answer. The connection is closed when the answer is done.
class OutgoingAnswer {
public:
    OutgoingAnswer(std::shared_ptr<NativeSocket> connection, std::string bytes, bool drainAfter, int writeIdleMs,
                   int64_t nowMs);

    // Writes (or drains) what the peer takes now, without waiting.
    void progress(int64_t nowMs);
    // Gives up on a peer that took no byte for the write idle time (neither from the answer
    // nor from what the connection's send queue holds), or ends the drain.
    void applyLimits(int64_t nowMs);
    int64_t msUntilLimit(int64_t nowMs) const;
    void shortenIdleLimit(int ms) { writeIdleMs = std::min(writeIdleMs, ms); }
    // The poll events it waits for.
    short pollEvents() const { return phase == Phase::Writing ? POLLOUT : POLLIN; }
    bool done() const { return phase == Phase::Done; }
    int fd() const { return connection->fd; }

private:
    enum class Phase { Writing, Draining, Done };

    void finish();
    // True (and the mark moved) when the kernel's queue of unacknowledged bytes shrank since
    // the last mark.
    bool peerTookQueuedBytes();

    std::shared_ptr<NativeSocket> connection;
    std::string bytes;
    size_t sent = 0;
    bool drainAfter;
    int writeIdleMs;
    int64_t lastProgressMs;
    int64_t queuedAtProgress = -1;
    int64_t drainUntilMs = 0;
    size_t drained = 0;
    Phase phase = Phase::Writing;
};

} // namespace vesk::stdlib
