/*
 * Builds the script's "net" module, whose functions look up host names and create sockets. Each
 * creating function makes a native object in a shared pointer and passes it to the matching
 * wrapper, which then shares its ownership. Arguments that are missing or operations that fail
 * show up as empty or null results.
 */
#include "stdlib/net/bindings/NetBindings.h"
#include "stdlib/net/bindings/SocketObjects.h"

#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/net/Net.h"
#include "stdlib/text/bindings/ScriptArrays.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace vesk {

// The chain ends in publish, which binds the module globally, where object wrappers end in value.
void initNetModule(Interpreter& interp) {
    ObjectBuilder(interp, "net")
        .function("resolve",
                  [&interp](const std::vector<Value>& args) {
                      return native::makeString(interp, args.empty() ? std::string() : stdlib::Net::resolve(args[0].asString()));
                  })
        .function("lookup",
                  [&interp](const std::vector<Value>& args) {
                      // Still an array, so a script can loop over the result without a null check.
                      if (args.empty()) return native::makeArray(interp);
                      return ScriptArrays::fromTexts(interp, stdlib::Net::lookup(args[0].asString()));
                  })
        .function("socket",
                  [&interp](const std::vector<Value>& args) {
                      // Only the exact texts "ipv6" and "udp" are recognised; "IPv6" therefore
                      // gives an IPv4 socket. Protocol 0 leaves the choice to the system, which
                      // takes the default for the type.
                      int family = NativeArgs::text(args, 0) == "ipv6" ? AF_INET6 : AF_INET;
                      int type = NativeArgs::text(args, 1) == "udp" ? SOCK_DGRAM : SOCK_STREAM;
                      return makeSocket(interp, std::make_shared<stdlib::NativeSocket>(family, type, 0));
                  })
        .function("tcpConnect",
                  [&interp](const std::vector<Value>& args) {
                      if (args.size() < 2) return Value();
                      auto socket = std::make_shared<stdlib::NativeSocket>(AF_INET, SOCK_STREAM, IPPROTO_TCP);
                      // On failure the script gets null and the socket's last owner goes away
                      // here; a connection object exists only once connected.
                      if (!socket->connect(args[0].asString(), NativeArgs::int32(args, 1))) return Value();
                      return makeTCPConnection(interp, std::make_shared<stdlib::TCPConnection>(std::move(socket)));
                  })
        .function("tcpListen",
                  [&interp](const std::vector<Value>& args) {
                      if (args.size() < 2) return Value();
                      auto server = std::make_shared<stdlib::TCPServer>();
                      // The server reaches the script only after listen has succeeded, so the
                      // wrapper never starts out around one that failed to listen.
                      if (!server->listen(args[0].asString(), NativeArgs::int32(args, 1), 128)) return Value();
                      return makeTCPServer(interp, std::move(server));
                  })
        .function("udp",
                  [&interp](const std::vector<Value>&) {
                      return makeUDPSocket(interp, std::make_shared<stdlib::UDPSocket>());
                  })
        .publish();
}

} // namespace vesk
