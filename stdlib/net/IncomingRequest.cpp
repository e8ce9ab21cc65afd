/*
 * Moves bytes from a connection into the framer and turns the framer's state into an Outcome. Once
 * that is no longer Reading, readAvailable and applyLimits do nothing more, so the first decision
 * stands. Time comes in as nowMs from the caller, and both limits are measured from the two stamps
 * kept here.
 */
#include "stdlib/net/IncomingRequest.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace vesk::stdlib {

namespace {

// What one pass reads from one connection at most, so a fast sender cannot keep the server
// from the others.
constexpr size_t READ_PER_PASS = 256 * 1024;

} // namespace

IncomingRequest::IncomingRequest(std::shared_ptr<NativeSocket> connection, const HttpServerLimits& limits,
                                 int64_t nowMs)
    : connection(std::move(connection)), limits(limits), framer(limits), acceptedMs(nowMs), lastByteMs(nowMs) {}

void IncomingRequest::take(HttpRequestFramer::State state) {
    switch (state) {
    case HttpRequestFramer::State::NeedMore: current = Outcome::Reading; break;
    case HttpRequestFramer::State::Complete: current = Outcome::Complete; break;
    case HttpRequestFramer::State::BadRequest: current = Outcome::BadRequest; break;
    case HttpRequestFramer::State::HeadTooLarge: current = Outcome::HeadTooLarge; break;
    case HttpRequestFramer::State::BodyTooLarge: current = Outcome::BodyTooLarge; break;
    case HttpRequestFramer::State::UnknownCoding: current = Outcome::UnknownCoding; break;
    }
}

void IncomingRequest::readAvailable(int64_t nowMs) {
    char buffer[16384];
    size_t taken = 0;
    // The total is checked before each recv, so a pass can exceed READ_PER_PASS by less than one
    // buffer.
    while (!decided() && taken < READ_PER_PASS) {
        ssize_t count = ::recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (count <= 0) {
            // End of stream or a failed connection: the request is what arrived.
            take(framer.finish());
            return;
        }
        lastByteMs = nowMs;
        taken += size_t(count);
        take(framer.feed(std::string_view(buffer, size_t(count))));
        if (framer.takeContinueRequest()) {
            static constexpr std::string_view INTERIM = "HTTP/1.1 100 Continue\r\n\r\n";
            // A fresh connection always has room for these few bytes.
            (void)::send(connection->fd, INTERIM.data(), INTERIM.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
}

void IncomingRequest::applyLimits(int64_t nowMs) {
    if (decided()) return;
    // Measured from the accept, not from the last byte, so a peer sending its head one byte at a
    // time cannot push the deadline back.
    if (!framer.headComplete() && nowMs - acceptedMs >= limits.headDeadlineMs) {
        current = Outcome::TimedOut;
        return;
    }
    if (nowMs - lastByteMs >= limits.idleTimeoutMs) take(framer.finish());
}

int64_t IncomingRequest::msUntilLimit(int64_t nowMs) const {
    if (decided()) return 0;
    int64_t left = lastByteMs + limits.idleTimeoutMs - nowMs;
    // Until the head is complete the nearer limit counts: accepted at 0, last byte at 8000, idle
    // limit 30000 and head deadline 10000 leave min(29000, 1000) = 1000 at time 9000.
    if (!framer.headComplete()) left = std::min(left, acceptedMs + limits.headDeadlineMs - nowMs);
    return std::max<int64_t>(left, 0);
}

} // namespace vesk::stdlib
