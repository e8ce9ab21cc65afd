/*
 * Turns host names into address text through AddressList and describeAddress: resolve looks at the
 * first IPv4 entry only, while lookup walks the entries of both families.
 */
#include "stdlib/net/Net.h"
#include "stdlib/net/SocketAddress.h"

namespace vesk::stdlib {

std::string Net::resolve(const std::string& host) {
    AddressList addresses(host, AF_INET, SOCK_STREAM);
    const addrinfo* first = addresses.first();
    std::string text;
    int port = 0;
    if (first && describeAddress(first->ai_addr, text, port)) return text;
    return std::string();
}

std::vector<std::string> Net::lookup(const std::string& host) {
    AddressList addresses(host, AF_UNSPEC, SOCK_STREAM);
    std::vector<std::string> found;
    for (const addrinfo* entry = addresses.first(); entry; entry = entry->ai_next) {
        std::string text;
        int port = 0;
        // An entry that cannot be described is left out, and the others keep their order.
        if (describeAddress(entry->ai_addr, text, port)) found.push_back(std::move(text));
    }
    return found;
}

} // namespace vesk::stdlib
