#pragma once

#include <string>

namespace vesk::stdlib {

// One received datagram and its sender.
struct UDPPacket {
    std::string data;
    std::string address;
    int port = 0;
};

} // namespace vesk::stdlib
