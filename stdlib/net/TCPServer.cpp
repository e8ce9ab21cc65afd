/*
 * Opens a listening socket and wraps each connection it accepts in a TCPConnection. A new listen
 * closes the socket held so far before it makes and binds another.
 */
#include "stdlib/net/TCPServer.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace vesk::stdlib {

bool TCPServer::listen(const std::string& bindHost, int bindPort, int backlog) {
    if (socket) socket->close();
    socket = std::make_shared<NativeSocket>(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (!socket->bind(bindHost, bindPort) || !socket->listen(backlog)) {
        // On this path `host` and `port` keep the values they had before the call.
        socket->close();
        return false;
    }
    host = bindHost.empty() ? "0.0.0.0" : bindHost;
    // The system's choice exists only after the bind, so it is asked of the socket.
    port = bindPort == 0 ? socket->getLocalPort() : bindPort;
    return true;
}

std::shared_ptr<TCPConnection> TCPServer::accept() {
    if (!socket) return nullptr;
    auto accepted = socket->accept();
    if (!accepted) return nullptr;
    return std::make_shared<TCPConnection>(std::move(accepted));
}

void TCPServer::close() {
    if (socket) socket->close();
}

} // namespace vesk::stdlib
