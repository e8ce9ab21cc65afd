#pragma once

#include "stdlib/net/NativeSocket.h"

#include <memory>
#include <string>

namespace vesk::stdlib {

// A connected stream socket with a read buffer for line reading.
class TCPConnection {
public:
    explicit TCPConnection(std::shared_ptr<NativeSocket> socket) : socket(std::move(socket)) {}

    // Bytes sent by one send call, or -1 without an open socket.
    int write(const std::string& data);
    // Buffered bytes first (no system call), else one receive.
    std::string read(int maxBytes);
    // Up to the next line feed, without it and one carriage return before it; at end of
    // stream whatever is buffered.
    std::string readLine();
    void close();

    std::shared_ptr<NativeSocket> socket;
    std::string buffer;
};

} // namespace vesk::stdlib
