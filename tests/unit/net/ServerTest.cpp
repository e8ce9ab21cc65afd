/*
 * Runs a real server and client against each other over loopback sockets. ServedServer registers
 * routes and limits, listens, and then serves on a second thread while the test talks to it from
 * outside. Raw exchanges send hand-written bytes and collect the answer until the connection
 * closes, which lets the tests split a request, break its framing or stall. The client tests go
 * through HttpClient instead and check both its requests and the responses it makes up itself on
 * failure.
 */
#include "stdlib/net/HttpClient.h"
#include "stdlib/net/HttpServer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vesk::stdlib;

namespace {

// A server on a free loopback port, served on its own thread until the test ends.
class ServedServer {
public:
    explicit ServedServer(std::function<void(HttpServer&)> setup) {
        // Setup runs before the serving thread starts, so routes and limits are in place without
        // locking. Changing them from the test afterwards would race with that thread.
        setup(server);
        // Port 0 lets the system pick a free port; the chosen one is read back from server.port.
        EXPECT_TRUE(server.listen("127.0.0.1", 0));
        thread = std::thread([this] { server.serve(); });
    }
    ~ServedServer() {
        // The stop request must come before the join, which otherwise waits for serve forever. The
        // join in turn must happen before the members go, since destroying a joinable std::thread
        // ends the process.
        server.requestStop();
        thread.join();
    }
    int port() const { return server.port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port()) + path; }

    HttpServer server;

private:
    std::thread thread;
};

// Sends raw bytes and reads until the server closes. The read time-out only bounds a hung server: a
// loaded machine may take seconds to answer.
std::string exchange(int port, const std::string& request, int pauseMs = 0, const std::string& more = "") {
    NativeSocket socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    socket.setTimeout(30000);
    // A failed connection becomes readable text, so the caller's comparison fails with the cause
    // in its message.
    if (!socket.connect("127.0.0.1", port)) return "<no connection>";
    socket.sendAll(request, 1000);
    // The pause sends the two parts at different times, so the server gets to handle the first
    // before the rest exists.
    if (pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    if (!more.empty()) socket.sendAll(more, 1000);
    // An empty piece ends the loop, so a complete answer depends on the server closing the
    // connection after it.
    std::string answer, piece;
    while (!(piece = socket.receive(4096)).empty()) answer += piece;
    return answer;
}

// Without a line break, find returns npos and the whole answer is returned, so "<no connection>"
// also shows up here.
std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

void echoRoutes(HttpServer& server) {
    server.get("/users/:id", [](const auto& request, const auto& response) { response->send("user " + request->getParam("id")); });
    server.post("/echo", [](const auto& request, const auto& response) { response->send(request->body); });
    server.get("/cookie", [](const auto& request, const auto& response) {
        response->cookies.set("seen", request->cookies.get("visit"));
        response->json("{\"ok\":true}");
    });
}

} // namespace

