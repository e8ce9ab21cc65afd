/*
 * Wraps the socket calls for streams and datagrams around one descriptor, where fd -1 stands for
 * both a failed creation and a closed socket. Calls that take a host name walk an AddressList and
 * stop at the first entry the system accepts. A stream server goes through bind, listen and
 * accept, and accept yields a new NativeSocket that owns its own descriptor. How long the plain
 * send and receive calls block depends on setNonBlocking and setTimeout, while sendAll brings its
 * own time-out.
 */
#include "stdlib/net/NativeSocket.h"
#include "stdlib/net/SocketAddress.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vesk::stdlib {

namespace {

// One read of a large receive; the buffer grows in such steps while bytes keep coming.
constexpr size_t RECEIVE_STEP = 64 * 1024;

} // namespace

void ensureSocketsInitialized() {}

// A refused socket() leaves fd at -1, so isOpen() tells whether creation worked. SOCK_CLOEXEC
// keeps the descriptor from leaking into programs started with exec.
NativeSocket::NativeSocket(int family, int type, int protocol) : fd(::socket(family, type | SOCK_CLOEXEC, protocol)) {}

NativeSocket::NativeSocket(int fd, std::string remoteAddress, int remotePort)
    : fd(fd), remoteAddress(std::move(remoteAddress)), remotePort(remotePort) {}

NativeSocket::~NativeSocket() { close(); }

bool NativeSocket::connect(const std::string& host, int port) {
    if (fd == -1) return false;
    AddressList addresses(host, port, 0, AF_UNSPEC, SOCK_STREAM);
    // Entries are tried in list order on this same descriptor, so one that does not suit the
    // socket's family fails and the next gets its turn.
    for (const addrinfo* entry = addresses.first(); entry; entry = entry->ai_next) {
        if (::connect(fd, entry->ai_addr, entry->ai_addrlen) != 0) continue;
        std::string address;
        int peerPort = remotePort;
        // Address and port are replaced together, and only when the entry can be described;
        // otherwise the connection still counts and the earlier values stay.
        if (describeAddress(entry->ai_addr, address, peerPort)) {
            remoteAddress = address;
            remotePort = peerPort;
        }
        return true;
    }
    return false;
}

bool NativeSocket::bind(const std::string& host, int port) {
    if (fd == -1) return false;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bool wildcard = host.empty() || host == "0.0.0.0";
    AddressList addresses(wildcard ? std::string() : host, port, AI_PASSIVE, AF_UNSPEC, 0, wildcard);
    for (const addrinfo* entry = addresses.first(); entry; entry = entry->ai_next)
        if (::bind(fd, entry->ai_addr, entry->ai_addrlen) == 0) return true;
    return false;
}

bool NativeSocket::listen(int backlog) { return fd != -1 && ::listen(fd, backlog) == 0; }

std::shared_ptr<NativeSocket> NativeSocket::accept() {
    if (fd == -1) return nullptr;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (accepted < 0) return nullptr;
    std::string address;
    int port = 0;
    // The result is not checked because the remote address is only information: a connection whose
    // peer cannot be described is still returned.
    describeAddress(reinterpret_cast<sockaddr*>(&peer), address, port);
    return std::make_shared<NativeSocket>(accepted, std::move(address), port);
}

int NativeSocket::send(std::string_view data) {
    if (fd == -1) return -1;
    return int(::send(fd, data.data(), data.size(), MSG_NOSIGNAL));
}

