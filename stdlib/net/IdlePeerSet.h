#pragma once

#include "stdlib/net/IncomingRequest.h"

#include <cstdint>

namespace vesk::stdlib {

// The connections that have not sent a whole head yet, watched through one epoll descriptor
// that the server polls beside its other connections. However many such peers wait, a pass of
// the server costs them one descriptor, so idle peers cost the requests served beside them
// nothing they could measure.
class IdlePeerSet {
public:
    IdlePeerSet() = default;
    ~IdlePeerSet();
    IdlePeerSet(const IdlePeerSet&) = delete;
    IdlePeerSet& operator=(const IdlePeerSet&) = delete;

    // Watches the peer for bytes. False (nothing changed) when the system refuses: the server
    // then polls the peer itself.
    bool add(IncomingRequest& peer);
    // Stops watching it; call before its connection is closed or handed on.
    void remove(IncomingRequest& peer);
    // The descriptor that is readable while some watched peer is; -1 before the first add.
    int fd() const { return epollFd; }
    // Calls ready(peer) for each watched peer that has bytes (or an end) waiting, without waiting.
    template <typename Ready> void forEachReady(Ready&& ready);
    // Forgets every peer (their connections are being closed) and gives the descriptor back.
    void clear();

private:
    // Fills `events` with ready peers; their count.
    int takeReady();

    static constexpr int BATCH = 256;
    int epollFd = -1;
    void* events[BATCH] = {};
};

template <typename Ready> void IdlePeerSet::forEachReady(Ready&& ready) {
    for (int count = takeReady(), i = 0; i < count; ++i) ready(*static_cast<IncomingRequest*>(events[i]));
}

} // namespace vesk::stdlib
