/*
 * Exercises the socket layer below HTTP: TCP listening and line reading, raw sockets, UDP packets
 * and name lookup. Both ends live in one thread, which works because the system completes a
 * loopback connection and buffers its data before the other side accepts or reads. Failures are
 * expected as return values such as false, -1 or an empty string, and the tests pin down which
 * call gives which.
 */
#include "stdlib/net/Net.h"
#include "stdlib/net/TCPServer.h"
#include "stdlib/net/UDPSocket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

using namespace vesk::stdlib;

namespace {
std::shared_ptr<NativeSocket> connectTo(int port) {
    auto socket = std::make_shared<NativeSocket>(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // EXPECT, since an ASSERT does not compile in a function that returns a value. After a failure
    // the unconnected socket is still returned.
    EXPECT_TRUE(socket->connect("127.0.0.1", port));
    return socket;
}
} // namespace

TEST(TCPServer, ListensOnChosenPortAndRelistens) {
    TCPServer server;
    ASSERT_TRUE(server.listen("", 0, 128));
    EXPECT_EQ(server.host, "0.0.0.0");
    EXPECT_GT(server.port, 0);
    // Keeps the old socket object alive past the second listen, so the test can see that it was
    // closed and not just replaced.
    auto first = server.socket;
    ASSERT_TRUE(server.listen("127.0.0.1", 0, 128));
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(server.host, "127.0.0.1");
}

TEST(TCPConnection, LinesAndBufferedReads) {
    TCPServer server;
    ASSERT_TRUE(server.listen("127.0.0.1", 0, 16));
    auto client = connectTo(server.port);
    EXPECT_EQ(client->remoteAddress, "127.0.0.1");
    EXPECT_EQ(client->remotePort, server.port);
    auto connection = server.accept();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->socket->remoteAddress, "127.0.0.1");

    // A line ends at the line feed, and one carriage return before it is dropped: "x\r\r\n" gives
    // "x\r". The last word has no line end and is left for read.
    std::string sent = "a\r\nb\nx\r\r\nhello";
    EXPECT_EQ(client->send(sent), int(sent.size()));
    client->close();
    EXPECT_EQ(connection->readLine(), "a");
    EXPECT_EQ(connection->readLine(), "b");
    EXPECT_EQ(connection->readLine(), "x\r");
    // "hello" is buffered or still on the wire; read hands out buffered bytes first.
    std::string rest = connection->read(3);
    rest += connection->read(10);
    EXPECT_EQ(rest, "hello");
    // At the end of the stream readLine returns an empty string, again and again. An empty line
    // would look the same.
    EXPECT_EQ(connection->readLine(), "");
    EXPECT_EQ(connection->readLine(), "");
}

TEST(NativeSocket, ClosedSocketFailsEverything) {
    NativeSocket socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    socket.close();
    // Closing twice has to be harmless.
    socket.close();
    EXPECT_FALSE(socket.connect("127.0.0.1", 1));
    EXPECT_FALSE(socket.bind("", 0));
    EXPECT_FALSE(socket.listen(1));
    EXPECT_EQ(socket.accept(), nullptr);
    EXPECT_EQ(socket.send("x"), -1);
    EXPECT_EQ(socket.receive(10), "");
    EXPECT_EQ(socket.sendTo("x", "127.0.0.1", 9), -1);
    EXPECT_FALSE(socket.setNonBlocking(true));
    EXPECT_EQ(socket.getLocalAddress(), "");
    EXPECT_EQ(socket.getLocalPort(), 0);
}

TEST(NativeSocket, WriteToGonePeerReturnsMinusOneWithoutSignal) {
    TCPServer server;
    ASSERT_TRUE(server.listen("127.0.0.1", 0, 16));
    auto client = connectTo(server.port);
    server.accept()->close();
    std::string block(1 << 16, 'x');
    int result = 0;
    // The first sends may still succeed, because the system takes the data before it learns that
    // the peer is gone. Up to 100 blocks of 65536 bytes give that news time to arrive. A SIGPIPE
    // would end the whole test program here.
    for (int i = 0; i < 100 && result >= 0; ++i) result = client->send(block);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(client->sendAll(block, 100));
}

TEST(NativeSocket, ConnectToClosedPortFails) {
    TCPServer server;
    ASSERT_TRUE(server.listen("127.0.0.1", 0, 1));
    // The port was free a moment ago and is closed again, so a connection to it should be refused.
    int port = server.port;
    server.close();
    NativeSocket socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_FALSE(socket.connect("127.0.0.1", port));
}

TEST(UDPSocket, RoundTrip) {
    UDPSocket receiver, sender;
    ASSERT_TRUE(receiver.bind("localhost", 0));
    int port = receiver.socket->getLocalPort();
    EXPECT_EQ(receiver.socket->getLocalAddress(), "127.0.0.1");
    ASSERT_TRUE(sender.bind("127.0.0.1", 0));
    EXPECT_EQ(sender.sendTo("ping", "127.0.0.1", port), 4);
    UDPPacket packet = receiver.receiveFrom(2);
    EXPECT_EQ(packet.data, "pi"); // cut to maxBytes
    EXPECT_EQ(packet.address, "127.0.0.1");
    EXPECT_EQ(packet.port, sender.socket->getLocalPort());
    receiver.socket->setTimeout(50);
    // Port 0 marks that no packet came within the 50 ms. It also shows that the "ng" cut off above
    // was discarded and is not delivered later.
    EXPECT_EQ(receiver.receiveFrom(10).port, 0);
}

TEST(Net, ResolveAndLookup) {
    EXPECT_EQ(Net::resolve("localhost"), "127.0.0.1");
    EXPECT_EQ(Net::resolve("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(Net::resolve("no-such-host.invalid"), "");
    EXPECT_TRUE(Net::lookup("no-such-host.invalid").empty());
    // lookup lists IPv6 addresses as well, while resolve answers with IPv4 alone and gives an
    // empty string here.
    auto all = Net::lookup("::1");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], "::1");
    EXPECT_EQ(Net::resolve("::1"), ""); // IPv6 only
}
