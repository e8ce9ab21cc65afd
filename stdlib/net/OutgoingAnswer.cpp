#include "stdlib/net/OutgoingAnswer.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace vesk::stdlib {

namespace {

constexpr int64_t DRAIN_MS = 200;
constexpr size_t DRAIN_BYTES = 256 * 1024;

// Bytes written to the connection that the peer has not yet acknowledged; -1 when unknown.
int64_t unacknowledgedBytes(int fd) {
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return -1;
    return queued;
}

} // namespace

OutgoingAnswer::OutgoingAnswer(std::shared_ptr<NativeSocket> connection, std::string bytes, bool drainAfter,
                               int writeIdleMs, int64_t nowMs)
    : connection(std::move(connection)), bytes(std::move(bytes)), drainAfter(drainAfter), writeIdleMs(writeIdleMs),
      lastProgressMs(nowMs) {}

void OutgoingAnswer::finish() {
    connection->close();
    bytes = std::string();
    phase = Phase::Done;
}

void OutgoingAnswer::progress(int64_t nowMs) {
    if (phase == Phase::Writing) {
        while (sent < bytes.size()) {
            ssize_t count = ::send(connection->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0) {
                sent += size_t(count);
                lastProgressMs = nowMs;
                continue;
            }
            if (count < 0 && errno == EINTR) continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                queuedAtProgress = unacknowledgedBytes(connection->fd);
                return;
            }
            return finish(); // the peer has gone
        }
        if (!drainAfter) return finish();
        ::shutdown(connection->fd, SHUT_WR);
        phase = Phase::Draining;
        drainUntilMs = nowMs + DRAIN_MS;
    }
    if (phase == Phase::Draining) {
        char sink[4096];
        for (;;) {
            ssize_t count = ::recv(connection->fd, sink, sizeof sink, MSG_DONTWAIT);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (count <= 0) return finish();
            drained += size_t(count);
            if (drained >= DRAIN_BYTES) return finish();
        }
    }
}

bool OutgoingAnswer::peerTookQueuedBytes() {
    int64_t queued = unacknowledgedBytes(connection->fd);
    if (queued < 0 || queuedAtProgress < 0 || queued >= queuedAtProgress) return false;
    queuedAtProgress = queued;
    return true;
}

void OutgoingAnswer::applyLimits(int64_t nowMs) {
    // A full send buffer wakes the writer only once much of it has drained, which takes a
    // slow reader longer than the idle limit: the peer is idle only when that queue stood still.
    if (phase == Phase::Writing && nowMs - lastProgressMs >= writeIdleMs) {
        if (peerTookQueuedBytes()) lastProgressMs = nowMs;
        else finish();
    }
    else if (phase == Phase::Draining && nowMs >= drainUntilMs) finish();
}

int64_t OutgoingAnswer::msUntilLimit(int64_t nowMs) const {
    if (phase == Phase::Writing) return std::max<int64_t>(lastProgressMs + writeIdleMs - nowMs, 0);
    if (phase == Phase::Draining) return std::max<int64_t>(drainUntilMs - nowMs, 0);
    return 0;
}

} // namespace vesk::stdlib
