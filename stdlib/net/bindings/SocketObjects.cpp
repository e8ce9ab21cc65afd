/*
 * Wraps the native socket classes and received datagrams as script objects. Every method captures
 * a shared pointer to its native object, so that object lives as long as any of its methods does.
 * Operations that may wait follow one pattern: script arguments become native values, the native
 * call runs inside blockingCall, and its result becomes a script value afterwards. Accepting
 * yields further wrapped objects, and both kinds of datagram receive end in the same packet
 * wrapper.
 */
#include "stdlib/net/bindings/SocketObjects.h"

#include "runtime/native/BlockingCall.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"

namespace vesk {

using stdlib::NativeSocket;

namespace {

// Gives optional arguments their default: receive() asks for 4096 bytes, receive(100) for 100.
int32_t int32Arg(const std::vector<Value>& args, size_t i, int32_t fallback) {
    return NativeArgs::int32(args, i, fallback);
}

// bind(host, port) and sendTo(data, host, port), the same on a Socket and a UDPSocket.
template <typename Target> NativeBody bindMethod(std::shared_ptr<Target> target) {
    // Works for any Target whose bind takes a host and a port and returns a success flag. The
    // closure holds its own shared pointer, so it does not depend on the caller's.
    return [target](const std::vector<Value>& args) {
        if (args.size() < 2) return Value::fromBool(false);
        return Value::fromBool(target->bind(args[0].asString(), int32Arg(args, 1, 0)));
    };
}

// Target only needs a sendTo(data, host, port) whose result fits an integer value; the interpreter
// is captured by reference and must outlive the method.
template <typename Target> NativeBody sendToMethod(Interpreter& interp, std::shared_ptr<Target> target) {
    return [&interp, target](const std::vector<Value>& args) {
        // Too few arguments give -1, which a script can tell apart from a send of zero bytes.
        if (args.size() < 3) return Value::fromInt(-1);
        // The texts are copied out of the script values first, so the callable inside blockingCall
        // handles native data alone.
        std::string data = args[0].asString(), host = args[1].asString();
        int32_t port = int32Arg(args, 2, 0);
        // Capturing by reference works because blockingCall hands back the callable's result, so
        // the locals are still in scope while it runs.
        return Value::fromInt(blockingCall(interp, [&] { return target->sendTo(data, host, port); }));
    };
}

} // namespace

// Wraps a general socket, whether newly created or accepted from a listening one. It offers both
// the stream and the datagram calls, whatever type the socket was opened with.
Value makeSocket(Interpreter& interp, std::shared_ptr<NativeSocket> socket) {
    return ObjectBuilder(interp, "Socket")
        .function("connect",
                  [socket, &interp](const std::vector<Value>& args) {
                      // A missing host or port is reported like a failed connection, without
                      // touching the socket.
                      if (args.size() < 2) return Value::fromBool(false);
                      std::string host = args[0].asString();
                      int32_t port = int32Arg(args, 1, 0);
                      return Value::fromBool(blockingCall(interp, [&] { return socket->connect(host, port); }));
                  })
        .function("bind", bindMethod(socket))
        .function("listen",
                  [socket](const std::vector<Value>& args) {
                      // Called without an argument, listen passes 128.
                      return Value::fromBool(socket->listen(int32Arg(args, 0, 128)));
                  })
        .function("accept",
                  [socket, &interp](const std::vector<Value>&) {
                      auto accepted = blockingCall(interp, [&] { return socket->accept(); });
                      // An accepted socket is wrapped by this same function, so it has the full
                      // set of methods and its own native socket, independent of the listener. A
                      // null result from the native accept becomes a script null.
                      return accepted ? makeSocket(interp, std::move(accepted)) : Value();
                  })
        .function("send",
                  [socket, &interp](const std::vector<Value>& args) {
                      // Sending nothing reports 0 and skips the blocking call.
                      if (args.empty()) return Value::fromInt(0);
                      std::string data = args[0].asString();
                      return Value::fromInt(blockingCall(interp, [&] { return socket->send(data); }));
                  })
        .function("receive",
                  [socket, &interp](const std::vector<Value>& args) {
                      int32_t size = int32Arg(args, 0, 4096);
                      // The String is made only after blockingCall has returned, keeping script
                      // allocation out of the waiting part.
                      return native::makeString(interp, blockingCall(interp, [&] { return socket->receive(size); }));
                  })
        .function("sendTo", sendToMethod(interp, socket))
        .function("receiveFrom",
                  [socket, &interp](const std::vector<Value>& args) {
                      stdlib::UDPPacket packet;
                      int32_t size = int32Arg(args, 0, 4096);
                      // The native call returns the data and writes the sender into packet.address
                      // and packet.port through references, so the packet must be declared before
                      // the call and stay in scope until it is wrapped.
                      packet.data = blockingCall(interp, [&] { return socket->receiveFrom(size, packet.address, packet.port); });
                      return makeUDPPacket(interp, packet);
                  })
        .function("close",
                  [socket](const std::vector<Value>&) {
                      socket->close();
                      return Value();
                  })
        .function("setNonBlocking",
                  [socket](const std::vector<Value>& args) {
                      // Without an argument the mode stays as it was and the answer is false.
                      // Otherwise the argument's truthiness decides, so it need not be a boolean.
                      if (args.empty()) return Value::fromBool(false);
                      return Value::fromBool(socket->setNonBlocking(args[0].isTruthy()));
                  })
        .function("setTimeout",
                  [socket](const std::vector<Value>& args) {
                      // A call without arguments leaves the current timeout alone; it does not
                      // reset it to the fallback 0.
                      if (!args.empty()) socket->setTimeout(int32Arg(args, 0, 0));
                      return Value();
                  })
        .function("getRemoteAddress",
                  [socket, &interp](const std::vector<Value>&) { return native::makeString(interp, socket->remoteAddress); })
        .function("getRemotePort",
                  [socket](const std::vector<Value>&) { return Value::fromInt(socket->remotePort); })
        .function("getLocalAddress",
                  [socket, &interp](const std::vector<Value>&) { return native::makeString(interp, socket->getLocalAddress()); })
        .function("getLocalPort",
                  [socket](const std::vector<Value>&) { return Value::fromInt(socket->getLocalPort()); })
        .function("isOpen", [socket](const std::vector<Value>&) { return Value::fromBool(socket->isOpen()); })
        .value();
}

// The fields and the getters give the same three values, but the getters read a native copy and
// not the fields.
Value makeUDPPacket(Interpreter& interp, const stdlib::UDPPacket& packet) {
    // The caller's packet may be a local or a temporary that ends right after this call, so the
    // getters share a copy of their own. It is const because nothing changes a packet once
    // received.
    auto data = std::make_shared<const stdlib::UDPPacket>(packet);
    ObjectBuilder builder(interp, "UDPPacket");
    builder.field("data", native::makeString(interp, packet.data));
    builder.field("address", native::makeString(interp, packet.address));
    builder.field("port", Value::fromInt(packet.port));
    return builder
        .function("getData", [data, &interp](const std::vector<Value>&) { return native::makeString(interp, data->data); })
        .function("getAddress", [data, &interp](const std::vector<Value>&) { return native::makeString(interp, data->address); })
        .function("getPort", [data](const std::vector<Value>&) { return Value::fromInt(data->port); })
        .value();
}

// Wraps a connected stream. The connection holds its NativeSocket through a pointer, and the
// methods that reach through it here test it for null first.
Value makeTCPConnection(Interpreter& interp, std::shared_ptr<stdlib::TCPConnection> connection) {
    return ObjectBuilder(interp, "TCPConnection")
        .function("write",
                  [connection, &interp](const std::vector<Value>& args) {
                      // Writing without an argument reports 0 and never reaches the connection.
                      if (args.empty()) return Value::fromInt(0);
                      std::string data = args[0].asString();
                      return Value::fromInt(blockingCall(interp, [&] { return connection->write(data); }));
                  })
        .function("read",
                  [connection, &interp](const std::vector<Value>& args) {
                      // The size defaults to 4096, as in Socket.receive; readLine takes no size at
                      // all.
                      int32_t size = int32Arg(args, 0, 4096);
                      return native::makeString(interp, blockingCall(interp, [&] { return connection->read(size); }));
                  })
        .function("readLine",
                  [connection, &interp](const std::vector<Value>&) {
                      return native::makeString(interp, blockingCall(interp, [&] { return connection->readLine(); }));
                  })
        .function("close",
                  [connection](const std::vector<Value>&) {
                      connection->close();
                      return Value();
                  })
        .function("isOpen",
                  [connection](const std::vector<Value>&) {
                      // A connection without a socket counts as closed. The two address methods
                      // below follow the same rule, giving empty text and port 0.
                      return Value::fromBool(connection->socket && connection->socket->isOpen());
                  })
        .function("getRemoteAddress",
                  [connection, &interp](const std::vector<Value>&) {
                      return native::makeString(interp, connection->socket ? connection->socket->remoteAddress : std::string());
                  })
        .function("getRemotePort",
                  [connection](const std::vector<Value>&) {
                      return Value::fromInt(connection->socket ? connection->socket->remotePort : 0);
                  })
        .value();
}

// Wraps a listening server; the port and address methods read the server's own members at call
// time.
Value makeTCPServer(Interpreter& interp, std::shared_ptr<stdlib::TCPServer> server) {
    return ObjectBuilder(interp, "TCPServer")
        .function("accept",
                  [server, &interp](const std::vector<Value>&) {
                      auto connection = blockingCall(interp, [&] { return server->accept(); });
                      // The connection gets its own wrapper and owner, so the script can go on
                      // using it independently of this server object. Null means that the native
                      // accept gave no connection.
                      return connection ? makeTCPConnection(interp, std::move(connection)) : Value();
                  })
        .function("close",
                  [server](const std::vector<Value>&) {
                      server->close();
                      return Value();
                  })
        .function("port", [server](const std::vector<Value>&) { return Value::fromInt(server->port); })
        .function("address", [server, &interp](const std::vector<Value>&) { return native::makeString(interp, server->host); })
        .function("isOpen", [server](const std::vector<Value>&) { return Value::fromBool(server->isOpen()); })
        .value();
}

// Shares bind and sendTo with Socket through the two templates above, so a change there affects
// both objects.
Value makeUDPSocket(Interpreter& interp, std::shared_ptr<stdlib::UDPSocket> socket) {
    return ObjectBuilder(interp, "UDPSocket")
        .function("bind", bindMethod(socket))
        .function("sendTo", sendToMethod(interp, socket))
        .function("receiveFrom",
                  [socket, &interp](const std::vector<Value>& args) {
                      int32_t size = int32Arg(args, 0, 4096);
                      // The received packet is a temporary that lasts until makeUDPPacket returns,
                      // which is enough because that function copies it.
                      return makeUDPPacket(interp, blockingCall(interp, [&] { return socket->receiveFrom(size); }));
                  })
        .function("close",
                  [socket](const std::vector<Value>&) {
                      socket->close();
                      return Value();
                  })
        .function("isOpen",
                  [socket](const std::vector<Value>&) { return Value::fromBool(socket->socket && socket->socket->isOpen()); })
        .function("port",
                  [socket](const std::vector<Value>&) {
                      // This is the local port, read from the inner socket on each call; without
                      // an inner socket it is 0.
                      return Value::fromInt(socket->socket ? socket->socket->getLocalPort() : 0);
                  })
        .function("address",
                  [socket, &interp](const std::vector<Value>&) {
                      // Also the local end, with empty text when there is no inner socket. The
                      // sender of a datagram is found on the packet object instead.
                      return native::makeString(interp, socket->socket ? socket->socket->getLocalAddress() : std::string());
                  })
        .value();
}

} // namespace vesk
