#pragma once

#include "stdlib/net/NativeSocket.h"
#include "stdlib/net/UDPPacket.h"

#include <memory>
#include <string>

namespace vesk::stdlib {

// An IPv4 datagram socket.
class UDPSocket {
public:
    UDPSocket();

    bool bind(const std::string& host, int port);
    int sendTo(const std::string& data, const std::string& host, int port);
    // Empty data, address and port 0 when nothing was received.
    UDPPacket receiveFrom(int maxBytes);
    void close();

    std::shared_ptr<NativeSocket> socket;
};

} // namespace vesk::stdlib
