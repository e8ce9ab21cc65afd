/*
 * Keeps one epoll descriptor, made on the first add, and registers each watched peer in it under
 * its own address, which takeReady copies out for forEachReady to turn back into peers.
 */
#include "stdlib/net/IdlePeerSet.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

namespace vesk::stdlib {

IdlePeerSet::~IdlePeerSet() { clear(); }

bool IdlePeerSet::add(IncomingRequest& peer) {
    if (epollFd == -1) epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd == -1) return false;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    // The kernel hands back this bare address, so the peer must not move or be destroyed while it
    // is watched.
    event.data.ptr = &peer;
    if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, peer.socket()->fd, &event) != 0) return false;
    peer.setWatchedApart(true);
    return true;
}

void IdlePeerSet::remove(IncomingRequest& peer) {
    if (!peer.watchedApart()) return;
    peer.setWatchedApart(false);
    if (epollFd != -1 && peer.socket()->fd != -1) ::epoll_ctl(epollFd, EPOLL_CTL_DEL, peer.socket()->fd, nullptr);
}

int IdlePeerSet::takeReady() {
    if (epollFd == -1) return 0;
    epoll_event ready[BATCH];
    int count;
    // Polling is level-triggered: peers beyond one batch stay ready for later calls.
    do count = ::epoll_wait(epollFd, ready, BATCH, 0);
    while (count < 0 && errno == EINTR);
    for (int i = 0; i < count; ++i) events[i] = ready[i].data.ptr;
    return count < 0 ? 0 : count;
}

void IdlePeerSet::clear() {
    if (epollFd != -1) ::close(epollFd);
    epollFd = -1;
}

} // namespace vesk::stdlib
