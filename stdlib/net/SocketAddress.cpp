/*
 * Turns a host and port into a list of socket addresses through getaddrinfo, and a socket address
 * back into text and a port. Both constructors leave the list null when the host or port is
 * refused or the lookup fails, so a caller learns of failure from first(), not from an error code.
 */
#include "stdlib/net/SocketAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace vesk::stdlib {

namespace {

// The resolver reads a name up to its first NUL: "localhost\0.example" would be taken for
// "localhost". No name holds one.
bool holdsNul(const std::string& host) { return host.find('\0') != std::string::npos; }

} // namespace

AddressList::AddressList(const std::string& host, int port, int flags, int family, int type, bool noHost) {
    if (port < 0 || port > 65535 || holdsNul(host)) return;
    addrinfo hints{};
    hints.ai_flags = flags;
    hints.ai_family = family;
    hints.ai_socktype = type;
    // getaddrinfo takes the service as text. A decimal text is the port itself, so 8080 goes in as
    // "8080".
    std::string service = std::to_string(port);
    if (::getaddrinfo(noHost ? nullptr : host.c_str(), service.c_str(), &hints, &results) != 0) results = nullptr;
}

AddressList::AddressList(const std::string& host, int family, int type) {
    if (holdsNul(host)) return;
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = type;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0) results = nullptr;
}

AddressList::~AddressList() {
    // A refused host and a failed lookup both leave null here, with nothing to free.
    if (results) ::freeaddrinfo(results);
}

bool describeAddress(const sockaddr* address, std::string& text, int& port) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        // The outputs are written only once the conversion has succeeded, which keeps them
        // untouched on false.
        if (!::inet_ntop(AF_INET, &v4->sin_addr, buffer, sizeof buffer)) return false;
        text = buffer;
        port = ntohs(v4->sin_port);
        return true;
    }
    if (address->sa_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (!::inet_ntop(AF_INET6, &v6->sin6_addr, buffer, sizeof buffer)) return false;
        text = buffer;
        port = ntohs(v6->sin6_port);
        return true;
    }
    return false;
}

} // namespace vesk::stdlib
