#pragma once

#include "runtime/native/NativeApi.h"
#include "stdlib/net/NativeSocket.h"
#include "stdlib/net/TCPConnection.h"
#include "stdlib/net/TCPServer.h"
#include "stdlib/net/UDPSocket.h"

#include <memory>

namespace vesk {

// The script faces of the socket classes: instances whose methods share the native object.
Value makeSocket(Interpreter& interp, std::shared_ptr<stdlib::NativeSocket> socket);
Value makeTCPConnection(Interpreter& interp, std::shared_ptr<stdlib::TCPConnection> connection);
Value makeTCPServer(Interpreter& interp, std::shared_ptr<stdlib::TCPServer> server);
Value makeUDPSocket(Interpreter& interp, std::shared_ptr<stdlib::UDPSocket> socket);
Value makeUDPPacket(Interpreter& interp, const stdlib::UDPPacket& packet);

} // namespace vesk