bool NativeSocket::sendAll(std::string_view data, int idleTimeoutMs) {
    if (fd == -1) return false;
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_DONTWAIT makes a full send buffer return at once even on a blocking socket, so all
        // waiting happens in the poll below, under idleTimeoutMs.
        ssize_t count = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            sent += size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd waiting{fd, POLLOUT, 0};
        int ready;
        // The time-out starts afresh after each stretch of progress: with 5000, a peer that makes
        // room every 4 seconds is served to the end however long that takes.
        do ready = ::poll(&waiting, 1, idleTimeoutMs);
        while (ready < 0 && errno == EINTR);
        // A hang-up or error ends the sending even if POLLOUT is reported with it.
        if (ready <= 0 || (waiting.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    }
    return true;
}

std::string NativeSocket::receive(int maxBytes) {
    if (fd == -1 || maxBytes <= 0) return std::string();
    // The buffer grows by what arrives: a large maxBytes costs nothing until bytes come.
    std::string buffer;
    size_t wanted = size_t(maxBytes);
    // With maxBytes 100000 the first step asks for 65536 bytes and, if that read is filled, the
    // second for the remaining 34464.
    while (buffer.size() < wanted) {
        size_t had = buffer.size();
        size_t step = std::min(RECEIVE_STEP, wanted - had);
        buffer.resize(had + step);
        ssize_t count;
        // Only the first read waits; the rest take what is already there.
        do count = ::recv(fd, buffer.data() + had, step, had == 0 ? 0 : MSG_DONTWAIT);
        while (count < 0 && errno == EINTR);
        // Cuts off the part of the step that was not filled; a failed read counts as 0, so bytes
        // from earlier steps are kept and returned.
        buffer.resize(had + size_t(std::max<ssize_t>(count, 0)));
        // A short read means nothing more is waiting for now, the stream ended or the read failed.
        if (count < ssize_t(step)) break;
    }
    return buffer;
}

long NativeSocket::receiveInto(char* buffer, size_t capacity) {
    if (fd == -1 || capacity == 0) return -1;
    ssize_t count;
    do count = ::recv(fd, buffer, capacity, 0);
    while (count < 0 && errno == EINTR);
    return long(count);
}

int NativeSocket::sendTo(std::string_view data, const std::string& host, int port) {
    if (fd == -1) return -1;
    AddressList addresses(host, port, 0, AF_UNSPEC, SOCK_DGRAM);
    int result = -1;
    // Stops at the first address that takes the datagram, so it is sent once at most; with no
    // address at all the result stays -1.
    for (const addrinfo* entry = addresses.first(); entry; entry = entry->ai_next) {
        result = int(::sendto(fd, data.data(), data.size(), MSG_NOSIGNAL, entry->ai_addr, entry->ai_addrlen));
        if (result >= 0) break;
    }
    return result;
}

std::string NativeSocket::receiveFrom(int maxBytes, std::string& outAddress, int& outPort) {
    if (fd == -1 || maxBytes <= 0) return std::string();
    // No datagram is longer than 65535 bytes, whatever the caller allows.
    std::string buffer(std::min<size_t>(size_t(maxBytes), 65535), '\0');
    sockaddr_storage sender{};
    socklen_t length = sizeof sender;
    // One call takes one datagram, and whatever does not fit in the buffer is dropped by the
    // system, not kept for the next call.
    ssize_t count = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
    // Returns before the out arguments are touched, so they keep the caller's values when nothing
    // was received.
    if (count <= 0) return std::string();
    std::string address;
    if (describeAddress(reinterpret_cast<sockaddr*>(&sender), address, outPort)) outAddress = address;
    else outAddress.clear();
    buffer.resize(size_t(count));
    return buffer;
}

void NativeSocket::close() {
    if (fd == -1) return;
    ::close(fd);
    // Marks the socket closed, so a second close() or the destructor cannot close a descriptor
    // number the system has since given to something else.
    fd = -1;
}

bool NativeSocket::setNonBlocking(bool flag) {
    if (fd == -1) return false;
    // Reads the flags first so that only O_NONBLOCK changes and the others survive.
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = flag ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

void NativeSocket::setTimeout(int ms) {
    if (fd == -1) return;
    timeval limit{};
    // Split because tv_usec must stay below one million: 1500 ms becomes 1 second and 500000
    // microseconds.
    limit.tv_sec = ms / 1000;
    limit.tv_usec = (ms % 1000) * 1000;
    // A negative time-out is refused by the system; treat it as none rather than fail.
    if (ms < 0) limit = timeval{};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool NativeSocket::waitReadable(int timeoutMs) const {
    if (fd == -1) return false;
    pollfd waiting{fd, POLLIN, 0};
    // POLLIN must itself be set: a wake-up that reports only an error or a hang-up gives false.
    return ::poll(&waiting, 1, timeoutMs) > 0 && (waiting.revents & POLLIN);
}

std::string NativeSocket::getLocalAddress() const {
    if (fd == -1) return std::string();
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return std::string();
    std::string address;
    int port = 0;
    describeAddress(reinterpret_cast<sockaddr*>(&local), address, port);
    return address;
}

int NativeSocket::getLocalPort() const {
    if (fd == -1) return 0;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // After a bind to port 0 this is how the port chosen by the system is learned.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    std::string address;
    int port = 0;
    describeAddress(reinterpret_cast<sockaddr*>(&local), address, port);
    return port;
}

} // namespace vesk::stdlib
