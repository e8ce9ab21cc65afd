/*
 * Reads and writes a stream socket, with a buffer shared by the two ways of reading. readLine may
 * receive more than one line and leaves the surplus in the buffer; read hands that out before it
 * asks the socket again, so the two can be mixed without losing bytes.
 */
#include "stdlib/net/TCPConnection.h"

#include <algorithm>

namespace vesk::stdlib {

int TCPConnection::write(const std::string& data) {
    if (!socket || !socket->isOpen()) return -1;
    return socket->send(data);
}

std::string TCPConnection::read(int maxBytes) {
    if (!socket) return std::string();
    if (!buffer.empty()) {
        if (maxBytes <= 0) return std::string();
        // With 10 bytes buffered, read(4) returns 4 and leaves 6, and read(50) returns just the
        // 10.
        size_t count = std::min(size_t(maxBytes), buffer.size());
        std::string out = buffer.substr(0, count);
        buffer.erase(0, count);
        return out;
    }
    return socket->receive(maxBytes);
}

std::string TCPConnection::readLine() {
    if (!socket) return std::string();
    size_t searched = 0;
    for (;;) {
        size_t newline = buffer.find('\n', searched);
        if (newline != std::string::npos) {
            std::string line = buffer.substr(0, newline);
            buffer.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        // What was searched holds no line feed, so the next search starts at the new bytes.
        searched = buffer.size();
        std::string more = socket->receive(1024);
        if (more.empty()) {
            std::string line = std::move(buffer);
            buffer.clear();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        buffer += more;
    }
}

void TCPConnection::close() {
    if (socket) socket->close();
}

} // namespace vesk::stdlib
