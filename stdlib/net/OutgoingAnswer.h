#pragma once

#include "stdlib/net/FileBody.h"
#include "stdlib/net/NativeSocket.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace vesk::stdlib {

// One answer on its way to a peer, written as the peer takes it so that a slow reader holds
// no one else. A file body is read a piece at a time as the pieces before it go out, so the
// answer holds one piece, whatever the file's size. Once the answer is out, the server shuts
// down its sending side and, for a short while, reads and drops what the peer still sends (a
// request it pipelined, the rest of a body that was refused): closing with unread bytes would
// reset the connection, and the peer could lose the answer. The connection is closed when the
// peer closes its side, or when that while is over.
class OutgoingAnswer {
public:
    // `file`, when given, follows `bytes`.
    OutgoingAnswer(std::shared_ptr<NativeSocket> connection, std::string bytes, std::shared_ptr<FileBody> file,
                   int writeIdleMs, int64_t nowMs);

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
    // Moves the file's next piece into `bytes`: false when the file is all sent or failed
    // (then the answer is finished, cut short).
    bool nextPiece();
    // True (and the mark moved) when the kernel's queue of unacknowledged bytes shrank since
    // the last mark.
    bool peerTookQueuedBytes();

    std::shared_ptr<NativeSocket> connection;
    std::string bytes;
    size_t sent = 0;
    std::shared_ptr<FileBody> file;
    uint64_t fileSent = 0;
    int writeIdleMs;
    int64_t lastProgressMs;
    int64_t queuedAtProgress = -1;
    int64_t drainUntilMs = 0;
    size_t drained = 0;
    Phase phase = Phase::Writing;
};

} // namespace vesk::stdlib
