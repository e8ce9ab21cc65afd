#include "stdlib/net/HttpServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace vesk::stdlib {

namespace {

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// After an answer sent before the request was read whole, reads a little of what the peer
// still sends, so that closing does not reset the connection and lose the answer.
void drainBriefly(NativeSocket& connection) {
    ::shutdown(connection.fd, SHUT_WR);
    char sink[4096];
    int64_t until = nowMs() + 200;
    size_t total = 0;
    while (total < 256 * 1024) {
        int64_t left = until - nowMs();
        if (left <= 0) break;
        pollfd waiting{connection.fd, POLLIN, 0};
        if (::poll(&waiting, 1, int(left)) <= 0) break;
        ssize_t count = ::recv(connection.fd, sink, sizeof sink, MSG_DONTWAIT);
        if (count <= 0) break;
        total += size_t(count);
    }
}

} // namespace

HttpServer::~HttpServer() { close(); }

bool HttpServer::listen(int listenPort) { return listen("0.0.0.0", listenPort); }

bool HttpServer::listen(const std::string& listenHost, int listenPort) {
    nonBlockingSet = false;
    stopRequested.store(false);
    return TCPServer::listen(listenHost, listenPort, 128);
}

bool HttpServer::listenWithFallback(const std::string& listenHost, int firstPort, int attempts) {
    for (int i = 0; i < attempts; ++i)
        if (firstPort + i <= 65535 && listen(listenHost, firstPort + i)) return true;
    return false;
}

void HttpServer::route(std::string method, std::string pattern, HttpHandler handler) {
    HttpRoute added(std::move(method), std::move(pattern));
    added.handler = std::move(handler);
    routes.push_back(std::move(added));
}

HttpRequestFramer::State HttpServer::readRequest(NativeSocket& connection, HttpRequestFramer& framer) {
    char buffer[16384];
    int64_t deadline = nowMs() + limits.requestDeadlineMs;
    for (;;) {
        int64_t left = deadline - nowMs();
        if (left <= 0) return HttpRequestFramer::State::NeedMore; // deadline passed
        pollfd waiting{connection.fd, POLLIN, 0};
        int ready = ::poll(&waiting, 1, int(std::min<int64_t>(left, limits.idleTimeoutMs)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // Idle for the whole wait, or the deadline came first.
            if (nowMs() >= deadline) return HttpRequestFramer::State::NeedMore;
            return framer.finish();
        }
        long count = connection.receiveInto(buffer, sizeof buffer);
        if (count <= 0) return framer.finish();
        HttpRequestFramer::State state = framer.feed(std::string_view(buffer, size_t(count)));
        if (state != HttpRequestFramer::State::NeedMore) return state;
        if (framer.takeContinueRequest()) connection.sendAll("HTTP/1.1 100 Continue\r\n\r\n", limits.writeIdleTimeoutMs);
    }
}

void HttpServer::dispatch(const std::shared_ptr<HttpRequest>& request, const std::shared_ptr<HttpResponse>& response) {
    // Index-based: a handler may add routes while it runs.
    for (size_t i = 0; i < routes.size(); ++i) {
        std::unordered_map<std::string, std::string> params;
        if (!routes[i].match(request->method, request->path, params)) continue;
        request->params = std::move(params);
        HttpHandler handler = routes[i].handler;
        if (handler) handler(request, response);
        return;
    }
    response->status(404);
    response->send("404 Not Found: " + request->path);
}

bool HttpServer::handleNext(int timeoutMs) {
    if (!socket || socket->fd == -1) return false;
    if (timeoutMs > 0 && !socket->waitReadable(timeoutMs)) return false;
    if (!nonBlockingSet) nonBlockingSet = socket->setNonBlocking(true);
    std::shared_ptr<NativeSocket> connection = socket->accept();
    if (!connection) return false;

    HttpRequestFramer framer(limits);
    HttpRequestFramer::State state = readRequest(*connection, framer);
    auto request = std::make_shared<HttpRequest>();
    auto response = std::make_shared<HttpResponse>();
    bool readWhole = state == HttpRequestFramer::State::Complete;
    switch (state) {
    case HttpRequestFramer::State::Complete:
        if (HttpRequest::parse(framer.text(), *request)) dispatch(request, response);
        else {
            response->status(400);
            response->send("Bad Request");
        }
        break;
    case HttpRequestFramer::State::BadRequest:
        response->status(400);
        response->send("Bad Request");
        break;
    case HttpRequestFramer::State::HeadTooLarge:
        response->status(431);
        response->statusText = "Request Header Fields Too Large";
        response->send("Request Header Fields Too Large");
        break;
    case HttpRequestFramer::State::BodyTooLarge:
        response->status(413);
        response->statusText = "Content Too Large";
        response->send("Content Too Large");
        break;
    case HttpRequestFramer::State::NeedMore:
        response->status(408);
        response->statusText = "Request Timeout";
        response->send("Request Timeout");
        break;
    }

    if (response->body.size() < 65536) {
        connection->sendAll(response->toWireString(), limits.writeIdleTimeoutMs);
    } else if (connection->sendAll(response->headWireString(), limits.writeIdleTimeoutMs)) {
        connection->sendAll(response->body, limits.writeIdleTimeoutMs);
    }
    if (!readWhole) drainBriefly(*connection);
    connection->close();
    return true;
}

void HttpServer::serve() {
    while (socket && socket->fd != -1 && !stopRequested.load()) handleNext(200);
}

} // namespace vesk::stdlib