TEST(HttpServer, AnswersRoutes404And400) {
    ServedServer served(echoRoutes);
    EXPECT_EQ(exchange(served.port(), "GET /users/42 HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\nContent-Type: text/plain; "
              "charset=utf-8\r\n\r\nuser 42");
    std::string missing = exchange(served.port(), "GET /nope HTTP/1.1\r\n\r\n");
    EXPECT_EQ(statusLine(missing), "HTTP/1.1 404 Not Found");
    // The blank line is part of the search text, which pins the message to the start of the body.
    EXPECT_NE(missing.find("\r\n\r\n404 Not Found: /nope"), std::string::npos);
    std::string bad = exchange(served.port(), "GARBAGE\r\n\r\n");
    EXPECT_EQ(statusLine(bad), "HTTP/1.1 400 Bad Request");
    EXPECT_NE(bad.find("\r\n\r\nBad Request"), std::string::npos);
    std::string cookie = exchange(served.port(), "GET /cookie HTTP/1.1\r\nCookie: visit=7\r\n\r\n");
    EXPECT_NE(cookie.find("Content-Type: application/json; charset=utf-8\r\nSet-Cookie: seen=7; Path=/\r\n\r\n{\"ok\":true}"),
              std::string::npos);
}

TEST(HttpServer, BodyInSecondPacketAndChunkedAndContinue) {
    ServedServer served(echoRoutes);
    // The header name is in mixed case and the body arrives as "ab" and then "cde"; the server has
    // to wait for all 5 bytes before it calls the route.
    EXPECT_NE(exchange(served.port(), "POST /echo HTTP/1.1\r\ncontent-LENGTH: 5\r\n\r\nab", 100, "cde").find("\r\n\r\nabcde"),
              std::string::npos);
    // Two chunks of 3 and 2 bytes, in separate sends, reach the handler joined as "abcde" without
    // the size lines.
    EXPECT_NE(exchange(served.port(), "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
                       50, "2\r\nde\r\n0\r\n\r\n")
                  .find("\r\n\r\nabcde"),
              std::string::npos);
    std::string continued =
        exchange(served.port(), "POST /echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n", 100, "hi");
    // rfind from position 0 matches a prefix only: the interim 100 answer comes first, and the
    // final 200 follows on the same connection.
    EXPECT_EQ(continued.rfind("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", 0), 0u);
}

TEST(HttpServer, FaultyFramingAndCaps) {
    ServedServer served([](HttpServer& server) {
        echoRoutes(server);
        // These caps are small so that short requests cross them: the body below announces 101
        // bytes against 100, and the target alone has over 2000 against 1024. The head deadline is
        // longer than the idle limit, so a client has to keep sending to reach it.
        server.limits.maxHeadBytes = 1024;
        server.limits.maxBodyBytes = 100;
        server.limits.headDeadlineMs = 1500;
        server.limits.idleTimeoutMs = 1000;
    });
    EXPECT_EQ(statusLine(exchange(served.port(), "POST /echo HTTP/1.1\r\nContent-Length: -4\r\n\r\nabcd")),
              "HTTP/1.1 400 Bad Request");
    // Two lengths that disagree are refused; neither is picked.
    EXPECT_EQ(statusLine(exchange(served.port(), "POST /echo HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc")),
              "HTTP/1.1 400 Bad Request");
    // No body byte is sent, so the refusal rests on the announced length alone.
    EXPECT_EQ(statusLine(exchange(served.port(), "POST /echo HTTP/1.1\r\nContent-Length: 101\r\n\r\n")),
              "HTTP/1.1 413 Content Too Large");
    EXPECT_EQ(statusLine(exchange(served.port(), "GET /" + std::string(2000, 'a') + " HTTP/1.1\r\n\r\n")),
              "HTTP/1.1 431 Request Header Fields Too Large");

    // A client that trickles its head is cut off at the head deadline, and the next client is served.
    std::thread trickler([&] {
        NativeSocket socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        socket.setTimeout(30000);
        // A failed ASSERT returns from this lambda only, so the join below is still reached.
        ASSERT_TRUE(socket.connect("127.0.0.1", served.port()));
        std::string head = "GET /users/1 HTTP/1.1\r\nX: ";
        std::string answer;
        // The 46 bytes at 100 ms each would take about 4.6 s, well past the 1.5 s deadline. Each
        // gap stays far below the idle limit of 1 s, so it is the head deadline that has to end
        // this.
        for (char c : head + std::string(20, 'y')) {
            if (socket.send(std::string(1, c)) < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Stops sending as soon as an answer is there. Writing on to a connection the server
            // has closed can reset it and lose the 408 before it is read.
            if (socket.waitReadable(0)) break;
        }
        answer = socket.receive(4096);
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 408 Request Timeout");
    });
    // Gives the trickler time to connect first, so the next request meets a server that already
    // holds a slow client.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(exchange(served.port(), "GET /users/2 HTTP/1.1\r\n\r\n").find("user 2"), std::string::npos);
    // The lambda refers to served, so the thread has to end before that object does.
    trickler.join();
}

// Limits far longer than the test: only a server that serves side by side can answer the
// good client while each kind of slow client is still held.
TEST(HttpServer, SlowClientsHoldNoOne) {
    ServedServer served([](HttpServer& server) {
        echoRoutes(server);
        // 32 << 20 is 33554432 bytes, far more than socket buffers usually hold, so a client that
        // does not read leaves the server with unsent data.
        server.get("/big", [](const auto&, const auto& response) { response->send(std::string(32 << 20, 'b')); });
        server.limits.idleTimeoutMs = 60000;
        server.limits.headDeadlineMs = 60000;
        server.limits.writeIdleTimeoutMs = 60000;
    });
    struct SlowClient {
        const char* name;
        std::string sent;
        bool answeredEarly; // an answer that is on its way, only not taken
    };
    const SlowClient cases[] = {
        {"silent", "", false},
        {"half a head", "GET /users/1 HTTP/1.1\r\nX-Slow: ", false},
        {"half a body", "POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", false},
        {"not reading", "GET /big HTTP/1.1\r\n\r\n", true},
    };
    for (const SlowClient& slow : cases) {
        SCOPED_TRACE(slow.name);
        NativeSocket held(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_TRUE(held.connect("127.0.0.1", served.port()));
        if (!slow.sent.empty()) held.sendAll(slow.sent, 1000);
        // exchange gives up after 30 s and the limits are 60 s, so a server stuck on the held
        // client would fail this check instead of passing late.
        EXPECT_NE(exchange(served.port(), "GET /users/2 HTTP/1.1\r\n\r\n").find("user 2"), std::string::npos);
        // Asks without waiting. The unfinished requests must have no answer yet, while the client
        // that does not read already has bytes waiting.
        EXPECT_EQ(held.waitReadable(0), slow.answeredEarly);
    }
    // The reader that finally reads gets its whole answer.
    NativeSocket late(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_TRUE(late.connect("127.0.0.1", served.port()));
    late.sendAll("GET /big HTTP/1.1\r\n\r\n", 1000);
    // Leaves the server time to fill the buffers and stall before reading starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    late.setTimeout(30000);
    size_t bodyBytes = 0;
    std::string piece;
    while (!(piece = late.receive(1 << 20)).empty()) bodyBytes += piece.size();
    // The count includes the response head, so a whole answer is strictly larger than the body.
    EXPECT_GT(bodyBytes, size_t(32 << 20));
}

TEST(HttpServer, HandleNextWithoutWaiting) {
    HttpServer server;
    EXPECT_FALSE(server.handleNext(0)); // closed
    ASSERT_TRUE(server.listen("", 0));
    EXPECT_GT(server.port, 0);
    EXPECT_FALSE(server.handleNext(0));
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(server.handleNext(50));
    // The wait is 50 ms, and 5 ms of slack allows for coarse timers. An idle call must neither
    // return at once nor report a handled request.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(45));
    server.close();
    EXPECT_FALSE(server.isOpen());
}

TEST(HttpServer, ListenWithFallbackSkipsBusyPorts) {
    HttpServer first, second;
    ASSERT_TRUE(first.listen("127.0.0.1", 0));
    // The first server still holds its port, so the search starts on a busy one and has to move
    // on.
    ASSERT_TRUE(second.listenWithFallback("127.0.0.1", first.port, 5));
    EXPECT_NE(second.port, first.port);
}

TEST(HttpClient, AgainstServer) {
    ServedServer served([](HttpServer& server) {
        echoRoutes(server);
        server.get("/headers", [](const auto& request, const auto& response) {
            response->send(request->headers.get("X-Token") + "|" + request->headers.get("Host") + "|" + request->url);
        });
    });
    HttpClient client;
    client.timeoutMs = 3000;
    // The escape travels as written and is decoded when the route captures the parameter, hence
    // "user a b".
    HttpResponse user = client.get(served.url("/users/a%20b"));
    EXPECT_EQ(user.statusCode, 200);
    EXPECT_EQ(user.body, "user a b");
    EXPECT_EQ(client.post(served.url("/echo"), "payload", HttpHeaders()).body, "payload");

    client.defaultHeaders.set("x-token", "default");
    HttpHeaders call;
    // The same name in another case as the default: the header given for this call has to win. The
    // handler sends back what it received, so the next check also shows that Host carries the port
    // and that "#frag" is not sent.
    call.set("X-TOKEN", "call");
    HttpResponse headers = client.request("GET", served.url("/headers?q=1#frag"), "", call);
    EXPECT_EQ(headers.body, "call|127.0.0.1:" + std::to_string(served.port()) + "|/headers?q=1");
    EXPECT_EQ(client.get(served.url("/nope")).statusCode, 404);
}

TEST(HttpClient, FailuresAre502) {
    HttpClient client;
    client.timeoutMs = 2000;
    // Refused for its scheme. The client reports failures as an ordinary response with status 502
    // and the reason in the body, so callers have no exception to catch.
    HttpResponse https = client.get("https://127.0.0.1:1/");
    EXPECT_EQ(https.statusCode, 502);
    EXPECT_EQ(https.body, "https is not supported (no TLS): https://127.0.0.1:1/");
    EXPECT_EQ(client.get("http://no-such-host.invalid/").body, "Failed to connect to no-such-host.invalid");
    HttpResponse userInfo = client.get("http://user:pw@127.0.0.1:1/");
    EXPECT_EQ(userInfo.statusCode, 502);
    // The message repeats the URL without "user:pw@", which keeps the password out of logs that
    // record the body.
    EXPECT_EQ(userInfo.body, "User information (\"...@\" before the host) is not supported in a URL: http://127.0.0.1:1/");

    // A server that closes without answering.
    TCPServer silent;
    ASSERT_TRUE(silent.listen("127.0.0.1", 0, 4));
    std::thread closer([&] {
        silent.socket->waitReadable(2000);
        auto connection = silent.accept();
        // Reads the request before the connection goes out of scope, so the client has sent it and
        // then sees the end without an answer.
        if (connection) connection->read(1024);
    });
    HttpResponse empty = client.get("http://127.0.0.1:" + std::to_string(silent.port) + "/");
    closer.join();
    EXPECT_EQ(empty.statusCode, 502);
}
