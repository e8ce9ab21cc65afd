#include "stdlib/net/HttpServer.h"
#include "stdlib/net/HttpText.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace vesk::stdlib {

namespace {

// Request bytes held over all connections before only the oldest body keeps arriving.
constexpr size_t BODY_BUDGET_BYTES = 64 * 1024 * 1024;
// Out of descriptors, this many of the oldest idle peers are closed at once: the new peer
// gets one, and what the handlers open (a file to serve) finds some left.
constexpr size_t DESCRIPTOR_HEADROOM = 8;
// How long accepting pauses when the process has no descriptor left.
constexpr int64_t ACCEPT_PAUSE_MS = 50;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void answerStatus(HttpResponse& response, int32_t code, const char* text) {
    response.status(code);
    response.statusText = text;
    response.send(text);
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

void HttpServer::close() {
    TCPServer::close();
    incoming.clear();
    idlePeers.clear();
    finishAnswers();
}

void HttpServer::route(std::string method, std::string pattern, HttpHandler handler) {
    HttpRoute added(std::move(method), std::move(pattern));
    added.handler = std::move(handler);
    routes.push_back(std::move(added));
}

void HttpServer::acceptPending(int64_t now) {
    // Everything pending is taken at once: a peer that sends nothing then waits in the poll set
    // beside the others, never in the backlog ahead of a request that is ready.
    for (;;) {
        std::shared_ptr<NativeSocket> connection = socket->accept();
        if (!connection) {
            if (errno == EMFILE || errno == ENFILE) {
                if (dropOldestIdlePeers()) continue;
                acceptPausedUntilMs = now + ACCEPT_PAUSE_MS;
            } else if (errno == ENOBUFS || errno == ENOMEM) {
                acceptPausedUntilMs = now + ACCEPT_PAUSE_MS;
            }
            return;
        }
        auto added = std::make_unique<IncomingRequest>(std::move(connection), limits, now);
        // The request often came with the connection: no need to wait for it.
        added->readAvailable(now);
        noteRead(*added, now);
        if (!added->headComplete() && !added->decided()) idlePeers.add(*added);
        incoming.push_back(std::move(added));
    }
}

bool HttpServer::dropOldestIdlePeers() {
    // `incoming` is in the order of accepting. The descriptors are given back before anything
    // else is torn down.
    std::vector<size_t> dropped;
    for (size_t i = 0; i < incoming.size() && dropped.size() < DESCRIPTOR_HEADROOM; ++i) {
        if (incoming[i]->headComplete() || incoming[i]->decided()) continue;
        idlePeers.remove(*incoming[i]);
        incoming[i]->socket()->close();
        dropped.push_back(i);
    }
    for (auto at = dropped.rbegin(); at != dropped.rend(); ++at) incoming.erase(incoming.begin() + std::ptrdiff_t(*at));
    return !dropped.empty();
}

bool HttpServer::mayRead(const IncomingRequest& request, const IncomingRequest* oldestBody, bool overBudget) const {
    return !overBudget || !request.headComplete() || &request == oldestBody;
}

void HttpServer::pollOnce(int64_t waitMs) {
    int64_t now = nowMs();
    bool accepting = socket && socket->fd != -1 && now >= acceptPausedUntilMs;
    size_t buffered = 0;
    const IncomingRequest* oldestBody = nullptr;
    for (const auto& request : incoming) {
        buffered += request->bufferedBytes();
        if (request->headComplete() && !request->decided() && !oldestBody) oldestBody = request.get();
    }
    bool overBudget = buffered > BODY_BUDGET_BYTES;

    // The listening socket, the idle peers' set, the connections polled one by one, the answers.
    // Kept between passes, so a pass allocates nothing.
    std::vector<pollfd>& waiting = pollSet;
    std::vector<IncomingRequest*>& polled = polledRequests;
    waiting.clear();
    polled.clear();
    waiting.push_back(pollfd{accepting ? socket->fd : -1, POLLIN, 0});
    waiting.push_back(pollfd{idlePeers.fd(), POLLIN, 0});
    for (const auto& request : incoming) {
        if (request->watchedApart()) continue;
        bool reading = !request->decided() && mayRead(*request, oldestBody, overBudget);
        // A connection held back is not idle by its own doing.
        if (!reading && !request->decided()) request->touch(now);
        waiting.push_back(pollfd{reading ? request->socket()->fd : -1, POLLIN, 0});
        polled.push_back(request.get());
    }
    const size_t answersAt = waiting.size();
    for (const auto& answer : outgoing) waiting.push_back(pollfd{answer->fd(), answer->pollEvents(), 0});
    if (!accepting && now < acceptPausedUntilMs) waitMs = std::min(waitMs, acceptPausedUntilMs - now);

    int ready = ::poll(waiting.data(), nfds_t(waiting.size()), int(std::clamp<int64_t>(waitMs, 0, 1000)));
    now = nowMs();
    lastPollMs = now;
    if (ready <= 0) return; // time-out, or a signal: the caller looks at the clock and the stop flag
    // Answers first: the entries below are found by index, and accepting appends.
    for (size_t i = 0; i < outgoing.size(); ++i)
        if (waiting[answersAt + i].revents) outgoing[i]->progress(now);
    for (size_t i = 0; i < polled.size(); ++i)
        if (waiting[2 + i].revents) {
            polled[i]->readAvailable(now);
            noteRead(*polled[i], now);
        }
    if (waiting[1].revents) idlePeers.forEachReady([&](IncomingRequest& peer) { readIdlePeer(peer, now); });
    if (waiting[0].revents) acceptPending(now);
}

void HttpServer::readIdlePeer(IncomingRequest& peer, int64_t now) {
    peer.readAvailable(now);
    noteRead(peer, now);
    if (peer.headComplete() || peer.decided()) idlePeers.remove(peer);
}

void HttpServer::catchUpAfterPause() {
    constexpr int64_t PAUSE_MS = 20;
    if (nowMs() - lastPollMs > PAUSE_MS) pollOnce(0);
}

void HttpServer::noteRead(const IncomingRequest& request, int64_t now) {
    if (request.decided()) maybeDecided = true;
    else limitsDueMs = std::min(limitsDueMs, now + request.msUntilLimit(now));
}

void HttpServer::applyLimits(int64_t now) {
    // A connection's limits only move later as it sends, so the connections are looked at
    // only once the earliest of them is due: many idle peers cost a pass nothing.
    if (now >= limitsDueMs) {
        limitsDueMs = INT64_MAX;
        for (const auto& request : incoming) {
            request->applyLimits(now);
            noteRead(*request, now);
        }
    }
    for (const auto& answer : outgoing) answer->applyLimits(now);
    outgoing.erase(std::remove_if(outgoing.begin(), outgoing.end(), [](const auto& answer) { return answer->done(); }),
                   outgoing.end());
}

std::unique_ptr<IncomingRequest> HttpServer::takeDecided() {
    if (!maybeDecided) return nullptr;
    // In arrival order: the connection accepted first is served first.
    for (size_t i = 0; i < incoming.size(); ++i) {
        if (!incoming[i]->decided()) continue;
        idlePeers.remove(*incoming[i]);
        std::unique_ptr<IncomingRequest> taken = std::move(incoming[i]);
        incoming.erase(incoming.begin() + std::ptrdiff_t(i));
        return taken;
    }
    maybeDecided = false;
    return nullptr;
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

void HttpServer::answer(IncomingRequest& request) {
    auto parsed = std::make_shared<HttpRequest>();
    auto response = std::make_shared<HttpResponse>();
    bool headOnly = false;
    switch (request.outcome()) {
    case IncomingRequest::Outcome::Complete:
        if (HttpRequest::parse(request.text(), *parsed)) {
            dispatch(parsed, response);
            headOnly = httptext::equalsIgnoreCase(parsed->method, "HEAD");
        } else {
            answerStatus(*response, 400, "Bad Request");
        }
        break;
    case IncomingRequest::Outcome::BadRequest: answerStatus(*response, 400, "Bad Request"); break;
    case IncomingRequest::Outcome::HeadTooLarge: answerStatus(*response, 431, "Request Header Fields Too Large"); break;
    case IncomingRequest::Outcome::BodyTooLarge: answerStatus(*response, 413, "Content Too Large"); break;
    case IncomingRequest::Outcome::UnknownCoding: answerStatus(*response, 501, "Not Implemented"); break;
    case IncomingRequest::Outcome::TimedOut:
    case IncomingRequest::Outcome::Reading: answerStatus(*response, 408, "Request Timeout"); break;
    }
    if (!response->hasValidStatus()) {
        int32_t given = response->statusCode;
        *response = HttpResponse();
        response->status(500);
        response->send("500 Internal Server Error: status " + std::to_string(given) + " is not an HTTP status");
    }
    int64_t now = nowMs();
    // An answer to HEAD keeps the head the body would have (its length included), never the body.
    std::string wire = headOnly ? response->headWireString() : response->toWireString();
    std::shared_ptr<FileBody> file = headOnly || !response->mayHaveBody() ? nullptr : response->file;
    auto answer = std::make_unique<OutgoingAnswer>(request.socket(), std::move(wire), std::move(file),
                                                   limits.writeIdleTimeoutMs, now);
    // Most answers fit in the connection's buffer and are written here; the drain that follows
    // ends on a later pass, when the peer closes.
    answer->progress(now);
    if (!answer->done()) outgoing.push_back(std::move(answer));
}

bool HttpServer::handleNext(int timeoutMs) {
    if (!socket || socket->fd == -1) return false;
    if (!nonBlockingSet) nonBlockingSet = socket->setNonBlocking(true);
    int64_t deadline = nowMs() + std::max(timeoutMs, 0);
    for (bool polled = false;; polled = true) {
        if (!polled) catchUpAfterPause();
        int64_t now = nowMs();
        applyLimits(now);
        if (std::unique_ptr<IncomingRequest> ready = takeDecided()) {
            answer(*ready);
            // A handler that closed the server leaves nobody to finish its answer later.
            if (!socket || socket->fd == -1) finishAnswers();
            return true;
        }
        if (stopRequested.load() || !socket || socket->fd == -1) return false;
        if (polled && now >= deadline) return false;
        int64_t wait = deadline - now;
        wait = std::min(wait, std::max<int64_t>(limitsDueMs - now, 0));
        for (const auto& answer : outgoing) wait = std::min(wait, answer->msUntilLimit(now));
        pollOnce(wait);
    }
}

void HttpServer::finishAnswers() {
    // Closing waits for peers that keep taking bytes, but not for one whose reading stalls.
    constexpr int CLOSING_IDLE_MS = 1000;
    for (const auto& answer : outgoing) answer->shortenIdleLimit(CLOSING_IDLE_MS);
    for (bool polled = false; !outgoing.empty(); polled = true) {
        if (!polled) catchUpAfterPause();
        int64_t now = nowMs();
        applyLimits(now);
        if (outgoing.empty()) return;
        std::vector<pollfd> waiting;
        int64_t wait = 1000;
        for (const auto& answer : outgoing) {
            waiting.push_back(pollfd{answer->fd(), answer->pollEvents(), 0});
            wait = std::min(wait, answer->msUntilLimit(now));
        }
        int ready = ::poll(waiting.data(), nfds_t(waiting.size()), int(std::max<int64_t>(wait, 0)));
        if (ready < 0 && errno != EINTR) return;
        now = nowMs();
        lastPollMs = now;
        for (size_t i = 0; i < outgoing.size(); ++i)
            if (waiting[i].revents) outgoing[i]->progress(now);
    }
}

void HttpServer::serve() {
    while (socket && socket->fd != -1 && !stopRequested.load()) handleNext(200);
}

} // namespace vesk::stdlib
