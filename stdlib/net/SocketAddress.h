#pragma once

#include <netdb.h>
#include <string>
#include <sys/socket.h>

namespace vesk::stdlib {

// The results of one getaddrinfo call, freed when the list goes. A host text holding a NUL
// byte gives an empty list.
class AddressList {
public:
    // `host` empty with `noHost` set asks for the wildcard address (no node given). A port
    // outside 0-65535 gives an empty list: the resolver would take it modulo 65536.
    AddressList(const std::string& host, int port, int flags, int family, int type, bool noHost = false);
    // Without a service: name resolution only.
    AddressList(const std::string& host, int family, int type);
    ~AddressList();
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;

    const addrinfo* first() const { return results; }

private:
    addrinfo* results = nullptr;
};

// The numeric text and port of an IPv4 or IPv6 address; false (outputs untouched) for any
// other family.
bool describeAddress(const sockaddr* address, std::string& text, int& port);

} // namespace vesk::stdlib
