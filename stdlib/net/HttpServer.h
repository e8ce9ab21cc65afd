#pragma once

// HttpServer: a small single-threaded HTTP/1.1 server, one request per handleNext call.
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
//   returns, the response goes out with Content-Length and "Connection: close" and the
//   connection is closed after it: the server shuts down its sending side, then reads and drops
//   what the peer still sends (a pipelined request) until the peer closes or a short while has
//   passed, so the peer gets an orderly close, never a reset. No keep-alive; handlers never
//   run at the same time.
// - handleNext(timeoutMs) serves at most one request and returns true; false when none was
//   ready within timeoutMs (0: no wait) or the server is closed. Meanwhile it reads every
//   pending connection side by side and serves the first whose request is complete, and it
//   writes earlier answers as their peers take them: a client that sends slowly, sends
//   nothing or does not read holds no one else. Every pending connection is accepted at once;
//   when the process has no descriptor left, the oldest peers that have not sent a whole head
//   are closed to make room. Handlers run on the calling thread, one
//   after another. close() (and the destructor) first finishes the answers still on their way
//   to peers that keep reading.
// - Limits (the `limits` member), kept per connection: the head is capped (431), the body is
//   capped (413), no byte for idleTimeoutMs ends the reading, the head must arrive within
//   headDeadlineMs (408), a peer that takes no byte of its answer for writeIdleTimeoutMs is
//   dropped. Chunked request bodies are decoded; "Expect: 100-continue" is answered before
//   the body is read. Writes never raise SIGPIPE.
// - A status outside 100-599 is answered 500; 1xx, 204 and 304 answers go out without a body,
//   and so does every answer to HEAD (its Content-Length stays).

#include "stdlib/net/HttpRoute.h"
#include "stdlib/net/IdlePeerSet.h"
#include "stdlib/net/IncomingRequest.h"
#include "stdlib/net/OutgoingAnswer.h"
#include "stdlib/net/TCPServer.h"

#include <poll.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vesk::stdlib {

class HttpServer : public TCPServer {
public:
    HttpServer() = default;
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on every IPv4 address (backlog 128). A port outside 0-65535 fails.
    bool listen(int port);
    // Listens on `host` ("" or "0.0.0.0": every IPv4 address); port 0 lets the system choose
    // and `port` then holds the chosen one.
    bool listen(const std::string& host, int port);
    using TCPServer::listen;
    // Stops listening after finishing the answers on their way; requests not yet read are dropped.
    void close();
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
    // One wait on the listening socket, the connections being read and the answers being
    // written; then accepts, reads and writes what is ready.
    void pollOnce(int64_t waitMs);
    void acceptPending(int64_t nowMs);
    // Out of descriptors: closes the connections accepted first among those that have not sent
    // a whole head (a few at once). False when there is none.
    bool dropOldestIdlePeers();
    // May the server read more from this connection now? Past the memory budget only the
    // oldest body keeps arriving, so the budget holds and someone still finishes.
    bool mayRead(const IncomingRequest& incoming, const IncomingRequest* oldestBody, bool overBudget) const;
    void applyLimits(int64_t nowMs);
    // After a connection was read: whether it is decided, and when its limits fall due.
    void noteRead(const IncomingRequest& request, int64_t nowMs);
    // No limit of a connection being read falls due before this.
    int64_t limitsDueMs = 0;
    // Some connection may have been decided since takeDecided last found none.
    bool maybeDecided = true;
    // The decided request that came first, taken out of the pending ones; null when none.
    std::unique_ptr<IncomingRequest> takeDecided();
    void answer(IncomingRequest& incoming);
    void dispatch(const std::shared_ptr<HttpRequest>& request, const std::shared_ptr<HttpResponse>& response);
    void finishAnswers();

    bool nonBlockingSet = false;
    int64_t acceptPausedUntilMs = 0;
    // When poll last returned. Idle limits count the peer's silence, not the time a handler or
    // the script kept the server from looking: past a short pause, what arrived meanwhile is
    // taken in before any limit is applied.
    int64_t lastPollMs = 0;
    void catchUpAfterPause();
    std::atomic<bool> stopRequested{false};
    std::vector<std::unique_ptr<IncomingRequest>> incoming;
    // pollOnce's lists: what it polls, and which of `incoming` it polls one by one.
    std::vector<pollfd> pollSet;
    std::vector<IncomingRequest*> polledRequests;
    // Those of `incoming` that have not sent a whole head, when the system lets it watch them.
    IdlePeerSet idlePeers;
    // Reads a peer that had sent no whole head; once its head is whole (or it is decided) the
    // server polls it itself.
    void readIdlePeer(IncomingRequest& peer, int64_t nowMs);
    std::vector<std::unique_ptr<OutgoingAnswer>> outgoing;
};

} // namespace vesk::stdlib
