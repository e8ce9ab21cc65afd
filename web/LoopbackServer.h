#pragma once

#include "web/StaticFiles.h"

#include <functional>
#include <string>

namespace vesk {

// A minimal HTTP/1.1 server on one loopback port for the development server: one connection at
// a time, GET only, one request per connection. It stands in until the networking library's
// HttpServer joins the build, and serveStatic is its only user: replacing it means changing
// StaticServer.cpp alone.
class LoopbackServer {
public:
    // The answer for a GET of the path (the target before "?", undecoded).
    using Responder = std::function<StaticFileResponse(const std::string& path)>;

    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Binds 127.0.0.1:port (address reuse on, backlog 128). False leaves the server closed.
    bool listen(int port);
    bool isOpen() const { return listener != -1; }
    int port() const { return boundPort; }

    // Waits up to timeoutMs for a connection and answers one request on it. False when none came.
    bool handleNext(int timeoutMs, const Responder& respond);

private:
    int listener = -1;
    int boundPort = 0;
};

} // namespace vesk
