#include "stdlib/net/OutgoingAnswer.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace vesk::stdlib {

namespace {

constexpr int64_t DRAIN_MS = 200;
// A file body is read in pieces of this size.
constexpr size_t FILE_PIECE = 256 * 1024;
// What one pass writes to one peer at most, so a fast reader of a large file cannot keep the
// server from the others.
constexpr size_t WRITE_PER_PASS = 1024 * 1024;
constexpr size_t DRAIN_BYTES = 256 * 1024;

// Bytes written to the connection that the peer has not yet acknowledged; -1 when unknown.
int64_t unacknowledgedBytes(int fd) {
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return -1;
    return queued;
}

} // namespace

OutgoingAnswer::OutgoingAnswer(std::shared_ptr<NativeSocket> connection, std::string bytes,
                               std::shared_ptr<FileBody> file, int writeIdleMs, int64_t nowMs)
    : connection(std::move(connection)), bytes(std::move(bytes)), file(std::move(file)), writeIdleMs(writeIdleMs),
      lastProgressMs(nowMs) {}

void OutgoingAnswer::finish() {
    connection->close();
    bytes = std::string();
    file.reset();
    phase = Phase::Done;
}

bool OutgoingAnswer::nextPiece() {
    if (!file || fileSent >= file->size()) return false;
    if (!file->readAt(fileSent, FILE_PIECE, bytes) || bytes.empty()) {
        // The file shrank or failed: closing tells the peer the body is short.
        finish();
        return false;
    }
    fileSent += bytes.size();
    sent = 0;
    return true;
}

void OutgoingAnswer::progress(int64_t nowMs) {
    if (phase == Phase::Writing) {
        size_t written = 0;
        while (sent < bytes.size() || nextPiece()) {
            if (written >= WRITE_PER_PASS) return; // the rest on a later pass
            ssize_t count = ::send(connection->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0) {
                sent += size_t(count);
                written += size_t(count);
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
        if (phase == Phase::Done) return; // the file failed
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
