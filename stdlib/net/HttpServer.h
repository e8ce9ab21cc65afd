#pragma once

// HttpServer: a small single-threaded HTTP/1.1 server, one connection per handleNext call.
//
// Usable from plain C++ (no interpreter needed):
//
//   vesk::stdlib::HttpServer server;
//   server.get("/", [](const auto& request, const auto& response) { response->html("<p>hi</p>"); });
//   server.get("/static/*", [](const auto& request, const auto& response) {
//       response->headers.set("Content-Type", "text/css");
//       response->send(readFile(request->path));
//   });
//   if (!server.listenWithFallback("127.0.0.1", 3000, 20)) return 1; // 3000, 3001, ... 3019
//   printf("listening on %d\n", server.port);
//   server.serve();                 // until close() or requestStop() (safe from a signal handler)
//
// - Routes: route(method, pattern, handler), or get/post/put/deleteRoute(pattern, handler).
//   Methods compare ignoring case; "*" and "any" match every method. Pattern segments
//   ":name" capture the (percent-decoded) path segment into request->params; a trailing "*"
//   matches any rest, the bare path included. The first matching route wins; none: 404 with
//   "404 Not Found: <path>". An unparsable request: 400 "Bad Request".
// - The handler fills the response (status, headers, cookies, send/json/html); when it
//   returns, the response is written with Content-Length and "Connection: close" and the
//   connection is closed. No keep-alive, no concurrency.
// - handleNext(timeoutMs) waits up to timeoutMs for a connection (0: no wait), serves it and
//   returns true; false when nothing came or the server is closed.
// - Limits (the `limits` member): the head is capped (431), the body is capped (413), each read
//   waits at most idleTimeoutMs, the whole request must arrive within requestDeadlineMs (408),
//   so no client can hold the server for long. Chunked request bodies are decoded;
//   "Expect: 100-continue" is answered before the body is read. Writes never raise SIGPIPE.

#include "stdlib/net/HttpRequestFramer.h"
#include "stdlib/net/HttpRoute.h"
#include "stdlib/net/TCPServer.h"

#include <atomic>
#include <string>
#include <vector>

namespace vesk::stdlib {

class HttpServer : public TCPServer {
public:
    HttpServer() = default;
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on every IPv4 address (backlog 128).
    bool listen(int port);
    // Listens on `host` ("" or "0.0.0.0": every IPv4 address); port 0 lets the system choose
    // and `port` then holds the chosen one.
    bool listen(const std::string& host, int port);
    using TCPServer::listen;
    // Tries firstPort, firstPort + 1, ... (`attempts` ports in all); true with `port` set to the
    // one that was free.
    bool listenWithFallback(const std::string& host, int firstPort, int attempts);

    void route(std::string method, std::string pattern, HttpHandler handler);
    void get(std::string pattern, HttpHandler handler) { route("GET", std::move(pattern), std::move(handler)); }
    void post(std::string pattern, HttpHandler handler) { route("POST", std::move(pattern), std::move(handler)); }
    void put(std::string pattern, HttpHandler handler) { route("PUT", std::move(pattern), std::move(handler)); }
    void deleteRoute(std::string pattern, HttpHandler handler) { route("DELETE", std::move(pattern), std::move(handler)); }

    bool handleNext(int timeoutMs);
    // handleNext(200) until the socket is closed or a stop is requested.
    void serve();
    // Makes serve() return within one wait; safe from another thread or a signal handler.
    void requestStop() { stopRequested.store(true); }

    std::vector<HttpRoute> routes;
    HttpServerLimits limits;

private:
    // Reads one request (within the limits), answering 100-continue on the way.
    HttpRequestFramer::State readRequest(NativeSocket& connection, HttpRequestFramer& framer);
    void dispatch(const std::shared_ptr<HttpRequest>& request, const std::shared_ptr<HttpResponse>& response);

    bool nonBlockingSet = false;
    std::atomic<bool> stopRequested{false};
};

} // namespace vesk::stdlib
