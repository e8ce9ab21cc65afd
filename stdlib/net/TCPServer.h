#pragma once

#include "stdlib/net/NativeSocket.h"
#include "stdlib/net/TCPConnection.h"

#include <memory>
#include <string>

namespace vesk::stdlib {

// A listening IPv4 stream socket. Each listen replaces the previous socket.
class TCPServer {
public:
    // Binds (an empty host or "0.0.0.0": every IPv4 address) and listens; port 0 lets the
    // system choose, and `port` then holds the chosen one. False leaves the server closed; so
    // does a port outside 0-65535.
    bool listen(const std::string& host, int port, int backlog);
    // The next pending connection, or null.
    std::shared_ptr<TCPConnection> accept();
    void close();
    bool isOpen() const { return socket && socket->isOpen(); }

    std::shared_ptr<NativeSocket> socket;
    std::string host;
    int port = 0;
};

} // namespace vesk::stdlib
