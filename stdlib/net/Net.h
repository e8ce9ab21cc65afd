#pragma once

#include <string>
#include <vector>

namespace vesk::stdlib {

// Host-name resolution.
class Net {
public:
    // The first IPv4 address of `host` as dotted text; empty when there is none.
    static std::string resolve(const std::string& host);
    // Every address of `host` (IPv4 and IPv6) in resolver order; empty when resolution fails.
    static std::vector<std::string> lookup(const std::string& host);
};

} // namespace vesk::stdlib
