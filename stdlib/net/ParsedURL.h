#pragma once

#include "stdlib/net/URLSearchParams.h"

#include <cstdint>
#include <string>

namespace vesk::stdlib {

// The parts of a URL as Url::parse splits them.
struct ParsedURL {
    std::string href;
    std::string protocol; // lower case, without ':'
    std::string host;     // the authority as written
    std::string hostname; // host up to its first ':'
    int64_t port = 0;     // written, else the scheme's default (http 80, https 443), else 0
    std::string pathname = "/";
    std::string search; // '?' and the query, or empty
    std::string query;
    std::string hash; // '#' and the fragment, or empty
    URLSearchParams searchParams;
};

} // namespace vesk::stdlib
