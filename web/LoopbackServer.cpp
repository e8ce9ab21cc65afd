/*
 * Accepts one connection at a time on the loopback address, reads a request head, and writes back
 * the responder's answer or an error. listen must succeed before handleNext can do anything;
 * handleNext then polls, accepts, answers and closes on the caller's thread. Because a slow client
 * would hold up the others, each read and write has a time-out and the whole request head has a
 * deadline.
 */
#include "web/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr size_t MaxHeadBytes = 16 * 1024;
constexpr int IoTimeoutMs = 1000;
// Needed besides IoTimeoutMs, which bounds a single wait: a client sending one byte every half
// second would never reach that limit. The deadline is tested between reads, so the last read can
// run up to a second past it.
constexpr auto RequestDeadline = std::chrono::seconds(5);

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    default: return "Internal Server Error";
    }
}

StaticFileResponse plain(int status, std::string body) {
    StaticFileResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return, where SIGPIPE would by default end the process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the client went away or stalled past the time-out
        sent += static_cast<size_t>(n);
    }
}

void writeResponse(int fd, const StaticFileResponse& response) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " +
            (response.contentType.empty() ? std::string("text/plain; charset=utf-8") : response.contentType) + "\r\n";
    if (response.noCache) head += "Cache-Control: no-cache\r\n";
    // The length counts bytes, not characters. Closing is announced because the connection serves
    // a single request.
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    sendAll(fd, head);
    sendAll(fd, response.body);
}

// Reads up to the end of the request head. Status 0 when it arrived, else the error status.
int readHead(int fd, std::string& head) {
    const auto deadline = std::chrono::steady_clock::now() + RequestDeadline;
    char buffer[2048];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Tested before each read, so the head may overshoot by one buffer: 16384 bytes still
        // pass, and 2048 more make 18432 at most.
        if (head.size() > MaxHeadBytes) return 431;
        if (std::chrono::steady_clock::now() > deadline) return 408;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // A receive time-out arrives here as an error, whereas 0 means the client closed before
        // finishing its head.
        if (n < 0) return 408;
        if (n == 0) return 400;
        head.append(buffer, static_cast<size_t>(n));
    }
    return 0;
}

StaticFileResponse answer(int fd, const LoopbackServer::Responder& respond) {
    std::string head;
    if (int status = readHead(fd, head)) return plain(status, reasonPhrase(status));
    // Request line: METHOD SP TARGET SP VERSION
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    // For `GET /a?x=1 HTTP/1.1` the spaces are at 3 and 10, so the method is `GET`, the target
    // `/a?x=1` and the path `/a`. Without a "?" the find gives npos and the whole target is the
    // path.
    size_t firstSpace = line.find(' ');
    size_t secondSpace = firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
    if (firstSpace == 0 || secondSpace == std::string::npos || line.compare(secondSpace + 1, 5, "HTTP/") != 0)
        return plain(400, "Bad Request");
    std::string method = line.substr(0, firstSpace);
    std::string target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    if (target.empty()) return plain(400, "Bad Request");
    std::string path = target.substr(0, target.find('?'));
    if (method != "GET") return plain(404, "404 Not Found: " + path);
    return respond(path);
}

} // namespace

LoopbackServer::~LoopbackServer() {
    if (listener != -1) ::close(listener);
}

bool LoopbackServer::listen(int port) {
    // Calling listen again replaces the earlier listener.
    if (listener != -1) ::close(listener);
    // Non-blocking, so that accept cannot hang when a client leaves between poll and accept.
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener == -1) return false;
    int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The range is tested before bind runs, because the cast above wraps: 70000 would otherwise
    // bind port 4464.
    if (port < 0 || port > 65535 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 128) != 0) {
        ::close(listener);
        listener = -1;
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Read back from the socket, since for port 0 the system picks a free port.
    boundPort = ntohs(address.sin_port);
    return true;
}

bool LoopbackServer::handleNext(int timeoutMs, const Responder& respond) {
    if (listener == -1) return false;
    pollfd waiting{listener, POLLIN, 0};
    // A time-out and a failed or interrupted poll both count as no connection.
    if (::poll(&waiting, 1, timeoutMs) <= 0) return false;
    int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection == -1) return false;
    // timeval wants seconds and microseconds: 1000 ms becomes 1 and 0.
    timeval timeout{IoTimeoutMs / 1000, (IoTimeoutMs % 1000) * 1000};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    writeResponse(connection, answer(connection, respond));
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
    // True means a connection was handled, even if its answer was an error.
    return true;
}

} // namespace vesk
