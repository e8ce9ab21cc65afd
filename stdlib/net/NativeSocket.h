#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vesk::stdlib {

// One socket descriptor and the peer it was connected to or accepted from. Every failure is
// reported by value (false, -1, empty); a closed socket (fd -1) fails at once without a system
// call. Writes never raise SIGPIPE. The descriptor is closed when the object goes.
class NativeSocket {
public:
    NativeSocket(int family, int type, int protocol);
    // Adopts an accepted descriptor.
    NativeSocket(int fd, std::string remoteAddress, int remotePort);
    ~NativeSocket();
    NativeSocket(const NativeSocket&) = delete;
    NativeSocket& operator=(const NativeSocket&) = delete;

    bool connect(const std::string& host, int port);
    bool bind(const std::string& host, int port);
    bool listen(int backlog);
    std::shared_ptr<NativeSocket> accept();
    // One send call: the count it took, or -1.
    int send(std::string_view data);
    // Sends everything, waiting for the peer to take more; stops with false when the peer has
    // gone or took nothing for `idleTimeoutMs`.
    bool sendAll(std::string_view data, int idleTimeoutMs);
    // What has arrived, up to maxBytes (waiting for the first byte); empty on end of stream,
    // error, time-out or maxBytes 0. Memory is taken by what arrives, not by maxBytes.
    std::string receive(int maxBytes);
    // One recv into the caller's buffer: the count, 0 at end of stream, -1 on error/time-out.
    long receiveInto(char* buffer, size_t capacity);
    int sendTo(std::string_view data, const std::string& host, int port);
    std::string receiveFrom(int maxBytes, std::string& outAddress, int& outPort);
    void close();
    bool setNonBlocking(bool flag);
    // Receive and send time-out in milliseconds; 0 means none.
    void setTimeout(int ms);
    // Waits up to timeoutMs for the socket to become readable (a pending connection on a
    // listening socket). False on time-out, error or interruption.
    bool waitReadable(int timeoutMs) const;
    std::string getLocalAddress() const;
    int getLocalPort() const;

    bool isOpen() const { return fd != -1; }

    int fd = -1;
    std::string remoteAddress;
    int remotePort = 0;
};

// Platform start-up hook for sockets; nothing to do on Linux.
void ensureSocketsInitialized();

} // namespace vesk::stdlib
