/*
 * Sends and receives datagrams through one socket made at construction; with a null socket the
 * calls give false, -1 or an empty packet.
 */
#include "stdlib/net/UDPSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace vesk::stdlib {

UDPSocket::UDPSocket() : socket(std::make_shared<NativeSocket>(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {}

bool UDPSocket::bind(const std::string& host, int port) { return socket && socket->bind(host, port); }

int UDPSocket::sendTo(const std::string& data, const std::string& host, int port) {
    return socket ? socket->sendTo(data, host, port) : -1;
}

UDPPacket UDPSocket::receiveFrom(int maxBytes) {
    UDPPacket packet;
    if (!socket) return packet;
    packet.data = socket->receiveFrom(maxBytes, packet.address, packet.port);
    // Drops a sender filled in without data. A datagram of zero bytes therefore reads the same as
    // none.
    if (packet.data.empty()) packet = UDPPacket();
    return packet;
}

void UDPSocket::close() {
    if (socket) socket->close();
}

} // namespace vesk::stdlib
