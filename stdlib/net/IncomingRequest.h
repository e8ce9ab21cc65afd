#pragma once

#include "stdlib/net/HttpRequestFramer.h"
#include "stdlib/net/NativeSocket.h"

#include <cstdint>
#include <memory>

namespace vesk::stdlib {

// One accepted connection whose request is still arriving. It reads only what has already
// arrived, so the server can watch many such connections at once and none of them can hold
// the others; the limits (idle time, head deadline, sizes) are kept per connection.
class IncomingRequest {
public:
    enum class Outcome { Reading, Complete, BadRequest, HeadTooLarge, BodyTooLarge, UnknownCoding, TimedOut };

    IncomingRequest(std::shared_ptr<NativeSocket> connection, const HttpServerLimits& limits, int64_t nowMs);

    // Reads what has arrived, without waiting; answers "100-continue" on the way.
    void readAvailable(int64_t nowMs);
    // Applies the time limits: no byte for the idle time ends the reading with what came, a
    // head still unfinished at its deadline times out.
    void applyLimits(int64_t nowMs);
    // Milliseconds until applyLimits could change the outcome (0 when already decided).
    int64_t msUntilLimit(int64_t nowMs) const;
    // Counts as active now: used while the server holds back reading from it.
    void touch(int64_t nowMs) { lastByteMs = nowMs; }

    Outcome outcome() const { return current; }
    bool decided() const { return current != Outcome::Reading; }
    bool headComplete() const { return framer.headComplete(); }
    size_t bufferedBytes() const { return framer.bufferedBytes(); }
    const std::string& text() const { return framer.text(); }
    const std::shared_ptr<NativeSocket>& socket() const { return connection; }
    int64_t acceptedAt() const { return acceptedMs; }
    // Whether an IdlePeerSet watches it, rather than the server's own poll.
    bool watchedApart() const { return apart; }
    void setWatchedApart(bool watched) { apart = watched; }

private:
    void take(HttpRequestFramer::State state);

    std::shared_ptr<NativeSocket> connection;
    const HttpServerLimits& limits;
    HttpRequestFramer framer;
    int64_t acceptedMs;
    int64_t lastByteMs;
    Outcome current = Outcome::Reading;
    bool apart = false;
};

} // namespace vesk::stdlib
